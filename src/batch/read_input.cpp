// Reading the client file a command works on. A damaged file (one that ends early, or whose
// reading stopped at a line that could not be read) stops the command before it writes
// anything: a result made from part of a client looks whole and would be taken for one.
// With --salvage the command goes on with what was read; the reports are printed either way.
#include "commands.h"

#include "files/client_file.h"
#include "files/lock_file.h"
#include "files/unencodable_answers.h"

#include <cstdio>

namespace tlw::batch {

namespace {

std::string WhatIsWrong(const ClientFileDamage& damage) {
    if (damage.endedEarly) return "it ends early at line " + std::to_string(damage.firstMissingLine);
    if (damage.blockUnreadable) return "line " + std::to_string(damage.stoppedAtLine) + " could not be read";
    if (damage.refused) return "reading stopped at line " + std::to_string(damage.stoppedAtLine);
    return "it could not be read";
}

} // namespace

bool JudgeInput(const std::string& path, bool read, const ClientFileDamage& damage, TAnswer& store,
                const Options& options) {
    if (read && !damage.Any()) return true;
    if (!damage.Salvageable()) {
        std::fprintf(stderr, "tallowby-batch: %s was not read; nothing written\n", path.c_str());
        return false;
    }
    const std::string what = WhatIsWrong(damage);
    if (!options.salvage) {
        std::fprintf(stderr,
                     "tallowby-batch: %s is damaged (%s); nothing written (--salvage writes what could be read)\n",
                     path.c_str(), what.c_str());
        return false;
    }
    std::fprintf(stderr, "tallowby-batch: %s is damaged (%s); going on with what was read\n", path.c_str(),
                 what.c_str());
    store.ErrFlag = false;  // the damage is reported; what was read is now the client
    return true;
}

bool ReadInput(const std::string& path, TAnswer& store, Worksheets& sheets, const Options& options) {
    ClientFileDamage damage;
    const bool read = ReadClientFileAt(path, store, sheets, &damage);
    return JudgeInput(path, read, damage, store, options);
}

bool OutputIsFree(const std::string& out, const Options& options) {
    const std::optional<LockOwner> owner = LiveLockOn(out);
    if (!owner) return true;
    if (options.force) {
        std::fprintf(stderr, "tallowby-batch: %s is open by %s on %s since %s; written anyway (--force)\n",
                     out.c_str(), owner->user.c_str(), owner->host.c_str(), owner->time.c_str());
        return true;
    }
    std::fprintf(stderr,
                 "tallowby-batch: %s is open by %s on %s since %s; not written (--force writes it anyway)\n",
                 out.c_str(), owner->user.c_str(), owner->host.c_str(), owner->time.c_str());
    return false;
}

void ReportUnencodableAnswers(const std::string& path, const TAnswer& store, const Worksheets& sheets) {
    for (const UnencodableAnswer& a : FindUnencodableAnswers(store, sheets))
        std::fprintf(stderr, "tallowby-batch: %s: %s: not in the file's character set (cp1252), saved as \"?\"\n",
                     path.c_str(), DescribeUnencodableAnswer(a).c_str());
}

} // namespace tlw::batch
