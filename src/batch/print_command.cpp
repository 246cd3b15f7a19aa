// tallowby-batch print IN.gd6 OUT.rtf (--items LIST | --all): reads a client file into a
// fresh store and prints the chosen job-order rows exactly as the print command does
// (pass, print-outs, merge, assembly) from the templates installed beside the program. A
// damaged input prints nothing unless --salvage is given.
#include "commands.h"

#include "errors/report_error.h"
#include "files/client_file.h"
#include "output/blank_check.h"
#include "output/print_forms.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>
#include <sstream>

namespace tlw::batch {

namespace {

// Printed to stderr by RunPrint, which then exits with status 2, when the arguments do not yield a
// row choice and exactly two file names.
const char* const kUsage = "usage: tallowby-batch print IN.gd6 OUT.rtf (--items LIST | --all)\n"
                           "  LIST: job-order rows 1 to 51, comma-separated (2,13 prints 15.0 and 15.9)\n";

} // namespace

// Each comma-separated item must be a whole number from 1 to 51, and repeated rows collapse in the
// set. An empty item (",2" or "2,,13") or an empty list fails. std::stoi skips leading spaces and
// takes a sign, so " 2" and "+2" pass.
bool ParseItemList(const std::string& list, std::set<int>& rows) {
    std::stringstream in(list);
    std::string item;
    while (std::getline(in, item, ',')) {
        if (item.empty()) return false;
        size_t used = 0;
        int row = 0;
        try {
            // Text with no number and numbers outside int both throw here, and either makes the
            // list invalid.
            row = std::stoi(item, &used);
        } catch (...) {
            return false;
        }
        // "7x" stops std::stoi after one character, so used is 1 and not 2, and the item is
        // refused; "52" is refused by range.
        if (used != item.size() || row < 1 || row > 51) return false;
        rows.insert(row);
    }
    return !rows.empty();
}

// Only the first of --all or --items counts. A second one, or --items with no value after it,
// falls through to the dash test and fails the split. A lone "-" is kept as a file name, and the
// split fails when no rows were chosen.
bool SplitRowsAndFiles(const Args& args, std::set<int>& rows, Args& files) {
    bool haveRows = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--all" && !haveRows) {
            for (int r = 1; r <= 51; ++r) rows.insert(r);
            haveRows = true;
        } else if (a == "--items" && !haveRows && i + 1 < args.size()) {
            if (!ParseItemList(args[++i], rows)) return false;
            haveRows = true;
        } else if (!a.empty() && a[0] == '-' && a != "-") {
            return false;
        } else {
            files.push_back(a);
        }
    }
    return haveRows;
}

void ReportTooLongAnswers(const std::string& in, const TAnswer& store, const MergeState& state,
                          const std::set<int>& rows) {
    // Nothing to report, so the catalogue is never loaded.
    if (state.tooLong.empty()) return;
    std::string error;
    const std::optional<BlankCatalogue> catalogue =
        BlankCatalogue::Load(InstalledPrintFolders(ProgramFolder()), &error);
    // When the catalogue cannot be loaded, a null catalogue is passed, and the error text is not
    // printed.
    for (const Blank& b : TooLongAnswers(store, state, rows, catalogue ? &*catalogue : nullptr))
        std::fprintf(stderr, "tallowby-batch: %s: %s, %d.%d.%d%s%s: the answer is too long for its blank and prints "
                     "as REDUCE TEXT\n",
                     in.c_str(), b.form.c_str(), b.where.page, b.where.copy, b.where.field, b.label.empty() ? "" : " ",
                     b.label.c_str());
}

bool PrintClientToDocument(const std::string& in, const std::set<int>& rows, const Options& options,
                           std::string& document) {
    // Each run reads into a new store, so nothing from an earlier client is left in it.
    auto store = std::make_unique<TAnswer>();
    Worksheets sheets;
    if (!ReadInput(in, *store, sheets, options)) return false;
    MergeState state;
    // Only the file's own name, without its folder, is passed to the printing.
    const std::string name = std::filesystem::path(in).filename().string();
    try {
        if (!PrintSelectedForms(*store, sheets, state, InstalledPrintFolders(ProgramFolder()), rows, name, document)) {
            std::fprintf(stderr, "tallowby-batch: nothing printed\n");
            return false;
        }
        // The too-long report runs only after the forms printed.
        ReportTooLongAnswers(in, *store, state, rows);
    } catch (const AbortOperation& e) {
        std::fprintf(stderr, "tallowby-batch: printing stopped (%d)\n", e.Code());
        return false;
    }
    return true;
}

int RunPrint(const Args& args, const Options& options) {
    std::set<int> rows;
    Args files;
    // Exit status 2 is for misuse, 1 is for any failure after that, and 0 is for success.
    if (!SplitRowsAndFiles(args, rows, files) || files.size() != 2) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const std::string& in = files[0];
    std::string out = files[1];
    // foreign is true, so an existing client file as OUT is refused without --force. This call
    // also replaces out with its resolved path, which the lock checks and the write then use.
    if (!OutputMayReplace(in, out, true, options) || !OutputIsFree(out, options)) return 1;
    std::string document;
    if (!PrintClientToDocument(in, rows, options, document)) return 1;
    // With --force the first lock check has already reported the holder, so it is not run again.
    if (!options.force && !OutputIsFree(out, options)) return 1;  // opened while the forms were merged
    std::string error;
    if (!WritePrintDocument(out, document, &error)) {
        std::fprintf(stderr, "tallowby-batch: cannot write %s: %s\n", out.c_str(), error.c_str());
        return 1;
    }
    return 0;
}

} // namespace tlw::batch
