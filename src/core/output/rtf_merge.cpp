#include "output/rtf_merge.h"

#include "calc/numeric.h"
#include "errors/report_error.h"
#include "files/line_reader.h"
#include "output/text_render.h"
#include "util/cp1252.h"
#include "util/decimal.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <limits>

namespace tlw {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsMarkerChar(char c) {
    switch (c) {
    case '*': case '$': case '%': case '#': case '&': case '+': case '~': case '<':
        return true;
    default:
        return false;
    }
}

// Pages whose empty money fields print nothing rather than 0.00.
bool BlankMoneyPage(int page) {
    switch (page) {
    case 8: case 9: case 12: case 13: case 14: case 62: case 75: case 76: case 77: case 78:
        return true;
    default:
        return false;
    }
}

// Renderings carry the size in force; before any "\fs" has been passed that is RTF's
// default of 12 points, never a size of 0.
int SizeInForce(int current) { return current > 0 ? current : 24; }

// The checked and empty boxes: the Unicode ballot boxes, with the Wingdings letters as the
// fallback character for readers that only know the symbol font.
constexpr std::string_view kTickedBox = "\\u9746x";
constexpr std::string_view kEmptyBox = "\\u9744o";

struct FitStep {
    int threshold;
    double points;
    const char* prefix;
};
constexpr std::array<FitStep, 9> kFitSteps = {{{28, 14, "\\fs28 "}, {26, 13, "\\fs26 "},
                                                {24, 12, "\\fs24 "}, {22, 11, "\\fs22 "},
                                                {20, 10, "\\fs20 "}, {18, 9, "\\fs18 "},
                                                {16, 8, "\\fs16 "}, {14, 7, "\\fs14 "},
                                                {12, 6, "\\fs12 "}}};

// The prefix at which the text fits, "" when the width is 0, nothing when it never fits.
std::optional<std::string> FitPrefix(std::string_view text, int size, double width, const TextMeasurer& measure) {
    if (width == 0) return std::string();
    constexpr double ppi = 96.0, factor = 0.72;
    for (const FitStep& step : kFitSteps) {
        if (size < step.threshold) continue;
        if (ppi * width > measure(text, step.points) / factor) return std::string(step.prefix);
    }
    return std::nullopt;
}

// Integer token of a width line.
bool ParseIntToken(std::string_view tok, double& out) {
    std::optional<int> v = ParseInt32(tok);
    if (!v) return false;
    out = *v;
    return true;
}

} // namespace

std::optional<WidthTable> ReadWidthFile(std::string_view bytes, std::string_view source) {
    WidthTable table;
    LineReader lines(bytes);
    std::string_view line;
    while (lines.Next(line)) {
        std::array<double, 7> v{};
        size_t pos = 0;
        int count = 0;
        bool ok = true;
        while (count < 7) {
            while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
            size_t end = pos;
            while (end < line.size() && line[end] != ' ' && line[end] != '\t') ++end;
            if (end == pos) {
                ok = false;
                break;
            }
            std::string_view tok = line.substr(pos, end - pos);
            const bool isInt = count == 0 || count == 1 || count == 2 || count == 6;
            if (isInt) {
                ok = ParseIntToken(tok, v[static_cast<size_t>(count)]);
            } else {
                std::optional<double> d = ParseDecimal(tok);
                ok = d.has_value();
                if (ok) v[static_cast<size_t>(count)] = *d;
            }
            if (!ok) break;
            ++count;
            pos = end;
        }
        if (!ok) {
            const std::string where = "line " + std::to_string(lines.LineNumber());
            ReportError(21011, source.empty() ? where
                                              : "The width file " + std::string(source) + " cannot be read: " + where +
                                                    " is not seven numbers.");
            return std::nullopt;
        }
        if (table.widths.size() < 401) table.widths.push_back(static_cast<int>(v[1]) == 4 ? v[4] * v[5] : v[5]);
    }
    return table;
}

std::string FitFieldFont(std::string_view text, int sizeHalfPoints, double widthInches,
                         const TextMeasurer& measure) {
    std::optional<std::string> prefix = FitPrefix(text, sizeHalfPoints, widthInches, measure);
    if (!prefix) return "REDUCE TEXT";
    return *prefix + std::string(text);
}

std::optional<int> PrintoutFitPoints(std::string_view text, int sizeHalfPoints, double widthInches,
                                     const TextMeasurer& measure) {
    constexpr double ppi = 96.0;
    const double limit = ppi * widthInches;
    // A text only grows with its size: the largest size that fits is found by halving, so a
    // long answer in a large type is measured a few times, not once for every point size.
    int low = kPrintoutLeastPoints, high = sizeHalfPoints / 2;
    if (high < low || measure(text, low) > limit) return std::nullopt;
    while (low < high) {
        const int mid = low + (high - low + 1) / 2;
        if (measure(text, mid) <= limit) low = mid;
        else high = mid - 1;
    }
    return low;
}

std::string FindWingdingsFont(std::string_view text) {
    if (text.find("Wingdings") == std::string_view::npos) return {};
    size_t pos = text.find("fonttbl");
    if (pos == std::string_view::npos) return {};
    pos += 7;
    while (pos + 4 <= text.size()) {
        if (text[pos] == '\\' && text[pos + 1] == 'f' && IsDigit(text[pos + 2])) {
            size_t d = pos + 2;
            while (d < text.size() && d < pos + 5 && IsDigit(text[d])) ++d;
            const std::string number(text.substr(pos + 2, d - pos - 2));
            const size_t semi = text.find(';', d);
            size_t end = semi == std::string_view::npos ? text.size() : semi + 1;
            if (end - d > 100) end = d + 100;
            const std::string descriptor = UpperAscii(text.substr(d, end - d));
            if (descriptor.find("WINGDINGS") != std::string::npos) return "\\f" + number + " ";
            pos = end;
            continue;
        }
        ++pos;
    }
    return {};
}

int GetNumFromText(std::string_view text, size_t position) {
    if (position + 4 >= text.size()) {
        ReportError(21070);
        return -1;
    }
    int last = -1;
    long long value = 0;
    bool digitsOnly = true;
    for (size_t i = position; i < text.size(); ++i) {
        const char c = text[i];
        // A control word's number also ends at a line break, which RTF allows.
        if (c == '\\' || c == ' ' || c == '{' || c == '}' || c == '\r' || c == '\n') break;
        // The characters collected so far must read as a whole number after each one.
        digitsOnly = digitsOnly && IsDigit(c);
        if (digitsOnly) value = std::min<long long>(value * 10 + (c - '0'), 1LL << 40);
        if (digitsOnly && value <= std::numeric_limits<int>::max()) {
            last = static_cast<int>(value);
        } else {
            ReportError(21060, std::string(text.substr(position, i - position + 1)));
        }
    }
    return last;
}

std::string EscapeRtf(std::string_view utf8) {
    // Most answers are plain printable ASCII and go through as they are.
    bool plain = true;
    for (char c : utf8) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u >= 0x80 || c == '\\' || c == '{' || c == '}') {
            plain = false;
            break;
        }
    }
    if (plain) return std::string(utf8);
    std::string out;
    out.reserve(utf8.size() + 8);
    for (char32_t cp : DecodeUtf8(utf8)) {
        if (cp == '\\' || cp == '{' || cp == '}') {
            out += '\\';
            out += static_cast<char>(cp);
        } else if (cp == '\t') {
            out += "\\tab ";
        } else if (cp < 0x20) {
            out += ' ';
        } else if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (int b = Cp1252ByteOf(cp); b >= 0x80) {
            char buf[16];
            std::snprintf(buf, sizeof buf, "\\'%02x", b);
            out += buf;
        } else {
            auto unit = [&out](unsigned u) {
                const int n = u > 32767 ? static_cast<int>(u) - 65536 : static_cast<int>(u);
                out += "\\u" + std::to_string(n) + "?";
            };
            if (cp > 0xFFFF) {
                const unsigned v = static_cast<unsigned>(cp) - 0x10000;
                unit(0xD800 + (v >> 10));
                unit(0xDC00 + (v & 0x3FF));
            } else {
                unit(static_cast<unsigned>(cp));
            }
        }
    }
    return out;
}

std::string RtfMerger::PrintoutCell(const std::string& text, double width) const {
    const int size = SizeInForce(state_.CurrentFontSize);
    const bool blank = text.find_first_not_of(' ') == std::string::npos;
    if (blank || width <= 0) return EscapeRtf(text);
    const int points = PrintoutFitPoints(text, size, width, measure_).value_or(kPrintoutLeastPoints);
    if (points * 2 >= size) return EscapeRtf(text);
    return "\\fs" + std::to_string(points * 2) + " " + EscapeRtf(text) + "\\fs" + std::to_string(size) + " ";
}

std::string RtfMerger::Render(int page, int copy, int field, char marker, double width) {
    const std::string& answer = store_.Get(page, copy, field);
    const int size = SizeInForce(state_.CurrentFontSize);
    const bool printout = page >= 75 && page <= 78;
    switch (marker) {
    case '$':
    case '#': {
        const std::string cleaned = CleanNumberText(answer);
        if (cleaned.empty() && BlankMoneyPage(page)) return {};
        if (printout) return PrintoutCell(FormatMoney(Str2Float_2(cleaned)), width);
        return FormatMoney(Str2Float_2(cleaned));
    }
    case '%':
        if (answer.empty()) return {};
        return FormatFixedThousands(Str2Float_P(answer) * 100, 3) + "%";
    case '&':
        return wingdings_ + "\\fs24 " + std::string(answer == "X" ? kTickedBox : kEmptyBox) + "\\fs" +
               std::to_string(size) + "\\f0 ";
    case '+':
        return Bar2Par(EscapeRtf(answer));
    case '~':
        return printout ? PrintoutCell(answer, width) : EscapeRtf(answer);
    default: {  // '*' and '<': text fitted to its field
        std::string t = answer;
        if (t.empty() && !(page >= 56 && page <= 70)) t.assign(15, ' ');
        std::string fitted;
        if (printout) {
            fitted = PrintoutCell(t, width);
        } else {
            std::optional<std::string> prefix = FitPrefix(t, state_.CurrentFontSize, width, measure_);
            // REDUCE TEXT asks the user to shorten an answer; the blanks that stand for an
            // empty one in a narrow blank are simply left out.
            if (prefix) fitted = *prefix + EscapeRtf(t);
            else fitted = answer.empty() ? std::string() : std::string("REDUCE TEXT");
            if (!prefix && !answer.empty()) state_.tooLong.push_back({page, copy, field});
        }
        return fitted + "\\fs" + std::to_string(size) + " ";
    }
    }
}

std::vector<size_t> ScanStops(std::string_view text) {
    std::vector<size_t> stops;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '/' || (text[i] == '\\' && i + 2 < text.size() && text[i + 1] == 'f' && text[i + 2] == 's'))
            stops.push_back(i);
    }
    return stops;
}

bool RtfMerger::TransferAnswers(std::string& text, int page, int copy, const WidthTable& widths) {
    const std::vector<size_t> stops = ScanStops(text);
    std::string out;
    if (!MergeInto(text, out, page, copy, widths, stops, FindWingdingsFont(text))) return false;
    text = std::move(out);
    return true;
}

bool RtfMerger::MergeInto(std::string_view in, std::string& out, int page, int copy, const WidthTable& widths,
                          const std::vector<size_t>& stops, std::string_view wingdings) {
    wingdings_ = std::string(wingdings);
    out.clear();
    out.reserve(in.size() + in.size() / 4);
    size_t i = 0;
    size_t s = 0;  // the next stop
    bool scanEnded = false;
    // The scan acts only at a slash or at "\fs" (the stops, found once per template): the
    // text between is copied in runs, so that a page costs little more than copying it.
    while (!scanEnded && i + 4 < in.size()) {
        while (s < stops.size() && stops[s] < i) ++s;
        const size_t limit = in.size() - 4;
        const size_t next = std::min(s < stops.size() ? stops[s] : in.size(), limit);
        if (next > i) {
            out.append(in.substr(i, next - i));
            i = next;
            continue;
        }
        if (in[i] == '\\' && in[i + 1] == 'f' && in[i + 2] == 's' && IsDigit(in[i + 3])) {
            const int size = GetNumFromText(in, i + 3);
            if (size >= 0) state_.CurrentFontSize = size;
        }
        if (in[i] == '/') {
            // The marker's characters after the slash, looked at across line breaks so that
            // a marker broken across lines joins. The line breaks go only with a marker:
            // elsewhere a line break can end a control word or be one ("\" + line break).
            std::array<size_t, 5> at{};
            int seen = 0;
            for (size_t j = i + 1; j < in.size() && seen < 5; ++j)
                if (in[j] != '\r' && in[j] != '\n') at[static_cast<size_t>(seen++)] = j;
            auto ch = [&](int k) { return k < seen ? in[at[static_cast<size_t>(k)]] : '\0'; };
            if (seen < 2) {
                scanEnded = true;
                break;
            }
            int used = 0;  // characters of the marker after the slash
            int field = 0;
            if (IsMarkerChar(ch(0)) && IsDigit(ch(1))) {
                if (seen < 3) {
                    scanEnded = true;
                    break;
                }
                if (ch(2) == '/') {
                    used = 3;
                    field = ch(1) - '0';
                } else if (IsDigit(ch(2))) {
                    if (seen < 4) {
                        scanEnded = true;
                        break;
                    }
                    if (ch(3) == '/') {
                        used = 4;
                        field = (ch(1) - '0') * 10 + (ch(2) - '0');
                    } else if (IsDigit(ch(3)) && ch(4) == '/') {
                        used = 5;
                        field = (ch(1) - '0') * 100 + (ch(2) - '0') * 10 + (ch(3) - '0');
                    }
                }
            }
            if (used > 0) {
                const size_t end = at[static_cast<size_t>(used - 1)] + 1;
                if (!TAnswer::IsField(page, field)) {
                    std::string marker = "/";
                    for (int k = 0; k < used; ++k) marker += ch(k);
                    ReportError(21101, "The marker " + marker + " on page " + std::to_string(page) +
                                           " is beyond the page's fields (0 to " +
                                           std::to_string(TAnswer::FieldCount(page) - 1) + ").");
                    return false;
                }
                // The scan resumes after the rendering: text a user typed is printed as
                // typed and never read as a marker or a font size.
                out += Render(page, copy, field, ch(0), widths.At(field));
                i = end;
                continue;
            }
        }
        out += in[i];
        ++i;
    }
    out.append(in.substr(std::min(i, in.size())));
    return true;
}

void AppendMergedPage(std::string& document, std::string_view page) {
    // The page's body: after its first \'b7, without its closing brace and what follows it.
    const size_t mark = page.find("\\'b7");
    size_t begin = mark == std::string_view::npos ? 0 : mark + 4;
    size_t end = page.size();
    while (end > begin) {
        const char c = page[end - 1];
        if (c == '}') {
            --end;
            break;
        }
        if (c != '\n' && c != '\r' && c != ' ') break;
        --end;
    }
    while (!document.empty()) {
        const char c = document.back();
        if (c == '}') {
            document.pop_back();
            break;
        }
        if (c != '\n' && c != '\r' && c != ' ' && c != '\'') break;
        document.pop_back();
    }
    document += "\\page ";
    document.append(page.substr(begin, end - begin));
    document += '}';
}

} // namespace tlw
