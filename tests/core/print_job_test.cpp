/*
 * Tests how PrintJob builds one RTF document. It merges store answers into per-page templates from
 * an RTF folder, using width files from a DAT folder, for a set of checked rows or for explicit
 * page/copy pairs. Each test writes small templates into its own temp folder and sets answers and
 * page counts in the shared TAnswer. It then runs Assemble through Run, or AssemblePages directly,
 * and checks the text, the printed-page list, the hook calls and the recorded error codes. Rows
 * are not page numbers: row 13 prints page 16. The last two tests cover WritePrintDocument's
 * output bytes and ChooseSendTempName's fallback name.
 */
#include "errors/report_error.h"
#include "files/atomic_file.h"
#include "output/print_job.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace tlw {
namespace {

namespace fs = std::filesystem;

// Every template starts with this header, and an assembled document keeps it exactly once, at the
// front.
const std::string kHeader =
    "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f3\\fnil\\fcharset2 Wingdings;}}\r\n"
    "{\\colortbl;\\red0\\green0\\blue0;}\\'b7";

// Fake text width of 6 units a character at 12 points, scaled linearly by size; for example, 10
// characters at 10 points measure 50.
double Measure(std::string_view text, double points) { return static_cast<double>(text.size()) * 6.0 * points / 12.0; }

// Small templates: each page prints its number, copy marker field 1 and field 2.
class PrintJobTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The pid and test name keep parallel runs apart, and removing the folder first clears
        // what an aborted run left behind.
        dir = fs::temp_directory_path() / ("tlw-print-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir / "RTF");
        fs::create_directories(dir / "DAT");
        // Only these pages get templates and width files; other tests that need more, such as page
        // 46, call WriteTemplate themselves.
        for (int p : {1, 2, 4, 5, 8, 9, 10, 12, 13, 14, 16, 21, 22, 33, 34, 61, 75, 78}) WriteTemplate(p);
        folders = {(dir / "RTF").string(), (dir / "DAT").string()};
    }
    void TearDown() override { fs::remove_all(dir); }

    void WriteTemplate(int page, const std::string& body = "") {
        // The body is "\fs24 T<page> " followed by the marker, /~1/ by default, which prints field
        // 1 as stored. The "T<page>" tag lets tests see which template a page came from.
        std::ofstream(dir / "RTF" / ("PAGE" + std::to_string(page) + ".RTF"), std::ios::binary)
            << kHeader << "\r\n\\fs24 T" << page << " " << (body.empty() ? "/~1/" : body) << "\\par\r\n}\r\n";
        std::ofstream dat(dir / "DAT" / ("PAGE" + std::to_string(page) + ".DAT"), std::ios::binary);
        // Three identical kind-1 lines, so fields 0 to 2 each get a width the reader accepts.
        for (int f = 0; f < 3; ++f) dat << "0 1 0 0.0 0.0 2.0 0\r\n";
    }

    PrintHooks Hooks() {
        PrintHooks hooks;
        // Counts recalculation passes.
        hooks.recalculate = [this] { ++passes; };
        hooks.countPrintoutPages = [this](int page) {
            counted.push_back(page);
            // Records each printout page counted and gives page 75 two copies and every other
            // counted page one.
            store.PgCt(page) = page == 75 ? 2 : 1;
        };
        hooks.buildPrintoutCopy = [this](int page, int copy) {
            // Writes "built page/copy" into field 1 of that copy, which the default marker prints,
            // so the document shows which copy was built before its merge.
            store.Set(page, copy, 1, "built " + std::to_string(page) + "/" + std::to_string(copy));
        };
        return hooks;
    }

    bool Run(std::set<int> rows, std::string& document) {
        PrintHooks hooks;
        hooks.recalculate = [this] { ++passes; };
        hooks.countPrintoutPages = [this](int page) {
            counted.push_back(page);
            store.PgCt(page) = page == 75 ? 2 : 1;
        };
        hooks.buildPrintoutCopy = [this](int page, int copy) {
            store.Set(page, copy, 1, "built " + std::to_string(page) + "/" + std::to_string(copy));
        };
        // A fresh job each call shares the fixture's store, state and counters, so a second Run in
        // one test sees the effects of the first.
        PrintJob job(store, state, folders, hooks, Measure);
        bool ok = job.Assemble(rows, document);
        // Pages is read even when Assemble fails, so tests can check it either way.
        pages = job.Pages();
        return ok;
    }

    fs::path dir;
    PrintFolders folders;
    TAnswer store;
    MergeState state;
    // Collects the error reports raised while the fixture lives; tests read them through Codes and
    // Reports.
    ErrorRecorder errors;
    int passes = 0;
    std::vector<int> counted;
    std::vector<PrintedPage> pages;
};

TEST_F(PrintJobTest, OneFormIsItsTemplateMergedWhole) {
    store.Set(16, 0, 1, "Oath");
    std::string doc;
    ASSERT_TRUE(Run({13}, doc));
    // A single form is its whole template with the marker replaced, trailing brace and CRLF
    // included, after exactly one recalculation pass.
    EXPECT_EQ(doc, kHeader + "\r\n\\fs24 T16 Oath\\par\r\n}\r\n");
    EXPECT_EQ(passes, 1);
}

TEST_F(PrintJobTest, TwoFormsShareTheFirstHeaderWithOnePageBreakAndOneBrace) {
    store.Set(2, 0, 1, "Kin");
    store.Set(16, 0, 1, "Oath");
    std::string doc;
    ASSERT_TRUE(Run({2, 13}, doc));
    // The second template's header is dropped and "\page " follows the first page's "\par\r\n".
    // Only the last closing brace is kept, without its trailing CRLF.
    EXPECT_EQ(doc, kHeader + "\r\n\\fs24 T2 Kin\\par\r\n\\page \r\n\\fs24 T16 Oath\\par\r\n}");
    EXPECT_EQ(std::count(doc.begin(), doc.end(), '{') - std::count(doc.begin(), doc.end(), '}'), 0);
}

TEST_F(PrintJobTest, CopyRulesOfTheJobOrder) {
    store.PgCt(8) = 3;
    store.PgCt(33) = 2;
    store.PgCt(34) = 2;
    store.PgCt(12) = 2;
    store.PgCt(13) = 2;
    store.PgCt(10) = 0;
    store.Set(61, 1, 4, "second year");
    std::string doc;
    ASSERT_TRUE(Run({9, 8, 11, 25, 37}, doc));
    // Page 10, with a count of zero, prints nothing. Pages 33 and 34 alternate copy by copy. Page
    // 61 prints copy 1 because field 4 of that copy is answered.
    EXPECT_EQ(pages, (std::vector<PrintedPage>{{8, 0}, {8, 1}, {8, 2}, {12, 0}, {12, 1}, {13, 0}, {13, 1},
                                               {33, 0}, {34, 0}, {33, 1}, {34, 1}, {61, 0}, {61, 1}}));
    // Later copies of 8 and 13 are printed from the continuation sheets.
    EXPECT_NE(doc.find("T9 "), std::string::npos);
    EXPECT_NE(doc.find("T14 "), std::string::npos);
}

TEST_F(PrintJobTest, AnnualRegistrationPrintsCopyOneOnlyWhenAnswered) {
    // Five copies are counted, but with none answered only copy 0 is printed.
    store.PgCt(61) = 5;
    std::string doc;
    ASSERT_TRUE(Run({37}, doc));
    EXPECT_EQ(pages, (std::vector<PrintedPage>{{61, 0}}));
}

TEST_F(PrintJobTest, AFormWithNoCopiesYieldsNoPageEvenFirst) {
    // A zero count suppresses even copy 0, so no "T10" appears anywhere.
    store.PgCt(10) = 0;
    store.Set(16, 0, 1, "Oath");
    std::string doc;
    ASSERT_TRUE(Run({9, 13}, doc));
    EXPECT_EQ(pages, (std::vector<PrintedPage>{{16, 0}}));
    EXPECT_EQ(doc.find("T10"), std::string::npos);
}

TEST_F(PrintJobTest, PrintoutsAreCountedBeforeTheirRowsAndBuiltBeforeEachCopy) {
    std::string doc;
    ASSERT_TRUE(Run({2, 48, 51}, doc));
    // countPrintoutPages runs for 75 through 78 in order before any of them prints. Pages 76 and
    // 77 are counted yet print no page here.
    EXPECT_EQ(counted, (std::vector<int>{75, 76, 77, 78}));
    EXPECT_EQ(pages, (std::vector<PrintedPage>{{2, 0}, {75, 0}, {75, 1}, {78, 0}}));
    // Copy 1 of page 75 carries its built text, so buildPrintoutCopy ran for that copy before it
    // was merged.
    EXPECT_NE(doc.find("T75 built 75/1"), std::string::npos);
}

// One form as the window shows it: only the page copies asked for, without a pass.
TEST_F(PrintJobTest, GivenPageCopiesAreMergedAloneWithoutAPass) {
    store.PgCt(8) = 3;
    store.Set(8, 0, 1, "first sheet");
    store.Set(8, 2, 1, "third sheet");
    PrintJob job(store, state, folders, Hooks(), Measure);
    std::string doc;
    // Only the pair given is printed: copy 2 of page 8, from template 9, with no recalculation
    // pass. Pages lists exactly the pairs given.
    ASSERT_TRUE(job.AssemblePages({{8, 2}}, doc));
    EXPECT_NE(doc.find("third sheet"), std::string::npos);
    EXPECT_EQ(doc.find("first sheet"), std::string::npos);
    EXPECT_NE(doc.find("T9 "), std::string::npos);  // a later copy prints from the continuation sheet
    EXPECT_EQ(passes, 0);
    EXPECT_EQ(job.Pages(), (std::vector<PrintedPage>{{8, 2}}));
}

TEST_F(PrintJobTest, APrintoutCopyAloneIsCountedAndBuiltFirst) {
    PrintJob job(store, state, folders, Hooks(), Measure);
    std::string doc;
    // Even alone, a printout copy is counted once and built before its merge.
    ASSERT_TRUE(job.AssemblePages({{75, 1}}, doc));
    EXPECT_EQ(counted, (std::vector<int>{75}));
    EXPECT_NE(doc.find("T75 built 75/1"), std::string::npos);
}

TEST_F(PrintJobTest, NoPageCopiesOrAMissingTemplateGiveNoDocument) {
    PrintJob job(store, state, folders, Hooks(), Measure);
    std::string doc = "unchanged";
    // An empty pair list fails, and so does a pair whose template is gone; the document keeps its
    // old text either way.
    EXPECT_FALSE(job.AssemblePages({}, doc));
    fs::remove(dir / "RTF" / "PAGE2.RTF");
    EXPECT_FALSE(job.AssemblePages({{2, 0}}, doc));
    EXPECT_EQ(doc, "unchanged");
    EXPECT_FALSE(errors.Empty());
}

TEST_F(PrintJobTest, TheExhibitForTheApplicationFollowsTheApplicationOnce) {
    WriteTemplate(46);
    std::string doc;
    // The exhibit row adds page 78 after the application page 46 only once, even though row 51
    // would also print page 78.
    ASSERT_TRUE(Run({46, kExhibitForApplicationRow, 51}, doc));
    EXPECT_EQ(pages, (std::vector<PrintedPage>{{46, 0}, {78, 0}}));
    EXPECT_NE(doc.find("T78 built 78/0"), std::string::npos);
    // Alone, the box adds nothing without the application.
    ASSERT_TRUE(Run({2, kExhibitForApplicationRow}, doc));
    EXPECT_EQ(pages, (std::vector<PrintedPage>{{2, 0}}));
}

TEST_F(PrintJobTest, NothingCheckedProducesNoDocument) {
    std::string doc = "previous";
    // Nothing checked returns false, leaves the document unchanged, reports 23050 and runs no
    // pass.
    EXPECT_FALSE(Run({}, doc));
    EXPECT_EQ(doc, "previous");
    EXPECT_EQ(errors.Codes(), std::vector<int>{23050});
    EXPECT_EQ(passes, 0);
    errors.Clear();
    store.PgCt(4) = 0;
    // A checked row whose only page has a count of zero is reported the same way as an empty
    // selection.
    EXPECT_FALSE(Run({4}, doc));
    EXPECT_EQ(errors.Codes(), std::vector<int>{23050});
    EXPECT_EQ(doc, "previous");
}

TEST_F(PrintJobTest, AMissingTemplateOrBadWidthFileStopsTheJob) {
    fs::remove(dir / "RTF" / "PAGE16.RTF");
    std::string doc = "previous";
    // Page 2 merges fine, but the missing PAGE16.RTF fails the whole job with 21231. The file name
    // is in the detail and the document is untouched.
    EXPECT_FALSE(Run({2, 13}, doc));
    ASSERT_EQ(errors.Codes(), std::vector<int>{21231});
    EXPECT_NE(errors.Reports()[0].detail.find("PAGE16.RTF"), std::string::npos);
    EXPECT_EQ(doc, "previous");

    errors.Clear();
    // A width line with five fields instead of seven is rejected with 21011.
    std::ofstream(dir / "DAT" / "PAGE2.DAT", std::ios::binary) << "0 1 0 0.0 0.0\r\n";
    EXPECT_FALSE(Run({2}, doc));
    EXPECT_EQ(errors.Codes(), std::vector<int>{21011});
    EXPECT_EQ(doc, "previous");
}

TEST_F(PrintJobTest, TemplateNamesMatchWithoutRegardToCase) {
    // The template is found though its name differs in case, which matters on case-sensitive file
    // systems.
    fs::rename(dir / "RTF" / "PAGE16.RTF", dir / "RTF" / "Page16.rtf");
    std::string doc;
    EXPECT_TRUE(Run({13}, doc));
}

TEST_F(PrintJobTest, DocumentIsWrittenAsAsciiWithCrLfLines) {
    store.Set(16, 0, 1, "Zoë");
    std::string doc;
    ASSERT_TRUE(Run({13}, doc));
    doc += "\n\xE9";  // a stray line end and a byte beyond ASCII
    const std::string path = (dir / "out.rtf").string();
    std::string error;
    ASSERT_TRUE(WritePrintDocument(path, doc, &error)) << error;
    const std::string bytes = *ReadWholeFile(path);
    for (unsigned char c : bytes) ASSERT_LT(c, 0x80);
    // The "ë" answer reaches the file as \'eb, so the bytes written stay below 0x80.
    EXPECT_NE(bytes.find("Zo\\'eb"), std::string::npos);
    // The appended lone "\n" becomes "\r\n", the raw byte E9 becomes \'e9, and a final CRLF
    // follows.
    EXPECT_TRUE(bytes.ends_with("}\r\n\r\n\\'e9\r\n")) << bytes.substr(bytes.size() - 12);
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n') {
            ASSERT_EQ(bytes[i - 1], '\r');
        }
    }
}

TEST_F(PrintJobTest, SendTempNameFallsBackWhenTheOldFileCannotBeRemoved) {
    const std::string folder = dir.string();
    // A free name, or one whose old file can be removed, gives folder + "/send_temp.RTF"; an
    // existing file is deleted.
    EXPECT_EQ(ChooseSendTempName(folder), folder + "/send_temp.RTF");
    std::ofstream(dir / "send_temp.RTF") << "old";
    EXPECT_EQ(ChooseSendTempName(folder), folder + "/send_temp.RTF");
    EXPECT_FALSE(fs::exists(dir / "send_temp.RTF")) << "the old document is removed";
    // A folder of that name cannot be removed while it holds something.
    fs::create_directories(dir / "send_temp.RTF" / "busy");
    // A non-empty directory of that name can't be removed, so a numbered "send_temp<N>.rtf" is
    // chosen instead.
    const std::string name = ChooseSendTempName(folder);
    EXPECT_TRUE(name.starts_with(folder + "/send_temp")) << name;
    EXPECT_TRUE(name.ends_with(".rtf"));
    // Skipping folder.size() + 10 passes "/send_temp", which is 10 characters. Subtracting 14 in
    // all also drops ".rtf", leaving only the digits, which must be at most 998.
    const std::string number = name.substr(folder.size() + 10, name.size() - folder.size() - 14);
    ASSERT_FALSE(number.empty()) << name;
    EXPECT_LE(std::stoi(number), 998);
}

} // namespace
} // namespace tlw
