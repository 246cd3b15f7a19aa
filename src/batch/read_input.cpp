// Reading the client file a command works on. A damaged file (one that ends early, or whose
// reading stopped at a line that could not be read) stops the command before it writes
// anything: a result made from part of a client looks whole and would be taken for one.
// With --salvage the command goes on with what was read; the reports are printed either way.
#include "commands.h"

#include "files/client_file.h"
#include "files/lock_file.h"
#include "files/unencodable_answers.h"

#include "files/atomic_file.h"

#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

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
        if (damage.unreadable && !damage.whyUnreadable.empty())
            std::fprintf(stderr, "tallowby-batch: %s was not read (%s); nothing written\n", path.c_str(),
                         damage.whyUnreadable.c_str());
        else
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

namespace {

// True when the file's first line names a client file of this program or the previous one.
// Opened without blocking and only a regular file is looked at.
bool HoldsAClientFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    char head[64];
    ssize_t n = 0;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) n = ::read(fd, head, sizeof head);
    ::close(fd);
    if (n <= 0) return false;
    std::string first(head, static_cast<size_t>(n));
    first = first.substr(0, first.find_first_of("\r\n"));
    return first.find("TLW6") != std::string::npos || first.find("TLW5") != std::string::npos;
}

} // namespace

bool OutputIsWritable(const std::string& out) {
    const std::string refused = OutputRefusal(out);
    if (refused.empty()) return true;
    std::fprintf(stderr, "tallowby-batch: %s %s; nothing written (not even with --force)\n", out.c_str(),
                 refused.c_str());
    return false;
}

bool OutputMayReplace(const std::string& in, std::string& out, bool foreign, const Options& options) {
    if (!OutputIsWritable(out)) return false;
    out = ResolvedPath(out);
    std::error_code ec;
    if (std::filesystem::equivalent(in, out, ec)) {
        std::fprintf(stderr, "tallowby-batch: %s is the input %s itself; nothing written\n", out.c_str(), in.c_str());
        return false;
    }
    if (foreign && !options.force && HoldsAClientFile(out)) {
        std::fprintf(stderr, "tallowby-batch: %s is a client file; not replaced (--force replaces it)\n", out.c_str());
        return false;
    }
    return true;
}

bool OutputIsFree(const std::string& out, const Options& options) {
    const std::optional<LockOwner> owner = LiveLockOn(out);
    if (!owner) return true;
    const std::string holder = LockHolderText(*owner);
    if (options.force) {
        std::fprintf(stderr, "tallowby-batch: %s is %s; written anyway (--force)\n", out.c_str(), holder.c_str());
        return true;
    }
    std::fprintf(stderr, "tallowby-batch: %s is %s; not written (--force writes it anyway)\n", out.c_str(),
                 holder.c_str());
    return false;
}

void ReportUnencodableAnswers(const std::string& path, const TAnswer& store, const Worksheets& sheets) {
    for (const UnencodableAnswer& a : FindUnencodableAnswers(store, sheets))
        std::fprintf(stderr, "tallowby-batch: %s: %s: not in the file's character set (cp1252), saved as \"?\"\n",
                     path.c_str(), DescribeUnencodableAnswer(a).c_str());
}

} // namespace tlw::batch
