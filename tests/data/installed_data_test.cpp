// Walks the installed page data in the program folder (screen layouts, templates, width
// files, the template client file) and checks it against the page tables and against what
// the recalculation writes on each page.
#include "answers/answer_store.h"
#include "answers/page_tables.h"
#include "calc/calculated_fields.h"
#include "calc/form_rules.h"
#include "worksheets/schedules.h"
#include "files/client_file.h"
#include "output/rtf_merge.h"
#include "worksheets/text_measure.h"
#include "worksheets/worksheet_grid.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QUiLoader>
#include <QWidget>
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
// Root of the installed program folder, fixed at build time by TLW_BIN_DIR; every template, width
// file, layout and client file below is looked up under it, so a test run sees exactly what the
// build installed.
const fs::path kBin = TLW_BIN_DIR;

// Every page of the catalogue: the forms 1 to 70 and the worksheet print-outs 75 to 78.
const std::vector<int> kPages = [] {
    // Pages 71 to 74 are skipped, so the list holds the 70 forms and the 4 print-outs, 74 pages in
    // all; the joined print test expects a PDF of exactly that many sheets.
    std::vector<int> pages;
    for (int p = 1; p <= 78; ++p)
        if (p <= 70 || p >= 75) pages.push_back(p);
    return pages;
}();

// Only the forms have a screen layout; for the print-out pages 75 to 78 no .ui file is loaded, and
// the tests that need a layout are instantiated over forms only.
bool HasScreen(int page) {
    return page <= 70;
}

// Screen heights at scale 1.0; other pages are 2500 high.
int ScreenHeight(int page) {
    // Pages not in the table, page 10 for instance, fall back to 2500; the layout test compares
    // the loaded root widget's height against this value exactly.
    static const std::map<int, int> h = {
        {0, 2350},  {4, 2350},  {1, 1650},  {12, 1650}, {2, 2200},  {3, 2200},  {5, 1200},
        {31, 1200}, {32, 1200}, {6, 3200},  {7, 3200},  {13, 3200}, {14, 3200}, {8, 1300},
        {9, 1900},  {11, 2400}, {15, 2100}, {16, 2100}, {30, 1800}, {34, 1800}, {33, 850},
        {36, 1000}, {37, 1500}, {41, 1500}, {39, 1100}, {40, 2000}, {54, 8450}, {55, 9600}};
    auto it = h.find(page);
    return it == h.end() ? 2500 : it->second;
}

// ----- What the recalculation writes, page by page -------------------------------------
// The pass publishes the fields it writes and their rule; the print-out pages are filled by
// the print path instead, and their answers are listed here.

struct Written {
    // always holds fields the pass rewrites every time, which must be read-only on screen; kept
    // holds fields it writes but lets the user type over, which need an overridable style;
    // printout holds answers that only need a marker on paper.
    std::set<int> always, kept, printout;
};

// Both ends are inclusive: Range(s, 0, 266) inserts 267 fields, 0 through 266.
void Range(std::set<int>& s, int from, int to, int step = 1) {
    for (int f = from; f <= to; f += step)
        s.insert(f);
}

// Builds the three sets for a page from the published calculated fields, then moves out the fields
// the rules write only on later copies, and finally adds the print-out pages' answer ranges.
Written WrittenFields(int page) {
    Written w;
    // Each calculated field lands in exactly one of always or kept, by its rule.
    for (const tlw::CalculatedField& c : tlw::CalculatedFields(page))
        (c.rule == tlw::FieldRule::AlwaysRewritten ? w.always : w.kept).insert(c.field);
    // A field the pass copies only onto the later copies of a page is typed by the user on
    // the first copy, which shares the layout: it must be typeable there, and printed.
    // (Pages 8 and 13 have a layout of their own for their later copies, pages 9 and 14.)
    std::set<int> later, other;
    // A field counts as later-only when every rule row naming it has the LaterCopiesOnly scope; a
    // single row of another scope puts it in other and keeps it where it was.
    if (const tlw::PageRules* rules = tlw::RulesOfPage(page);
        rules && page != 8 && page != 9 && page != 13 && page != 14)
        for (const tlw::FieldRuleRow& row : rules->fields)
            (row.scope == tlw::CopyScope::LaterCopiesOnly ? later : other).insert(row.field);
    // The account page places some fields on its first copy and others on later copies; the first
    // copy's placements count as other, so only fields placed solely on later copies move.
    if (page == 12) {
        const std::vector<int> first = tlw::AccountPlacedFields(true);
        other.insert(first.begin(), first.end());
        for (int f : tlw::AccountPlacedFields(false)) later.insert(f);
    }
    // A later-only field, say one written only on copy 2 onwards, is dropped from always and kept
    // and checked only for a place on paper, since on the first copy it is typed by the user.
    for (int f : later)
        if (!other.count(f)) {
            w.always.erase(f);
            w.kept.erase(f);
            w.printout.insert(f);
        }
    // Pages 75 and 76 print answers 0 to 266, pages 77 and 78 answers 0 to 197; page 78 then loses
    // 5, 9, and so on up to 197 (4 * 48 + 5), 49 answers in all.
    if (page == 75 || page == 76) Range(w.printout, 0, 266);
    if (page == 77 || page == 78) Range(w.printout, 0, 197);
    // The exhibit has no rate column: its slot's fourth answer stays empty.
    if (page == 78)
        for (int k = 0; k < 49; ++k)
            w.printout.erase(4 * k + 5);
    return w;
}

// ----- Reading the built files -----------------------------------------------------------

std::string ReadBytes(const fs::path& p) {
    // A missing file leaves the stream failed, so the two iterators meet at once and the result is
    // an empty string; callers assert on emptiness to report an absent file.
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// One placeholder in a template: kind is the character after the first slash, field is the answer
// number it stands for.
struct Marker {
    char kind;
    int field;
};

// Markers as the merge reads them: a slash, a marker character, one to three digits, a slash.
std::vector<Marker> Markers(const std::string& rtf) {
    std::vector<Marker> out;
    static const std::regex re(R"(/([*$%#&+~<])([0-9]{1,3})/)");
    for (auto it = std::sregex_iterator(rtf.begin(), rtf.end(), re); it != std::sregex_iterator();
         ++it)
        out.push_back({(*it)[1].str()[0], std::stoi((*it)[2].str())});
    return out;
}

// A widget carrying a tag property, with the answer field it is bound to decoded from the tag
// according to its class.
struct Bound {
    QWidget* widget = nullptr;
    std::string cls;
    int tag = 0;
    int field = 0;
    // Left at -1 for every class but QLineEdit, so the edit-kind comparisons in the tests never
    // match other controls.
    int editKind = -1; // edits only
    std::string style;
};

// Loads one page's template and width file, and for a screen page its layout, keeping the widget
// tree alive for the test; the members are public so the tests read them directly.
class PageFiles {
  public:
    explicit PageFiles(int page) : page_(page) {
        // Templates and width files are named in upper case, PAGE<n>.RTF and PAGE<n>.DAT, while
        // layouts are lower case page<n>.ui.
        rtf_ = ReadBytes(kBin / "RTF" / ("PAGE" + std::to_string(page) + ".RTF"));
        dat_ = ReadBytes(kBin / "DAT" / ("PAGE" + std::to_string(page) + ".DAT"));
        // For print-out pages root_ stays null and bound_, all_ and tabOrder_ stay empty.
        if (HasScreen(page)) Load();
    }

    int page_;
    std::string rtf_, dat_;
    std::unique_ptr<QWidget> root_;
    std::vector<Bound> bound_;
    // Every descendant widget, tagged or not, so the bounds test also covers frames and captions.
    std::vector<QWidget*> all_;
    // Object names in the order of the layout's tabstop elements.
    QStringList tabOrder_;

    // If a field has several markers, the kind of the last one in the template is kept.
    std::map<int, char> MarkerKinds() const {
        std::map<int, char> m;
        for (const Marker& mk : Markers(rtf_))
            m[mk.field] = mk.kind;
        return m;
    }
    // Returns the first bound widget for the field, or null; the tests read null as the field not
    // being on screen.
    const Bound* ByField(int field) const {
        for (const Bound& b : bound_)
            if (b.field == field) return &b;
        return nullptr;
    }

  private:
    // An ASSERT failure here returns only from Load, not from the test; the constructor still
    // completes and each test's own check of root_ then stops it.
    void Load() {
        const QString path = QString::fromStdString(
            (kBin / "PSF" / ("page" + std::to_string(page_) + ".ui")).string());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
        QUiLoader loader;
        // root_ owns the loaded tree; every Bound and all_ entry points into it, so they are valid
        // only while this PageFiles lives.
        root_.reset(loader.load(&f));
        ASSERT_TRUE(root_) << loader.errorString().toStdString();
        // The tab order is read from the raw XML text with a regex, in the order the tabstop
        // elements appear in the file.
        const std::string xml = ReadBytes(path.toStdString());
        static const std::regex stop("<tabstop>([^<]+)</tabstop>");
        for (auto it = std::sregex_iterator(xml.begin(), xml.end(), stop);
             it != std::sregex_iterator(); ++it)
            tabOrder_ << QString::fromStdString((*it)[1].str());
        // findChildren searches recursively by default, so widgets nested in frames and group
        // boxes are included.
        for (QWidget* w : root_->findChildren<QWidget*>()) {
            all_.push_back(w);
            const QVariant tag = w->property("tag");
            // Untagged widgets stay in all_ only and are never matched to a field.
            if (!tag.isValid()) continue;
            Bound b;
            b.widget = w;
            b.tag = tag.toInt();
            b.style = w->property("styleLookup").toString().toStdString();
            b.cls = w->metaObject()->className();
            // An edit's tag holds its kind in the thousands and its field below: tag 2015 gives
            // edit kind 2 and field 15.
            if (b.cls == "QLineEdit") {
                b.editKind = b.tag / 1000;
                b.field = b.tag % 1000;
            } else if (b.cls == "QCheckBox") {
                // A check box tag may carry 1000 on top of its field: tags 1007 and 7 both bind
                // field 7.
                b.field = b.tag >= 1000 ? b.tag - 1000 : b.tag;
            } else {
                b.field = b.tag;
            }
            // Labels with a nonzero tag are bound, since they show a field; only untagged-value
            // captions are dropped.
            if (b.cls == "QLabel" && b.tag == 0) continue; // a fixed caption
            bound_.push_back(b);
        }
    }
};

class EveryPage : public ::testing::TestWithParam<int> {};   // every installed page
class EveryScreen : public ::testing::TestWithParam<int> {}; // the pages shown on screen

// ----- Screen layouts --------------------------------------------------------------------

TEST_P(EveryScreen, LayoutBindsOnlyFieldsOfThePageOnceEach) {
    const int page = GetParam();
    PageFiles pf(page);
    ASSERT_TRUE(pf.root_);
    // Fields of a page run from 0 to this last number inclusive.
    const int last = tlw::LastFieldOfPage[static_cast<size_t>(page)];
    std::map<int, std::string> seen;
    for (const Bound& b : pf.bound_) {
        const std::string name = b.widget->objectName().toStdString();
        EXPECT_GE(b.field, 0) << name;
        EXPECT_LE(b.field, last) << name << " binds a field beyond the page";
        // Edit kinds 1 to 5 are the only ones accepted; a tag below 1000 gives kind 0 and fails
        // here.
        if (b.cls == "QLineEdit")
            EXPECT_TRUE(b.editKind >= 1 && b.editKind <= 5) << name << " tag " << b.tag;
        if (b.cls == "QRadioButton") EXPECT_NE(b.tag, 0) << name << " is bound to nothing";
        // emplace fails when the field is already present, and the message then names the control
        // seen first for it.
        EXPECT_TRUE(seen.emplace(b.field, name).second)
            << "field " << b.field << " is bound twice: " << seen[b.field] << " and " << name;
        // A name holding these letters would open the help pages instead of its own action.
        EXPECT_EQ(QString::fromStdString(name).toLower().indexOf("help"), -1) << name;
    }
}

TEST_P(EveryScreen, LayoutIsThePageWidthAndHeightAndHoldsItsControls) {
    const int page = GetParam();
    PageFiles pf(page);
    ASSERT_TRUE(pf.root_);
    // Every screen is 881 wide at scale 1.0, whatever its height.
    EXPECT_EQ(pf.root_->width(), 881);
    EXPECT_EQ(pf.root_->height(), ScreenHeight(page));
    for (QWidget* w : pf.all_) {
        // The control's rectangle in page coordinates must lie wholly inside the page, so a
        // control straddling the bottom edge fails too.
        const QRect r(w->mapTo(pf.root_.get(), QPoint(0, 0)), w->size());
        EXPECT_TRUE(QRect(0, 0, 881, pf.root_->height()).contains(r))
            << w->objectName().toStdString() << " lies outside the page";
    }
}

TEST_P(EveryScreen, StylesMatchControlKinds) {
    const int page = GetParam();
    PageFiles pf(page);
    for (const Bound& b : pf.bound_) {
        const std::string name = b.widget->objectName().toStdString();
        // Both calculated edit styles must be read-only line edits, the overridable one included.
        if (b.style == "EDITREADONLY" || b.style == "EDITOVERRIDEABLE") {
            EXPECT_EQ(b.cls, "QLineEdit") << name;
            EXPECT_TRUE(static_cast<QLineEdit*>(b.widget)->isReadOnly()) << name;
        }
        if (b.style == "MEMOOVERRIDEABLE") EXPECT_EQ(b.cls, "QPlainTextEdit") << name;
        if (b.style == "CHECKBOXOVERRIDEABLE") EXPECT_EQ(b.cls, "QCheckBox") << name;
        // Edit kinds 2 to 5 hold numbers and must be right-aligned.
        if (b.cls == "QLineEdit" &&
            (b.editKind == 2 || b.editKind == 4 || b.editKind == 3 || b.editKind == 5))
            EXPECT_TRUE(static_cast<QLineEdit*>(b.widget)->alignment() & Qt::AlignRight)
                << name << " holds a number";
        // Every control says what it is (its caption, or the tip of a table cell).
        if (b.cls != "QLabel")
            EXPECT_FALSE(b.widget->toolTip().isEmpty()) << name << " does not say what it is";
        // Every edit the user types into tells what to type.
        if (b.cls == "QLineEdit" && b.style.empty() &&
            !static_cast<QLineEdit*>(b.widget)->isReadOnly())
            EXPECT_FALSE(static_cast<QLineEdit*>(b.widget)->placeholderText().isEmpty())
                << name << " has no prompt";
    }
}

// The screen names the form as the page catalogue does: its number and title at the top.
TEST_P(EveryScreen, TopNamesTheFormOfTheCatalogue) {
    const int page = GetParam();
    PageFiles pf(page);
    // When the catalogue text starts with a digit, the form number is the text up to the first
    // space or comma: for "5 Notice" the label must read "Form 5" and the template contain "Form 5
    // - ".
    const std::string form(tlw::PageCatalogue(page).formAndPage);
    auto* title = pf.root_->findChild<QLabel*>("lblFormTitle");
    ASSERT_TRUE(title);
    EXPECT_FALSE(title->text().isEmpty());
    auto* number = pf.root_->findChild<QLabel*>("lblFormNumber");
    if (std::isdigit(static_cast<unsigned char>(form[0]))) {
        const std::string want = "Form " + form.substr(0, form.find_first_of(" ,"));
        ASSERT_TRUE(number) << "page " << page << " does not show its form number";
        EXPECT_EQ(number->text().toStdString(), want);
        EXPECT_NE(pf.rtf_.find(want + " - "), std::string::npos) << "the paper does not name " << want;
    } else {
        // Pages without a form number only need their title to appear somewhere in the catalogue
        // text.
        EXPECT_NE(form.find(title->text().toStdString()), std::string::npos) << form;
    }
}

TEST_P(EveryScreen, FirstFieldTagNamesAControl) {
    const int page = GetParam();
    // A negative tag means the page names no first field, and the test is skipped.
    const int tag = tlw::FirstFieldTag(page);
    if (tag < 0) GTEST_SKIP() << "no first field";
    PageFiles pf(page);
    bool found = false;
    // The match is on the full tag, not the decoded field, so an edit with kind 2 and field 15
    // must be named by tag 2015.
    for (const Bound& b : pf.bound_)
        if (b.tag == tag &&
            (b.cls == "QLineEdit" || b.cls == "QCheckBox" || b.cls == "QPlainTextEdit"))
            found = true;
    EXPECT_TRUE(found) << "no edit, check box or memo carries tag " << tag;
}

TEST_P(EveryScreen, TabOrderRunsTopToBottomOverEveryInput) {
    const int page = GetParam();
    PageFiles pf(page);
    std::set<QString> inputs;
    for (const Bound& b : pf.bound_)
        if (b.cls != "QLabel") inputs.insert(b.widget->objectName());
    // The tab list must hold exactly the bound inputs: no input left out, and no label or unbound
    // widget listed.
    std::set<QString> listed(pf.tabOrder_.begin(), pf.tabOrder_.end());
    EXPECT_EQ(listed, inputs);
    // Starting at -1 makes the first control count as a new row unless its top is within 20 of -1;
    // either way the first comparison passes for any control on the page.
    int lastY = -1, lastX = -1;
    for (const QString& n : pf.tabOrder_) {
        QWidget* w = pf.root_->findChild<QWidget*>(n);
        ASSERT_TRUE(w) << n.toStdString();
        const QPoint p = w->mapTo(pf.root_.get(), QPoint(0, 0));
        // Controls of one row share a top (within the caption's height); rows go down.
        const bool sameRow = std::abs(p.y() - lastY) <= 20;
        EXPECT_TRUE(sameRow ? p.x() > lastX : p.y() > lastY)
            << n.toStdString() << " is out of reading order";
        // Within a row the highest top seen is kept, so tops of 100 then 112 leave lastY at 112
        // and the next row must start below 132 to be new.
        lastY = sameRow ? std::max(lastY, p.y()) : p.y();
        lastX = p.x();
    }
}

// ----- Templates and width files ----------------------------------------------------------

std::string HeaderOf(const std::string& rtf) {
    // The header is everything up to and including the \'b7 dot, four characters; a template with
    // no dot has no header and yields an empty string.
    const size_t dot = rtf.find("\\'b7");
    return dot == std::string::npos ? std::string() : rtf.substr(0, dot + 4);
}

TEST_P(EveryPage, TemplateSharesTheFirstPagesHeaderAndHoldsOneDotAfterIt) {
    const int page = GetParam();
    PageFiles pf(page);
    // Every template must begin with the first page's header byte for byte, because joining pages
    // keeps only the first page's header.
    const std::string first = HeaderOf(ReadBytes(kBin / "RTF" / "PAGE1.RTF"));
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(HeaderOf(pf.rtf_), first);
    size_t count = 0;
    // Exactly one dot per template, since joining cuts each page at its first dot.
    for (size_t p = 0; (p = pf.rtf_.find("\\'b7", p)) != std::string::npos; p += 4)
        ++count;
    EXPECT_EQ(count, 1u);
    EXPECT_NE(first.find("{\\f0\\fswiss\\fcharset0 Arial;}"), std::string::npos);
    EXPECT_NE(first.find("Wingdings"), std::string::npos);
    EXPECT_NE(first.find("\\colortbl"), std::string::npos);
    // 12240 by 15840 twips is 8.5 by 11 inches at 1440 twips an inch.
    EXPECT_NE(first.find("\\paperw12240\\paperh15840"), std::string::npos) << "US Letter";
}

TEST_P(EveryPage, TemplateIsBalancedCrLfAscii) {
    PageFiles pf(GetParam());
    // A backslash skips the next byte, so escaped braces and backslashes do not change the depth;
    // depth may never go negative and must end at zero.
    int depth = 0;
    for (size_t i = 0; i < pf.rtf_.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(pf.rtf_[i]);
        // Every byte must be plain ASCII; anything else has to be written as an RTF escape.
        ASSERT_LT(c, 0x80) << "byte " << i;
        if (c == '\\') {
            ++i;
            continue;
        }
        if (c == '{') ++depth;
        if (c == '}') --depth;
        ASSERT_GE(depth, 0) << "byte " << i;
        // Line feeds must come only as CR LF pairs.
        if (c == '\n') ASSERT_TRUE(i > 0 && pf.rtf_[i - 1] == '\r') << "bare line feed at " << i;
    }
    EXPECT_EQ(depth, 0);
    // Appending a page strips its trailing brace: the document must end with it.
    const size_t end = pf.rtf_.find_last_not_of("\r\n ");
    ASSERT_NE(end, std::string::npos);
    EXPECT_EQ(pf.rtf_[end], '}');
}

TEST_P(EveryPage, MarkersNameFieldsOfThePageWithWidths) {
    const int page = GetParam();
    PageFiles pf(page);
    const int last = tlw::LastFieldOfPage[static_cast<size_t>(page)];
    std::istringstream lines(pf.dat_);
    std::string line;
    std::vector<double> widths, lineWidths;
    // Each width line holds seven numbers: the field index, its kind, the font size in
    // half-points, a value not checked here, A, B and the by-hand flag.
    while (std::getline(lines, line)) {
        ASSERT_FALSE(line.empty());
        // getline splits at line feeds only, so each line must still end in the carriage return of
        // its CR LF.
        ASSERT_EQ(line.back(), '\r');
        std::istringstream in(line);
        long a, kind, c, g;
        double d, A, B;
        ASSERT_TRUE(in >> a >> kind >> c >> d >> A >> B >> g)
            << "line " << widths.size() + 1 << ": " << line;
        // Line n describes field n: the first number must equal the count of lines read before it.
        EXPECT_EQ(a, static_cast<long>(widths.size()));
        // A kind 4 field of 3 lines of 2.5 inches has a total width of 7.5; lineWidths keeps the
        // 2.5 of one line.
        widths.push_back(kind == 4 ? A * B : B); // kind 4: A lines of B inches each
        lineWidths.push_back(B);
    }
    // One width line for each field 0 to last, no more and no fewer.
    EXPECT_EQ(widths.size(), static_cast<size_t>(last + 1));
    const auto markers = Markers(pf.rtf_);
    EXPECT_FALSE(markers.empty());
    for (const Marker& m : markers) {
        ASSERT_LE(m.field, last) << "marker /" << m.kind << m.field << "/";
        ASSERT_LT(static_cast<size_t>(m.field), widths.size());
        // Fitted markers ('*' and '<') need more than 0.2 inch of room in total.
        if (m.kind == '*' || m.kind == '<')
            EXPECT_GT(widths[static_cast<size_t>(m.field)], 0.2) << "fitted field " << m.field;
        // The limit is checked on a single line's width, so a multi-line field may be taller but
        // not wider than 7 inches.
        EXPECT_LE(lineWidths[static_cast<size_t>(m.field)], 7.0)
            << "field " << m.field << " is wider than the line";
    }
}

// The check before printing knows every blank: each marker is marked as filled by hand after
// printing, or is answered by a control on screen, or is written by the pass or the print-out.
TEST_P(EveryPage, EveryMarkerIsMarkedByHandOrHasAScreenFieldOrACalculatedSource) {
    const int page = GetParam();
    PageFiles pf(page);
    // Only the value 1 means filled in by hand; 0 and 2 are accepted but treated alike here.
    std::map<int, int> marks;  // the seventh number of each width line
    std::istringstream lines(pf.dat_);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream in(line);
        long a, kind, c, g;
        double d, A, B;
        ASSERT_TRUE(in >> a >> kind >> c >> d >> A >> B >> g) << line;
        EXPECT_TRUE(g == 0 || g == 1 || g == 2) << line;
        marks[static_cast<int>(a)] = static_cast<int>(g);
    }
    // Print-out pages are filled by the print path, so every marker on them passes.
    const bool printout = page >= 75 && page <= 78;  // filled by the print path
    std::set<int> calculated;
    for (const tlw::CalculatedField& f : tlw::CalculatedFields(page)) calculated.insert(f.field);
    for (const Marker& m : Markers(pf.rtf_)) {
        // operator[] default-inserts 0 for a field with no width line, which reads as not by hand.
        const bool byHand = marks[m.field] == 1;
        const bool onScreen = pf.ByField(m.field) != nullptr;
        EXPECT_TRUE(byHand || onScreen || calculated.count(m.field) || printout)
            << "page " << page << " marker /" << m.kind << m.field << "/";
        // A field marked by hand fails only when it is also calculated and has no control on
        // screen.
        if (byHand) EXPECT_EQ(calculated.count(m.field) && !onScreen, false) << "page " << page << " field " << m.field;
    }
}

// An empty fitted answer prints as fifteen blanks (a line to fill in by hand) on the court
// forms; a blank too narrow for them even at the smallest size prints "REDUCE TEXT" instead.
TEST_P(EveryPage, EmptyFittedBlanksFitTheirWidth) {
    const int page = GetParam();
    // Court forms only: pages 56 to 70 and the print-outs print nothing for an empty answer and
    // are skipped.
    if ((page >= 56 && page <= 70) || page >= 75) GTEST_SKIP() << "empty answers print nothing";
    PageFiles pf(page);
    std::vector<std::pair<long, double>> dat; // font size in half-points, line width
    std::istringstream lines(pf.dat_);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream in(line);
        long a, kind, c, g;
        double d, A, B;
        in >> a >> kind >> c >> d >> A >> B >> g;
        // The pair holds the font size in half-points and the total width, A * B for a kind 4
        // field.
        dat.emplace_back(c, kind == 4 ? A * B : B);
    }
    // Adapts the Arial width function to the measurer the fitting routine takes.
    const tlw::TextMeasurer measure = [](std::string_view t, double pt) {
        return tlw::TextWidthArial(t, pt);
    };
    for (const Marker& m : Markers(pf.rtf_)) {
        if (m.kind != '*' && m.kind != '<') continue;
        ASSERT_LT(static_cast<size_t>(m.field), dat.size());
        const auto [size, width] = dat[static_cast<size_t>(m.field)];
        // Fitting fifteen spaces, e.g. at size 22 into a 1.2 inch blank, must find some size; the
        // marker fails only when no size fits.
        EXPECT_NE(tlw::FitFieldFont(std::string(15, ' '), static_cast<int>(size), width, measure),
                  "REDUCE TEXT")
            << "field " << m.field << " (" << width << " in) is too narrow for an empty answer";
    }
}

TEST_P(EveryScreen, MarkersPrintEachControlByItsKind) {
    const int page = GetParam();
    PageFiles pf(page);
    // Control classes map to marker kinds: boxes and radio buttons to '&', memos to '+', number
    // kinds 2 and 4 to '$' or '#', kind 3 to '%', any other edit to a text kind.
    const auto kinds = pf.MarkerKinds();
    for (const Bound& b : pf.bound_) {
        auto it = kinds.find(b.field);
        // Controls with no marker are skipped here; the next test catches the ones that should
        // have one.
        if (it == kinds.end()) continue;
        const char m = it->second;
        const std::string what = b.widget->objectName().toStdString() + " printed as " + m;
        if (b.cls == "QCheckBox" || b.cls == "QRadioButton")
            EXPECT_EQ(m, '&') << what;
        else if (b.cls == "QPlainTextEdit")
            EXPECT_EQ(m, '+') << what;
        else if (b.editKind == 2 || b.editKind == 4)
            EXPECT_TRUE(m == '$' || m == '#') << what;
        else if (b.editKind == 3)
            EXPECT_EQ(m, '%') << what;
        else
            EXPECT_TRUE(m == '*' || m == '~' || m == '<' || m == '%') << what;
    }
}

TEST_P(EveryScreen, EveryUserFieldOnScreenIsPrinted) {
    const int page = GetParam();
    PageFiles pf(page);
    const auto kinds = pf.MarkerKinds();
    // Unstyled inputs are what the user types, so each must reach paper through a marker.
    for (const Bound& b : pf.bound_)
        if (b.style.empty() && b.cls != "QLabel")
            EXPECT_TRUE(kinds.count(b.field)) << b.widget->objectName().toStdString() << " (field "
                                              << b.field << ") is never printed";
}

TEST_P(EveryPage, WrittenFieldsAreOnScreenAndPaperWithTheirRule) {
    const int page = GetParam();
    PageFiles pf(page);
    const auto kinds = pf.MarkerKinds();
    // always, kept and printout are checked in turn against the markers, and for screen pages
    // against the bound widgets.
    const Written w = WrittenFields(page);
    for (int f : w.always) {
        EXPECT_TRUE(kinds.count(f)) << "field " << f << " is computed but not printed";
        if (!HasScreen(page)) continue;
        const Bound* b = pf.ByField(f);
        ASSERT_TRUE(b) << "field " << f << " is computed but not shown";
        // What counts as read-only depends on the class: any label, an edit with the read-only
        // style, a read-only memo not styled as overridable, or a disabled box or radio button.
        const bool readOnly =
            b->cls == "QLabel" || (b->cls == "QLineEdit" && b->style == "EDITREADONLY") ||
            (b->cls == "QPlainTextEdit" && static_cast<QPlainTextEdit*>(b->widget)->isReadOnly() &&
             b->style != "MEMOOVERRIDEABLE") ||
            ((b->cls == "QCheckBox" || b->cls == "QRadioButton") && !b->widget->isEnabled());
        EXPECT_TRUE(readOnly) << b->widget->objectName().toStdString()
                              << " is rewritten on every pass but can be typed over";
    }
    for (int f : w.kept) {
        EXPECT_TRUE(kinds.count(f)) << "field " << f << " is computed but not printed";
        if (!HasScreen(page)) continue;
        const Bound* b = pf.ByField(f);
        ASSERT_TRUE(b) << "field " << f << " is computed but not shown";
        // A kept field must show the overridable style of its class, and any class other than edit
        // or memo is expected to be a check box.
        const std::string want = b->cls == "QLineEdit"        ? "EDITOVERRIDEABLE"
                                 : b->cls == "QPlainTextEdit" ? "MEMOOVERRIDEABLE"
                                                              : "CHECKBOXOVERRIDEABLE";
        EXPECT_EQ(b->style, want) << b->widget->objectName().toStdString() << " keeps an override";
    }
    for (int f : w.printout)
        EXPECT_TRUE(kinds.count(f)) << "print-out answer " << f << " has no place on paper";
    // And the other way round: a field that looks calculated on screen is one.
    static const std::set<std::string> calcStyles = {"EDITREADONLY",         "EDITOVERRIDEABLE",
                                                     "MEMOOVERRIDEABLE",     "MEMOREADONLY",
                                                     "CHECKBOXOVERRIDEABLE", "CHECKBOXREADONLY"};
    // Labels are checked too, so a label with a nonzero tag must show a field the pass writes.
    for (const Bound& b : pf.bound_) {
        if (!calcStyles.count(b.style) && b.cls != "QLabel") continue;
        EXPECT_TRUE(w.always.count(b.field) || w.kept.count(b.field))
            << b.widget->objectName().toStdString() << " looks calculated (" << b.style
            << ") but the recalculation does not write field " << b.field;
    }
}

// ----- Schedule columns ---------------------------------------------------------------------
// Worksheet descriptions are broken into lines at a fixed width before they are placed; the
// column on paper must be exactly that wide, or the lines wrap or shrink when printed.

struct ScheduleColumn {
    int page;
    // Description line k is answer first + stride * k, for k from 0 to count - 1.
    int first, stride, count; // description answers first + stride * k, k < count
    double inches;
};

// Returns B of each line in order, so index n is field n; for a kind 4 field this is one line's
// width, not the total.
std::vector<double> Widths(const std::string& dat) {
    std::vector<double> w;
    std::istringstream lines(dat);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream in(line);
        long a, kind, c, g;
        double d, A, B;
        in >> a >> kind >> c >> d >> A >> B >> g;
        w.push_back(B);
    }
    return w;
}

class ScheduleColumns : public ::testing::TestWithParam<ScheduleColumn> {};

TEST_P(ScheduleColumns, AreAsWideAsTheDescriptionsAreBroken) {
    const ScheduleColumn& c = GetParam();
    PageFiles pf(c.page);
    const std::vector<double> w = Widths(pf.dat_);
    const auto kinds = pf.MarkerKinds();
    // For page 8 this walks fields 7, 9 and so on to 41 (7 + 2 * 17), each required to be 5.6
    // inches within 0.005.
    for (int k = 0; k < c.count; ++k) {
        const size_t f = static_cast<size_t>(c.first + c.stride * k);
        ASSERT_LT(f, w.size());
        EXPECT_NEAR(w[f], c.inches, 0.005) << "page " << c.page << " line " << k;
        EXPECT_TRUE(kinds.count(static_cast<int>(f)))
            << "page " << c.page << " line " << k << " is not printed";
    }
}

// Each column is checked on its own page, and the test names are built from the page, page8 to
// page78.
INSTANTIATE_TEST_SUITE_P(
    Installed, ScheduleColumns,
    ::testing::Values(ScheduleColumn{8, 7, 2, 18, 5.6}, ScheduleColumn{9, 6, 2, 33, 5.6},
                      ScheduleColumn{12, 12, 5, 33, 2.73}, ScheduleColumn{13, 7, 2, 20, 5.33},
                      ScheduleColumn{14, 6, 2, 40, 5.33}, ScheduleColumn{75, 3, 5, 53, 2.36},
                      ScheduleColumn{76, 3, 5, 53, 2.9}, ScheduleColumn{77, 3, 4, 49, 4.1},
                      ScheduleColumn{78, 3, 4, 49, 5.05}),
    [](const ::testing::TestParamInfo<ScheduleColumn>& i) {
        return "page" + std::to_string(i.param.page);
    });

// ----- Printing ----------------------------------------------------------------------------

// Fills every marker the way the merge renders it, with answers as long as the blank is
// wide (about eleven characters an inch at 11 points), so that a full form is printed.
std::string FillForPrint(const std::string& rtf, const std::vector<std::pair<int, double>>& dat) {
    // Walks the markers in order, copying the template text between them and replacing each marker
    // by a sample rendering of its kind.
    std::string out;
    static const std::regex re(R"(/([*$%#&+~<])([0-9]{1,3})/)");
    size_t pos = 0;
    for (auto it = std::sregex_iterator(rtf.begin(), rtf.end(), re); it != std::sregex_iterator();
         ++it) {
        out += rtf.substr(pos, static_cast<size_t>(it->position()) - pos);
        pos = static_cast<size_t>(it->position() + it->length());
        const char kind = (*it)[1].str()[0];
        const size_t field = static_cast<size_t>(std::stoi((*it)[2].str()));
        // A marker beyond the width file is filled as one line of one inch.
        const double lineWidth = field < dat.size() ? dat[field].second : 1.0;
        const int lines = field < dat.size() ? std::max(1, dat[field].first) : 1;
        std::string words;
        const char* lorem = "Margaret Anne Holloway of Columbus ";
        // The sample text is about eleven characters an inch: a 5.6 inch blank gets 61 characters
        // (61.6 truncated), built by repeating the name and cut to length.
        while (words.size() < static_cast<size_t>(std::max(1.0, lineWidth * 11)))
            words += lorem;
        words.resize(static_cast<size_t>(std::max(1.0, lineWidth * 11)));
        switch (kind) {
        case '$':
        case '#':
            out += "123,456.78";
            break;
        case '%':
            out += "12.500%";
            break;
        case '&':
            // Switches to font 1 at 12 points for the symbol, then back to font 0 at 11 points.
            out += "\\f1 \\fs24 \\u9746x\\fs22\\f0 "; // a ticked box, as the merge prints it
            break;
        case '~':
            out += "12";
            break;
        case '+':
            // A memo gets one line of sample text per line of the blank, joined by paragraph
            // breaks.
            for (int l = 0; l < lines; ++l)
                out += (l ? "\\par " : "") + words;
            break;
        default:
            // Fitted and other text kinds get the sample text followed by a reset to 11 points.
            out += words + "\\fs22 ";
        }
    }
    // The text after the last marker, including the closing brace, is kept unchanged.
    return out + rtf.substr(pos);
}

// Strips the end of a text the way the print job does before joining: line ends, blanks and
// closing braces (and apostrophes, for the document so far), up to the first brace removed.
void TrimJoinEnd(std::string& t, bool document) {
    // Removes trailing line ends and blanks, plus apostrophes for the document, and then at most
    // one closing brace: "x}}\r\n" becomes "x}".
    while (!t.empty()) {
        const char c = t.back();
        if (c == '\n' || c == '\r' || c == ' ' || (document && c == '\'')) {
            t.pop_back();
        } else if (c == '}') {
            t.pop_back();
            break;
        } else {
            break;
        }
    }
}

// Appends a merged page to the print document: its own header up to the dot goes, the
// first page's header serves the whole document.
void AppendPage(std::string& document, std::string page) {
    // A page without a dot fails the test and is not appended.
    const size_t dot = page.find("\\'b7");
    ASSERT_NE(dot, std::string::npos);
    // The page's header through the dot is replaced by a page break, so the first page's header
    // serves the whole document.
    page = "\\page " + page.substr(dot + 4);
    TrimJoinEnd(page, false);
    TrimJoinEnd(document, true);
    // Both the document and the page lost their final brace; the single brace appended closes the
    // document's outer group again.
    document += page + "}";
}

TEST(InstalledData, EveryTemplateFilledToItsBlanksPrintsOnOneLetterPage) {
    if (std::system("command -v soffice >/dev/null 2>&1 && command -v pdfinfo >/dev/null 2>&1") !=
        0)
        GTEST_SKIP() << "LibreOffice and poppler are needed to print";
    // The process id keeps parallel runs from sharing a folder.
    const fs::path dir = fs::temp_directory_path() / ("tlw_print_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::string names, joined;
    for (int page : kPages) {
        PageFiles pf(page);
        std::vector<std::pair<int, double>> dat;
        std::istringstream lines(pf.dat_);
        std::string line;
        while (std::getline(lines, line)) {
            std::istringstream in(line);
            long a, kind, c, g;
            double d, A, B;
            in >> a >> kind >> c >> d >> A >> B >> g;
            // Here the pair is the number of lines (A for kind 4, otherwise 1) and the width of
            // one line B, as FillForPrint expects.
            dat.emplace_back(kind == 4 ? static_cast<int>(A) : 1, B);
        }
        const std::string name = "PAGE" + std::to_string(page) + ".rtf";
        const std::string filled = FillForPrint(pf.rtf_, dat);
        // Each filled page is written on its own and also appended to the joined document, so both
        // single pages and the whole set are printed.
        std::ofstream(dir / name, std::ios::binary) << filled;
        names += " " + name;
        if (joined.empty())
            joined = filled;
        else
            AppendPage(joined, filled);
    }
    // All pages joined into one print document, as the print command assembles it.
    std::ofstream(dir / "JOINED.rtf", std::ios::binary) << joined;
    names += " JOINED.rtf";
    // One soffice run converts every file; the user installation under dir/lo gives it a profile
    // of its own.
    const std::string cmd = "cd '" + dir.string() +
                            "' && soffice --headless -env:UserInstallation=file://" + dir.string() +
                            "/lo --convert-to pdf" + names + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    for (int page : kPages) {
        const fs::path pdf = dir / ("PAGE" + std::to_string(page) + ".pdf");
        ASSERT_TRUE(fs::exists(pdf)) << pdf;
        const std::string info = dir.string() + "/info.txt";
        ASSERT_EQ(std::system(("pdfinfo '" + pdf.string() + "' > '" + info + "'").c_str()), 0);
        const std::string text = ReadBytes(info);
        // pdfinfo pads the Pages label with spaces; the exact line with a count of 1 means the
        // filled page stayed on one sheet.
        EXPECT_NE(text.find("Pages:           1\n"), std::string::npos) << "page " << page << ":\n"
                                                                        << text;
        EXPECT_NE(text.find("612 x 792 pts"), std::string::npos)
            << "page " << page << " is not US Letter";
    }
    ASSERT_EQ(std::system(("pdfinfo '" + (dir / "JOINED.pdf").string() + "' > '" + dir.string() +
                           "/info.txt'")
                              .c_str()),
              0);
    // The joined document must print exactly one sheet per page, 74 sheets.
    EXPECT_NE(ReadBytes(dir / "info.txt")
                  .find("Pages:           " + std::to_string(kPages.size()) + "\n"),
              std::string::npos)
        << "the joined document does not print one sheet a page:\n"
        << ReadBytes(dir / "info.txt");
    // TLW_KEEP_PRINT=1 keeps the filled templates and their PDF files for a look.
    if (std::getenv("TLW_KEEP_PRINT"))
        std::cout << "filled pages kept in " << dir << "\n";
    else
        fs::remove_all(dir);
}

// The forms 1 to 70, the pages that have a layout.
std::vector<int> ScreenPages() {
    std::vector<int> pages;
    for (int p : kPages)
        if (HasScreen(p)) pages.push_back(p);
    return pages;
}

INSTANTIATE_TEST_SUITE_P(Installed, EveryPage, ::testing::ValuesIn(kPages),
                         [](const ::testing::TestParamInfo<int>& i) {
                             return "page" + std::to_string(i.param);
                         });
INSTANTIATE_TEST_SUITE_P(Installed, EveryScreen, ::testing::ValuesIn(ScreenPages()),
                         [](const ::testing::TestParamInfo<int>& i) {
                             return "page" + std::to_string(i.param);
                         });

// Sets are compared whole, so a stray extra file in RTF, DAT or PSF fails as surely as a missing
// one.
TEST(InstalledData, EveryPageOfTheSetIsBuiltAndNothingElse) {
    std::set<std::string> want, got;
    for (int p : kPages) {
        want.insert("RTF/PAGE" + std::to_string(p) + ".RTF");
        want.insert("DAT/PAGE" + std::to_string(p) + ".DAT");
        if (HasScreen(p)) want.insert("PSF/page" + std::to_string(p) + ".ui");
    }
    for (const char* sub : {"RTF", "DAT", "PSF"})
        for (const auto& e : fs::directory_iterator(kBin / sub))
            got.insert(std::string(sub) + "/" + e.path().filename().string());
    EXPECT_EQ(got, want);
}

// A fresh client has one copy of page 4 and none of any other page, one row in each worksheet and
// an empty first General Information field.
TEST(InstalledData, DefaultClientFileReadsBackAsAFreshClient) {
    const std::string bytes = ReadBytes(kBin / "default.gd6");
    ASSERT_FALSE(bytes.empty());
    tlw::TAnswer store;
    tlw::Worksheets sheets;
    ASSERT_TRUE(tlw::ReadClientFile(bytes, store, sheets));
    EXPECT_FALSE(store.ErrFlag);
    EXPECT_EQ(store.PgCt(4), 1);
    for (int p = 0; p < tlw::kPageCount; ++p)
        if (p != 4) EXPECT_EQ(store.PgCt(p), 0) << "page " << p;
    EXPECT_EQ(sheets.ASchedList.RowCount(), 1);
    EXPECT_EQ(sheets.ESchedList.RowCount(), 1);
    EXPECT_EQ(sheets.TSchedList.RowCount(), 1);
    EXPECT_TRUE(store.Get(1, 0, 0).empty());
}

} // namespace

// Runs the widgets without a display unless a platform is already chosen; the QApplication must
// exist before QUiLoader builds any widget.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
