/*
 * Builds what a PDF for filing says about itself and adds its bookmarks. Properties come from the
 * General Information answers; they can be put into an RTF document as its \info group, and the
 * outline of a set of forms is laid out page by page. FinishPdf then reopens the PDF the office
 * program wrote and reads its one classic cross-reference table through PdfReader. It appends an
 * incremental update: outline objects from OutlineWriter, a rewritten catalog, document
 * information and, when the metadata stream is uncompressed, new XMP metadata. New objects are
 * numbered from the trailer's /Size, and the new trailer points back to the old table through
 * /Prev.
 */
#include "output/pdf_filing.h"

#include "files/atomic_file.h"
#include "util/cp1252.h"
#include "util/file_names.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>

#ifndef TLW_VERSION
// With no version defined at build time, PdfProducer names the program alone, without a version
// after it.
#define TLW_VERSION ""
#endif

namespace tlw {

namespace {

// General Information: the county, the case number, the ward, the guardian, the attorney.
constexpr int kGeneralInformation = 1;
// Field indexes passed to TAnswer::Get after kGeneralInformation and 0, as GeneralInformation
// does.
constexpr int kCounty = 0, kCaseNumber = 4, kWard = 14, kGuardian = 23, kAttorney = 29;

// Strips space, tab, CR and LF from both ends. The argument is taken by value, so the caller's
// string stays as it was.
std::string Trimmed(std::string s) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!s.empty() && blank(s.back())) s.pop_back();
    size_t start = 0;
    while (start < s.size() && blank(s[start])) ++start;
    return s.substr(start);
}

// The answer is trimmed, so an answer of only blanks counts as empty wherever the callers test
// empty().
std::string GeneralInformation(const TAnswer& store, int field) {
    return Trimmed(store.Get(kGeneralInformation, 0, field));
}

// The form number of a caption ("15.8" of "15.8 Guardian's Account"); empty when it has none.
std::string FormNumber(const std::string& caption) {
    // With no blank, find gives npos and substr keeps the whole caption. So "15.8 Guardian's
    // Account" gives "15.8", "12" gives "12", and "Notice" gives nothing because it does not begin
    // with a digit.
    const size_t blank = caption.find(' ');
    const std::string first = caption.substr(0, blank);
    if (first.empty() || !std::isdigit(static_cast<unsigned char>(first[0]))) return {};
    return first;
}

std::string RtfText(const std::string& utf8) {
    std::string out;
    char buf[24];
    for (char32_t cp : DecodeUtf8(utf8)) {
        if (cp == '\\' || cp == '{' || cp == '}') {
            out += '\\';
            out += static_cast<char>(cp);
        } else if (cp < 0x20) {
            out += ' ';
        } else if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (const int byte = Cp1252ByteOf(cp); byte >= 0x80) {
            std::snprintf(buf, sizeof buf, "\\'%02x", byte);
            out += buf;
        } else if (cp < 0x10000) {
            std::snprintf(buf, sizeof buf, "\\u%d?", static_cast<int>(static_cast<int16_t>(cp)));
            out += buf;
        } else {
            out += '?';
        }
    }
    return out;
}

// The end of the group that opens at `open` (its closing brace's index + 1), or npos.
size_t GroupEnd(const std::string& text, size_t open) {
    // Depth counts braces from `open`, which must be the opening brace itself. A backslash skips
    // the character after it, so an escaped \{ or \} is never counted.
    int depth = 0;
    for (size_t i = open; i < text.size(); ++i) {
        if (text[i] == '\\') {
            ++i;
            continue;
        }
        if (text[i] == '{') ++depth;
        if (text[i] == '}' && --depth == 0) return i + 1;
    }
    return std::string::npos;
}

// ----- The PDF the office program wrote ----------------------------------------------------

bool IsDelimiter(char c) {
    // The PDF delimiter characters. They end a name or a number token.
    return c == '(' || c == ')' || c == '<' || c == '>' || c == '[' || c == ']' || c == '{' || c == '}' || c == '/' ||
           c == '%';
}
// PDF white space, which includes NUL and form feed.
bool IsWhite(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0'; }

// A % starts a comment that runs to the end of its line, and it is skipped like white space.
size_t SkipWhite(std::string_view s, size_t i) {
    while (i < s.size()) {
        if (IsWhite(s[i])) {
            ++i;
        } else if (s[i] == '%') {
            while (i < s.size() && s[i] != '\n' && s[i] != '\r') ++i;
        } else {
            break;
        }
    }
    return i;
}

// The end of the object that begins at i (after white space): a name, number, reference,
// string, array or dictionary. npos when it is broken.
size_t SkipValue(std::string_view s, size_t i) {
    // i may start on white space. The returned index is just past the value, and callers slice the
    // value's text as [start, end).
    i = SkipWhite(s, i);
    if (i >= s.size()) return std::string_view::npos;
    const char c = s[i];
    // A literal string. Depth starts at 0, so its own opening parenthesis makes it 1, and balanced
    // inner parentheses are allowed. A backslash skips the next character, so \) does not close
    // the string.
    if (c == '(') {
        int depth = 0;
        for (; i < s.size(); ++i) {
            if (s[i] == '\\') {
                ++i;
            } else if (s[i] == '(') {
                ++depth;
            } else if (s[i] == ')' && --depth == 0) {
                return i + 1;
            }
        }
        return std::string_view::npos;
    }
    // A dictionary. Keys and values are skipped in pairs by recursion until ">>", so nested
    // dictionaries and arrays are taken whole.
    if (c == '<' && i + 1 < s.size() && s[i + 1] == '<') {
        i += 2;
        while (true) {
            i = SkipWhite(s, i);
            if (i + 1 < s.size() && s[i] == '>' && s[i + 1] == '>') return i + 2;
            i = SkipValue(s, i);  // key
            if (i == std::string_view::npos) return i;
            i = SkipValue(s, i);  // value
            if (i == std::string_view::npos) return i;
        }
    }
    // A hex string runs to the first '>'.
    if (c == '<') {
        const size_t end = s.find('>', i);
        return end == std::string_view::npos ? end : end + 1;
    }
    // An array is skipped one element at a time until its ']'.
    if (c == '[') {
        ++i;
        while (true) {
            i = SkipWhite(s, i);
            if (i < s.size() && s[i] == ']') return i + 1;
            i = SkipValue(s, i);
            if (i == std::string_view::npos) return i;
        }
    }
    // A name runs from its slash to the next white space or delimiter, so "/Type/Page" is two
    // names.
    if (c == '/') {
        ++i;
        while (i < s.size() && !IsWhite(s[i]) && !IsDelimiter(s[i])) ++i;
        return i;
    }
    // Any other delimiter here (a stray ')', ']' or '>') makes the value broken.
    if (IsDelimiter(c)) return std::string_view::npos;
    // A number, a keyword (true, null), or a reference "n g R".
    size_t end = i;
    while (end < s.size() && !IsWhite(s[end]) && !IsDelimiter(s[end])) ++end;
    // An integer followed by another integer and a separate R is one reference. "12 0 R" is taken
    // whole, but in "[1 2 3]" the 3 is no R, so only "1" is taken.
    const bool digits = std::isdigit(static_cast<unsigned char>(c));
    if (digits) {
        size_t j = SkipWhite(s, end);
        size_t k = j;
        while (k < s.size() && std::isdigit(static_cast<unsigned char>(s[k]))) ++k;
        if (k > j) {
            size_t r = SkipWhite(s, k);
            if (r < s.size() && s[r] == 'R' && (r + 1 == s.size() || IsWhite(s[r + 1]) || IsDelimiter(s[r + 1])))
                return r + 1;
        }
    }
    return end;
}

// A dictionary's entries: key (with its slash) to the value's text.
using Entries = std::vector<std::pair<std::string, std::string>>;

// Returns the entries in file order, duplicates kept, with each value's raw text. Text after the
// closing ">>" is ignored, which lets a stream object's dictionary be read without its data.
// Returns nullopt when the text does not start with "<<", a key is not a name, or a value is
// broken.
std::optional<Entries> ParseDictionary(std::string_view s) {
    size_t i = SkipWhite(s, 0);
    if (s.compare(i, 2, "<<") != 0) return std::nullopt;
    i += 2;
    Entries entries;
    while (true) {
        i = SkipWhite(s, i);
        if (s.compare(i, 2, ">>") == 0) return entries;
        if (i >= s.size() || s[i] != '/') return std::nullopt;
        const size_t keyEnd = SkipValue(s, i);
        if (keyEnd == std::string_view::npos) return std::nullopt;
        const size_t valueStart = SkipWhite(s, keyEnd);
        const size_t valueEnd = SkipValue(s, valueStart);
        if (valueEnd == std::string_view::npos) return std::nullopt;
        // The key keeps its slash, so lookups use "/Type" and not "Type".
        entries.emplace_back(std::string(s.substr(i, keyEnd - i)), std::string(s.substr(valueStart, valueEnd - valueStart)));
        i = valueEnd;
    }
}

// Writes one "key value" line per entry, in the entries' order. It is the inverse of
// ParseDictionary as far as the writer needs.
std::string FormatDictionary(const Entries& entries) {
    std::string out = "<<";
    for (const auto& [key, value] : entries) out += key + " " + value + "\n";
    return out + ">>";
}

// The first entry with that key wins. The pointer stays valid only until the entries vector
// changes.
const std::string* Find(const Entries& entries, std::string_view key) {
    for (const auto& e : entries)
        if (e.first == key) return &e.second;
    return nullptr;
}

// Replaces the first match where it stands, or appends a new entry at the end, so the original
// order of keys is kept.
void Set(Entries& entries, const std::string& key, const std::string& value) {
    for (auto& e : entries) {
        if (e.first == key) {
            e.second = value;
            return;
        }
    }
    entries.emplace_back(key, value);
}

// Removes every entry with the key, duplicates included.
void Remove(Entries& entries, std::string_view key) {
    std::erase_if(entries, [key](const auto& e) { return e.first == key; });
}

// The object number of a reference "n g R".
std::optional<long> RefNumber(const std::string& ref) {
    // Takes the leading integer and requires an R somewhere after it. "5 0 R" gives 5, while
    // "/Name" and a bare "5" give nullopt.
    char* end = nullptr;
    const long n = std::strtol(ref.c_str(), &end, 10);
    if (end == ref.c_str() || ref.find('R') == std::string::npos) return std::nullopt;
    return n;
}

// Every reference in an array's text, in order.
std::vector<std::string> References(std::string_view array) {
    // Non-reference elements such as numbers and names are skipped. Text that is not an array, or
    // an array broken partway, gives the references read so far.
    std::vector<std::string> refs;
    size_t i = SkipWhite(array, 0);
    if (i >= array.size() || array[i] != '[') return refs;
    ++i;
    while (true) {
        i = SkipWhite(array, i);
        if (i >= array.size() || array[i] == ']') return refs;
        const size_t end = SkipValue(array, i);
        if (end == std::string_view::npos) return refs;
        const std::string value(array.substr(i, end - i));
        if (!value.empty() && value.back() == 'R') refs.push_back(value);
        i = end;
    }
}

// A text string: UTF-16BE with its byte-order mark, in hex.
std::string PdfText(const std::string& utf8) {
    // Characters above U+FFFF become surrogate pairs. U+1F600 gives v = 0xF600 and is written as
    // D83D then DE00, so the string is <FEFFD83DDE00>. The low half is appended by the shared line
    // after the branch.
    std::string out = "<FEFF";
    char buf[8];
    for (char32_t cp : DecodeUtf8(utf8)) {
        if (cp >= 0x10000) {
            const char32_t v = cp - 0x10000;
            std::snprintf(buf, sizeof buf, "%04X", static_cast<unsigned>(0xD800 + (v >> 10)));
            out += buf;
            std::snprintf(buf, sizeof buf, "%04X", static_cast<unsigned>(0xDC00 + (v & 0x3FF)));
        } else {
            std::snprintf(buf, sizeof buf, "%04X", static_cast<unsigned>(cp));
        }
        out += buf;
    }
    return out + ">";
}

// Reads a PDF text string back as UTF-8: (...) with its escapes (bytes taken as Latin-1,
// which is what the office program writes there), or <FEFF...> in UTF-16BE.
std::string ReadPdfText(const std::string& value) {
    // For a literal string, the enclosing parentheses are excluded, a backslash is dropped and the
    // character after it is kept as it stands, and each byte becomes the code point of the same
    // value.
    std::string out;
    if (value.size() >= 2 && value.front() == '(') {
        for (size_t i = 1; i + 1 < value.size(); ++i) {
            if (value[i] == '\\' && i + 2 < value.size()) ++i;
            AppendUtf8(out, static_cast<unsigned char>(value[i]));
        }
        return out;
    }
    // Anything that is neither a literal nor a <FEFF hex string reads as empty text.
    if (value.size() < 6 || value.compare(0, 5, "<FEFF") != 0) return out;
    char32_t high = 0;
    // Takes four hex digits at a time and stops before the closing '>'. A high surrogate waits for
    // the next unit; a low one without a high before it is written as it is.
    for (size_t i = 5; i + 4 <= value.size() - 1; i += 4) {
        const auto unit = static_cast<char32_t>(std::strtoul(value.substr(i, 4).c_str(), nullptr, 16));
        if (unit >= 0xD800 && unit < 0xDC00) {
            high = unit;
            continue;
        }
        if (unit >= 0xDC00 && unit < 0xE000 && high) {
            AppendUtf8(out, 0x10000 + ((high - 0xD800) << 10) + (unit - 0xDC00));
        } else {
            AppendUtf8(out, unit);
        }
        high = 0;
    }
    return out;
}

// Only &, < and > are escaped, which is enough for element content. Quotes stay as they are
// because the text never goes into an attribute.
std::string XmlEscaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '&') out += "&amp;";
        else if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else out += c;
    }
    return out;
}

// Sets the text of an XMP property: the element itself (<pdf:Producer>text</pdf:Producer>),
// or its first list item (<dc:title><rdf:Alt><rdf:li ...>text</rdf:li>...). Unchanged when
// the property is not there.
void SetXmpProperty(std::string& xmp, const std::string& element, const std::string& text) {
    // Searches for the element's first opening and closing tags. The +2 in start below steps over
    // its angle brackets.
    const size_t open = xmp.find("<" + element + ">");
    const size_t close = xmp.find("</" + element + ">");
    if (open == std::string::npos || close == std::string::npos || close < open) return;
    size_t start = open + element.size() + 2;
    size_t end = close;
    const size_t item = xmp.find("<rdf:li", start);
    // An rdf:li is used only when it lies inside this element. Its text starts after the '>' of
    // its opening tag, so attributes such as xml:lang stay.
    if (item != std::string::npos && item < close) {
        start = xmp.find('>', item);
        end = xmp.find("</rdf:li>", item);
        if (start == std::string::npos || end == std::string::npos || end > close) return;
        ++start;
    }
    xmp.replace(start, end - start, XmlEscaped(text));
}

// Holds a whole PDF and reads its cross-reference table and trailer. It can then return any
// object's text or parsed dictionary and the page references in order. Read must succeed before
// any other call.
class PdfReader {
public:
    explicit PdfReader(std::string bytes) : bytes_(std::move(bytes)) {}

    bool Read(std::string* why) {
        // Only the last startxref is used. The offset after it must point at a classic "xref"
        // table; a cross-reference stream is refused.
        const size_t sx = bytes_.rfind("startxref");
        if (sx == std::string::npos) return Fail(why, "it has no cross-reference table");
        xrefOffset_ = std::strtol(bytes_.c_str() + sx + 9, nullptr, 10);
        if (xrefOffset_ <= 0 || static_cast<size_t>(xrefOffset_) >= bytes_.size() ||
            bytes_.compare(static_cast<size_t>(xrefOffset_), 4, "xref") != 0)
            return Fail(why, "its cross-reference table is not of the classic kind");
        size_t i = static_cast<size_t>(xrefOffset_) + 4;
        while (true) {
            i = SkipWhite(bytes_, i);
            // The table is subsections of "first count", each followed by count entries. Reading
            // stops at the trailer keyword.
            if (bytes_.compare(i, 7, "trailer") == 0) break;
            char* end = nullptr;
            const long first = std::strtol(bytes_.c_str() + i, &end, 10);
            const long count = std::strtol(end, &end, 10);
            if (end == bytes_.c_str() + i || count < 0) return Fail(why, "its cross-reference table is broken");
            i = SkipWhite(bytes_, static_cast<size_t>(end - bytes_.c_str()));
            // Each entry is 20 bytes. Byte 17 is 'n' for an object in use, whose first ten digits
            // give its offset; free entries are left out of offsets_.
            for (long k = 0; k < count; ++k, i += 20) {
                if (i + 18 > bytes_.size()) return Fail(why, "its cross-reference table is cut short");
                if (bytes_[i + 17] == 'n') offsets_[first + k] = std::strtol(bytes_.c_str() + i, nullptr, 10);
            }
        }
        const auto trailer = ParseDictionary(std::string_view(bytes_).substr(i + 7));
        if (!trailer) return Fail(why, "its trailer is broken");
        trailer_ = *trailer;
        // Only one table is read, so a file whose trailer points back to an earlier table through
        // /Prev is refused.
        if (Find(trailer_, "/Prev")) return Fail(why, "it has been updated before");
        const std::string* size = Find(trailer_, "/Size");
        const std::string* root = Find(trailer_, "/Root");
        if (!size || !root || !RefNumber(*root)) return Fail(why, "its trailer names no catalog");
        // /Size is one more than the highest object number, so it is the first number a new object
        // can take.
        size_ = std::strtol(size->c_str(), nullptr, 10);
        root_ = *RefNumber(*root);
        return true;
    }

    // The text of object n between "n g obj" and "endobj" (a stream's dictionary and data).
    std::optional<std::string_view> Object(long n) const {
        // Objects missing from the table, or with an offset outside the file, give nullopt.
        const auto it = offsets_.find(n);
        if (it == offsets_.end() || it->second <= 0 || static_cast<size_t>(it->second) >= bytes_.size())
            return std::nullopt;
        const size_t at = static_cast<size_t>(it->second);
        const size_t objWord = bytes_.find("obj", at);
        const size_t end = bytes_.find("endobj", at);
        if (objWord == std::string::npos || end == std::string::npos || objWord > end) return std::nullopt;
        // The text runs from the first "obj" after the offset to the first "endobj". For a stream
        // it includes the dictionary, the keyword and the data.
        return std::string_view(bytes_).substr(objWord + 3, end - objWord - 3);
    }

    std::optional<Entries> Dictionary(long n) const {
        const auto text = Object(n);
        if (!text) return std::nullopt;
        return ParseDictionary(*text);
    }

    // The references of the pages, in order.
    bool Pages(long node, std::vector<std::string>& pages, int depth = 0) const {
        // The depth limit of 32 stops a loop in the page tree or a tree too deep. A node that is
        // itself a /Page adds nothing, which the caller treats as having no pages.
        const auto dict = Dictionary(node);
        if (!dict || depth > 32) return false;
        const std::string* type = Find(*dict, "/Type");
        if (type && *type == "/Page") return true;
        const std::string* kids = Find(*dict, "/Kids");
        if (!kids) return false;
        for (const std::string& kid : References(*kids)) {
            const auto n = RefNumber(kid);
            if (!n) return false;
            const auto kidDict = Dictionary(*n);
            if (!kidDict) return false;
            const std::string* kidType = Find(*kidDict, "/Type");
            // A kid marked /Pages is descended into. Any other kid is taken as a page and kept as
            // its reference text ("n g R"), ready to be placed in a /Dest.
            if (kidType && *kidType == "/Pages") {
                if (!Pages(*n, pages, depth + 1)) return false;
            } else {
                pages.push_back(kid);
            }
        }
        return true;
    }

    const std::string& Bytes() const { return bytes_; }
    const Entries& Trailer() const { return trailer_; }
    long Size() const { return size_; }
    long Root() const { return root_; }
    long XrefOffset() const { return xrefOffset_; }

private:
    // Sets `why` only when the caller asked for it, and always returns false so a failure can be
    // returned in one line.
    static bool Fail(std::string* why, const char* text) {
        if (why) *why = text;
        return false;
    }
    std::string bytes_;
    // Object number to byte offset, filled only from entries marked in use.
    std::map<long, long> offsets_;
    Entries trailer_;
    long size_ = 0, root_ = 0, xrefOffset_ = 0;
};

// Writes the outline items of one level as objects numbered from `next`; returns the first
// and last numbers. `visible` counts the items an outline shows open.
struct OutlineWriter {
    // The page references from PdfReader::Pages. Level clamps into them, so they must not be
    // empty.
    const std::vector<std::string>& pages;
    // The next free object number. It is shared across levels and read back by FinishPdf after the
    // top level is written.
    long next;
    // Each item as (number, dictionary text), children before their parents because of the
    // recursion.
    std::vector<std::pair<long, std::string>> objects;

    // Numbers the items of a level, writes them and their children.
    std::pair<long, long> Level(const std::vector<PdfBookmark>& items, long parent) {
        // Every sibling is numbered before any child, so /Prev and /Next can name their
        // neighbours. `items` must not be empty, because front() and back() are read at the end;
        // both callers check this.
        std::vector<long> numbers;
        for (size_t k = 0; k < items.size(); ++k) numbers.push_back(next++);
        for (size_t k = 0; k < items.size(); ++k) {
            const PdfBookmark& b = items[k];
            // A page before the first goes to the first page, and one past the last goes to the
            // last.
            const int page = std::clamp(b.page, 0, static_cast<int>(pages.size()) - 1);
            std::string o = "<</Title " + PdfText(b.title) + "/Parent " + std::to_string(parent) + " 0 R";
            if (k > 0) o += "/Prev " + std::to_string(numbers[k - 1]) + " 0 R";
            if (k + 1 < items.size()) o += "/Next " + std::to_string(numbers[k + 1]) + " 0 R";
            o += "/Dest[" + pages[static_cast<size_t>(page)] + "/Fit]";
            if (!b.children.empty()) {
                const auto [first, last] = Level(b.children, numbers[k]);
                // Closed: the sheets show when the form is opened.
                o += "/First " + std::to_string(first) + " 0 R/Last " + std::to_string(last) +
                     " 0 R/Count -" + std::to_string(b.children.size());
            }
            objects.emplace_back(numbers[k], o + ">>");
        }
        // The parent's /First and /Last. They are the first and last sibling numbers reserved
        // above.
        return {numbers.front(), numbers.back()};
    }
};

} // namespace

PdfProperties PropertiesOfForms(const TAnswer& store, const std::vector<std::string>& captions, PdfAuthor author) {
    const std::string ward = GeneralInformation(store, kWard);
    const std::string caseNumber = GeneralInformation(store, kCaseNumber);
    const std::string county = GeneralInformation(store, kCounty);
    PdfProperties p;
    std::string forms;
    for (const std::string& c : captions) forms += (forms.empty() ? "" : "; ") + c;
    p.title = ward.empty() ? forms : ward + ": " + forms;
    // The author is the attorney's or the guardian's answer, as `author` chooses. It may be empty.
    p.author = GeneralInformation(store, author == PdfAuthor::Attorney ? kAttorney : kGuardian);
    p.subject = ward.empty() ? "Guardianship" : "Guardianship of " + ward;
    if (!caseNumber.empty()) p.subject += ", case " + caseNumber;
    if (!county.empty()) p.subject += ", " + county + " County";
    p.keywords = "guardianship, probate court";
    for (const std::string& c : captions) {
        const std::string number = FormNumber(c);
        if (!number.empty()) p.keywords += ", form " + number;
    }
    if (!county.empty()) p.keywords += ", " + county + " County";
    if (!caseNumber.empty()) p.keywords += ", case " + caseNumber;
    return p;
}

void InsertRtfInfo(std::string& document, const PdfProperties& properties) {
    // Properties with empty text are left out, so empty properties give an empty "{\info}".
    std::string info = "{\\info";
    const auto add = [&info](const char* word, const std::string& text) {
        if (!text.empty()) info += std::string("{\\") + word + " " + RtfText(text) + "}";
    };
    add("title", properties.title);
    add("author", properties.author);
    add("subject", properties.subject);
    add("keywords", properties.keywords);
    info += "}";
    size_t at = std::string::npos;
    // The colour table is looked for first, then the font table, and the group goes right after
    // the first one whose closing brace is found.
    for (const char* table : {"{\\colortbl", "{\\fonttbl"}) {
        const size_t open = document.find(table);
        if (open != std::string::npos) {
            at = GroupEnd(document, open);
            if (at != std::string::npos) break;
        }
    }
    // With no table found, the group goes right after the "{\rtf1" control words. The scan stops
    // at the first space, brace or line end, so in "{\rtf1\ansi\deff0 {" it lands before the
    // space.
    if (at == std::string::npos) {
        const size_t open = document.find("{\\rtf1");
        // A document without "{\rtf1" is left unchanged.
        if (open == std::string::npos) return;
        at = open + 6;
        while (at < document.size() && document[at] != ' ' && document[at] != '{' && document[at] != '\r' &&
               document[at] != '\n')
            ++at;
    }
    document.insert(at, info);
}

std::string PerFormPdfName(const std::string& caseNumber, const std::string& caption) {
    // A case number "12" with caption "Notice" gives FileNameFromText("12 Notice") + ".pdf". A
    // blank case number leaves the caption alone.
    const std::string number = Trimmed(caseNumber);
    return FileNameFromText(number.empty() ? caption : number + " " + caption) + ".pdf";
}

// Pages are counted from 0. Forms A (1 sheet), B (0) and C (3) give A at 0 and C at 1, with
// children "Page 1 of 3" to "Page 3 of 3" at 1, 2 and 3. B gets no bookmark and takes no pages.
std::vector<PdfBookmark> OutlineOfForms(const std::vector<PrintedForm>& forms) {
    std::vector<PdfBookmark> outline;
    int page = 0;
    for (const PrintedForm& f : forms) {
        if (f.sheets <= 0) continue;
        PdfBookmark form{f.caption, page, {}};
        if (f.sheets > 1)
            for (int s = 0; s < f.sheets; ++s)
                form.children.push_back(
                    {"Page " + std::to_string(s + 1) + " of " + std::to_string(f.sheets), page + s, {}});
        outline.push_back(std::move(form));
        page += f.sheets;
    }
    return outline;
}

std::string PdfProducer(const std::string& officeProducer) {
    // The program's name, followed by its version when one is defined.
    std::string program = std::string("Tallowby") + (std::string(TLW_VERSION).empty() ? "" : " " TLW_VERSION);
    // A producer the office program recorded stays in parentheses after the program's own name.
    return officeProducer.empty() ? program : program + " (pages by " + officeProducer + ")";
}

// Fails with `why` set, leaving the file untouched, when it cannot be read, its table is not one
// classic unrevised section, or its catalog or pages cannot be found. Otherwise it appends the
// update and writes the file back.
bool FinishPdf(const std::string& path, const std::vector<PdfBookmark>& outline, const PdfProperties* properties,
               std::string* why) {
    std::optional<std::string> bytes = ReadWholeFile(path);
    if (!bytes) {
        if (why) *why = "it cannot be read";
        return false;
    }
    PdfReader pdf(std::move(*bytes));
    if (!pdf.Read(why)) return false;
    auto catalog = pdf.Dictionary(pdf.Root());
    if (!catalog) {
        if (why) *why = "its catalog cannot be read";
        return false;
    }
    std::vector<std::string> pages;
    const std::string* pagesRef = Find(*catalog, "/Pages");
    if (!pagesRef || !RefNumber(*pagesRef) || !pdf.Pages(*RefNumber(*pagesRef), pages) || pages.empty()) {
        if (why) *why = "its pages cannot be found";
        return false;
    }

    // New objects continue after the highest number the file declares. With /Size 20 and two
    // forms, the second with three sheets, the outline root is 20, the forms are 21 and 22, and
    // the sheets are 23 to 25.
    long next = pdf.Size();
    std::vector<std::pair<long, std::string>> objects;
    // Any outline the office program wrote is dropped even when no outline is given, so the
    // catalog never names one beside ours.
    Remove(*catalog, "/Outlines");
    if (!outline.empty()) {
        const long root = next++;
        OutlineWriter writer{pages, next, {}};
        const auto [first, last] = writer.Level(outline, root);
        next = writer.next;
        objects.emplace_back(root, "<</Type/Outlines/First " + std::to_string(first) + " 0 R/Last " +
                                       std::to_string(last) + " 0 R/Count " + std::to_string(outline.size()) + ">>");
        objects.insert(objects.end(), writer.objects.begin(), writer.objects.end());
        Set(*catalog, "/Outlines", std::to_string(root) + " 0 R");
        Set(*catalog, "/PageMode", "/UseOutlines");
    }

    // The producer: in the document information and in the XMP metadata alike (an archive
    // PDF must say the same in both); where the metadata cannot be rewritten, neither is.
    std::string officeProducer;
    // A copy of the trailer: /Info, /Size and /Prev are changed on it for the new trailer.
    Entries trailer = pdf.Trailer();
    const std::string* infoRef = Find(trailer, "/Info");
    long infoNumber = infoRef ? RefNumber(*infoRef).value_or(0) : 0;  // 0: none
    std::optional<Entries> info = infoNumber > 0 ? pdf.Dictionary(infoNumber) : std::nullopt;
    if (info)
        if (const std::string* p = Find(*info, "/Producer")) officeProducer = ReadPdfText(*p);
    if (properties) {
        // A part of a larger document: its own title and keywords over those of the whole.
        if (!info) {
            // When there is no document information, a new dictionary is made under the next free
            // number and named in the trailer.
            info = Entries{};
            infoNumber = next++;
            Set(trailer, "/Info", std::to_string(infoNumber) + " 0 R");
        }
        for (const auto& [key, text] : {std::pair{"/Title", &properties->title}, {"/Author", &properties->author},
                                        {"/Subject", &properties->subject}, {"/Keywords", &properties->keywords}}) {
            // An empty property removes the key, so the whole document's value does not show
            // through for a part.
            if (text->empty()) Remove(*info, key);
            else Set(*info, key, PdfText(*text));
        }
    }
    const std::string producer = PdfProducer(officeProducer);
    // The producer is written only when it can be written in both places. With no metadata stream,
    // document information is enough; with one, it waits until the metadata has been rewritten.
    bool producerWritable = info.has_value();
    if (const std::string* metadataRef = Find(*catalog, "/Metadata"); metadataRef && RefNumber(*metadataRef)) {
        producerWritable = false;
        const auto text = pdf.Object(*RefNumber(*metadataRef));
        const auto dict = text ? ParseDictionary(*text) : std::nullopt;
        const size_t streamWord = text ? text->find("stream") : std::string_view::npos;
        const size_t open = text ? text->find("<pdf:Producer>") : std::string_view::npos;
        const size_t close = text ? text->find("</pdf:Producer>") : std::string_view::npos;
        // The metadata is rewritten only when its stream has no /Filter, so the XMP is plain text,
        // and when it has a pdf:Producer element to set.
        if (dict && !Find(*dict, "/Filter") && streamWord != std::string_view::npos && open != std::string_view::npos &&
            close != std::string_view::npos && open < close) {
            // The data starts after the "stream" keyword and its line end, which is CR LF or LF.
            size_t dataStart = streamWord + 6;
            if (dataStart < text->size() && (*text)[dataStart] == '\r') ++dataStart;
            if (dataStart < text->size() && (*text)[dataStart] == '\n') ++dataStart;
            // The data ends at the last endstream, which must come after the producer element.
            const size_t dataEnd = text->rfind("endstream");
            if (dataEnd != std::string_view::npos && dataEnd > close) {
                std::string xmp(text->substr(dataStart, dataEnd - dataStart));
                SetXmpProperty(xmp, "pdf:Producer", producer);
                // The office program escapes the properties twice in its metadata ("&amp;apos;"
                // for an apostrophe): they are written again from the document information,
                // so that both say the same.
                if (info) {
                    for (const auto& [element, key] : {std::pair{"dc:title", "/Title"}, {"dc:creator", "/Author"},
                                                       {"dc:description", "/Subject"}, {"pdf:Keywords", "/Keywords"}})
                        if (const std::string* value = Find(*info, key)) SetXmpProperty(xmp, element, ReadPdfText(*value));
                }
                while (!xmp.empty() && (xmp.back() == '\n' || xmp.back() == '\r')) xmp.pop_back();
                Entries streamDict = *dict;
                // /Length is set as a direct number, replacing whatever the dictionary held.
                Set(streamDict, "/Length", std::to_string(xmp.size()));
                // The metadata is written as a new object and the catalog points to it; the old
                // object is left in the file with nothing pointing to it.
                const long number = next++;
                objects.emplace_back(number, FormatDictionary(streamDict) + "\nstream\n" + xmp + "\nendstream");
                Set(*catalog, "/Metadata", std::to_string(number) + " 0 R");
                producerWritable = info.has_value();
            }
        }
    }
    if (producerWritable) Set(*info, "/Producer", PdfText(producer));
    // The document information is written only when it was changed, by the producer or by the
    // properties.
    if ((producerWritable || properties) && info && infoNumber > 0) objects.emplace_back(infoNumber, FormatDictionary(*info));
    // The catalog is always written again under its own number, so the new table makes readers use
    // this version.
    objects.emplace_back(pdf.Root(), FormatDictionary(*catalog));

    // The original bytes are kept as they are and the update is appended, so every offset in the
    // old table stays right.
    std::string update = pdf.Bytes();
    if (update.back() != '\n') update += '\n';
    // A map, so the table lists objects in number order, each as a subsection of one entry ("n
    // 1").
    std::map<long, size_t> written;
    for (const auto& [number, text] : objects) {
        written[number] = update.size();
        update += std::to_string(number) + " 0 obj\n" + text + "\nendobj\n\n";
    }
    const size_t xref = update.size();
    update += "xref\n";
    char entry[32];
    for (const auto& [number, offset] : written) {
        update += std::to_string(number) + " 1\n";
        // Each entry is exactly 20 bytes: a ten-digit offset, generation 00000, n, a space and a
        // line feed.
        std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
        update += entry;
    }
    Remove(trailer, "/DocChecksum");
    // /Size covers the new numbers: with next at 26 and the old /Size 20 it becomes 26.
    Set(trailer, "/Size", std::to_string(std::max(next, pdf.Size())));
    // /Prev points readers to the original table for every object not written here.
    Set(trailer, "/Prev", std::to_string(pdf.XrefOffset()));
    update += "trailer\n" + FormatDictionary(trailer) + "\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    std::string error;
    if (!WriteFileAtomically(path, update, &error, FileAccess::Private)) {
        if (why) *why = error;
        return false;
    }
    return true;
}

} // namespace tlw
