// tallowby-batch next-account IN.gd6 OUT.gd6 [--keep-time]
// tallowby-batch next-account --out-dir DIR [--keep-time] A.gd6 B.gd6 ...
// Makes the client of the next accounting year from the last one, as the window's Start Next
// Account does: the input is read and never written; the new client is recalculated and
// written to OUT (or DIR/<ward> <Second> Account.gd6). On stdout, for each client, a line
//   client TAB <input> TAB <output>
// and the summary's lines (answer, rows, row, look), tab-separated. A client that has no next
// account (a final account, a period end that is empty or no date) writes nothing and makes
// the exit status 1; an existing output is not replaced without --force.
#include "commands.h"

#include "account/next_account.h"
#include "answers/page_tables.h"
#include "calc/recalc.h"
#include "errors/report_error.h"
#include "files/lock_file.h"
#include "output/blank_check.h"
#include "output/print_forms.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>

namespace tlw::batch {
namespace fs = std::filesystem;

namespace {

const char* const kUsage = "usage: tallowby-batch next-account IN.gd6 OUT.gd6 [--keep-time]\n"
                           "       tallowby-batch next-account --out-dir DIR [--keep-time] A.gd6 B.gd6 ...\n";

bool SameFile(const std::string& a, const std::string& b) {
    std::error_code ec;
    return fs::equivalent(a, b, ec) && !ec;
}

// One client: read, plan, write. `out` empty: the name is made in `outDir` from the plan.
bool RollForward(const std::string& in, std::string out, const std::string& outDir, const NextAccountOptions& next,
                 const FieldLabeler& label, const Options& options) {
    auto store = std::make_unique<TAnswer>();
    Worksheets sheets;
    if (!ReadInput(in, *store, sheets, options)) return false;
    try {
        Calculate(*store, sheets);
    } catch (const AbortOperation& e) {
        std::fprintf(stderr, "tallowby-batch: %s: recalculation stopped (%d); nothing written\n", in.c_str(), e.Code());
        return false;
    }
    const NextAccountPlan plan = PlanNextAccount(*store, sheets, next, label);
    if (plan.Refused()) {
        std::fprintf(stderr, "tallowby-batch: %s: %s Nothing written.\n", in.c_str(), plan.refusal.c_str());
        return false;
    }
    if (out.empty())
        out = NextAccountFileName((fs::path(outDir) / fs::path(in).filename()).string(), store->Get(1, 0, 14),
                                  plan.accountName);
    if (SameFile(in, out)) {
        std::fprintf(stderr, "tallowby-batch: %s is the input itself; the last account is never replaced; nothing written\n",
                     out.c_str());
        return false;
    }
    if (!OutputIsWritable(out)) return false;
    std::error_code ec;
    if (fs::exists(fs::symlink_status(out, ec)) && !options.force) {
        std::fprintf(stderr, "tallowby-batch: %s exists; not replaced (--force replaces it)\n", out.c_str());
        return false;
    }
    ApplyNextAccount(plan, *store, sheets);
    try {
        Calculate(*store, sheets);
    } catch (const AbortOperation& e) {
        std::fprintf(stderr, "tallowby-batch: %s: recalculation stopped (%d); nothing written\n", in.c_str(), e.Code());
        return false;
    }
    ClientFileLock lock;
    if (lock.Acquire(out).outcome == LockOutcome::HeldByOther && !OutputIsFree(out, options)) return false;
    ReportUnencodableAnswers(out, *store, sheets);
    std::string error;
    if (!SaveClientFile(out, *store, sheets, &error)) {
        std::fprintf(stderr, "tallowby-batch: cannot write %s: %s\n", out.c_str(), error.c_str());
        return false;
    }
    std::printf("client\t%s\t%s\n", in.c_str(), out.c_str());
    for (const std::string& line : NextAccountSummaryLines(plan)) std::printf("%s\n", line.c_str());
    return true;
}

} // namespace

int RunNextAccount(const Args& args, const Options& options) {
    NextAccountOptions next;
    std::string outDir;
    std::vector<std::string> files;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--keep-time") {
            next.removeClosedPeriodTime = false;
        } else if (args[i] == "--out-dir") {
            if (i + 1 >= args.size() || !outDir.empty()) {
                std::fputs(kUsage, stderr);
                return 2;
            }
            outDir = args[++i];
        } else if (args[i].rfind("--", 0) == 0) {
            std::fputs(kUsage, stderr);
            return 2;
        } else {
            files.push_back(args[i]);
        }
    }
    if ((outDir.empty() && files.size() != 2) || (!outDir.empty() && files.empty()) ||
        std::any_of(files.begin(), files.end(), [](const std::string& f) { return f.empty(); })) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    if (!outDir.empty()) {
        // A folder that does not exist yet is made, as by every command with --out-dir.
        std::error_code ec;
        fs::create_directories(outDir, ec);
        if (!fs::is_directory(outDir, ec)) {
            std::fprintf(stderr, "tallowby-batch: %s is not a folder that can be written; nothing written\n",
                         outDir.c_str());
            return 1;
        }
    }
    // The labels the user knows the fields by, from the installed width files.
    std::string error;
    const std::optional<BlankCatalogue> catalogue = BlankCatalogue::Load(InstalledPrintFolders(ProgramFolder()), &error);
    FieldLabeler label;
    if (catalogue)
        label = [&catalogue](int page, int copy, int field) { return catalogue->LabelOf(LayoutPageOf(page, copy), field); };

    bool allDone = true;
    if (outDir.empty()) {
        allDone = RollForward(files[0], files[1], "", next, label, options);
    } else {
        for (const std::string& in : files) allDone = RollForward(in, "", outDir, next, label, options) && allDone;
    }
    if (std::fflush(stdout) != 0) {
        std::fputs("tallowby-batch: the summary could not be written to standard output\n", stderr);
        return 1;
    }
    return allDone ? 0 : 1;
}

} // namespace tlw::batch
