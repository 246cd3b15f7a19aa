// PDFs for filing, read back with the tools a court's clerk or a screen reader relies on: the
// sample client saved one file per form (names, sheets, outline, properties, tags, fonts, page
// size, text) beside the one-file PDF of the same forms, its pages beside a plain conversion,
// PDF/A combined with the tags, and a client whose ward and case number hold characters a file
// name cannot.
#include "files/client_file.h"

#include "shell.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

#ifndef TLW_TEST_SOURCE_DIR
#define TLW_TEST_SOURCE_DIR "tests"
#endif

namespace {

namespace fs = std::filesystem;

using tlw::e2e::Quote;
using tlw::e2e::Result;
using tlw::e2e::RunShell;


// True only when the shell finds soffice, pdffonts and pdftotext and the system Python can import
// pikepdf. The && chain makes the first missing tool end the command with a nonzero status, and
// the output is ignored.
bool ToolsPresent() {
    return RunShell("command -v soffice && command -v pdffonts && command -v pdftotext && "
                    "/usr/bin/python3 -c 'import pikepdf'")
               .status == 0;
}

// What read_pdf.py says of a PDF.
struct PdfReadout {
    // Each key printed by the script, other than "outline", maps to the rest of its line. A key
    // printed twice keeps its last value.
    std::map<std::string, std::string> values;
    // A depth of 0 is a form's own bookmark and a depth of 1 is a sheet under it. Pages count from
    // 0, which is why a form's first bookmark is compared with page 0.
    struct Bookmark {
        int depth;
        std::string title;
        int page;
    };
    std::vector<Bookmark> outline;
    // An absent key reads as "<missing>", so a property that was never written fails an EXPECT_EQ
    // with a visible value.
    std::string Get(const std::string& key) const {
        const auto it = values.find(key);
        return it == values.end() ? "<missing>" : it->second;
    }
    // Keeps outline order, so each top-level entry's page and the next one's page bound that
    // form's pages in the one file.
    std::vector<Bookmark> TopLevel() const {
        std::vector<Bookmark> top;
        for (const Bookmark& b : outline)
            if (b.depth == 0) top.push_back(b);
        return top;
    }
};

// A nonzero exit of the script is recorded as a test failure, but parsing still goes on over
// whatever output came back.
PdfReadout ReadPdf(const fs::path& pdf) {
    const Result r = RunShell("/usr/bin/python3 " + Quote(fs::path(TLW_TEST_SOURCE_DIR) / "e2e/read_pdf.py") + " " +
                              Quote(pdf));
    EXPECT_EQ(r.status, 0) << r.output;
    PdfReadout out;
    std::istringstream lines(r.output);
    std::string line;
    while (std::getline(lines, line)) {
        const size_t tab = line.find('\t');
        // Lines with no tab carry no key and are dropped.
        if (tab == std::string::npos) continue;
        const std::string key = line.substr(0, tab), rest = line.substr(tab + 1);
        if (key == "outline") {
            // An outline line reads "depth<TAB>title<TAB>page". t1 is the first tab and t2 the
            // last, so a title holding a tab stays whole. For example, "1<TAB>Page 2 of 4<TAB>1"
            // gives depth 1, title "Page 2 of 4" and page 1.
            const size_t t1 = rest.find('\t'), t2 = rest.rfind('\t');
            out.outline.push_back({std::stoi(rest.substr(0, t1)), rest.substr(t1 + 1, t2 - t1 - 1),
                                   std::stoi(rest.substr(t2 + 1))});
        } else {
            out.values[key] = rest;
        }
    }
    return out;
}

// Every font of the PDF, and whether each is embedded (pdffonts' "emb" column).
std::vector<std::pair<std::string, bool>> Fonts(const fs::path& pdf) {
    // Only the output is read; the exit status of pdffonts is not checked, so a failed run yields
    // no fonts.
    const Result r = RunShell("pdffonts " + Quote(pdf));
    std::vector<std::pair<std::string, bool>> fonts;
    std::istringstream lines(r.output);
    std::string line;
    int n = 0;
    while (std::getline(lines, line)) {
        // The first two lines are skipped by counting, not by their content.
        if (n++ < 2) continue;  // the heading and its rule
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string word; words >> word;) w.push_back(word);
        // The emb column is taken as the fifth word from the right (emb, sub, uni and the two-word
        // object ID end each row), so a font type of several words cannot shift it. Rows of fewer
        // than six words are skipped.
        if (w.size() >= 6) fonts.emplace_back(w[0], w[w.size() - 5] == "yes");
    }
    return fonts;
}

// The process id in the name keeps concurrent runs from sharing or deleting each other's files.
const fs::path kScratch = fs::temp_directory_path() / ("tlw-filing-" + std::to_string(::getpid()));
// TLW_BIN_DIR has no fallback here and must come from the build.
const fs::path kDemo = fs::path(TLW_BIN_DIR) / "demo.gd6";
const std::string kWard = "Eleanor Margaret Whitcombe";
const std::string kCase = "2026 GA 0147";

// Points TMPDIR at the scratch folder for the batch program, so temporary files that honour it are
// removed with that folder.
std::string Batch(const std::string& args) {
    return "TMPDIR=" + Quote(kScratch) + " " + TLW_BIN_DIR "/tallowby-batch pdf " + args;
}

// The sample client, every form, once for all tests: one file per form, and one file.
class SampleFiling : public ::testing::Test {
protected:
    // Runs once before the first test. It converts the demo twice: once per form into each/ with
    // --author guardian, and once as one.pdf with --author attorney. converted is true only when
    // both commands exit 0. When tools are missing it returns at once, and SetUp skips the tests.
    static void SetUpTestSuite() {
        if (!ToolsPresent()) return;
        // Clears anything left by an earlier run with the same process id, so the folder count in
        // the tests sees only this run's files.
        fs::remove_all(kScratch);
        fs::create_directories(kScratch / "each");
        converted = RunShell(Batch(Quote(kDemo) + " --per-form --out-dir " + Quote(kScratch / "each") +
                                   " --all --author guardian")) .status == 0 &&
                    RunShell(Batch(Quote(kDemo) + " " + Quote(kScratch / "one.pdf") + " --all --author attorney"))
                            .status == 0;
    }
    static void TearDownTestSuite() { fs::remove_all(kScratch); }
    // Each test is skipped without the tools, and otherwise fails at once if the shared conversion
    // failed, instead of reporting every missing file on its own.
    void SetUp() override {
        if (!ToolsPresent()) GTEST_SKIP() << "LibreOffice, poppler or pikepdf missing";
        ASSERT_TRUE(converted) << "the sample client could not be converted";
    }
    static fs::path Each(const std::string& name) { return kScratch / "each" / name; }
    // Shared by all tests of the suite; it stays false until SetUpTestSuite succeeds.
    static inline bool converted = false;
};

// A form of the sample client: its caption, the file it is saved in and its sheets.
struct FormCase {
    std::string caption;
    std::string file;
    // The expected page count of the form's own file.
    int sheets;
};

// Lets gtest print a failing parameter by its caption.
std::ostream& operator<<(std::ostream& os, const FormCase& c) { return os << c.caption; }

class SampleForm : public SampleFiling, public ::testing::WithParamInterface<FormCase> {};

TEST_P(SampleForm, HasItsOwnFileWithItsSheetsBookmarksAndTitle) {
    const FormCase& c = GetParam();
    const fs::path pdf = Each(c.file);
    ASSERT_TRUE(fs::exists(pdf)) << pdf;
    const PdfReadout r = ReadPdf(pdf);
    EXPECT_EQ(r.Get("pages"), std::to_string(c.sheets));
    EXPECT_EQ(r.Get("info.Title"), kWard + ": " + c.caption);
    EXPECT_EQ(r.Get("xmp.dc:title"), kWard + ": " + c.caption);
    ASSERT_FALSE(r.outline.empty());
    EXPECT_EQ(r.outline[0].depth, 0);
    EXPECT_EQ(r.outline[0].title, c.caption);
    EXPECT_EQ(r.outline[0].page, 0);
    // A form of several sheets has a bookmark for each; a form of one sheet only its own.
    ASSERT_EQ(r.outline.size(), c.sheets > 1 ? 1u + static_cast<size_t>(c.sheets) : 1u);
    // The c.sheets > 1 condition keeps the loop from running for one-sheet forms. Entry s is "Page
    // s of n" on page s-1; for the 4-sheet account, entry 2 is "Page 2 of 4" on page 1.
    for (int s = 1; c.sheets > 1 && s <= c.sheets; ++s) {
        EXPECT_EQ(r.outline[static_cast<size_t>(s)].depth, 1);
        EXPECT_EQ(r.outline[static_cast<size_t>(s)].title,
                  "Page " + std::to_string(s) + " of " + std::to_string(c.sheets));
        EXPECT_EQ(r.outline[static_cast<size_t>(s)].page, s - 1);
    }
}

// Each file name is the case number, a space, the caption and ".pdf". Where a caption holds ':' or
// '/', each is written as '-' in the name, as the 27.0 row shows.
INSTANTIATE_TEST_SUITE_P(
    Forms, SampleForm,
    ::testing::Values(FormCase{"General Information Worksheet", "2026 GA 0147 General Information Worksheet.pdf", 1},
                      FormCase{"15.01 Judgment Entry Setting Hearing",  // the caption's "..." left out
                               "2026 GA 0147 15.01 Judgment Entry Setting Hearing.pdf", 1},
                      FormCase{"15.1 Waiver of Notice and Consent", "2026 GA 0147 15.1 Waiver of Notice and Consent.pdf", 2},
                      FormCase{"15.8 Guardian's Account", "2026 GA 0147 15.8 Guardian's Account.pdf", 4},
                      FormCase{"15.81 Bank Certificate", "2026 GA 0147 15.81 Bank Certificate.pdf", 1},
                      FormCase{"27.0 Notice to Guardian: Comments/Complaints",  // : and / cannot be in a name
                               "2026 GA 0147 27.0 Notice to Guardian- Comments-Complaints.pdf", 1},
                      FormCase{"17.4 Notice of Hearing for Appointment",  // the continuation copies in its file
                               "2026 GA 0147 17.4 Notice of Hearing for Appointment.pdf", 8},
                      FormCase{"Time & Services Exhibit", "2026 GA 0147 Time & Services Exhibit.pdf", 1}),
    [](const ::testing::TestParamInfo<FormCase>& param) {
        // Builds the test name from the caption's letters and digits only, since gtest parameter
        // names may not hold spaces or punctuation. For example, "15.8 Guardian's Account" becomes
        // "158GuardiansAccount".
        std::string name;
        for (char c : param.param.caption)
            if (std::isalnum(static_cast<unsigned char>(c))) name += c;
        return name;
    });

TEST_F(SampleFiling, TheFilesPerFormHoldExactlyThePagesOfTheOneFile) {
    const PdfReadout one = ReadPdf(kScratch / "one.pdf");
    const auto forms = one.TopLevel();
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(kScratch / "each")) files.push_back(e.path());
    // The folder must hold exactly as many files as the one file has top-level bookmarks.
    ASSERT_EQ(files.size(), forms.size());  // one file per form, nothing else in the folder
    const int total = std::stoi(one.Get("pages"));
    int sum = 0;
    for (size_t k = 0; k < forms.size(); ++k) {
        const fs::path pdf = Each(kCase + " " + forms[k].title + ".pdf");
        // Captions holding ':' or '/' are saved under a changed name, which the parameter table
        // checks, so they are skipped here. Their pages still count in the sum below.
        if (forms[k].title.find_first_of(":/") != std::string::npos) continue;  // named in the table
        ASSERT_TRUE(fs::exists(pdf)) << pdf;
        // A form's span runs from its first page to the next form's first page, and the last form
        // runs to the total. For example, forms starting at pages 0, 1 and 2 of 5 pages span 1, 1
        // and 3 pages.
        const int span = (k + 1 < forms.size() ? forms[k + 1].page : total) - forms[k].page;
        EXPECT_EQ(ReadPdf(pdf).Get("pages"), std::to_string(span)) << forms[k].title;
    }
    // Every file in the folder is summed, skipped ones included. Matching the one file's total
    // shows that no page is lost or repeated across the files.
    for (const fs::path& f : files) sum += std::stoi(ReadPdf(f).Get("pages"));
    EXPECT_EQ(sum, total);
    // The one file names every form in its title, the attorney as its author.
    EXPECT_NE(one.Get("info.Title").find("15.8 Guardian's Account; 15.81 Bank Certificate"), std::string::npos);
    EXPECT_EQ(one.Get("info.Author"), one.Get("xmp.dc:creator"));
    // The per-form files were made with --author guardian and the one file with --author attorney,
    // so the two authors must differ.
    EXPECT_NE(one.Get("info.Author"), ReadPdf(Each(kCase + " 15.8 Guardian's Account.pdf")).Get("info.Author"));
}

TEST_F(SampleFiling, TheAccountsPagesPrintAsInTheOneFile) {
    // The pages of a form's own file are those of the one file, line for line.
    const PdfReadout one = ReadPdf(kScratch / "one.pdf");
    // pdftotext numbers pages from 1 and bookmarks from 0, hence the +1. If the account's bookmark
    // is not found, first stays -1 and the assertion stops the test.
    int first = -1;
    for (const auto& b : one.TopLevel())
        if (b.title == "15.8 Guardian's Account") first = b.page + 1;
    ASSERT_GT(first, 0);
    // Pages first to first+3 are the four sheets of the account, the count given in the parameter
    // table.
    const std::string inOne = RunShell("pdftotext -layout -f " + std::to_string(first) + " -l " +
                                       std::to_string(first + 3) + " " + Quote(kScratch / "one.pdf") + " -")
                                  .output;
    const std::string own =
        RunShell("pdftotext -layout " + Quote(Each(kCase + " 15.8 Guardian's Account.pdf")) + " -").output;
    // Compares the whole layout text, including the page breaks pdftotext writes between pages, so
    // a shifted line or page boundary also fails.
    EXPECT_EQ(own, inOne);
}

TEST_F(SampleFiling, ThePagesLookAsInAPlainConversionOfThePrintDocument) {
    // The print document the word processor gets, converted without tags, bookmarks or
    // properties: every page of the PDF for filing looks the same, pixel for pixel.
    const fs::path rtf = kScratch / "plain/demo.rtf";
    fs::create_directories(rtf.parent_path());
    // The print subcommand writes the same forms as RTF, the document the word processor would
    // get.
    ASSERT_EQ(RunShell(TLW_BIN_DIR "/tallowby-batch print " + Quote(kDemo) + " " + Quote(rtf) + " --all").status, 0);
    // A separate LibreOffice profile under the scratch folder keeps the conversion from using or
    // locking the user's own profile.
    const Result plain = RunShell("soffice -env:UserInstallation=file://" + (kScratch / "plain/profile").string() +
                                  " --headless --convert-to pdf --outdir " + Quote(rtf.parent_path()) + " " + Quote(rtf));
    // Success is judged by the PDF existing rather than by the exit status; the output is shown
    // when it does not.
    ASSERT_TRUE(fs::exists(kScratch / "plain/demo.pdf")) << plain.output;
    // Both PDFs are rendered with the same small grayscale settings, so identical pages give
    // byte-identical images and the comparison stays fast.
    const std::string render = "pdftoppm -r 30 -gray ";
    ASSERT_EQ(RunShell(render + Quote(kScratch / "plain/demo.pdf") + " " + Quote(kScratch / "plain/a")).status, 0);
    ASSERT_EQ(RunShell(render + Quote(kScratch / "one.pdf") + " " + Quote(kScratch / "plain/b")).status, 0);
    int pages = 0;
    for (const auto& e : fs::directory_iterator(kScratch / "plain")) {
        const std::string name = e.path().filename().string();
        // rfind with position 0 is a prefix test; only the plain conversion's "a-" images drive
        // the loop, and each is paired with the "b-" image of the same page suffix.
        if (name.rfind("a-", 0) != 0) continue;
        ++pages;
        const fs::path other = kScratch / "plain" / ("b-" + name.substr(2));
        ASSERT_TRUE(fs::exists(other)) << name;
        // cmp -s exits with 0 only when the two images are byte for byte equal.
        EXPECT_EQ(RunShell("cmp -s " + Quote(e.path()) + " " + Quote(other)).status, 0) << name;
    }
    // Counting the plain pages against the filing PDF's page count catches a filing PDF with extra
    // pages, which the loop over "a-" images alone would miss.
    EXPECT_EQ(std::to_string(pages), ReadPdf(kScratch / "one.pdf").Get("pages"));
}

TEST_F(SampleFiling, EveryFileCarriesPropertiesTagsFontsAndText) {
    for (const auto& e : fs::directory_iterator(kScratch / "each")) {
        // Puts the file name on every failure reported inside this iteration.
        SCOPED_TRACE(e.path().filename().string());
        const PdfReadout r = ReadPdf(e.path());
        // 612 by 792 points is 8.5 by 11 inches at 72 points per inch.
        EXPECT_EQ(r.Get("sizes"), "612x792");  // Letter, every page
        EXPECT_EQ(r.Get("info.Author"), "Thomas James Whitcombe");  // the guardian, as asked
        EXPECT_EQ(r.Get("info.Subject"), "Guardianship of " + kWard + ", case " + kCase + ", Delaware County");
        EXPECT_EQ(r.Get("xmp.dc:description"), r.Get("info.Subject"));
        EXPECT_EQ(r.Get("xmp.pdf:Keywords"), r.Get("info.Keywords"));
        EXPECT_NE(r.Get("info.Keywords").find("guardianship"), std::string::npos);
        // rfind with position 0 tests that the producer begins with "Tallowby".
        EXPECT_EQ(r.Get("info.Producer").rfind("Tallowby", 0), 0u);
        EXPECT_EQ(r.Get("xmp.pdf:Producer"), r.Get("info.Producer"));
        EXPECT_NE(r.Get("info.CreationDate"), "");
        EXPECT_EQ(r.Get("marked"), "True");
        EXPECT_EQ(r.Get("structtree"), "True");
        EXPECT_EQ(r.Get("lang"), "en-US");
        EXPECT_EQ(r.Get("displaydoctitle"), "True");
        // PDF/UA part 1 is declared in the XMP metadata, next to the tagging checks above.
        EXPECT_EQ(r.Get("xmp.pdfuaid:part"), "1");
        const auto fonts = Fonts(e.path());
        EXPECT_FALSE(fonts.empty());
        // An empty font list would make this loop vacuous, which is why the list is required to be
        // non-empty first.
        for (const auto& [font, embedded] : fonts) EXPECT_TRUE(embedded) << font;
        // Text a search finds: every form prints words (not every one the ward's name).
        const std::string text = RunShell("pdftotext " + Quote(e.path()) + " -").output;
        // More than 200 bytes of extracted text means the pages carry real text and are not only
        // images.
        EXPECT_GT(text.size(), 200u);
    }
    // Only the account is searched for the case number and the ward's name, since not every form
    // prints the name.
    const std::string account = RunShell("pdftotext " + Quote(Each(kCase + " 15.8 Guardian's Account.pdf")) + " -").output;
    EXPECT_NE(account.find(kCase), std::string::npos);
    EXPECT_NE(account.find(kWard), std::string::npos);
}

TEST_F(SampleFiling, PdfAAndTheTagsGoTogether) {
    const fs::path out = kScratch / "pdfa";
    // Only item 12 is printed, with --pdfa added to the per-form run.
    const Result r = RunShell(Batch(Quote(kDemo) + " --per-form --out-dir " + Quote(out) + " --items 12 --pdfa"));
    ASSERT_EQ(r.status, 0) << r.output;
    const PdfReadout a = ReadPdf(out / (kCase + " 15.81 Bank Certificate.pdf"));
    // Part 2 with conformance B declares PDF/A-2b, alongside the PDF/UA declaration checked next.
    EXPECT_EQ(a.Get("xmp.pdfaid:part"), "2");
    EXPECT_EQ(a.Get("xmp.pdfaid:conformance"), "B");
    EXPECT_EQ(a.Get("xmp.pdfuaid:part"), "1");
    EXPECT_EQ(a.Get("marked"), "True");
    EXPECT_EQ(a.Get("xmp.pdf:Producer"), a.Get("info.Producer"));
    // A one-sheet form gets only its own bookmark.
    ASSERT_EQ(a.outline.size(), 1u);
    EXPECT_EQ(a.outline[0].title, "15.81 Bank Certificate");
}

TEST_F(SampleFiling, AnOddWardAndAnEmptyCaseNumber) {
    // The ward's name holds every character a file name cannot, and the markup characters of
    // RTF and XML; the case number is empty.
    auto store = std::make_unique<tlw::TAnswer>();
    tlw::Worksheets sheets;
    // The demo client is read as a base, then two answers are changed and the result is saved as a
    // new client file.
    ASSERT_TRUE(tlw::ReadClientFileAt(kDemo.string(), *store, sheets));
    const std::string wardUtf8 = "Zoë \"Z\" O'Hara/Smith: {Jr.} <\\ward?> & *|";
    // Answer 14 of page 1 is the one the titles carry, as the title check below shows.
    store->Set(1, 0, 14, wardUtf8);
    store->Set(1, 0, 4, "");
    // The client's own file name holds a space, which exercises the quoting of paths too.
    const fs::path client = kScratch / "odd" / "odd ward.gd6";
    fs::create_directories(client.parent_path());
    std::string error;
    ASSERT_TRUE(tlw::SaveClientFile(client.string(), *store, sheets, &error)) << error;
    const fs::path out = kScratch / "odd" / "out";
    const Result r = RunShell(Batch(Quote(client) + " --per-form --out-dir " + Quote(out) + " --items 11,12"));
    ASSERT_EQ(r.status, 0) << r.output;
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(out)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    // With no case number the file names lose their case prefix and its space, leaving just the
    // caption. The names are sorted because directory_iterator gives no set order.
    EXPECT_EQ(names, (std::vector<std::string>{"15.8 Guardian's Account.pdf", "15.81 Bank Certificate.pdf"}));
    const PdfReadout a = ReadPdf(out / "15.8 Guardian's Account.pdf");
    // The title keeps the name exactly as typed, including the quotes, braces, angle brackets,
    // backslash and ampersand that RTF and XML treat as markup.
    EXPECT_EQ(a.Get("info.Title"), wardUtf8 + ": 15.8 Guardian's Account");
    EXPECT_EQ(a.Get("xmp.dc:title"), a.Get("info.Title"));
    // With an empty case number, the ", case ..." part is left out of the subject.
    EXPECT_EQ(a.Get("info.Subject"), "Guardianship of " + wardUtf8 + ", Delaware County");  // no case
    EXPECT_EQ(a.Get("xmp.dc:description"), a.Get("info.Subject"));
    EXPECT_EQ(a.Get("info.Keywords").find("case"), std::string::npos);
    // The account still has the 4 pages it has for the sample client.
    EXPECT_EQ(a.Get("pages"), "4");
}

TEST_F(SampleFiling, WithoutTheWarmOfficeEachFormIsConvertedOnItsOwn) {
    // The one-shot run converts each form's own document: the same files, pages and titles.
    const fs::path out = kScratch / "cold";
    // The variable comes before Batch's own TMPDIR=... in the same command line, so it is set only
    // for this one batch run.
    const Result r = RunShell("TLW_WARM_OFFICE=0 " + Batch(Quote(kDemo) + " --per-form --out-dir " + Quote(out) +
                                                           " --items 11,12"));
    ASSERT_EQ(r.status, 0) << r.output;
    // The same captions and page counts as in the parameter table, checked on the files made by
    // this run.
    for (const auto& [caption, pages] : {std::pair<std::string, int>{"15.8 Guardian's Account", 4},
                                         {"15.81 Bank Certificate", 1}}) {
        const PdfReadout a = ReadPdf(out / (kCase + " " + caption + ".pdf"));
        EXPECT_EQ(a.Get("pages"), std::to_string(pages)) << caption;
        EXPECT_EQ(a.Get("info.Title"), kWard + ": " + caption);
        EXPECT_EQ(a.Get("xmp.dc:title"), a.Get("info.Title"));
        ASSERT_FALSE(a.outline.empty());
        EXPECT_EQ(a.outline[0].title, caption);
    }
}

TEST_F(SampleFiling, PerFormNeedsAFolder) {
    // --per-form is given a file path instead of --out-dir.
    const Result r = RunShell(Batch(Quote(kDemo) + " " + Quote(kScratch / "x.pdf") + " --per-form --all"));
    // The run must exit with status 2, name --per-form in its message and leave no x.pdf behind.
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.output.find("--per-form"), std::string::npos);
    EXPECT_FALSE(fs::exists(kScratch / "x.pdf"));
}

} // namespace
