/*
 * Reads page source files into Page records: each file is read line by line in a heading part
 * (page number, titles, height), a screen part (fields, case headers, grids, sections, notes) and
 * a paper part whose lines are kept as a directive and its text. Tokenize splits heading and
 * screen lines on spaces, keeping a quoted text whole and marking it with a leading \x01 so an
 * option can be told from a label. Parser builds one Page and keeps the current section count and
 * part text, which Place stamps onto every field it lays on the screen. Any error throws
 * SourceError with file and line; ParseFolder collects the page*.page files, sorts them by number
 * and rejects two sources for one page.
 */
#include "page_source.h"

#include "answers/page_tables.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <tuple>

namespace pagegen {
namespace {

// Every source error is reported as "path:line: text"; [[noreturn]] lets callers use it inside a
// condition with no return after it.
[[noreturn]] void Fail(const std::string& path, int line, const std::string& what) {
    throw SourceError(path + ":" + std::to_string(line) + ": " + what);
}

// Quoted words come out of Tokenize with a leading \x01, so that a quoted "w=3" stays a text.
bool IsQuoted(const std::string& s) {
    return !s.empty() && s[0] == '\x01';
}
// Removes the quote mark; unquoted tokens are returned unchanged.
std::string Txt(const std::string& s) {
    return IsQuoted(s) ? s.substr(1) : s;
}

// Text made only of spaces gives an empty string.
std::string Trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b])))
        ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1])))
        --e;
    return s.substr(b, e - b);
}

// Accepts an optional leading minus and digits only: "-3" and "42" pass, "+3", "3x", "-" and "" do
// not; a digit string too long for int makes std::stoi throw std::out_of_range, which is not a
// SourceError.
bool ParseInt(const std::string& s, int& out) {
    if (s.empty()) return false;
    size_t i = s[0] == '-' ? 1 : 0;
    if (i == s.size()) return false;
    for (size_t k = i; k < s.size(); ++k)
        if (!std::isdigit(static_cast<unsigned char>(s[k]))) return false;
    out = std::stoi(s);
    return true;
}

// The whole text must be read by strtod: "2.5" passes and "2.5in" does not.
bool ParseReal(const std::string& s, double& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    return end && *end == '\0';
}

// The lookup is exact and case-sensitive, so "Money" is an unknown kind.
bool KindFromName(const std::string& s, Kind& k) {
    static const std::map<std::string, Kind> kinds = {
        {"text", Kind::Text},         {"money", Kind::Money},   {"money4", Kind::Money4},
        {"percent", Kind::Percent},   {"number", Kind::Number}, {"asis", Kind::AsIs},
        {"rate", Kind::Rate},         {"memo", Kind::Memo},     {"check", Kind::Check},
        {"estimate", Kind::Estimate}, {"radio", Kind::Radio},   {"combo", Kind::Combo},
        {"label", Kind::Label},
    };
    auto it = kinds.find(s);
    if (it == kinds.end()) return false;
    k = it->second;
    return true;
}

bool CalcFromName(const std::string& s, Calc& c) {
    if (s == "always")
        c = Calc::Always;
    else if (s == "kept")
        c = Calc::Kept;
    else if (s == "printout")
        c = Calc::Printout;
    else if (s == "user")
        c = Calc::User;
    else
        return false;
    return true;
}

// A name starts with a letter and goes on with letters, digits, '_', '[' and ']'; the brackets
// admit grid names such as "amt[0]" that GridLine builds.
bool ValidName(const std::string& n) {
    if (n.empty() || !std::isalpha(static_cast<unsigned char>(n[0]))) return false;
    for (char ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch)) && ch != '_' && ch != '[' && ch != ']')
            return false;
    // The name is lowercased first, so "Help" and "HELP" are refused too.
    std::string lower = n;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char ch) { return std::tolower(ch); });
    // A control whose name holds these four letters opens the help pages when clicked.
    return lower.find("help") == std::string::npos;
}

// One Parser reads one file; Run moves page_ out, so each parser runs once.
class Parser {
  public:
    explicit Parser(const std::string& path) : path_(path) { page_.sourcePath = path; }

    Page Run() {
        std::ifstream in(path_);
        if (!in) throw SourceError(path_ + ": cannot be read");
        std::string raw;
        int lineNo = 0;
        // "screen" and "paper" are checked before the current part, so they switch parts in any
        // order and can switch back.
        enum { Head, Screen, Paper } part = Head;
        while (std::getline(in, raw)) {
            ++lineNo;
            // Drops the carriage return of lines with Windows line ends.
            if (!raw.empty() && raw.back() == '\r') raw.pop_back();
            std::string line = Trim(raw);
            // Blank lines and '#' comments are skipped in every part, so a paper line cannot start
            // with '#'.
            if (line.empty() || line[0] == '#') continue;
            if (line == "screen") {
                part = Screen;
                continue;
            }
            if (line == "paper") {
                part = Paper;
                continue;
            }
            // Paper lines are not tokenized: the directive is the text up to the first space, and
            // quotes in the rest are kept as written.
            if (part == Paper) {
                PaperLine pl;
                size_t sp = line.find(' ');
                pl.directive = line.substr(0, sp);
                pl.text = sp == std::string::npos ? "" : Trim(line.substr(sp + 1));
                pl.sourceLine = lineNo;
                page_.paper.push_back(pl);
                continue;
            }
            // The line is not empty after trimming, so t holds at least one token and t[0] exists.
            std::vector<std::string> t = Tokenize(line, lineNo, path_);
            if (part == Head)
                HeadLine(t, line, lineNo);
            else
                ScreenLine(t, lineNo);
        }
        // lineNo is the last line read by now, so these errors point at the end of the file.
        if (page_.number < 0) Fail(path_, lineNo, "no 'page' line");
        // A page marked noscreen needs no height.
        if (page_.hasScreen && page_.height <= 0) Fail(path_, lineNo, "no 'height' line");
        RefuseFieldsToldAlike();
        return std::move(page_);
    }

  private:
    // A screen reader tells a field by its label, its section and its part: two fields of
    // one section with the same label need a part line each ("part \"the guardian's\"").
    void RefuseFieldsToldAlike() const {
        // The key is (section, label, part): two "Name" fields in one section pass when one has
        // the part "the guardian's" and the other "the ward's".
        std::map<std::tuple<int, std::string, std::string>, const Field*> seen;
        for (const auto& [index, f] : page_.fields) {
            if (!f.onScreen) continue;
            auto [at, fresh] = seen.emplace(std::make_tuple(f.section, f.label, f.part), &f);
            if (!fresh)
                Fail(path_, f.sourceLine,
                     "field " + std::to_string(f.index) + " has the label \"" + f.label +
                         "\" of field " + std::to_string(at->second->index) +
                         " in the same section: put a part line before one of them");
        }
    }

    // Returns the trimmed text after the first space, so a heading value can hold spaces and
    // quotes as written; a key with nothing after it gives "".
    static std::string RestOf(const std::string& line) {
        size_t sp = line.find(' ');
        return sp == std::string::npos ? "" : Trim(line.substr(sp + 1));
    }

    void HeadLine(const std::vector<std::string>& t, const std::string& line, int n) {
        const std::string& key = t[0];
        // The page line needs exactly one integer, from 0 to kPageCount - 1; "page 3 x" falls
        // through to the unknown-heading error.
        if (key == "page" && t.size() == 2 && ParseInt(t[1], page_.number)) {
            if (page_.number < 0 || page_.number >= tlw::kPageCount)
                Fail(path_, n, "page number out of range");
        } else if (key == "form") {
            page_.form = RestOf(line);
        } else if (key == "title") {
            page_.title = RestOf(line);
        } else if (key == "papertitle") {
            page_.paperTitle = RestOf(line);
        } else if (key == "intro") {
            page_.intro = RestOf(line);
        } else if (key == "height" && t.size() == 2 && ParseInt(t[1], page_.height)) {
        } else if (key == "noscreen") {
            page_.hasScreen = false;
        } else {
            Fail(path_, n, "unknown heading line: " + line);
        }
    }

    // Checks, in this order, that the page number came first, that the index is within the page's
    // last field, that the name is valid, and that both the index and the name are new; it then
    // records the name and returns a reference to the stored field.
    Field& Add(Field f, int n) {
        if (page_.number < 0) Fail(path_, n, "'page' must come first");
        // The page number was range-checked on its 'page' line, so it is a valid index into
        // LastFieldOfPage.
        const int last = tlw::LastFieldOfPage[static_cast<size_t>(page_.number)];
        if (f.index < 0 || f.index > last)
            Fail(path_, n,
                 "field " + std::to_string(f.index) + " is beyond the page's last field " +
                     std::to_string(last));
        if (!ValidName(f.name)) Fail(path_, n, "bad field name '" + f.name + "'");
        if (page_.fields.count(f.index))
            Fail(path_, n, "field " + std::to_string(f.index) + " declared twice");
        if (page_.byName.count(f.name)) Fail(path_, n, "name '" + f.name + "' declared twice");
        // Kept so that the label check at the end of Run can name the field's line.
        f.sourceLine = n;
        page_.byName[f.name] = f.index;
        return page_.fields[f.index] = std::move(f);
    }

    // Marks the field as on screen, stamps the current section and part onto it and appends it to
    // the screen list, so screen order follows the source lines, not the field indices.
    void Place(int index) {
        page_.fields[index].onScreen = true;
        page_.fields[index].section = section_;
        page_.fields[index].part = part_;
        ScreenItem it;
        it.type = ScreenItem::Type::Field;
        it.field = index;
        page_.screen.push_back(it);
    }

    // field <index> <name> <kind> [options] "Label" ["Prompt"]
    void FieldLine(const std::vector<std::string>& t, int n) {
        // The five tokens are the keyword, index, name, kind and at least one more token, which
        // must include a quoted label.
        if (t.size() < 5) Fail(path_, n, "field needs: index name kind ... \"label\"");
        Field f;
        if (!ParseInt(t[1], f.index)) Fail(path_, n, "bad field index " + t[1]);
        f.name = t[2];
        if (!KindFromName(t[3], f.kind)) Fail(path_, n, "unknown kind " + t[3]);
        std::vector<std::string> texts;
        // Options and quoted texts may come in any order; the first quoted text is the label and
        // the second the prompt.
        for (size_t i = 4; i < t.size(); ++i)
            Option(f, t[i], texts, n);
        if (texts.empty()) Fail(path_, n, "field without a label");
        f.label = texts[0];
        if (texts.size() > 1) f.prompt = texts[1];
        if (texts.size() > 2) Fail(path_, n, "too many texts");
        // The index is saved first because f is moved from by Add.
        const int index = f.index;
        Add(std::move(f), n);
        Place(index);
    }

    void Option(Field& f, const std::string& o, std::vector<std::string>& texts, int n) {
        Calc c;
        double d = 0;
        int v = 0;
        // The quote test comes first, so a quoted "w=3" is taken as a text, not a width.
        if (IsQuoted(o)) {
            texts.push_back(o.substr(1));
            return;
        }
        // Each option overwrites the value before it, so "w=2 w=4" leaves a width of 4; a w=
        // outside 1 to 12 or an at= outside 0 to 11 ends in the unknown-option error.
        if (CalcFromName(o, c))
            f.calc = c;
        else if (o == "noprint")
            f.noPrint = true;
        else if (o == "byhand")
            f.byHand = true;
        else if (o == "br")
            f.newRow = true;
        else if (o.rfind("w=", 0) == 0 && ParseInt(o.substr(2), v) && v >= 1 && v <= 12)
            f.width = v;
        else if (o.rfind("at=", 0) == 0 && ParseInt(o.substr(3), v) && v >= 0 && v <= 11)
            f.column = v;
        else if (o.rfind("h=", 0) == 0 && ParseInt(o.substr(2), v) && v >= 1)
            f.lines = v;
        else if (o.rfind("pw=", 0) == 0 && ParseReal(o.substr(3), d) && d > 0)
            f.paperWidth = d;
        else if (o.rfind("mark=", 0) == 0 && o.size() == 6)
            f.marker = o[5];
        else if (o.rfind("items=", 0) == 0) {
            std::string rest = o.substr(6);
            size_t b = 0;
            while (true) {
                size_t e = rest.find('|', b);
                f.items.push_back(
                    rest.substr(b, e == std::string::npos ? std::string::npos : e - b));
                if (e == std::string::npos) break;
                b = e + 1;
            }
        } else
            Fail(path_, n, "unknown option " + o + " (labels and prompts go in quotes)");
    }

    // header [fields...]: the four caption texts of a court form, always rewritten.
    // header short: a second page's caption, the case number alone in field 0.
    void HeaderLine(const std::vector<std::string>& t, int n) {
        // The short header adds a new section holding only field 0, the case number, always
        // calculated and 3 wide.
        if (t.size() == 2 && t[1] == "short") {
            ScreenItem sec;
            sec.type = ScreenItem::Type::Section;
            ++section_;
            part_.clear();
            sec.text = "Case (from the General Information page)";
            page_.screen.push_back(sec);
            Field f;
            f.index = 0;
            f.name = "caseno";
            f.kind = Kind::Text;
            f.calc = Calc::Always;
            f.label = "Case number";
            f.width = 3;
            Add(std::move(f), n);
            Place(0);
            return;
        }
        static const char* names[4] = {"county", "matter", "status", "caseno"};
        static const char* labels[4] = {"County", "In the matter of", "Caption description",
                                        "Case number"};
        // "header 1 3" lays out only the matter and the case number; a bare "header" lays out all
        // four, and a repeated number fails in Add as declared twice.
        std::vector<int> which;
        for (size_t i = 1; i < t.size(); ++i) {
            int v = 0;
            if (!ParseInt(t[i], v) || v < 0 || v > 3) Fail(path_, n, "header lists fields 0 to 3");
            which.push_back(v);
        }
        if (which.empty()) which = {0, 1, 2, 3};
        ScreenItem sec;
        sec.type = ScreenItem::Type::Section;
        ++section_;
        part_.clear();
        sec.text = "Case caption (from the General Information page)";
        page_.screen.push_back(sec);
        for (int i : which) {
            Field f;
            f.index = i;
            f.name = names[i];
            f.kind = Kind::Text;
            f.calc = Calc::Always;
            f.label = labels[i];
            // The county and the case number are 2 wide; the matter and the caption description
            // are 4 wide.
            f.width = i == 0 || i == 3 ? 2 : 4;
            Add(std::move(f), n);
            Place(i);
        }
    }

    // grid <rows> <calc> name:first:stride:kind:width[:calc] "Caption" ...
    void GridLine(const std::vector<std::string>& t, int n) {
        int rows = 0;
        Calc calc;
        // The grid's calc becomes the default of every column; a column can replace it with a
        // sixth part.
        if (t.size() < 5 || !ParseInt(t[1], rows) || rows < 1 || !CalcFromName(t[2], calc))
            Fail(path_, n, "grid needs: rows calc column \"caption\" ...");
        struct Col {
            std::string name;
            int first, stride, width;
            Kind kind;
            Calc calc;
            std::string caption;
        };
        std::vector<Col> cols;
        // Tokens after the calc are read as pairs of column and caption; an unpaired last token is
        // not read here and is rejected by the check after the loop.
        for (size_t i = 3; i + 1 < t.size(); i += 2) {
            Col c;
            std::vector<std::string> parts;
            std::stringstream ss(t[i]);
            std::string part;
            while (std::getline(ss, part, ':'))
                parts.push_back(part);
            c.calc = calc;
            if ((parts.size() != 5 && parts.size() != 6) || !ParseInt(parts[1], c.first) ||
                !ParseInt(parts[2], c.stride) || !KindFromName(parts[3], c.kind) ||
                !ParseInt(parts[4], c.width) ||
                (parts.size() == 6 && !CalcFromName(parts[5], c.calc)))
                Fail(path_, n,
                     "grid column must be name:first:stride:kind:width[:calc], not " + t[i]);
            c.name = parts[0];
            // Txt lets the caption be quoted or be a single unquoted word.
            c.caption = Txt(t[i + 1]);
            cols.push_back(c);
        }
        if ((t.size() - 3) % 2 != 0) Fail(path_, n, "every grid column needs a caption");
        ScreenItem head;
        head.type = ScreenItem::Type::GridHead;
        for (const Col& c : cols)
            head.columns.emplace_back(c.caption, c.width);
        page_.screen.push_back(head);
        for (int r = 0; r < rows; ++r) {
            for (size_t k = 0; k < cols.size(); ++k) {
                const Col& c = cols[k];
                Field f;
                f.index = c.first + c.stride * r;
                f.name = c.name + "[" + std::to_string(r) + "]";
                f.kind = c.kind;
                f.calc = c.calc;
                f.label = c.caption + ", line " + std::to_string(r + 1);
                // Only user-entered columns of an editable kind get a prompt: "0.00" for money,
                // "e.g. 0.04" for a rate, and the caption for any other kind.
                if (c.calc == Calc::User && EditKindOf(c.kind) >= 0)
                    f.prompt = c.kind == Kind::Money || c.kind == Kind::Money4 ? "0.00"
                               : c.kind == Kind::Rate                          ? "e.g. 0.04"
                                                                               : c.caption;
                f.width = c.width;
                f.compact = true;
                f.listLine = true;
                // The first column starts a new screen row, so each grid row begins on a line of
                // its own.
                f.newRow = k == 0;
                Add(std::move(f), n);
                // The index is computed again because f was moved from by Add.
                Place(c.first + c.stride * r);
            }
        }
    }

    void ScreenLine(const std::vector<std::string>& t, int n) {
        const std::string& key = t[0];
        if (key == "field") {
            FieldLine(t, n);
        } else if (key == "header") {
            HeaderLine(t, n);
        } else if (key == "grid") {
            GridLine(t, n);
        } else if (key == "part" && t.size() == 2 && IsQuoted(t[1])) {
            part_ = Txt(t[1]);
        } else if (key == "section" && t.size() == 2) {
            // A new section clears the part, so a part line never carries over into the next
            // section.
            ++section_;
            part_.clear();
            ScreenItem it;
            it.type = ScreenItem::Type::Section;
            it.text = Txt(t[1]);
            page_.screen.push_back(it);
        } else if (key == "note" && t.size() == 2) {
            ScreenItem it;
            it.type = ScreenItem::Type::Note;
            it.text = Txt(t[1]);
            page_.screen.push_back(it);
        } else if (key == "br") {
            ScreenItem it;
            it.type = ScreenItem::Type::Break;
            page_.screen.push_back(it);
        } else if (key == "gap" && t.size() == 2) {
            ScreenItem it;
            it.type = ScreenItem::Type::Gap;
            // The gap is a whole number of pixels; a non-number fails here.
            if (!ParseInt(t[1], it.amount)) Fail(path_, n, "gap needs pixels");
            page_.screen.push_back(it);
        } else {
            Fail(path_, n, "unknown screen line: " + key);
        }
    }

    std::string path_;
    Page page_;
    int section_ = 0;  // sections begun so far on the screen
    std::string part_; // the part line in force, until the next section
};

} // namespace

// Splits on whitespace; a token that begins with a double quote runs to the next quote, with no
// escapes, so a text cannot hold a double quote, and "" gives an empty quoted text. A quote inside
// an unquoted word is kept as part of it: w=3 "Due date" gives "w=3" and the marked "Due date".
std::vector<std::string> Tokenize(const std::string& line, int sourceLine,
                                  const std::string& path) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < line.size()) {
        if (std::isspace(static_cast<unsigned char>(line[i]))) {
            ++i;
            continue;
        }
        std::string tok;
        if (line[i] == '"') {
            size_t e = line.find('"', i + 1);
            if (e == std::string::npos) Fail(path, sourceLine, "unclosed quote");
            tok = "\x01" + line.substr(i + 1, e - i - 1); // marks a quoted text
            i = e + 1;
        } else {
            size_t e = i;
            while (e < line.size() && !std::isspace(static_cast<unsigned char>(line[e])))
                ++e;
            tok = line.substr(i, e - i);
            i = e;
        }
        out.push_back(tok);
    }
    return out;
}

Page ParsePage(const std::string& path) {
    return Parser(path).Run();
}

std::vector<Page> ParseFolder(const std::string& folder) {
    std::vector<Page> pages;
    // Only files whose names begin with "page" and end in ".page" are read; directory order is
    // unspecified, so the pages are sorted afterwards.
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
        const std::string name = e.path().filename().string();
        if (name.rfind("page", 0) == 0 && e.path().extension() == ".page")
            pages.push_back(ParsePage(e.path().string()));
    }
    std::sort(pages.begin(), pages.end(),
              [](const Page& a, const Page& b) { return a.number < b.number; });
    // After sorting, two sources for one page sit next to each other; the error names the path of
    // the second.
    for (size_t i = 1; i < pages.size(); ++i)
        if (pages[i].number == pages[i - 1].number)
            throw SourceError(pages[i].sourcePath + ": page " + std::to_string(pages[i].number) +
                              " has two sources");
    return pages;
}

char MarkerOf(const Field& f) {
    // A marker set with mark= wins; a field without one has marker 0 and gets its kind's marker.
    if (f.marker) return f.marker;
    switch (f.kind) {
    case Kind::Text:
    case Kind::Label:
        return '*';
    case Kind::Money:
        return '$';
    case Kind::Money4:
        return '#';
    case Kind::Percent:
    case Kind::Rate:
        return '%';
    case Kind::Number:
    case Kind::AsIs:
    case Kind::Combo:
        return '~';
    case Kind::Memo:
        return '+';
    case Kind::Check:
    case Kind::Estimate:
    case Kind::Radio:
        return '&';
    }
    // Returned only for a Kind value outside the listed ones.
    return '*';
}

// Memo, check, estimate, radio, combo and label are not edit kinds and give -1.
int EditKindOf(Kind k) {
    switch (k) {
    case Kind::Text:
    case Kind::AsIs:
    case Kind::Rate:
        return 1;
    case Kind::Money:
        return 2;
    case Kind::Percent:
        return 3;
    case Kind::Money4:
        return 4;
    case Kind::Number:
        return 5;
    default:
        return -1;
    }
}

// An edit kind gives kind × 1000 + index, so a money field 12 has tag 2012; an estimate gets 1000
// + index, the same as a text field; other kinds use the bare index, so a check at 7 has tag 7.
int TagOf(const Field& f) {
    if (f.kind == Kind::Estimate) return 1000 + f.index;
    const int ek = EditKindOf(f.kind);
    return ek >= 0 ? ek * 1000 + f.index : f.index;
}

const char* KindName(Kind k) {
    switch (k) {
    case Kind::Text:
        return "text";
    case Kind::Money:
        return "money";
    case Kind::Money4:
        return "money4";
    case Kind::Percent:
        return "percent";
    case Kind::Number:
        return "number";
    case Kind::AsIs:
        return "asis";
    case Kind::Rate:
        return "rate";
    case Kind::Memo:
        return "memo";
    case Kind::Check:
        return "check";
    case Kind::Estimate:
        return "estimate";
    case Kind::Radio:
        return "radio";
    case Kind::Combo:
        return "combo";
    case Kind::Label:
        return "label";
    }
    return "?";
}

// Finds "{name}" and "{name:width}" references: "Total {amt:1.5} due" gives name "amt", width 1.5,
// begin at the '{' and end just past the '}'. The width comes from strtod, so a width it cannot
// read is 0; without a colon the width is left as InlineRef sets it.
std::vector<InlineRef> FindRefs(const std::string& text) {
    std::vector<InlineRef> refs;
    size_t pos = 0;
    while ((pos = text.find('{', pos)) != std::string::npos) {
        size_t end = text.find('}', pos);
        // A '{' with no '}' after it ends the scan; any text after it is not searched.
        if (end == std::string::npos) break;
        InlineRef r;
        r.begin = pos;
        r.end = end + 1;
        std::string inner = text.substr(pos + 1, end - pos - 1);
        size_t colon = inner.find(':');
        r.name = inner.substr(0, colon);
        if (colon != std::string::npos) r.width = std::strtod(inner.c_str() + colon + 1, nullptr);
        refs.push_back(r);
        // The scan goes on after the '}', so references never overlap.
        pos = end + 1;
    }
    return refs;
}

} // namespace pagegen
