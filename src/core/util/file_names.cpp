#include "util/file_names.h"

namespace tlw {

std::string FileNameFromText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        const bool refused = u < 0x20 || u == 0x7f || c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' ||
                             c == '"' || c == '<' || c == '>' || c == '|';
        out.push_back(refused ? '-' : c);
    }
    const size_t b = out.find_first_not_of(" .-");
    if (b == std::string::npos) return "Untitled";
    const size_t e = out.find_last_not_of(" .");
    return out.substr(b, e - b + 1);
}

} // namespace tlw
