// Writes the largest client file the format allows, for measuring the program at its
// bounds: every continuation page at 100 copies and every worksheet at 10,000 rows.
//
//   max_client BASE.gd6 OUT.gd6
//
// The answers of each continuation page's copy 0 in BASE are repeated in every copy, with
// the copy's number added to each text, so that each copy is a distinct entry.
#include "answers/answer_store.h"
#include "calc/numeric.h"
#include "errors/report_error.h"
#include "files/client_file.h"
#include "worksheets/worksheet_grid.h"

#include <cstdio>
#include <memory>
#include <string>

using namespace tlw;

namespace {

constexpr int kContinuationPages[] = {4, 10, 11, 15, 21, 23, 33, 61};
constexpr int kCopies = 100;
constexpr int kRows = 10000;

std::string Money(int cents) { return FormatDollar(cents / 100.0); }

void FillWorksheets(Worksheets& sheets) {
    sheets.ASchedList.Clear();
    sheets.ESchedList.Clear();
    sheets.TSchedList.Clear();
    for (int r = 0; r < kRows; ++r) {
        const std::string date = std::to_string(1 + r % 12) + "/" + std::to_string(1 + r % 28) + "/2024";
        std::vector<std::string> asset(asset::kColumns);
        asset[asset::Date] = date;
        asset[asset::Description] = "Asset " + std::to_string(r) + " held at First Bank";
        asset[asset::Form15_5] = "X";
        asset[asset::Form15_8] = r % 2 ? "X" : "";
        asset[asset::Form16_0] = r % 3 ? "" : "X";
        asset[asset::Amount] = Money(100 + r * 37);
        asset[asset::Category15_5] = std::to_string(1 + r % 5);
        asset[asset::Category15_8] = std::to_string(1 + r % 4);
        sheets.ASchedList.AppendRow(asset);
        sheets.ESchedList.AppendRow(
            {date, "Expense " + std::to_string(r) + " paid to Main Street Care", std::to_string(1000 + r),
             Money(50 + r * 13), r % 2 ? "X" : ""});
        sheets.TSchedList.AppendRow({date, "Visit " + std::to_string(r) + " | review of accounts", "1.50", "$100.00"});
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: max_client BASE.gd6 OUT.gd6\n", stderr);
        return 2;
    }
    SetErrorHandler([](const ErrorReport& r) { std::fprintf(stderr, "%s\n", r.OneLine().c_str()); });
    auto store = std::make_unique<TAnswer>();
    Worksheets sheets;
    if (!ReadClientFileAt(argv[1], *store, sheets)) return 1;
    for (int page : kContinuationPages) {
        store->PgCt(page) = kCopies;
        for (int c = 1; c < kCopies; ++c)
            for (int f = 0; f < TAnswer::FieldCount(page); ++f) {
                const std::string& first = store->Get(page, 0, f);
                if (!first.empty()) store->Set(page, c, f, first + " " + std::to_string(c));
            }
    }
    FillWorksheets(sheets);
    std::string error;
    if (!SaveClientFile(argv[2], *store, sheets, &error)) {
        std::fprintf(stderr, "max_client: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
