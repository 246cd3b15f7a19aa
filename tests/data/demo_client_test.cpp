// The sample client installed beside the program: it reads back as the case it describes,
// opens without a report and unchanged by the recalculation, and prints every form of it
// on one Letter sheet per page copy.
#include "answers/answer_store.h"
#include "calc/recalc.h"
#include "errors/report_error.h"
#include "files/client_file.h"
#include "worksheets/worksheet_grid.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <regex>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
const fs::path kBin = TLW_BIN_DIR;

std::string ReadBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class DemoClient : public ::testing::Test {
  protected:
    void SetUp() override {
        bytes_ = ReadBytes(kBin / "demo.gd6");
        ASSERT_FALSE(bytes_.empty()) << "demo.gd6 is not beside the program";
        ASSERT_TRUE(tlw::ReadClientFile(bytes_, store_, sheets_));
        ASSERT_FALSE(store_.ErrFlag);
    }
    std::string bytes_;
    tlw::TAnswer store_;
    tlw::Worksheets sheets_;
};

TEST_F(DemoClient, ReadsBackAsACompleteCase) {
    const auto gi = [&](int f) { return store_.Get(1, 0, f); };
    for (int f : {0, 1, 2, 4, 5, 14, 23, 29}) EXPECT_FALSE(gi(f).empty()) << "General Information " << f;
    EXPECT_EQ(gi(14), "Eleanor Margaret Whitcombe");
    EXPECT_EQ(gi(42), "X") << "an incompetent adult";
    for (int k = 0; k < 10; ++k) {
        EXPECT_FALSE(store_.Get(2, 0, 5 + 6 * k).empty()) << "next of kin " << k;
        EXPECT_FALSE(store_.Get(2, 0, 9 + 6 * k).empty()) << "next of kin " << k << " address";
    }
    // Copies of the continuation forms; the notice to the next of kin needs four copies
    // for ten of them, three to a copy, and its second page follows.
    EXPECT_EQ(store_.PgCt(4), 2);
    EXPECT_EQ(store_.PgCt(10), 2);
    EXPECT_EQ(store_.PgCt(33), 4);
    EXPECT_EQ(store_.PgCt(34), 4);
    EXPECT_EQ(store_.PgCt(61), 2);
    EXPECT_EQ(store_.Get(33, 3, 4), store_.Get(2, 0, 5 + 6 * 9)) << "the tenth next of kin";
    // A few dozen rows in each worksheet, enough for the account to run over one sheet.
    EXPECT_GE(sheets_.ASchedList.RowCount(), 24);
    EXPECT_GE(sheets_.ESchedList.RowCount(), 24);
    EXPECT_GE(sheets_.TSchedList.RowCount(), 24);
    EXPECT_GE(store_.PgCt(12), 2);
}

// Fields the user typed over keep their text and their flag through the file.
TEST_F(DemoClient, KeepsTheFieldsTypedOver) {
    struct Case {
        int page, copy, field;
    };
    for (const Case& c : {Case{35, 0, 17}, Case{33, 1, 7}, Case{38, 0, 6}, Case{4, 1, 5}, Case{59, 0, 6}}) {
        EXPECT_TRUE(store_.OvRide(c.page, c.copy, c.field))
            << "page " << c.page << " copy " << c.copy << " field " << c.field;
        EXPECT_FALSE(store_.Get(c.page, c.copy, c.field).empty());
    }
    EXPECT_NE(store_.Get(35, 0, 17), store_.Get(1, 0, 2)) << "the judge typed over is kept";
}

// A sample that reports an error when opened, or that the first recalculation changes,
// would show a new user a faulty case; the file is stored as a save leaves it.
TEST_F(DemoClient, OpensWithoutAReportAndRecalculatesToItself) {
    tlw::ErrorRecorder recorder;
    tlw::Calculate(store_, sheets_);
    EXPECT_TRUE(recorder.Empty()) << recorder.Reports().front().OneLine();
    EXPECT_EQ(tlw::WriteClientFile(store_, sheets_), bytes_);
}

// Every form of the sample, printed as the print command prints it, is one Letter sheet
// per merged page copy in the word processor.
TEST(DemoClientPrint, EveryMergedPageCopyIsOneLetterSheet) {
    if (std::system("command -v soffice >/dev/null 2>&1 && command -v pdfinfo >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "LibreOffice and poppler are needed to print";
    const fs::path dir = fs::temp_directory_path() / ("tlw_demo_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string print = "'" + (kBin / "tallowby-batch").string() + "' print '" +
                              (kBin / "demo.gd6").string() + "' '" + (dir / "demo.rtf").string() +
                              "' --all 2> '" + (dir / "stderr.txt").string() + "'";
    ASSERT_EQ(std::system(print.c_str()), 0) << ReadBytes(dir / "stderr.txt");
    EXPECT_EQ(ReadBytes(dir / "stderr.txt"), "") << "the print job reported";
    const std::string rtf = ReadBytes(dir / "demo.rtf");
    // Every answer of the sample fits its blank: none is replaced by the merge's request to
    // shorten it.
    for (size_t at = 0; (at = rtf.find("REDUCE TEXT", at)) != std::string::npos; ++at)
        ADD_FAILURE() << "an answer does not fit its blank on the page of "
                      << rtf.substr(rtf.find("Form ", at), 60);
    // The job joins page copies with \page; nothing else in a template breaks the page.
    static const std::regex joiner(R"(\\page(?![a-z]))");
    const auto copies = 1 + std::distance(std::sregex_iterator(rtf.begin(), rtf.end(), joiner),
                                          std::sregex_iterator());
    EXPECT_GE(copies, 75) << "every form of the sample is printed, some of them twice or more";
    const std::string convert = "cd '" + dir.string() +
                                "' && soffice --headless -env:UserInstallation=file://" +
                                dir.string() + "/lo --convert-to pdf demo.rtf >/dev/null 2>&1";
    ASSERT_EQ(std::system(convert.c_str()), 0);
    ASSERT_EQ(std::system(("pdfinfo '" + (dir / "demo.pdf").string() + "' > '" +
                           (dir / "info.txt").string() + "'")
                              .c_str()),
              0);
    const std::string info = ReadBytes(dir / "info.txt");
    EXPECT_NE(info.find("Pages:           " + std::to_string(copies) + "\n"), std::string::npos)
        << copies << " page copies merged, but:\n"
        << info;
    EXPECT_NE(info.find("612 x 792 pts"), std::string::npos) << "not US Letter";
    // TLW_KEEP_PRINT=1 keeps the document and its PDF for a look.
    if (std::getenv("TLW_KEEP_PRINT"))
        std::cout << "sample print kept in " << dir << "\n";
    else
        fs::remove_all(dir);
}

} // namespace
