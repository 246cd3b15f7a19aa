// Lock files of the office convention on this platform: ".~lock.<file name>#" beside the file,
// one line ",<user>,<host>,<date and time>,<fifth>;". The word processor writes its user
// profile's address as the fifth field; this program writes its process id there.
#pragma once

#include <optional>
#include <string>

namespace tlw {

struct LockOwner {
    std::string user;
    std::string host;
    std::string time;
    std::string fifth;  // a process id, or the word processor's profile address
};

// The lock file's path for a file: the same folder, ".~lock.<name>#".
std::string LockFilePath(const std::string& file);

// The lock's owner, or nothing when there is no lock file or it does not read as one.
std::optional<LockOwner> ReadLockFile(const std::string& lockPath);
// The lock file's line for an owner.
std::string LockLine(const LockOwner& owner);

// This machine's host name.
std::string ThisHostName();

// True when a lock written by the word processor still belongs to a running word processor on
// this machine: a process of it uses the profile the lock names. A lock from another machine
// counts as live (it cannot be checked from here).
bool WordProcessorLockIsLive(const LockOwner& owner);

// True when a process with this id runs on this machine.
bool ProcessIsRunning(long pid);

} // namespace tlw
