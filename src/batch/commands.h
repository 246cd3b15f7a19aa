// The batch program's commands; each returns the process exit status.
#pragma once

#include <string>
#include <vector>

namespace tlw::batch {

using Args = std::vector<std::string>;  // the arguments after the command name

int RunRecalc(const Args& args);
int RunPrint(const Args& args);

// The program folder (the executable's folder with a trailing "/"), where the installed
// data folders RTF, DAT and PSF are.
std::string ProgramFolder();

} // namespace tlw::batch
