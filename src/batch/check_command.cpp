// tallowby-batch check IN.gd6 (--items LIST | --all): the blanks the chosen forms would print
// empty, one line each on stdout:
//   <form caption> TAB <page>.<copy>.<field> TAB <label> TAB <source page>.<source field>
// An answer too long for its blank (printed as REDUCE TEXT) is listed the same way, with a
// fifth column "REDUCE TEXT"; its source is the blank itself.
// An account that does not balance (15.8 chosen) is listed with "DOES NOT BALANCE" in the
// fifth column and the difference in words in the third.
// Exit 3 when blanks remain, 0 when none, 1 when the input is refused or the installed data
// cannot be read, 2 for wrong usage.
#include "commands.h"

#include "account/statement_import.h"
#include "errors/report_error.h"
#include "output/blank_check.h"
#include "output/print_forms.h"

#include <cstdio>
#include <filesystem>
#include <memory>

namespace tlw::batch {

namespace {

const char* const kUsage = "usage: tallowby-batch check IN.gd6 (--items LIST | --all)\n"
                           "  LIST: job-order rows 1 to 51, comma-separated (2,13 checks 15.0 and 15.9)\n";

// The job-order row of the account (15.8).
constexpr int kAccountRow = 11;

} // namespace

int RunCheck(const Args& args, const Options& options) {
    std::set<int> rows;
    Args files;
    if (!SplitRowsAndFiles(args, rows, files) || files.size() != 1) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const std::string& in = files[0];
    auto store = std::make_unique<TAnswer>();
    Worksheets sheets;
    if (!ReadInput(in, *store, sheets, options)) return 1;
    std::string error;
    const std::optional<BlankCatalogue> catalogue =
        BlankCatalogue::Load(InstalledPrintFolders(ProgramFolder()), &error);
    if (!catalogue) {
        std::fprintf(stderr, "tallowby-batch: %s\n", error.c_str());
        return 1;
    }
    std::vector<Blank> blanks;
    std::vector<Blank> tooLong;
    try {
        blanks = CheckBeforePrinting(*store, sheets, *catalogue, rows);
        // The answers too long for their blanks show only when the forms are merged.
        // The merge runs the pass again: its reports were printed once already and are kept
        // back, unless the merge itself fails.
        MergeState state;
        std::string document;
        bool merged = false;
        {
            ErrorRecorder again;
            merged = PrintSelectedForms(*store, sheets, state, InstalledPrintFolders(ProgramFolder()), rows,
                                        std::filesystem::path(in).filename().string(), document);
            if (!merged) {
                for (const ErrorReport& r : again.Reports()) std::fprintf(stderr, "%s\n", r.OneLine().c_str());
            }
        }
        if (!merged) {
            std::fprintf(stderr, "tallowby-batch: the forms could not be merged to measure the answers\n");
            return 1;
        }
        tooLong = TooLongAnswers(*store, state, rows, &*catalogue);
    } catch (const AbortOperation& e) {
        std::fprintf(stderr, "tallowby-batch: the check stopped (%d)\n", e.Code());
        return 1;
    }
    for (const Blank& b : blanks)
        std::printf("%s\t%d.%d.%d\t%s\t%d.%d\n", b.form.c_str(), b.where.page, b.where.copy, b.where.field,
                    b.label.c_str(), b.source.page, b.source.field);
    for (const Blank& b : tooLong)
        std::printf("%s\t%d.%d.%d\t%s\t%d.%d\tREDUCE TEXT\n", b.form.c_str(), b.where.page, b.where.copy,
                    b.where.field, b.label.c_str(), b.source.page, b.source.field);
    // The account's reconciliation: its funds and assets against the balance on hand, and
    // the imported statements' closing balances against the rows that hold their accounts.
    std::vector<std::string> unbalanced;
    if (rows.count(kAccountRow)) {
        std::optional<StatementMemory> memory = ReadStatementMemory(args[0], &error);
        if (!memory) std::fprintf(stderr, "tallowby-batch: %s\n", error.c_str());
        unbalanced = ReconcileAccount(*store, sheets, memory ? *memory : StatementMemory{});
    }
    for (const std::string& text : unbalanced)
        std::printf("15.8 Guardian's Account\t13.0.6\t%s\t13.6\tDOES NOT BALANCE\n", text.c_str());
    std::fflush(stdout);
    return blanks.empty() && tooLong.empty() && unbalanced.empty() ? 0 : 3;
}

} // namespace tlw::batch
