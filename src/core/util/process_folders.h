// Scratch folders named after the process that made them (<prefix><pid>-XXXXXX), so that what
// a process killed outright left behind is recognised and removed by a later one.
#pragma once

#include <string>

namespace tlw {

// True when no process of this id (decimal digits) runs any more.
bool ProcessIsGone(const std::string& digits);

// Makes <folder>/<prefix><this pid>-XXXXXX, 0700, after removing every <prefix><pid>-* there
// whose process is gone. The folder's path, or "" when it cannot be made.
std::string MakeProcessFolder(const std::string& folder, const std::string& prefix);

} // namespace tlw
