// File names made from what the user typed (a ward's name), safe on every file system the
// office may keep its client files on.
#pragma once

#include <string>
#include <string_view>

namespace tlw {

// The text with the characters a file name cannot hold (/ \ : * ? " < > | and control
// characters) replaced by "-", blanks and dots trimmed at both ends; "Untitled" when nothing
// is left.
std::string FileNameFromText(std::string_view text);

} // namespace tlw
