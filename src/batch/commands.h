// The batch program's commands; each returns the process exit status.
#pragma once

#include <set>
#include <string>
#include <vector>

namespace tlw::batch {

using Args = std::vector<std::string>;  // the arguments after the command name

int RunRecalc(const Args& args);
int RunPrint(const Args& args);
int RunPdf(const Args& args);

// Job-order rows from "2,13" (1 to 51); false for anything else.
bool ParseItemList(const std::string& list, std::set<int>& rows);
// Reads a client file and prints the rows into one document as the print command does;
// false, with the reason on stderr, when it cannot.
bool PrintClientToDocument(const std::string& in, const std::set<int>& rows, std::string& document);

// The program folder (the executable's folder with a trailing "/"), where the installed
// data folders RTF, DAT and PSF are.
std::string ProgramFolder();

} // namespace tlw::batch
