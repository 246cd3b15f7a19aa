/*
 * Turns typed text into a single file name. Path and reserved characters become "-", control
 * characters become a blank, and blanks and dots are trimmed from both ends.
 */
#include "util/file_names.h"

namespace tlw {

std::string FileNameFromText(std::string_view text) {
    std::string name;
    name.reserve(text.size());
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        switch (c) {
        case '/': case '\\': case ':': case '*': case '?': case '"': case '<': case '>': case '|':
            name += '-';
            break;
        default:
            name += (u < 0x20 || u == 0x7f) ? ' ' : c;  // UTF-8 lead and trail bytes are >= 0x80
        }
    }
    // Tabs and line breaks are already blanks at this point, so only ' ' needs trimming.
    auto blank = [](char c) { return c == ' '; };
    while (!name.empty() && (blank(name.back()) || name.back() == '.')) name.pop_back();
    size_t start = 0;
    while (start < name.size() && (blank(name[start]) || name[start] == '.')) ++start;  // a leading dot hides the file
    name.erase(0, start);
    if (name.find_first_not_of('.') == std::string::npos) return "Untitled";
    return name;
}

} // namespace tlw
