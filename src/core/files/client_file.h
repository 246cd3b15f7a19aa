// The client file (gd6; gd5 of the previous version reads the same): every answer of every
// page copy with its override flag, the copy counts and the three worksheets, one value a
// line, CR LF, cp1252 on disk.
#pragma once

#include "answers/answer_store.h"
#include "worksheets/worksheet_grid.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tlw {

// The file's bytes. Copies the counts of pages 21, 23, 33 onto 22, 24, 34 first.
std::string WriteClientFile(TAnswer& store, const Worksheets& worksheets);

// What a read found wrong with a file, for callers that must not take a damaged file for a
// whole one (the reports themselves are made by the reader as before).
struct ClientFileDamage {
    bool notAClientFile = false;  // refused at its program or version line: nothing was read
    bool endedEarly = false;      // the file stops before its last line; read as far as it goes
    long firstMissingLine = 0;    // with endedEarly: the first line the file lacks (from 1)
    bool refused = false;         // a count line was refused (33020); reading stopped there
    bool blockUnreadable = false; // a page copy block could not be read (ErrFlag); stopped there
    long stoppedAtLine = 0;       // with refused or blockUnreadable: the line reading stopped at
    bool unreadable = false;      // ReadClientFileAt only: the file could not be opened or read
    std::string whyUnreadable;    // with unreadable: "permission denied", "is a FIFO, ..."

    bool Any() const { return notAClientFile || endedEarly || refused || blockUnreadable || unreadable; }
    // Some of the client was read into the store: a damaged file that can be salvaged.
    bool Salvageable() const { return !notAClientFile && !unreadable; }
};

// Reads a file into a store the caller has just created. False when the file is refused
// (33010, 33020) or a page copy block cannot be read (ErrFlag set, no report). A file that
// ends early is read as far as it goes and reported once (33020, "ends early at line N").
// When `damage` is given it says what was wrong; after a false result the store and the
// worksheets hold what was read before reading stopped.
bool ReadClientFile(std::string_view bytes, TAnswer& store, Worksheets& worksheets,
                    ClientFileDamage* damage = nullptr);

// Checks a file's bytes exactly as ReadClientFile reads them, keeping nothing and reporting
// nothing: what is wrong with the file, and in `what` the sentence the reader would report
// ("ends early at line 9611", "line 9 holds an answer of 70000 characters, ..."), or "".
ClientFileDamage CheckClientFile(std::string_view bytes, std::string* what = nullptr);

// Opens and reads a file; a file that cannot be opened, is no regular file or is larger than
// kClientFileLimit reports 33020 with its path and the reason, without reading it.
bool ReadClientFileAt(const std::string& path, TAnswer& store, Worksheets& worksheets,
                      ClientFileDamage* damage = nullptr);

// Writes the client atomically over `path`. False with a sentence in `error` on failure;
// the previous file is then untouched.
bool SaveClientFile(const std::string& path, TAnswer& store, const Worksheets& worksheets,
                    std::string* error);

// The largest client file read: real clients stay below 3 MB, so 64 MiB is far beyond any of
// them and still reads in well under a second; a larger file is refused before it is read.
inline constexpr std::uint64_t kClientFileLimit = 64ull * 1024 * 1024;
// The longest answer line (and worksheet cell) read: the longest blank of any form holds a
// few hundred characters, and the recalculation copies an answer into up to ~56 fields, so a
// 64 KiB limit keeps a client's memory and file size bounded whatever is typed or damaged.
inline constexpr std::size_t kAnswerLimit = 64 * 1024;

// A line of a file that is not what it should be, safe to show on a terminal or in a
// message: at most `max` characters (then "..."), control characters as \xNN.
std::string ShownLine(std::string_view bytes, std::size_t max = 80);

inline constexpr std::string_view kClientVersionLine = " 6.13000000000000E+0000";

} // namespace tlw
