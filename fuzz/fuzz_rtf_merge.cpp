// One page merged from any template and any answers: never a crash or an endless scan;
// the answers add no brace that is not escaped, and an ASCII template gives an ASCII page.
//
// Input: byte 0 the page, byte 1 the font size in force before the page, byte 2 the width
// of every field in tenths of an inch, then the template up to the first NUL, then the
// answers of fields 0, 1, 2, ... separated by NULs.
#include "fuzz_support.h"
#include "output/rtf_merge.h"
#include "worksheets/text_measure.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

using namespace tlw;

namespace {

// Depth of the unescaped braces at the end of an RTF text (a backslash escapes the next
// character); never below zero when the text is balanced.
long BraceBalance(std::string_view text) {
    long depth = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\') {
            ++i;
        } else if (text[i] == '{') {
            ++depth;
        } else if (text[i] == '}') {
            --depth;
        }
    }
    return depth;
}

// A backslash just before a marker would swallow the rendering's first character: such a
// template is broken whatever the answers hold, so the brace check leaves it out.
bool EscapeBeforeSlash(std::string_view text) {
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '/') continue;
        for (size_t k = 1; k <= 3 && k <= i; ++k)
            if (text[i - k] == '\\') return true;
    }
    return false;
}

bool Ascii(std::string_view text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

TAnswer& Store() {
    static TAnswer store;
    return store;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::CountReports();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    const int page = data[0] % kPageCount;
    MergeState state;
    state.CurrentFontSize = data[1];
    WidthTable widths;
    widths.widths.assign(401, data[2] / 10.0);
    std::string_view rest(reinterpret_cast<const char*>(data + 3), size - 3);
    const size_t nul = rest.find('\0');
    std::string text(rest.substr(0, nul));
    const std::string templ = text;

    TAnswer& store = Store();
    const int fields = TAnswer::FieldCount(page);
    if (nul != std::string_view::npos) {
        rest.remove_prefix(nul + 1);
        for (int field = 0; !rest.empty() || field == 0; ++field) {
            const size_t end = rest.find('\0');
            store.Set(page, 0, field % fields, std::string(rest.substr(0, end)));
            if (end == std::string_view::npos) break;
            rest.remove_prefix(end + 1);
        }
    }

    RtfMerger merger(store, state, TextWidthArial);
    fuzz::ReportCount() = 0;
    const bool merged = merger.TransferAnswers(text, page, 0, widths);
    store.ClearPageCopy(page, 0);
    if (!merged) {
        TLW_FUZZ_CHECK(fuzz::ReportCount() > 0);
        return 0;
    }
    if (!EscapeBeforeSlash(templ)) TLW_FUZZ_CHECK(BraceBalance(text) == BraceBalance(templ));
    if (Ascii(templ)) TLW_FUZZ_CHECK(Ascii(text));

    std::string document = "{\\rtf1 \\'b7 first}";
    AppendMergedPage(document, text);
    TLW_FUZZ_CHECK(!document.empty() && document.back() == '}');
    return 0;
}
