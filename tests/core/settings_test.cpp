/*
 * Tests how the settings file is written and read: the defaults built from a home folder and a
 * program folder, a full write-then-read round trip, the exact bytes written, how empty or partial
 * lines are read, and the error codes for a cut-short file, a rate that is not a number and a
 * failed write. Each test gets a fresh temporary folder from the fixture and puts its file at the
 * same path inside it, written either raw or through WriteINI.
 */
#include "config/settings.h"
#include "errors/report_error.h"
#include "files/atomic_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace tlw {
namespace {

namespace fs = std::filesystem;

class IniTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name make the folder name unique, so tests run at the same
        // time never share a file.
        dir = fs::temp_directory_path() / ("tlw-ini-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears anything left by an earlier run with the same process id, so a test never reads
        // an old file.
        fs::remove_all(dir);
        fs::create_directories(dir);
        path = (dir / "tlw6.ini").string();
        // Every test compares against these defaults, so the expected folders below follow from
        // the two roots given here.
        defaults = DefaultSettings(DefaultFolders("/home/u", "/opt/tlw/bin"));
    }
    void TearDown() override { fs::remove_all(dir); }
    // Writes the bytes unchanged in binary mode, so the CRLF pairs in the test strings reach the
    // reader exactly as typed.
    void WriteRaw(const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }
    fs::path dir;
    std::string path;
    Settings defaults;
};

TEST_F(IniTest, DefaultsFollowTheMakerFolderUnderHome) {
    EXPECT_EQ(defaults.clientFolder, "/home/u/Merrowdale/TLW6/Files");
    EXPECT_EQ(defaults.rtfFolder, "/opt/tlw/bin/RTF");
    EXPECT_EQ(defaults.psfFolder, "/opt/tlw/bin/PSF");
    EXPECT_EQ(defaults.gd5Folder, "/home/u/Merrowdale/TLW5/Files");
    EXPECT_EQ(defaults.tempFolder, "/home/u/Merrowdale/TLW6/Temp");
    EXPECT_NE(defaults.stockQuotePrefix.find("https://"), std::string::npos);
    // Only the endings of the quote prefixes are checked, so the host part of the address can
    // change without breaking the test.
    EXPECT_TRUE(defaults.stockQuotePrefix.ends_with("/investments/stock-price?ocid=qbeb&Symbol="));
    EXPECT_TRUE(defaults.fundQuotePrefix.ends_with("/investments/mutual-fund-rates?ocid=qbeb&Symbol="));
}

TEST_F(IniTest, RoundTripWithRecentFilesAndSwitches) {
    Settings s = defaults;
    s.hourlyRate = 15;
    s.recentFiles = {"/a/Smith.gd6", "/b/Zoë.gd6"};
    s.forceWord = true;
    s.wordPathFound = "/usr/bin/soffice";
    ASSERT_TRUE(WriteINI(path, s));
    const std::string bytes = *ReadWholeFile(path);
    // The rate is written in a fixed scientific form with a leading space, 14 digits after the
    // point and a four-digit exponent, so 15 becomes 1.50000000000000E+0001.
    EXPECT_NE(bytes.find("\r\n 1.50000000000000E+0001\r\n"), std::string::npos);
    Settings read = defaults;
    // The recorder collects the reports made by the calls that follow, without being passed to
    // them.
    ErrorRecorder errors;
    ASSERT_TRUE(ReadINI(path, read));
    EXPECT_TRUE(errors.Empty());
    EXPECT_EQ(read, s);
}

TEST_F(IniTest, NoRecentFilesMakesFourteenLines) {
    ASSERT_TRUE(WriteINI(path, defaults));
    const std::string bytes = *ReadWholeFile(path);
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), 14);
}

TEST_F(IniTest, EmptyFolderLinesKeepDefaultsAndLowerCaseXIsOff) {
    // These are the fourteen lines of a file with no recent files: six empty folder lines, the
    // rate, an empty program line, a zero count and five more lines, two of which hold "x" and
    // "X".
    WriteRaw("\r\n\r\n\r\n\r\n\r\n\r\n 0.00000000000000E+0000\r\n\r\n0\r\n\r\n\r\nx\r\nX\r\n\r\n");
    Settings read = defaults;
    ASSERT_TRUE(ReadINI(path, read));
    EXPECT_EQ(read.clientFolder, defaults.clientFolder);
    EXPECT_EQ(read.rtfFolder, defaults.rtfFolder);
    EXPECT_EQ(read.wordProgram, "");
    EXPECT_FALSE(read.forceWord);
    EXPECT_TRUE(read.forceWordPad);
}

TEST_F(IniTest, ACutShortFileReports13010AndIsDeletedKeepingWhatWasRead) {
    // The count says two recent files but only one follows, so the read stops early and ReadINI
    // must still keep the fields it already filled.
    WriteRaw("/c\r\n\r\n\r\n\r\n\r\n\r\n 0.0E+0000\r\nWINWORD.EXE\r\n2\r\n/one.gd6\r\n");
    Settings read = defaults;
    ErrorRecorder errors;
    EXPECT_FALSE(ReadINI(path, read));
    EXPECT_EQ(errors.Codes(), std::vector<int>{13010});
    EXPECT_FALSE(fs::exists(path));
    EXPECT_EQ(read.clientFolder, "/c");
    EXPECT_EQ(read.recentFiles, std::vector<std::string>{"/one.gd6"});
}

TEST_F(IniTest, ARateThatIsNotANumberReports13010) {
    WriteRaw("\r\n\r\n\r\n\r\n\r\n\r\nabc\r\n");
    Settings read = defaults;
    ErrorRecorder errors;
    EXPECT_FALSE(ReadINI(path, read));
    EXPECT_EQ(errors.Codes(), std::vector<int>{13010});
}

TEST_F(IniTest, EveryCutOfAValidFileReadsWithoutACrash) {
    Settings s = defaults;
    s.recentFiles = {"/a.gd6", "/b.gd6", "/c.gd6"};
    const std::string full = IniText(s);
    // Cutting every 7 bytes tries prefixes that end inside a line, inside a CRLF pair and between
    // lines.
    for (size_t cut = 0; cut < full.size(); cut += 7) {
        WriteRaw(full.substr(0, cut));
        Settings read = defaults;
        ErrorRecorder errors;
        EXPECT_NO_THROW(ReadINI(path, read));
    }
}

TEST_F(IniTest, AWriteFailureReports13020) {
    // With a folder at the target path, the write cannot create its file and has to fail.
    fs::create_directories(path);  // a folder where the file should be
    ErrorRecorder errors;
    EXPECT_FALSE(WriteINI(path, defaults));
    EXPECT_EQ(errors.Codes(), std::vector<int>{13020});
}

} // namespace
} // namespace tlw
