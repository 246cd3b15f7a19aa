// Where the installed data (layouts PSF, templates RTF, width files DAT, the template and
// sample clients, the manual and help) is found, from the folder of the running program:
// beside it when the program runs from its build folder, else in share/tallowby beside the
// bin folder it was installed into.
#pragma once

#include <string>

namespace tlw {

// The data folder, with a trailing "/", for a program in executableFolder. Falls back to the
// program's own folder when neither place holds the data (so messages name where it was
// looked for).
std::string InstalledDataFolder(const std::string& executableFolder);

} // namespace tlw
