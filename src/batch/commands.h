// The batch program's commands; each returns the process exit status.
#pragma once

#include "answers/answer_store.h"
#include "files/client_file.h"
#include "output/rtf_merge.h"
#include "worksheets/worksheet_grid.h"

#include <atomic>
#include <set>
#include <string>
#include <vector>

namespace tlw::batch {

using Args = std::vector<std::string>;  // the arguments after the command name

// Options every command takes, wherever they stand after the command name.
struct Options {
    bool salvage = false;  // --salvage: go on with what a damaged client file let be read
    bool force = false;    // --force: write an output another program holds a lock on; import
                           // replaces an existing .gd6
};

int RunRecalc(const Args& args, const Options& options);
int RunPrint(const Args& args, const Options& options);
int RunPdf(const Args& args, const Options& options);
int RunCheck(const Args& args, const Options& options);
int RunImport(const Args& args, const Options& options);
int RunNextAccount(const Args& args, const Options& options);
int RunList(const Args& args, const Options& options);
int RunImportStatements(const Args& args, const Options& options);

// False (after a line on stderr: who holds it, and that nothing is written) when another live
// process holds a lock on the output `out` and --force is not given.
bool OutputIsFree(const std::string& out, const Options& options);

// The template client file the window reads a new client from: default.gd6 in the client-file
// folder named by ~/Merrowdale/TLW6/tlw6.ini (or its default), else the one installed beside
// the program; "" when there is none.
std::string TemplateClientFile();

// Job-order rows from "2,13" (1 to 51); false for anything else.
bool ParseItemList(const std::string& list, std::set<int>& rows);
// The rows of --all or --items LIST (wherever they stand) and the files among the arguments;
// false for no rows, rows given twice, a bad list or an unknown option.
bool SplitRowsAndFiles(const Args& args, std::set<int>& rows, Args& files);
// Reads a client file and prints the rows into one document as the print command does;
// false, with the reason on stderr, when it cannot.
bool PrintClientToDocument(const std::string& in, const std::set<int>& rows, const Options& options,
                           std::string& document);

// One line on stderr for each answer the merge printed as REDUCE TEXT (too long for its blank).
void ReportTooLongAnswers(const std::string& in, const TAnswer& store, const MergeState& state,
                          const std::set<int>& rows);

// Reads the command's client file. False (after a line on stderr saying why and that
// nothing is written) for a file that cannot be read, or a damaged one unless salvaging.
bool ReadInput(const std::string& path, TAnswer& store, Worksheets& sheets, const Options& options);

// The same judgement for a read already made (`read` the reader's result).
bool JudgeInput(const std::string& path, bool read, const ClientFileDamage& damage, TAnswer& store,
                const Options& options);

// One line on stderr for each answer a save to `path` would change (characters outside cp1252).
void ReportUnencodableAnswers(const std::string& path, const TAnswer& store, const Worksheets& sheets);

// INT, TERM and HUP set a flag the commands' work looks at (see stop_signals.cpp).
void InstallStopHandlers();
const std::atomic<bool>& StopFlag();
// The signal that asked the program to stop, or 0.
int StopSignal();
// After a stop signal: ends the process with that signal's status (returns when there was none).
void EndWithStopSignal();

// False, after a line on stderr naming the kind, when the output exists and is no regular file
// (a device, a FIFO, a socket, a folder) or is reached through a link another user planted in
// a shared folder: such an output is never written, --force or not.
bool OutputIsWritable(const std::string& out);

// The output a command writes, made safe to write before anything is read: symbolic links
// followed to the file they name (so that it is written, and locked, there). False, after a
// line on stderr, when OutputIsWritable refuses it, when it is the same file as the input (never written, --force or not), or
// when `foreign` and it holds a client file (TLW5 / TLW6), which only --force replaces.
bool OutputMayReplace(const std::string& in, std::string& out, bool foreign, const Options& options);

// The folder of the installed data (RTF, DAT, PSF, default.gd6), with a trailing "/": the
// executable's folder in a build, share/tallowby when installed.
std::string ProgramFolder();

} // namespace tlw::batch
