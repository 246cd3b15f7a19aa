/*
 * Turns one parsed Page into three outputs: an RTF body in which every field reference becomes a
 * slash-delimited marker such as /$12/, a width file that gives each field's blank width and font
 * size, and a Qt Designer .ui screen. PaperBuilder walks the expanded paper lines and emits RTF
 * paragraphs and table rows. For each field it reaches, it records the narrowest blank and the
 * font size in force there. WriteDat runs Body only to collect those records. UiBuilder lays the
 * screen items out in section boxes on a 12-column grid, making widget names unique and gathering
 * the tab order as it goes. CheckPage reuses PaperBuilder to check the page, and every writer
 * reports source problems by throwing SourceError.
 */
#include "writers.h"

#include "worksheets/text_measure.h"

#include "answers/page_tables.h"
#include "util/cp1252.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <set>
#include <sstream>

namespace pagegen {
namespace {

// ----- Paper geometry ------------------------------------------------------------------
// US Letter, 0.75 in left and right, 0.5 in top and bottom: 7.0 in of line.
constexpr int kTwipsPerInch = 1440;
// Matches the page margins in SharedRtfHeader: 8.5 in minus twice 0.75 in. ParseRow rejects any
// row whose cells add up to more than this.
constexpr double kLineWidth = 7.0;
// RTF \fs counts half-points, so 22 gives \fs22.
constexpr int kBodySize = 22;         // half-points: 11 pt body text
// Twips(0.06) rounds 86.4 to 86, which becomes the \trgaph value. Twice this padding is also taken
// off a cell's width to give the blank width of a cell's only reference.
constexpr double kCellPadding = 0.06; // inches of cell padding on each side (trgaph)
// Inches given to a blank that has no explicit width, is not the only reference of a table cell,
// and belongs to a field with no paperWidth.
constexpr double kDefaultBlank = 2.0;

// Formats one value with a printf format; snprintf cuts the result at 63 characters.
std::string Fmt(const char* f, double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, f, v);
    return buf;
}

// Rounds to the nearest twip, e.g. 2.5 in gives 3600 and 0.06 in gives 86.
int Twips(double inches) {
    return static_cast<int>(std::lround(inches * kTwipsPerInch));
}

// Characters that can follow a slash to begin a field marker. RtfText writes a slash in prose as
// \'2f when one of them follows, so the merge cannot mistake prose for a marker.
bool IsMarkerChar(char c) {
    return c == '*' || c == '$' || c == '%' || c == '#' || c == '&' || c == '+' || c == '~' ||
           c == '<';
}

// Prose to RTF: braces and backslashes escaped, characters beyond ASCII as \'xx in cp1252,
// a slash that would read as the start of a marker written as \'2f, **bold**, __italic__,
// and // as a line break.
struct Emphasis {
    // Kept outside RtfText so that bold or italic opened in the prose before a blank is still
    // open, and closed correctly, in the prose after it.
    bool bold = false, italic = false;
};

// Works byte by byte on the cp1252 text. Two-character codes are tested before the
// single-character cases and consume both bytes through ++i. Example: "**Yes**" gives "\b Yes\b0
// ", and "a//b" gives "a\line b".
std::string RtfText(const std::string& utf8, Emphasis& em) {
    // Converting first means every byte of 0x80 or above is already a cp1252 code, as the header's
    // \ansicpg1252 expects.
    const std::string t = tlw::Utf8ToCp1252(utf8);
    std::string out;
    bool& bold = em.bold;
    bool& italic = em.italic;
    for (size_t i = 0; i < t.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(t[i]);
        if (c == '*' && i + 1 < t.size() && t[i + 1] == '*') {
            out += bold ? "\\b0 " : "\\b ";
            bold = !bold;
            ++i;
        } else if (c == '_' && i + 1 < t.size() && t[i + 1] == '_') {
            out += italic ? "\\i0 " : "\\i ";
            italic = !italic;
            ++i;
        } else if (c == '/' && i + 1 < t.size() && t[i + 1] == '/') {
            out += "\\line ";
            ++i;
        } else if (c == '/' && i + 1 < t.size() && IsMarkerChar(t[i + 1])) {
            out += "\\'2f";
        } else if (c == '\t') {
            out += "\\tab ";
        } else if (c == '\\' || c == '{' || c == '}') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c >= 0x80) {
            out += Fmt("\\'%02x", c);
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// A whole text: emphasis left open is closed at its end.
std::string RtfText(const std::string& utf8) {
    // A fresh state, so the text starts plain. Whatever is left open is closed at the end, e.g.
    // "**a" gives "\b a\b0 ".
    Emphasis em;
    std::string out = RtfText(utf8, em);
    if (em.bold) out += "\\b0 ";
    if (em.italic) out += "\\i0 ";
    return out;
}

// Upper-cases ASCII letters only; the bytes of non-ASCII characters pass through unchanged.
std::string Upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// ----- Paper model: the source's paper lines expanded into blocks -----------------------

struct Cell {
    // Inches. ParseRow rejects zero or negative values.
    double width = 0;
    // Prose with {refs}, after the prefix characters have been stripped.
    std::string content;
    // Border flags; box draws all four sides and is copied from the row to each of its cells.
    bool bottom = false, top = false, left = false, box = false;
    // 'l', 'r' or 'c', written as \ql, \qr or \qc by EmitRow.
    char align = 'l';   // l, r, c
    bool plain = false; // blanks not underlined (words under a signature line)
};

// One RTF table row. Size is in half-points. A non-zero height is written as \trrh. A head row is
// also boxed, and EmitRow shades it with colour 4 and sets it in bold.
struct Row {
    std::vector<Cell> cells;
    int size = kBodySize;
    int height = 0; // twips; negative: exact
    bool box = false, head = false;
    bool topAlign = false; // cells aligned at the top (blocks of lines of unequal length)
    bool keepLeft = false;
};

// Expands "repeat N <line>" into N lines with [] replaced by [i].
std::vector<PaperLine> Expand(const std::vector<PaperLine>& in) {
    // Lines other than repeat are copied unchanged. Each expanded line keeps the repeat line's
    // sourceLine, so errors point back to it.
    std::vector<PaperLine> out;
    for (const PaperLine& pl : in) {
        if (pl.directive != "repeat") {
            out.push_back(pl);
            continue;
        }
        // Example: "3 row 2:{x[]}" gives n = 3, directive "row" and text "2:{x[]}". Its first copy
        // reads "2:{x[0]}". A count that atoi cannot read gives 0, and no lines are produced.
        size_t sp = pl.text.find(' ');
        const int n = std::atoi(pl.text.substr(0, sp).c_str());
        const std::string rest = sp == std::string::npos ? "" : pl.text.substr(sp + 1);
        size_t sp2 = rest.find(' ');
        for (int i = 0; i < n; ++i) {
            PaperLine e;
            // With no space after the directive, the whole rest is the directive and the text is
            // empty.
            e.directive = rest.substr(0, sp2);
            e.text = sp2 == std::string::npos ? "" : rest.substr(sp2 + 1);
            e.sourceLine = pl.sourceLine;
            size_t p = 0;
            // [#] becomes the 1-based line number, for visible numbering. It is replaced before
            // the 0-based [] indexes.
            while ((p = e.text.find("[#]", p)) != std::string::npos)
                e.text.replace(p, 3, std::to_string(i + 1));
            p = 0;
            // p moves past each inserted "[i]", so the search continues after the text it just
            // wrote.
            while ((p = e.text.find("[]", p)) != std::string::npos) {
                const std::string idx = "[" + std::to_string(i) + "]";
                e.text.replace(p, 2, idx);
                p += idx.size();
            }
            out.push_back(e);
        }
    }
    return out;
}

// Trims spaces only; tabs and other whitespace are kept.
std::string TrimCopy(const std::string& s) {
    size_t b = s.find_first_not_of(' ');
    if (b == std::string::npos) return "";
    size_t e = s.find_last_not_of(' ');
    return s.substr(b, e - b + 1);
}

// row [fs=NN] [h=TWIPS] [box] [head] [top] W:content | W:content ...
// Cell prefixes: = line under, ^ line over, [ line left, > right, ! centred, - blanks not
// underlined.
Row ParseRow(const std::string& text, const std::string& where) {
    // Example: "fs=20 box 3.5:={a} | 3.5:!Total" gives two boxed 10-pt cells. The first has a line
    // under it and the second is centred. Segments are split on " | " exactly, so a bar without
    // spaces on both sides stays inside a cell.
    Row r;
    std::vector<std::string> segs;
    size_t b = 0;
    while (true) {
        size_t e = text.find(" | ", b);
        segs.push_back(text.substr(b, e == std::string::npos ? std::string::npos : e - b));
        if (e == std::string::npos) break;
        b = e + 3;
    }
    // Options are read only from the front of the first segment, word by word, until a word is not
    // an option. What is left is that segment's first cell.
    std::string& first = segs[0];
    while (true) {
        first = TrimCopy(first);
        size_t sp = first.find(' ');
        std::string word = first.substr(0, sp);
        if (word.rfind("fs=", 0) == 0)
            r.size = std::atoi(word.c_str() + 3);
        else if (word.rfind("h=", 0) == 0)
            r.height = std::atoi(word.c_str() + 2);
        else if (word == "box")
            r.box = true;
        else if (word == "head")
            r.head = r.box = true;
        else if (word == "top")
            r.topAlign = true;
        else
            break;
        first = sp == std::string::npos ? "" : first.substr(sp + 1);
    }
    for (const std::string& s0 : segs) {
        std::string s = TrimCopy(s0);
        size_t colon = s.find(':');
        if (colon == std::string::npos) throw SourceError(where + ": row cell without width: " + s);
        Cell c;
        // strtod reads the leading number; text it cannot read gives 0, which the next line
        // rejects.
        c.width = std::strtod(s.substr(0, colon).c_str(), nullptr);
        if (c.width <= 0) throw SourceError(where + ": bad cell width in " + s);
        std::string content = s.substr(colon + 1);
        size_t k = 0;
        // Prefix characters may be combined in any order, e.g. "=>" for a line under and right
        // alignment. The first other character starts the content.
        for (; k < content.size(); ++k) {
            const char ch = content[k];
            if (ch == '=')
                c.bottom = true;
            else if (ch == '^')
                c.top = true;
            else if (ch == '[')
                c.left = true;
            else if (ch == '>')
                c.align = 'r';
            else if (ch == '!')
                c.align = 'c';
            else if (ch == '-')
                c.plain = true;
            else
                break;
        }
        c.content = content.substr(k);
        c.box = r.box;
        r.cells.push_back(c);
    }
    // The small tolerance accepts floating sums such as 2.3 + 4.7, which can land just above 7.0.
    double total = 0;
    for (const Cell& c : r.cells)
        total += c.width;
    if (total > kLineWidth + 1e-6)
        throw SourceError(where + ": row wider than the 7.0 in line (" + Fmt("%.2f", total) + ")");
    return r;
}

// Where a field reference sits on paper and how wide its blank is.
struct RefUse {
    const Field* field = nullptr;
    double width = 0;
};

// A builder belongs to one page. Body must run before Widths and Sizes mean anything, because they
// are filled only as references are met.
class PaperBuilder {
  public:
    explicit PaperBuilder(const Page& page) : page_(page) {}

    // Renders the body (everything after the shared header).
    std::string Body() {
        // \v0\cf1 undo the hidden white text that ends SharedRtfHeader, so the body prints visible
        // and black.
        out_.clear();
        out_ += "\\v0\\cf1\\pard\\plain\\f0\\fs22\r\n";
        // Expansion comes first, so repeated lines refer to indexed names such as x[2] before they
        // are resolved.
        for (const PaperLine& pl : Expand(page_.paper))
            Line(pl);
        // The form line closes the page at the bottom. The final brace closes the group that
        // SharedRtfHeader opens.
        FormLine();
        out_ += "}\r\n";
        return out_;
    }

    // For each field index, the narrowest blank in inches among all the places it prints, and the
    // half-point size in force where that narrowest blank stands.
    const std::map<int, double>& Widths() const { return widths_; }
    const std::map<int, int>& Sizes() const { return sizes_; }

  private:
    std::string Where(const PaperLine& pl) const {
        return page_.sourcePath + ":" + std::to_string(pl.sourceLine);
    }

    // An unknown name throws, which stops the whole page rather than leaving a marker the merge
    // could not fill.
    const Field& Resolve(const std::string& name, const std::string& where) const {
        const Field* f = page_.Find(name);
        if (!f) throw SourceError(where + ": no field named '" + name + "'");
        return *f;
    }

    // The smallest width wins, and on a tie the first place stays. Example: a field printed at 2.0
    // in a body paragraph and at 1.5 in an fs=20 row ends with width 1.5 and size 20.
    void NoteWidth(const Field& f, double w) {
        auto it = widths_.find(f.index);
        if (it == widths_.end() || w < it->second) {
            widths_[f.index] = w;
            sizes_[f.index] = size_;
        }
    }

    // A text with {refs}: prose escaped, each ref replaced by its marker. In running text a
    // blank is underlined so an empty answer still shows as a line to fill in.
    std::string Inline(const std::string& text, const std::string& where, double soleWidth,
                       bool underline) {
        // Width precedence for each ref: an explicit {name:2.5}; then soleWidth, if this is the
        // text's only ref and the caller passed one; then the field's paperWidth; then 2.0 in.
        // Example: a lone {x} in a 2.5 in cell gets 2.5 - 0.12 = 2.38.
        std::string out;
        size_t pos = 0;
        Emphasis em; // **bold** may run across a blank
        const auto refs = FindRefs(text);
        for (const InlineRef& r : refs) {
            // Prose up to the brace is escaped with the shared emphasis state.
            out += RtfText(text.substr(pos, r.begin - pos), em);
            const Field& f = Resolve(r.name, where);
            const char m = MarkerOf(f);
            double w = r.width;
            if (w <= 0)
                w = (refs.size() == 1 && soleWidth > 0)
                        ? soleWidth
                        : (f.paperWidth > 0 ? f.paperWidth : kDefaultBlank);
            NoteWidth(f, w);
            // A money field 12 whose marker is $ gives "/$12/"; the merge replaces this whole span
            // with the answer.
            const std::string marker = std::string("/") + m + std::to_string(f.index) + "/";
            // Only the markers * $ # % ~ are underlined, so an empty answer still shows a line.
            // Other markers, such as & or +, are left without one.
            const bool ul = underline && (m == '*' || m == '$' || m == '#' || m == '%' || m == '~');
            out += ul ? "\\ul " + marker + "\\ulnone " : marker;
            pos = r.end;
        }
        out += RtfText(text.substr(pos), em);
        if (em.bold) out += "\\b0 ";
        if (em.italic) out += "\\i0 ";
        return out;
    }

    // align is the RTF control word without its backslash (qj, ql, qc, qr). spaceAfter is in
    // twips. \sl264\slmult1 sets 1.1 times single spacing.
    void Para(const std::string& align, const std::string& text, const std::string& where, int size,
              std::string extra = "", int spaceAfter = 120) {
        // Right after a table row, 6 pt of space is added above the paragraph, unless the caller
        // already chose its own \sb.
        const bool afterRow =
            out_.size() >= 6 && out_.compare(out_.size() - 6, 6, "\\row\r\n") == 0;
        if (afterRow && extra.find("\\sb") == std::string::npos) extra += "\\sb120";
        // Recorded so that NoteWidth stores this paragraph's font size for the blanks in it.
        size_ = size;
        out_ += "\\pard\\plain\\f0\\fs" + std::to_string(size) + "\\" + align + "\\sa" +
                std::to_string(spaceAfter) + "\\sl264\\slmult1" + extra + " ";
        // Paragraphs pass no sole width, so a lone ref in running text never takes the line's
        // width.
        out_ += Inline(text, where, 0, true);
        out_ += "\\par\r\n";
    }

    void EmitRow(const Row& r, const std::string& where) {
        // Each \cellx is the cell's right edge measured from the row's left. Cells of 4.5 and 2.5
        // in give \cellx6480 and \cellx10080.
        std::string def = "\\trowd\\trgaph" + std::to_string(Twips(kCellPadding)) + "\\trleft0";
        if (r.height) def += "\\trrh" + std::to_string(r.height);
        double x = 0;
        for (const Cell& c : r.cells) {
            x += c.width;
            if (r.head) def += "\\clcbpat4";
            // Text sits at the bottom of the cell by default, so answers rest on a drawn
            // underline.
            def += r.topAlign ? "\\clvertalt" : "\\clvertalb";
            if (c.box || c.top) def += "\\clbrdrt\\brdrs\\brdrw10";
            if (c.box || c.left) def += "\\clbrdrl\\brdrs\\brdrw10";
            if (c.box || c.bottom) def += "\\clbrdrb\\brdrs\\brdrw10";
            if (c.box) def += "\\clbrdrr\\brdrs\\brdrw10";
            def += "\\cellx" + std::to_string(Twips(x));
        }
        // Rows of another shape start a table of their own: word processors otherwise
        // stretch the rows to a common grid and the lines run wider than drawn.
        const std::string shape = def.substr(def.find("\\trleft0"));
        const bool afterRow =
            out_.size() >= 6 && out_.compare(out_.size() - 6, 6, "\\row\r\n") == 0;
        // A hidden 1-pt paragraph with an exact 1-pt line separates a row from one of another
        // shape. Boxed rows that follow boxed rows are not split, so they stay one table.
        if (afterRow && shape != lastShape_ && !(r.box && lastBox_))
            out_ += "\\pard\\plain\\f0\\fs2\\sl-20\\slmult0 \\par\r\n";
        lastShape_ = shape;
        lastBox_ = r.box;
        out_ += def + "\r\n";
        // Refs inside the row take the row's size in Sizes; the size returns to body size after
        // the row.
        size_ = r.size;
        for (const Cell& c : r.cells) {
            const char* al = c.align == 'r' ? "\\qr" : c.align == 'c' ? "\\qc" : "\\ql";
            out_ += std::string("\\pard\\plain\\intbl\\f0\\fs") + std::to_string(r.size) + al +
                    (r.head ? "\\b" : "") + " ";
            // The blank of a cell's only ref fills the cell's inner width.
            const double sole = c.width - 2 * kCellPadding;
            // No underline where the cell draws its own bottom line or box, or is marked plain; a
            // second line would double the first.
            out_ += Inline(c.content, where, sole, !(c.bottom || c.box || c.plain));
            out_ += "\\cell\r\n";
        }
        out_ += "\\row\r\n";
        size_ = kBodySize;
    }

    // A page with a field named county gets the full court caption. Without one, it counts as a
    // later page and shows only the case number, right-aligned, above a rule.
    void Caption() {
        const std::string w = page_.sourcePath + ": caption";
        if (!page_.Find("county")) { // a later page of a form: the case number alone
            Para("qr", "CASE NO. {caseno:1.8}", w, kBodySize, "", 60);
            Rule();
            return;
        }
        const bool hasStatus = page_.Find("status") != nullptr;
        Para("qc", "**PROBATE COURT OF {county:2.6} COUNTY**", w, 26, "", 160);
        Row r;
        Cell left;
        left.width = 4.5;
        // // breaks the line. The status line is added only when the page has a field named
        // status.
        left.content = "IN THE MATTER OF THE GUARDIANSHIP OF//**{matter:4.3}**" +
                       std::string(hasStatus ? "//{status:4.3}" : "");
        Cell right;
        right.width = 2.5;
        // The right cell's left border draws the vertical line between the matter and the case
        // number.
        right.left = true;
        right.content = "CASE NO. {caseno:1.55}";
        r.cells = {left, right};
        r.size = kBodySize;
        EmitRow(r, w);
        Rule();
    }

    // An empty 4-pt paragraph whose bottom border (15 twips wide, 20 twips away) draws the
    // horizontal rule.
    void Rule() {
        out_ += "\\pard\\plain\\f0\\fs8\\sa120\\brdrb\\brdrs\\brdrw15\\brsp20 \\par\r\n";
    }

    // An explicit paperTitle wins; otherwise the title is upper-cased (ASCII only). It prints
    // bold, centred, at 13 pt.
    void Title() {
        std::string t = page_.paperTitle.empty() ? Upper(page_.title) : page_.paperTitle;
        Para("qc", "**" + t + "**", page_.sourcePath, 26, "\\sb120", 200);
    }

    // \sl with a negative value is an exact line height: gap 6 gives \sl-120, i.e. 6 pt. The 2-pt
    // font keeps the text from making the line taller.
    void Gap(int points) {
        out_ += "\\pard\\plain\\f0\\fs4\\sl-" + std::to_string(points * 20) + "\\slmult0 \\par\r\n";
    }

    // A signature line on the right half with the words under it.
    void Signature(const std::string& text, const std::string& where) {
        // Cells are given as width, content, bottom, top, left, box, align, plain. The 560-twip
        // row leaves room to sign above the 3.7 in line on the right; 3.3 + 3.7 fills the 7.0 in
        // line.
        Row line;
        line.height = 560;
        line.cells = {Cell{3.3, "", false, false, false, false, 'l'},
                      Cell{3.7, "", true, false, false, false, 'l'}};
        EmitRow(line, where);
        Row words;
        words.size = 20;
        // The words row is 10 pt, and plain keeps blanks among the printed words from being
        // underlined.
        words.cells = {Cell{3.3, "", false, false, false, false, 'l', true},
                       Cell{3.7, text, false, false, false, false, 'l', true}};
        EmitRow(words, where);
    }

    // judge <words under the line> [|| <what stands on the date line>]
    void Judge(const std::string& signatureText, const std::string& where) {
        // Example: "Attorney || {date}" puts "Attorney" under the signature line and the date ref
        // on the left line. Without " || " the whole text goes under the signature and the date
        // line stays empty.
        std::string text = signatureText, date;
        const size_t bar = signatureText.find(" || ");
        if (bar != std::string::npos) {
            text = TrimCopy(signatureText.substr(0, bar));
            date = TrimCopy(signatureText.substr(bar + 4));
        }
        Row line;
        line.height = 620;
        line.cells = {Cell{2.9, date, true, false, false, false, 'l'},
                      Cell{0.4, "", false, false, false, false, 'l'},
                      Cell{3.7, "", true, false, false, false, 'l'}};
        EmitRow(line, where);
        Row words;
        words.size = 20;
        words.cells = {Cell{2.9, "Date", false, false, false, false, 'l'},
                       Cell{0.4, "", false, false, false, false, 'l'},
                       Cell{3.7, text.empty() ? "PROBATE JUDGE" : text, false, false, false, false,
                            'c', true}};
        EmitRow(words, where);
    }

    // An 8-pt grey line (colour 2) reading "Form 15.01 - title", or just the title when there is
    // no form number. Nothing is written when both are empty. \cf1 restores black.
    void FormLine() {
        if (page_.form.empty() && page_.title.empty()) return;
        std::string t =
            page_.form.empty() ? page_.title : "Form " + page_.form + " - " + page_.title;
        out_ += "\\pard\\plain\\f0\\fs16\\cf2\\sb200 " + RtfText(t) + "\\cf1\\par\r\n";
    }

    // Each directive sets a fixed alignment, size and spacing. A directive not handled here
    // throws. gap takes at least 1 point, so text atoi cannot read still leaves a 1-pt gap.
    void Line(const PaperLine& pl) {
        const std::string where = Where(pl);
        const std::string& d = pl.directive;
        if (d == "caption")
            Caption();
        else if (d == "title")
            Title();
        else if (d == "p")
            Para("qj", pl.text, where, kBodySize);
        else if (d == "pl")
            Para("ql", pl.text, where, kBodySize);
        else if (d == "c")
            Para("qc", pl.text, where, kBodySize);
        else if (d == "h")
            Para("qc", "**" + pl.text + "**", where, 24, "\\sb80", 120);
        else if (d == "b")
            Para("ql", "**" + pl.text + "**", where, kBodySize, "\\sb60", 80);
        else if (d == "small")
            Para("qj", pl.text, where, 18, "", 80);
        else if (d == "item")
            Para("ql", pl.text, where, kBodySize, "\\li360\\fi-360", 60);
        else if (d == "gap")
            Gap(std::max(1, std::atoi(pl.text.c_str())));
        else if (d == "rule")
            Rule();
        else if (d == "row")
            EmitRow(ParseRow(pl.text, where), where);
        else if (d == "sig")
            Signature(pl.text, where);
        else if (d == "judge")
            Judge(pl.text, where);
        else
            throw SourceError(where + ": unknown paper line '" + d + "'");
    }

    // A reference: the Page must outlive the builder.
    const Page& page_;
    std::string out_;
    // Empty at first, so the first row after a row never matches it and always gets a separator.
    std::string lastShape_;
    bool lastBox_ = false; // boxed rows of another shape still form one table
    int size_ = kBodySize; // half-points of the text being written
    std::map<int, double> widths_;
    std::map<int, int> sizes_;
};

// ----- Screen geometry -----------------------------------------------------------------

constexpr int kPageWidth = 881;
// Pixels. With kPageWidth 881, the grid inside a section is 881 - 40 - 24 = 817 wide.
constexpr int kMargin = 20;
constexpr int kPad = 12;      // inside a section box
constexpr int kGap = 12;      // between grid columns
constexpr int kCaptionH = 18; // caption label above a control
constexpr int kEditH = 28;
constexpr int kCheckH = 26;
constexpr int kRowGap = 10;
constexpr int kGridRowH = 24;
// Vertical distance from one all-compact grid row to the next: 24 of control plus 2.
constexpr int kGridPitch = 26;

// Escapes the four characters that matter in element text and double-quoted attribute values.
std::string Xml(const std::string& s) {
    std::string o;
    for (char c : s) {
        switch (c) {
        case '&':
            o += "&amp;";
            break;
        case '<':
            o += "&lt;";
            break;
        case '>':
            o += "&gt;";
            break;
        case '"':
            o += "&quot;";
            break;
        default:
            o += c;
        }
    }
    return o;
}

// Each '_', '[' or ']' is dropped and the next character upper-cased, so next_of_kin[2] becomes
// NextOfKin2.
std::string CamelName(const std::string& name) {
    std::string out;
    bool up = true;
    for (char c : name) {
        if (c == '_' || c == '[' || c == ']') {
            up = true;
            continue;
        }
        out += up ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
        up = false;
    }
    return out;
}

// Grid columns out of 12. Text, AsIs and Label take half the row.
int DefaultWidth(Kind k) {
    switch (k) {
    case Kind::Money:
    case Kind::Money4:
        return 3;
    case Kind::Percent:
    case Kind::Number:
    case Kind::Rate:
        return 2;
    case Kind::Memo:
        return 12;
    case Kind::Check:
    case Kind::Radio:
    case Kind::Combo:
        return 4;
    case Kind::Estimate:
        return 1;
    default:
        return 6;
    }
}

// Pixels within the parent widget.
struct Rect {
    int x, y, w, h;
};

// Build is meant to run once per builder; names_, tabs_ and sections_ keep accumulating across
// calls.
class UiBuilder {
  public:
    explicit UiBuilder(const Page& page) : page_(page) {
        // 817 pixels inside a section box; each of the 12 columns is then (817 - 11 * 12) / 12 =
        // 57.08 pixels.
        inner_ = kPageWidth - 2 * kMargin - 2 * kPad;
        col_ = (inner_ - 11.0 * kGap) / 12.0;
    }

    // y runs down the page: the optional form number takes 20, the title advances 38, and the
    // intro its estimated height plus 8.
    std::string Build() {
        std::string body;
        int y = 10;
        const std::string number = page_.form.empty() ? "" : "Form " + page_.form;
        if (!number.empty()) {
            body +=
                Label("lblFormNumber", number, {kMargin, y, 300, 20}, 10, false, "muted");
            y += 20;
        }
        body += Label("lblFormTitle", page_.title, {kMargin, y, kPageWidth - 2 * kMargin, 32}, 16,
                      true);
        y += 38;
        if (!page_.intro.empty()) {
            const int h = TextHeight(page_.intro, kPageWidth - 2 * kMargin);
            body += Label("lblIntro", page_.intro, {kMargin, y, kPageWidth - 2 * kMargin, h}, 10,
                          false, "", true);
            y += h + 8;
        }
        y += 4;
        // Sections: each a group box holding the items that follow its line.
        std::vector<const ScreenItem*> items;
        std::string title;
        bool open = false;
        // Each section's items are laid out when the next section line or the end is reached.
        // Items before any section line form an untitled box. A section line with nothing after it
        // still produces an empty box.
        auto flush = [&]() {
            if (!open) return;
            body += Section(title, items, y);
            items.clear();
        };
        for (const ScreenItem& it : page_.screen) {
            if (it.type == ScreenItem::Type::Section) {
                flush();
                title = it.text;
                open = true;
            } else {
                if (!open) {
                    title.clear();
                    open = true;
                }
                items.push_back(&it);
            }
        }
        flush();
        // Includes the 14-pixel gap after the last box. WriteUi compares it with the declared page
        // height.
        bottom_ = y;
        std::string ui;
        ui += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ui version=\"4.0\">\n";
        // The root class and widget are both named page<n>.
        const std::string root = "page" + std::to_string(page_.number);
        ui += " <class>" + root + "</class>\n";
        ui += " <widget class=\"QWidget\" name=\"" + root + "\">\n";
        // The widget takes the declared page height, not the height the layout used.
        ui += Geometry({0, 0, kPageWidth, page_.height}, "  ");
        ui += "  <property "
              "name=\"font\"><font><family>Arial</family><pointsize>10</pointsize></font></"
              "property>\n";
        ui += body;
        ui += " </widget>\n";
        ui += " <tabstops>\n";
        // Tab order is the order controls were created, i.e. reading order row by row. Labels are
        // left out.
        for (const std::string& t : tabs_)
            ui += "  <tabstop>" + t + "</tabstop>\n";
        ui += " </tabstops>\n <resources/>\n <connections/>\n</ui>\n";
        return ui;
    }

    int Bottom() const { return bottom_; }

  private:
    static std::string Geometry(Rect r, const std::string& ind) {
        return ind + "<property name=\"geometry\"><rect><x>" + std::to_string(r.x) + "</x><y>" +
               std::to_string(r.y) + "</y><width>" + std::to_string(r.w) + "</width><height>" +
               std::to_string(r.h) + "</height></rect></property>\n";
    }

    // A rough estimate: about 7 pixels per byte and 18 pixels per line, plus 4. Example: 250 bytes
    // at width 841 gives 120 per line, 3 lines and 58 pixels. UTF-8 characters count once per
    // byte.
    static int TextHeight(const std::string& text, int width) {
        const int perLine = std::max(1, width / 7);
        const int lines = static_cast<int>((text.size() + static_cast<size_t>(perLine) - 1) /
                                           static_cast<size_t>(perLine));
        return std::max(1, lines) * 18 + 4;
    }

    // The first use keeps the plain name. Repeats get _2, _3, and so on, e.g. lblNote, lblNote_2,
    // lblNote_3.
    std::string Name(const std::string& prefix, const std::string& base) {
        std::string n = prefix + base;
        std::string candidate = n;
        for (int k = 2; names_.count(candidate); ++k)
            candidate = n + "_" + std::to_string(k);
        names_.insert(candidate);
        return candidate;
    }

    std::string Label(const std::string& name, const std::string& text, Rect r, int points,
                      bool bold, const std::string& style = "", bool wrap = false, int tag = 0,
                      const std::string& ind = "  ") {
        // "lbl" is prepended unless the name already starts with it.
        const std::string n = Name(name.rfind("lbl", 0) == 0 ? "" : "lbl", name);
        std::string s = ind + "<widget class=\"QLabel\" name=\"" + n + "\">\n";
        s += Geometry(r, ind + " ");
        s += ind + " <property name=\"font\"><font><family>Arial</family><pointsize>" +
             std::to_string(points) + "</pointsize>" +
             (bold ? "<bold>true</bold>" : "<bold>false</bold>") + "</font></property>\n";
        // A muted label (the form number, a note) is drawn in the program's muted colour,
        // chosen to stay readable in the desktop's colour scheme.
        if (style == "muted")
            s += ind + " <property name=\"muted\" stdset=\"0\"><bool>true</bool></property>\n";
        else if (!style.empty())
            s += ind + " <property name=\"styleSheet\"><string>" + Xml(style) +
                 "</string></property>\n";
        s += ind + " <property name=\"text\"><string>" + Xml(text) + "</string></property>\n";
        if (wrap) s += ind + " <property name=\"wordWrap\"><bool>true</bool></property>\n";
        s += ind + " <property name=\"tag\" stdset=\"0\"><number>" + std::to_string(tag) +
             "</number></property>\n";
        s += ind + "</widget>\n";
        return s;
    }

    static std::string Prop(const std::string& ind, const std::string& name,
                            const std::string& value) {
        return ind + "<property name=\"" + name + "\">" + value + "</property>\n";
    }

    // Kinds without their own case (Text, Money, Money4, Percent, Number, AsIs, Rate) become a
    // QLineEdit. styleLookup carries a style name that the program's style sheet matches, as
    // pageshot's sheet does. Any calc other than User makes an edit or memo read-only, but only
    // Always and Kept get a style name.
    std::string Control(const Field& f, Rect r, const std::string& ind) {
        std::string cls, prefix, style;
        std::string props;
        const std::string i2 = ind + " ";
        const bool calc = f.calc != Calc::User;
        switch (f.kind) {
        case Kind::Memo:
            cls = "QPlainTextEdit";
            prefix = "mem";
            style = f.calc == Calc::Kept     ? "MEMOOVERRIDEABLE"
                    : f.calc == Calc::Always ? "MEMOREADONLY"
                                             : "";
            if (calc) props += Prop(i2, "readOnly", "<bool>true</bool>");
            if (!f.prompt.empty())
                props += Prop(i2, "placeholderText", "<string>" + Xml(f.prompt) + "</string>");
            props += Prop(i2, "tabChangesFocus", "<bool>true</bool>");
            break;
        case Kind::Check:
        case Kind::Estimate:
        case Kind::Radio:
            cls = f.kind == Kind::Radio ? "QRadioButton" : "QCheckBox";
            prefix = f.kind == Kind::Radio ? "rbn" : "cbx";
            style = f.calc == Calc::Kept ? "CHECKBOXOVERRIDEABLE" : "";
            if (f.calc == Calc::Always) {
                style = f.kind == Kind::Radio ? "" : "CHECKBOXREADONLY";
                // Shown, not greyed out (the program's style sheet gives it the labels'
                // colour): the box tells the user what the forms will print.
                props += Prop(i2, "enabled", "<bool>false</bool>");
            }
            // In a grid the column heading says what the box is.
            // An estimate box shows "EST" while ticked; the program sets its caption.
            props += Prop(i2, "text",
                          "<string>" + Xml(f.compact || f.kind == Kind::Estimate ? "" : f.label) +
                              "</string>");
            // Qt's automatic exclusivity among sibling radio buttons is turned off, so ticking one
            // does not clear the others in the same box.
            if (f.kind == Kind::Radio) props += Prop(i2, "autoExclusive", "<bool>false</bool>");
            break;
        case Kind::Combo:
            cls = "QComboBox";
            prefix = "cmb";
            break;
        case Kind::Label:
            cls = "QLabel";
            prefix = "lbl";
            props += Prop(i2, "frameShape", "<enum>QFrame::StyledPanel</enum>");
            props += Prop(i2, "text", "<string></string>");
            break;
        default: {
            cls = "QLineEdit";
            prefix = "edt";
            style = f.calc == Calc::Always ? "EDITREADONLY"
                    : f.calc == Calc::Kept ? "EDITOVERRIDEABLE"
                                           : "";
            if (calc) props += Prop(i2, "readOnly", "<bool>true</bool>");
            std::string prompt = f.prompt;
            // Ghost prompts are only defaulted for the user's own, non-grid fields of these kinds.
            // An explicit prompt always wins.
            if (prompt.empty() && f.calc == Calc::User && !f.compact) {
                if (f.kind == Kind::Money || f.kind == Kind::Money4)
                    prompt = "0.00";
                else if (f.kind == Kind::Percent)
                    prompt = "0.00%";
                else if (f.kind == Kind::Number)
                    prompt = "0";
            }
            if (!prompt.empty())
                props += Prop(i2, "placeholderText", "<string>" + Xml(prompt) + "</string>");
            if (f.kind == Kind::Money || f.kind == Kind::Money4 || f.kind == Kind::Percent ||
                f.kind == Kind::Number || f.kind == Kind::Rate)
                props += Prop(i2, "alignment", "<set>Qt::AlignRight|Qt::AlignVCenter</set>");
            break;
        }
        }
        // E.g. a Money field named next_of_kin[2] becomes edtNextOfKin2, or edtNextOfKin2_2 if
        // that name is taken.
        const std::string n = Name(prefix, CamelName(f.name));
        std::string s = ind + "<widget class=\"" + cls + "\" name=\"" + n + "\">\n";
        s += Geometry(r, i2);
        // The section box's title is bold and its children inherit its font: say normal.
        s += i2 + "<property "
                  "name=\"font\"><font><family>Arial</family><pointsize>10</pointsize><bold>false</"
                  "bold></font></property>\n";
        s += props;
        s += i2 + "<property name=\"toolTip\"><string>" + Xml(f.label) + "</string></property>\n";
        if (!f.part.empty())
            s += i2 + "<property name=\"part\" stdset=\"0\"><string>" + Xml(f.part) +
                 "</string></property>\n";
        if (f.kind == Kind::Combo)
            for (const std::string& item : f.items)
                s += i2 + "<item><property name=\"text\"><string>" + Xml(item) +
                     "</string></property></item>\n";
        // The Tag binds the control to its field; CheckPage looks for the first-field Tag among
        // these.
        s += i2 + "<property name=\"tag\" stdset=\"0\"><number>" + std::to_string(TagOf(f)) +
             "</number></property>\n";
        s += i2 + "<property name=\"styleLookup\" stdset=\"0\"><string>" + style +
             "</string></property>\n";
        s += ind + "</widget>\n";
        if (cls != "QLabel") tabs_.push_back(n);
        return s;
    }

    // X(3) = 12 + lround(3 * 69.08) = 219 and W(3) = lround(3 * 57.08 + 2 * 12) = 195. W(12) is
    // 817, the whole inner width.
    int X(int col) const { return kPad + static_cast<int>(std::lround(col * (col_ + kGap))); }
    int W(int cols) const { return static_cast<int>(std::lround(cols * col_ + (cols - 1) * kGap)); }

    // Lays out one section's items in rows of a 12-column grid.
    std::string Section(const std::string& title, const std::vector<const ScreenItem*>& items,
                        int& y) {
        const std::string ind = "   ";
        std::string kids;
        int top = title.empty() ? 8 : 26;
        int cy = top;
        struct Placed {
            const Field* f;
            int col;
            int w;
        };
        std::vector<Placed> row;
        // Every control in a row starts at the same cy. If any field in the row shows a caption,
        // room for one is reserved for all of them. The row is as tall as its tallest control.
        auto finishRow = [&]() {
            if (row.empty()) return;
            bool anyCaption = false, allCompact = true;
            int ctrlH = 0;
            for (const Placed& p : row) {
                const bool boxy = p.f->kind == Kind::Check || p.f->kind == Kind::Radio;
                if (!boxy && !p.f->compact)
                    anyCaption = true; // an estimate box has a caption above
                if (!p.f->compact) allCompact = false;
                int h = p.f->compact ? kGridRowH : boxy ? kCheckH : kEditH;
                // Memo height is 18 per line plus 12, at least 2 lines, and 3 when lines is 0: 3
                // lines give 66.
                if (p.f->kind == Kind::Memo) h = std::max(2, p.f->lines ? p.f->lines : 3) * 18 + 12;
                ctrlH = std::max(ctrlH, h);
            }
            const int capH = anyCaption ? kCaptionH + 2 : 0;
            for (const Placed& p : row) {
                const bool boxy = p.f->kind == Kind::Check || p.f->kind == Kind::Radio;
                int h = p.f->compact ? kGridRowH : boxy ? kCheckH : kEditH;
                // Memos stretch to the row's height; other controls keep their own height and sit
                // at the top of it.
                if (p.f->kind == Kind::Memo) h = ctrlH;
                // The caption is measured in Arial 10. One wider than its field's W stops
                // generation rather than being clipped on screen.
                if (!boxy && !p.f->compact && tlw::TextWidthArial(p.f->label, 10) > W(p.w))
                    throw SourceError(page_.sourcePath + ":" + std::to_string(p.f->sourceLine) +
                                      ": the label \"" + p.f->label + "\" is wider than its field (" +
                                      std::to_string(static_cast<int>(tlw::TextWidthArial(p.f->label, 10))) +
                                      " of " + std::to_string(W(p.w)) +
                                      " pixels): the screen would cut it; shorten it or widen the field");
                if (!boxy && !p.f->compact)
                    kids += Label("lbl" + CamelName(p.f->name) + "Caption", p.f->label,
                                  {X(p.col), cy, W(p.w), kCaptionH}, 10, false, "", false, 0, ind);
                kids += Control(*p.f, {X(p.col), cy + capH, W(p.w), h}, ind);
            }
            // All-compact rows follow each other at grid pitch; any other row is followed by the
            // normal 10-pixel gap.
            cy += capH + ctrlH + (allCompact ? kGridPitch - kGridRowH : kRowGap);
            row.clear();
        };
        int col = 0;
        for (const ScreenItem* it : items) {
            switch (it->type) {
            case ScreenItem::Type::Field: {
                const Field& f = page_.fields.at(it->field);
                const int w = f.width ? f.width : DefaultWidth(f.kind);
                // A field starts a new row when asked to, when it would pass column 12, or when
                // its fixed column lies left of the current one. Example: at column 8, a field 6
                // wide needs 14 and wraps.
                if (f.newRow || col + w > 12 || (f.column >= 0 && f.column < col)) {
                    finishRow();
                    col = 0;
                }
                // A fixed column may jump ahead, leaving the skipped columns empty.
                if (f.column >= 0) col = f.column;
                row.push_back({&f, col, w});
                col += w;
                break;
            }
            case ScreenItem::Type::Break:
                finishRow();
                col = 0;
                break;
            case ScreenItem::Type::Gap:
                finishRow();
                col = 0;
                // The gap's pixels are added below the finished row.
                cy += it->amount;
                break;
            case ScreenItem::Type::Note: {
                finishRow();
                col = 0;
                const int h = TextHeight(it->text, W(12));
                // Notes span the full 12 columns and grow to their estimated text height.
                kids += Label("lblNote", it->text, {X(0), cy, W(12), h}, 10, false,
                              "muted", true, 0, ind);
                cy += h + 6;
                break;
            }
            case ScreenItem::Type::GridHead: {
                finishRow();
                col = 0;
                // Headings are placed at cumulative column widths, bold, one caption height above
                // the rows they head.
                int c = 0;
                for (const auto& [caption, w] : it->columns) {
                    kids += Label("lblColumn", caption, {X(c), cy, W(w), kCaptionH}, 10, true, "",
                                  false, 0, ind);
                    c += w;
                }
                cy += kCaptionH + 4;
                break;
            }
            // Build splits the screen on Section items, so none reach this switch.
            case ScreenItem::Type::Section:
                break;
            }
        }
        finishRow();
        const int h = cy + 4;
        std::string s;
        // Boxes are named grpSection1, grpSection2, ... in page order.
        const std::string n = Name("grp", "Section" + std::to_string(++sections_));
        s += "  <widget class=\"QGroupBox\" name=\"" + n + "\">\n";
        s += Geometry({kMargin, y, kPageWidth - 2 * kMargin, h}, "   ");
        s += "   <property name=\"title\"><string>" + Xml(title) + "</string></property>\n";
        s += "   <property "
             "name=\"font\"><font><family>Arial</family><pointsize>10</pointsize><bold>true</"
             "bold></font></property>\n";
        s += kids;
        s += "  </widget>\n";
        // 14 pixels between one box and the next.
        y += h + 14;
        return s;
    }

    const Page& page_;
    int inner_;
    double col_;
    int bottom_ = 0;
    int sections_ = 0;
    std::set<std::string> names_;
    std::vector<std::string> tabs_;
};

} // namespace

// The dot that ends the header only marks where a joined page's own header stops: it is
// hidden, white and two half-points high, so the first page does not print it either.
const std::string& SharedRtfHeader() {
    // Paper is 12240 by 15840 twips (8.5 by 11 in), with 1080-twip side margins and 720-twip top
    // and bottom margins. Colours: 1 black, 2 grey, 3 white, 4 light grey. The group opened here
    // is left open, and Body's final brace closes it.
    static const std::string header =
        "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033"
        "{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}{\\f1\\fnil\\fcharset2 Wingdings;}}\r\n"
        "{\\colortbl;\\red0\\green0\\blue0;\\red96\\green96\\blue96;\\red255\\green255\\blue255;"
        "\\red225\\green225\\blue225;}\r\n"
        "\\paperw12240\\paperh15840\\margl1080\\margr1080\\margt720\\margb720\\widowctrl\\sectd"
        "\\v\\cf3\\fs2\\'b7";
    return header;
}

// Header and body together make one complete RTF document.
std::string WriteRtf(const Page& page) {
    PaperBuilder b(page);
    return SharedRtfHeader() + b.Body();
}

// Body runs only to fill Widths and Sizes. One line is written for every index from 0 to the
// page's last field, so indexes the page does not define get a line of zeros. Example: "12 1 22
// 0.00 1.00 2.38 0 Amount".
std::string WriteDat(const Page& page) {
    PaperBuilder b(page);
    b.Body();
    const int last = tlw::LastFieldOfPage[static_cast<size_t>(page.number)];
    std::vector<double> widths(static_cast<size_t>(last + 1), 0.0);
    for (const auto& [f, width] : b.Widths())
        widths[static_cast<size_t>(f)] = width;
    std::string out;
    for (size_t f = 0; f < widths.size(); ++f) {
        // field, line kind (1 one line, 4 several lines of B inches each), font size in
        // half-points, left offset (unused), A, B, how the blank is filled (0 answered in
        // the program, 1 by hand after printing, 2 a line of a list), then the field's
        // label on screen; the merge reads the first six numbers only.
        const auto it = page.fields.find(static_cast<int>(f));
        const bool known = it != page.fields.end();
        const bool memo = known && it->second.kind == Kind::Memo;
        // A memo's A is its line count (3 when lines is 0, at least 1); other fields have 1.
        const int lines = memo ? std::max(1, it->second.lines ? it->second.lines : 3) : 1;
        // byHand takes precedence over listLine; CheckPage reports fields marked both.
        const int mark = !known ? 0 : it->second.byHand ? 1 : it->second.listLine ? 2 : 0;
        char buf[96];
        const auto size = b.Sizes().find(static_cast<int>(f));
        // Line kind is 4 for a memo even when it prints nowhere, 1 for a printed field and 0 for
        // one that prints nowhere.
        std::snprintf(buf, sizeof buf, "%zu %d %d 0.00 %.2f %.2f %d", f,
                      memo ? 4 : (widths[f] > 0 ? 1 : 0),
                      size == b.Sizes().end() ? 0 : size->second, static_cast<double>(lines),
                      widths[f], mark);
        out += buf;
        // The label may contain spaces, so it goes last, after the fixed numbers.
        if (known && !it->second.label.empty()) out += " " + it->second.label;
        out += "\r\n";
    }
    return out;
}

// Throws when the laid-out content would end below the declared page height, which the .ui uses as
// the widget's height.
std::string WriteUi(const Page& page) {
    UiBuilder b(page);
    std::string ui = b.Build();
    if (b.Bottom() > page.height)
        throw SourceError(page.sourcePath + ": the screen needs " + std::to_string(b.Bottom()) +
                          " units but the page is " + std::to_string(page.height) + " high");
    return ui;
}

// Collects every problem instead of stopping at the first, except a paper error: that ends the
// check with that one message, since widths cannot be known without the paper.
std::vector<std::string> CheckPage(const Page& page) {
    std::vector<std::string> problems;
    const std::string at = page.sourcePath + ": ";
    std::map<int, double> printed;
    try {
        PaperBuilder b(page);
        b.Body();
        printed = b.Widths();
    } catch (const SourceError& e) {
        problems.push_back(e.what());
        return problems;
    }
    // The names on signature and judge lines are signed over by hand.
    for (const PaperLine& line : page.paper) {
        if (line.directive != "sig" && line.directive != "judge") continue;
        for (const InlineRef& r : FindRefs(line.text)) {
            const Field* f = page.Find(r.name);
            if (f && !f->byHand)
                problems.push_back(page.sourcePath + ":" + std::to_string(line.sourceLine) + ": field " +
                                   std::to_string(f->index) + " (" + f->name +
                                   ") stands on a signature line and must be marked byhand");
        }
    }
    for (const auto& [i, f] : page.fields) {
        const bool onPaper = printed.count(i) > 0;
        if (f.byHand && f.listLine)
            problems.push_back(at + "field " + std::to_string(i) + " (" + f.name +
                               ") is a line of a list and cannot be marked byhand");
        // A user answer must reach paper unless it is marked noPrint.
        if (f.calc == Calc::User && !onPaper && !f.noPrint)
            problems.push_back(at + "field " + std::to_string(i) + " (" + f.name +
                               ") is the user's but is printed nowhere");
        if ((f.calc == Calc::Always || f.calc == Calc::Kept) && !onPaper)
            problems.push_back(at + "calculated field " + std::to_string(i) + " (" + f.name +
                               ") is not on paper");
        // onScreen is set when the field is placed on screen; pages without a screen skip this
        // check.
        if ((f.calc == Calc::Always || f.calc == Calc::Kept) && page.hasScreen && !f.onScreen)
            problems.push_back(at + "calculated field " + std::to_string(i) + " (" + f.name +
                               ") is not on screen");
        if (f.kind == Kind::Label && f.calc == Calc::User)
            problems.push_back(at + "label field " + std::to_string(i) + " must be calculated");
        if (f.kind == Kind::Label && f.index == 0)
            problems.push_back(at + "a label bound to field 0 would read as a fixed caption");
    }
    if (page.hasScreen) {
        // A negative tag means the page has no first-field requirement. The control carrying the
        // tag must be one of the edit or check-box kinds, not a label, combo or radio button.
        const int first = tlw::FirstFieldTag(page.number);
        if (first >= 0) {
            bool found = false;
            for (const auto& [i, f] : page.fields)
                if (f.onScreen && TagOf(f) == first && f.kind != Kind::Label &&
                    f.kind != Kind::Combo && f.kind != Kind::Radio)
                    found = true;
            if (!found)
                problems.push_back(at + "no control carries the first-field tag " +
                                   std::to_string(first));
        }
    }
    return problems;
}

} // namespace pagegen
