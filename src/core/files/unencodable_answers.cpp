/*
 * Lists answers that cp1252 cannot hold, without changing them. FindUnencodableAnswers walks the
 * page answers in TAnswer, limited by SavedCount to the copies the file holds. It then walks every
 * cell of the three worksheet grids and runs UnencodableCharacters over each.
 * DescribeUnencodableAnswer turns one finding into a line of text.
 */
#include "files/unencodable_answers.h"

#include "util/cp1252.h"

#include <algorithm>

namespace tlw {
namespace {

bool AllAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The count the file is written with: pages 22, 24 and 34 are saved with the counts of the
// pages before them.
int SavedCount(const TAnswer& store, int page) {
    // For example, page 22 is checked for copies 0 through PgCt(21), the count it is saved with.
    if (page == 22 || page == 24 || page == 34) return store.PgCt(page - 1);
    return store.PgCt(page);
}

const char* PlaceName(AnswerPlace place) {
    switch (place) {
    case AnswerPlace::AssetWorksheet: return "asset worksheet";
    case AnswerPlace::ExpenseWorksheet: return "expense worksheet";
    case AnswerPlace::TimeWorksheet: return "time and services worksheet";
    // Page falls through to "page", though DescribeUnencodableAnswer never asks for a Page's name.
    case AnswerPlace::Page: break;
    }
    return "page";
}

} // namespace

std::string UnencodableCharacters(std::string_view text) {
    // Text entirely below 0x80 is written unchanged, so it needs no decoding.
    if (AllAscii(text)) return {};
    std::u32string seen;
    std::string out;
    for (char32_t cp : DecodeUtf8(text)) {
        // A negative result is taken as "no cp1252 byte", so only those characters are reported.
        if (Cp1252ByteOf(cp) >= 0) continue;
        // Each character is reported once: text holding "ễ" three times yields "ễ" once.
        if (seen.find(cp) != std::u32string::npos) continue;
        seen += cp;
        AppendUtf8(out, cp);
    }
    return out;
}

std::vector<UnencodableAnswer> FindUnencodableAnswers(const TAnswer& store, const Worksheets& worksheets) {
    std::vector<UnencodableAnswer> found;
    for (int p = 0; p < kPageCount; ++p) {
        const int count = SavedCount(store, p);
        // A negative count means the page is not saved, so none of its copies are checked.
        if (count < 0) continue;
        const int fields = TAnswer::FieldCount(p);
        // The count is the highest copy index, inclusive, capped below kCopyCount. A count of 2
        // checks copies 0, 1 and 2.
        for (int c = 0; c <= count && c < kCopyCount; ++c) {
            for (int f = 0; f < fields; ++f) {
                std::string chars = UnencodableCharacters(store.Get(p, c, f));
                if (chars.empty()) continue;
                UnencodableAnswer a;
                a.place = AnswerPlace::Page;
                a.page = p;
                a.copy = c;
                a.field = f;
                a.characters = std::move(chars);
                found.push_back(std::move(a));
            }
        }
    }
    // The order of this array sets the order of the results: asset, then expense, then time, as in
    // the file.
    const std::pair<AnswerPlace, const WorksheetGrid*> grids[] = {
        {AnswerPlace::AssetWorksheet, &worksheets.ASchedList},
        {AnswerPlace::ExpenseWorksheet, &worksheets.ESchedList},
        {AnswerPlace::TimeWorksheet, &worksheets.TSchedList}};
    for (const auto& [place, grid] : grids) {
        for (int row = 0; row < grid->RowCount(); ++row) {
            for (int col = 0; col < grid->ColumnCount(); ++col) {
                // Cell takes the column first, then the row.
                std::string chars = UnencodableCharacters(grid->Cell(col, row));
                if (chars.empty()) continue;
                UnencodableAnswer a;
                a.place = place;
                a.row = row;
                a.column = col;
                a.characters = std::move(chars);
                found.push_back(std::move(a));
            }
        }
    }
    return found;
}

std::string DescribeUnencodableAnswer(const UnencodableAnswer& answer) {
    std::string out;
    if (answer.place == AnswerPlace::Page) {
        out = "page " + std::to_string(answer.page) + ", copy " + std::to_string(answer.copy) + ", field " +
              std::to_string(answer.field);
    } else {
        out = std::string(PlaceName(answer.place)) + ", row " + std::to_string(answer.row) + ", column " +
              std::to_string(answer.column);
    }
    // For example, "asset worksheet, row 2, column 1: ễ".
    return out + ": " + answer.characters;
}

} // namespace tlw
