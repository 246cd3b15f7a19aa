// tallowby-batch recalc IN.gd6 OUT.gd6: reads a client file into a fresh store, runs the
// recalculation pass once and writes the result with the client-file writer. Every report
// made on the way goes to stderr (the handler main installs), one line each, and so does
// each answer the cp1252 file cannot hold as typed. A damaged input writes nothing unless
// --salvage is given; an output another running program has locked, nothing unless --force.
#include "commands.h"

#include "answers/answer_store.h"
#include "calc/recalc.h"
#include "errors/report_error.h"
#include "files/atomic_file.h"
#include "files/client_file.h"
#include "files/lock_file.h"
#include "worksheets/worksheet_grid.h"

#include <cstdio>
#include <filesystem>
#include <memory>

namespace tlw::batch {

int RunRecalc(const Args& args, const Options& options) {
    if (args.size() != 2) {
        std::fputs("usage: tallowby-batch recalc IN.gd6 OUT.gd6\n", stderr);
        return 2;
    }
    const std::string& in = args[0];
    // A link is written through, and locked where its target is. Recalculating a client in
    // place is allowed: the output is the same client, written atomically. Another client
    // file (two arguments swapped) is replaced only with --force, as by every other command.
    std::string out = args[1];
    std::error_code ec;
    if (std::filesystem::equivalent(in, out, ec)) {
        if (!OutputIsWritable(out)) return 1;
        out = ResolvedPath(out);
    } else if (!OutputMayReplace(in, out, true, options)) {
        return 1;
    }
    auto store = std::make_unique<TAnswer>();
    Worksheets sheets;
    if (!ReadInput(in, *store, sheets, options)) return 1;
    try {
        Calculate(*store, sheets);
    } catch (const AbortOperation& e) {
        std::fprintf(stderr, "tallowby-batch: recalculation stopped (%d); %s not written\n", e.Code(), out.c_str());
        return 1;
    }
    // The output is locked while it is written; one another running program holds is refused
    // unless --force is given.
    ClientFileLock lock;
    if (lock.Acquire(out).outcome == LockOutcome::HeldByOther && !OutputIsFree(out, options)) return 1;
    ReportUnencodableAnswers(out, *store, sheets);
    std::string error;
    if (!SaveClientFile(out, *store, sheets, &error)) {
        std::fprintf(stderr, "tallowby-batch: cannot write %s: %s\n", out.c_str(), error.c_str());
        return 1;
    }
    return 0;
}

} // namespace tlw::batch
