// The Windows ANSI code page (cp1252) on disk, UTF-8 inside the program.
#pragma once

#include <string>
#include <string_view>

namespace tlw {

// cp1252 bytes to UTF-8. The five undefined bytes map to the C1 controls of the same value.
std::string Cp1252ToUtf8(std::string_view bytes);
// UTF-8 to cp1252; a character the code page lacks (or a malformed sequence) becomes "?".
std::string Utf8ToCp1252(std::string_view text);
// Decodes UTF-8 into code points; a malformed byte gives U+FFFD and moves on by one byte.
std::u32string DecodeUtf8(std::string_view text);
void AppendUtf8(std::string& out, char32_t cp);
// The cp1252 byte for a code point, or -1.
int Cp1252ByteOf(char32_t cp);

} // namespace tlw
