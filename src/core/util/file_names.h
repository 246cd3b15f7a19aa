// File names made from what the user typed (a ward's name): the characters a file name
// cannot hold on the desktops the program runs on are replaced, so the name is one file in
// the folder shown, never a path.
#pragma once

#include <string>
#include <string_view>

namespace tlw {

// UTF-8 text to a file name without extension: / \ : * ? " < > | become "-", control
// characters (tabs, line breaks) become a blank; blanks at either end are trimmed, dots at
// the start (a hidden file) and at the end (not kept on every file system) dropped. A name
// with nothing left is "Untitled".
std::string FileNameFromText(std::string_view text);

} // namespace tlw
