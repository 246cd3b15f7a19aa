/*
 * Checks the client file format from both sides: WriteClientFile turns a TAnswer store and its
 * Worksheets into CRLF-separated text, and ReadClientFile parses that text back. ReadClientFile
 * returns false and fills an optional ClientFileDamage record when it refuses or loses part of a
 * file. Most tests write a store, change single lines through Lines and Join, and read the result
 * to see which damage flags, error codes and line numbers come out. The AtomicSave fixture covers
 * saving through a temporary file, with AtomicWriteHooks failing a write or stopping before the
 * rename, and reading paths that are missing or are folders.
 */
#include "errors/report_error.h"
#include "files/atomic_file.h"
#include "files/client_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace tlw {
namespace {

namespace fs = std::filesystem;

// Splits text at each CRLF. A lone LF stays inside its line, and a final CRLF adds no empty last
// line, so "a\r\nb\r\n" gives {"a", "b"} while "a\nb" gives one line.
std::vector<std::string> Lines(const std::string& bytes) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find("\r\n", start);
        if (end == std::string::npos) end = bytes.size();
        lines.push_back(bytes.substr(start, end - start));
        // Skips both bytes of the CRLF. When no CRLF was found, this lands two past the end and
        // ends the loop.
        start = end + 2;
    }
    return lines;
}

// Reverses Lines for writer output. Every line, the last included, gets a CRLF, so edited lines
// keep the file's layout.
std::string Join(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines) out += l + "\r\n";
    return out;
}

// Compares the page counts of two stores and then, field by field, their texts and override flags,
// naming the index of the first mismatch.
void ExpectSameStores(const TAnswer& a, const TAnswer& b) {
    EXPECT_EQ(a.PAnsw().PgCt, b.PAnsw().PgCt);
    // The ASSERT stops the test before the loop could index past the shorter vector.
    ASSERT_EQ(a.PAnsw().texts.size(), b.PAnsw().texts.size());
    for (size_t i = 0; i < a.PAnsw().texts.size(); ++i) {
        ASSERT_EQ(a.PAnsw().texts[i], b.PAnsw().texts[i]) << "answer " << i;
        ASSERT_EQ(a.PAnsw().flags[i], b.PAnsw().flags[i]) << "flag " << i;
    }
}

TEST(ClientFile, FreshStoreWritesTheDocumentedLayoutAndReadsBackEqual) {
    TAnswer store;
    Worksheets sheets;
    const std::string bytes = WriteClientFile(store, sheets);
    const auto lines = Lines(bytes);
    // The line count pins the layout of an empty store. The next check shows every line ends in
    // exactly one line feed, so no bare LF hides inside a line.
    ASSERT_EQ(lines.size(), 20972u);
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), 20972);
    EXPECT_EQ(lines[0], "TLW6");
    EXPECT_EQ(lines[1], " 6.13000000000000E+0000");
    EXPECT_EQ(lines[2], "***** Page Counts");
    EXPECT_EQ(lines[3 + 4], "1");
    EXPECT_EQ(lines[103], "***** Page Data");
    EXPECT_EQ(lines[104], "***** Page 0; Cont 0");
    // Page 4 has two blocks (copies 0 and 1).
    EXPECT_NE(std::find(lines.begin(), lines.end(), "***** Page 4; Cont 1"), lines.end());
    EXPECT_EQ(std::find(lines.begin(), lines.end(), "***** Page 5; Cont 1"), lines.end());
    // The worksheet headers are found from the end, because their position depends on how many
    // page blocks come before them.
    EXPECT_EQ(lines[lines.size() - 15], "Asset Worksheet - ***************");
    EXPECT_EQ(lines[lines.size() - 5], "Time & Services Worksheet - ***************");

    TAnswer read;
    Worksheets readSheets;
    ErrorRecorder errors;
    ClientFileDamage damage;
    damage.endedEarly = true;  // a reused record is cleared by the read
    // Passing &damage asks the read to fill the record; other tests call it without one.
    ASSERT_TRUE(ReadClientFile(bytes, read, readSheets, &damage));
    // The recorder is never passed to the read. These checks rely on it gathering the reports made
    // while it is alive.
    EXPECT_TRUE(errors.Empty());
    EXPECT_FALSE(damage.Any());
    ExpectSameStores(store, read);
    EXPECT_EQ(readSheets, sheets);
}

TEST(ClientFile, RoundTripOfEveryKindOfAnswerFlagsNonAsciiAndWorksheets) {
    TAnswer store;
    Worksheets sheets;
    // Fields on several pages hold a non-ASCII name, a text containing " | ", and numbers with a
    // point and a comma. Each must come back exactly as set.
    store.Set(1, 0, 0, "franklin");
    store.Set(1, 0, 14, "Zoë Müller – “Jr.” €5");
    store.Set(1, 0, 38, "X");
    store.Set(2, 0, 10, "line one | line two");
    store.Set(45, 0, 20, "0.125");
    store.Set(45, 0, 21, "1,234.50");
    // The override flag is set before the text, and both must come back through the read.
    store.SetOvRide(5, 0, 7, true);
    store.Set(5, 0, 7, "overridden");
    // A count of 3 puts copy 2 in use, so its text is written and read.
    store.PgCt(10) = 3;
    store.Set(10, 2, 50, "third copy");
    // Page 21's count of 2 is also written onto page 22 (checked below), which is why copy 1 of
    // page 22 survives.
    store.PgCt(21) = 2;
    store.Set(22, 1, 3, "second page");
    // Asset rows carry 15 cells, expense rows 5 and time rows 4. A cell holding " | " must come
    // back unchanged.
    sheets.ASchedList.AppendRow({"1/5/2018", "House | on Main", "X", "", "", "", "", "15.5", "$1,000.00", "2", "0", "0", "0", "0", ""});
    sheets.ASchedList.AppendRow({"", "Car", "", "X", "", "", "", "15.8", "$5.00", "0", "1", "0", "0", "0", "keep"});
    sheets.ESchedList.AppendRow({"2/1/2018", "Rent", "101", "$500.00", "X"});
    sheets.TSchedList.AppendRow({"3/1/2018", "Hearing", "1.50", "$150.00"});

    const std::string bytes = WriteClientFile(store, sheets);
    EXPECT_EQ(store.PgCt(22), 2) << "the writer copies page 21's count onto page 22";
    // The store holds UTF-8, while the file holds single cp1252 bytes. The literal is split after
    // \x80 because a hex escape would otherwise swallow the following digit 5.
    EXPECT_NE(bytes.find("Zo\xEB M\xFCller \x96 \x93Jr.\x94 \x80" "5"), std::string::npos) << "cp1252 on disk";

    TAnswer read;
    Worksheets readSheets;
    ASSERT_TRUE(ReadClientFile(bytes, read, readSheets));
    ExpectSameStores(store, read);
    EXPECT_EQ(readSheets, sheets);
    EXPECT_EQ(read.Get(1, 0, 14), "Zoë Müller – “Jr.” €5");
    EXPECT_TRUE(read.OvRide(5, 0, 7));
}

TEST(ClientFile, ALineBreakInsideAnAnswerCannotShiftTheFile) {
    TAnswer store;
    Worksheets sheets;
    // A CRLF or lone LF inside an answer would split it over two lines and shift every later line.
    // The read shows CRLF coming back as " | ", the lone LF as a space, and the next field still
    // empty.
    store.Set(1, 0, 5, "a\r\nb\nc");
    TAnswer read;
    Worksheets readSheets;
    ASSERT_TRUE(ReadClientFile(WriteClientFile(store, sheets), read, readSheets));
    EXPECT_EQ(read.Get(1, 0, 5), "a | b c");
    EXPECT_EQ(read.Get(1, 0, 6), "");
}

TEST(ClientFile, AcceptsPreviousVersionFiles) {
    TAnswer store;
    Worksheets sheets;
    auto lines = Lines(WriteClientFile(store, sheets));
    // Text around "TLW5" on the program line and a bare "5.2" version are accepted. After the read
    // the store's version is 6.13, not 5.2.
    lines[0] = "xx TLW5 yy";
    lines[1] = "5.2";
    TAnswer read;
    Worksheets readSheets;
    ErrorRecorder errors;
    EXPECT_TRUE(ReadClientFile(Join(lines), read, readSheets));
    EXPECT_TRUE(errors.Empty());
    EXPECT_DOUBLE_EQ(read.VersionNo, 6.13);
}

// Describes one replaced line and the report it must give: the error code, a piece of the detail
// text, and whether the damage record calls it salvageable.
struct RefusalCase {
    const char* name;
    // Negative values count back from the end of the file.
    int line;  // 0-based line to replace
    const char* text;
    int code;
    const char* detailPart;
    bool salvageable;  // past the program and version lines: some of the client was read
};

class ClientFileRefusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(ClientFileRefusal, RefusesWithACodeAndNeverThrows) {
    const RefusalCase& c = GetParam();
    TAnswer store;
    Worksheets sheets;
    auto lines = Lines(WriteClientFile(store, sheets));
    // With 20972 lines, -1 gives index 20971, the last line, and -11 gives 20961.
    const size_t at = c.line < 0 ? lines.size() + static_cast<size_t>(c.line) : static_cast<size_t>(c.line);
    lines[at] = c.text;
    TAnswer read;
    Worksheets readSheets;
    ErrorRecorder errors;
    ClientFileDamage damage;
    EXPECT_FALSE(ReadClientFile(Join(lines), read, readSheets, &damage));
    // Exactly one report must come out. Its code is 33010 for a bad program line and 33020 for
    // every other case listed.
    ASSERT_EQ(errors.Codes(), std::vector<int>{c.code});
    EXPECT_NE(errors.Reports()[0].detail.find(c.detailPart), std::string::npos) << errors.Reports()[0].detail;
    EXPECT_TRUE(damage.Any());
    EXPECT_FALSE(damage.endedEarly);
    // A bad program or version line marks the text as no client file at all. A bad line further on
    // marks a refusal and records the 1-based line where reading stopped, at + 1.
    EXPECT_EQ(damage.notAClientFile, !c.salvageable);
    EXPECT_EQ(damage.refused, c.salvageable);
    EXPECT_EQ(damage.Salvageable(), c.salvageable);
    if (c.salvageable) {
        EXPECT_EQ(damage.stoppedAtLine, static_cast<long>(at) + 1);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ClientFileRefusal,
    ::testing::Values(RefusalCase{"ProgramLine", 0, "ABC", 33010, "ABC", false},
                      RefusalCase{"Version7", 1, "7.0", 33020, "7.0", false},
                      RefusalCase{"VersionText", 1, "six", 33020, "six", false},
                      RefusalCase{"CountNotANumber", 3 + 12, "lots", 33020, "line 16", true},
                      RefusalCase{"CountAbove100", 3 + 10, "101", 33020, "line 14", true},
                      RefusalCase{"CountBelowAnyInteger", 3 + 10, "-99999999999", 33020, "line 14", true},
                      RefusalCase{"NegativeRows", -11, "-1", 33020, "row count", true},
                      RefusalCase{"AbsurdRows", -1, "1000000", 33020, "row count", true}),
    [](const ::testing::TestParamInfo<RefusalCase>& p) { return std::string(p.param.name); });

TEST(ClientFile, AnUnreadableFlagSetsErrFlagWithoutAReport) {
    TAnswer store;
    Worksheets sheets;
    auto lines = Lines(WriteClientFile(store, sheets));
    lines[106] = "maybe";  // the flag of page 0 field 0
    TAnswer read;
    Worksheets readSheets;
    ErrorRecorder errors;
    ClientFileDamage damage;
    EXPECT_FALSE(ReadClientFile(Join(lines), read, readSheets, &damage));
    EXPECT_TRUE(read.ErrFlag);
    EXPECT_TRUE(errors.Empty());
    EXPECT_TRUE(damage.blockUnreadable);
    EXPECT_EQ(damage.stoppedAtLine, 107);
    EXPECT_TRUE(damage.Salvageable());
}

TEST(ClientFile, OverrideLineAndIntegerLinesTakeTheFirstNumber) {
    TAnswer store;
    Worksheets sheets;
    auto lines = Lines(WriteClientFile(store, sheets));
    // The flag line " 1 trailing" is read by its leading number, so the override of page 0 field 0
    // turns on.
    lines[106] = " 1 trailing";
    lines[3 + 10] = "2 copies";  // PgCt[10] = 2: two more blocks expected... so keep it 0
    // Only this value reaches the read: "0 copies" gives page 10 a count of 0, which needs no
    // extra block, and the read must still succeed.
    lines[3 + 10] = "0 copies";
    TAnswer read;
    Worksheets readSheets;
    ASSERT_TRUE(ReadClientFile(Join(lines), read, readSheets));
    EXPECT_TRUE(read.OvRide(0, 0, 0));
}

TEST(ClientFile, NegativeCountMeansNoBlockForThatPage) {
    TAnswer store;
    Worksheets sheets;
    // A count of -1 survives the round trip but writes no block for the page. Page 71's block,
    // written next, still reads back in place.
    store.PgCt(70) = -1;
    store.Set(71, 0, 0, "after");
    const std::string bytes = WriteClientFile(store, sheets);
    EXPECT_EQ(bytes.find("***** Page 70; Cont 0"), std::string::npos);
    TAnswer read;
    Worksheets readSheets;
    ASSERT_TRUE(ReadClientFile(bytes, read, readSheets));
    EXPECT_EQ(read.PgCt(70), -1);
    EXPECT_EQ(read.Get(71, 0, 0), "after");
}

TEST(ClientFile, ACountOf100WritesAndDropsTheBlockAfterCopy99) {
    TAnswer store;
    Worksheets sheets;
    // A count of 100 is the highest accepted (101 is refused above) and writes a block Cont 100.
    // The read drops that block yet stays aligned, so page 11 and every other field match.
    store.PgCt(10) = 100;
    store.Set(10, 99, 1, "copy 99");
    store.Set(11, 0, 1, "page 11");
    const std::string bytes = WriteClientFile(store, sheets);
    EXPECT_NE(bytes.find("***** Page 10; Cont 100"), std::string::npos);
    TAnswer read;
    Worksheets readSheets;
    ErrorRecorder errors;
    ClientFileDamage damage;
    damage.endedEarly = true;  // a reused record is cleared by the read
    ASSERT_TRUE(ReadClientFile(bytes, read, readSheets, &damage));
    EXPECT_TRUE(errors.Empty());
    EXPECT_FALSE(damage.Any());
    ExpectSameStores(store, read);
}

TEST(ClientFile, AFileThatEndsEarlyIsReadAndReportedOnce) {
    TAnswer store;
    Worksheets sheets;
    store.Set(1, 0, 0, "kept");
    sheets.TSchedList.AppendRow({"d", "x", "1", "$1.00"});
    auto lines = Lines(WriteClientFile(store, sheets));
    // Keeping 5000 lines cuts the file inside the page data, so the first missing line, counted
    // from 1, is 5001.
    lines.resize(5000);
    TAnswer read;
    Worksheets readSheets;
    ErrorRecorder errors;
    ClientFileDamage damage;
    // The read returns true and keeps what came before the cut. One 33020 report names the line,
    // and the worksheets, written after the page data, stay empty.
    EXPECT_TRUE(ReadClientFile(Join(lines), read, readSheets, &damage));
    ASSERT_EQ(errors.Codes(), std::vector<int>{33020});
    EXPECT_EQ(errors.Reports()[0].detail, "ends early at line 5001");
    EXPECT_TRUE(damage.endedEarly);
    EXPECT_EQ(damage.firstMissingLine, 5001);
    EXPECT_TRUE(damage.Any());
    EXPECT_TRUE(damage.Salvageable());
    EXPECT_EQ(read.Get(1, 0, 0), "kept");
    EXPECT_EQ(readSheets.TSchedList.RowCount(), 0);
}

TEST(ClientFile, EmptyAndGarbageInputsNeverThrow) {
    // The inputs are: nothing at all, a program line alone, a version with no counts, NUL bytes,
    // 5000 bare LFs, and a count line of 300 nines, far beyond any integer type.
    for (std::string bytes : {std::string(), std::string("TLW6"), std::string("TLW6\r\n6\r\n"),
                              std::string("\0\0\0", 3), std::string(5000, '\n'),
                              std::string("TLW6\r\n6.1\r\nx\r\n") + std::string(300, '9')}) {
        TAnswer read;
        Worksheets sheets;
        ErrorRecorder errors;
        // Only the absence of an exception is checked here, not the result.
        EXPECT_NO_THROW(ReadClientFile(bytes, read, sheets));
    }
}

class AtomicSave : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and test name make a folder of its own for each test. The folder is
        // removed whole before and after each test.
        dir = fs::temp_directory_path() / ("tlw-save-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        path = (dir / "client.gd6").string();
    }
    void TearDown() override { fs::remove_all(dir); }
    // Counts the entries in the folder. After a save it must be 1, the target alone, so no
    // temporary file is left behind.
    size_t FilesInDir() const { return static_cast<size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator())); }
    fs::path dir;
    std::string path;
};

TEST_F(AtomicSave, SavesAndReadsBack) {
    TAnswer store;
    Worksheets sheets;
    store.Set(1, 0, 23, "Jane Doe");
    std::string error;
    // SaveClientFile fills error on failure. The error is streamed so a failing run shows the
    // reason.
    ASSERT_TRUE(SaveClientFile(path, store, sheets, &error)) << error;
    TAnswer read;
    Worksheets readSheets;
    ASSERT_TRUE(ReadClientFileAt(path, read, readSheets));
    EXPECT_EQ(read.Get(1, 0, 23), "Jane Doe");
    EXPECT_EQ(FilesInDir(), 1u);
}

TEST_F(AtomicSave, AWriteThatFailsHalfwayLeavesTheOldFileWhole) {
    const std::string old = "old contents\r\n";
    // The old file is written in binary mode so its CRLF stays byte for byte for the later
    // comparison.
    std::ofstream(path, std::ios::binary) << old;
    size_t written = 0;
    AtomicWriteHooks hooks;
    // Each call writes at most 600 bytes through the real write. Once more than 1000 bytes are
    // written, it fails with ENOSPC: writes of 600 and then 1200 bytes succeed, and the third call
    // fails, leaving a partial temporary file.
    hooks.write = [&](int fd, const char* data, size_t size) -> long {
        if (written > 1000) {
            errno = ENOSPC;
            return -1;
        }
        const size_t n = std::min<size_t>(size, 600);
        written += n;
        return ::write(fd, data, n);
    };
    std::string error;
    EXPECT_FALSE(WriteFileAtomically(path, std::string(100000, 'x'), &error, &hooks));
    // The error text carries the system message for ENOSPC.
    EXPECT_NE(error.find("No space left"), std::string::npos) << error;
    // Dereferenced without a check: the target must still exist and hold exactly the old bytes.
    EXPECT_EQ(*ReadWholeFile(path), old);
    EXPECT_EQ(FilesInDir(), 1u) << "the temporary file is removed";
}

TEST_F(AtomicSave, AStopBeforeTheRenameLeavesTheOldFileWhole) {
    const std::string old = "old contents\r\n";
    std::ofstream(path, std::ios::binary) << old;
    AtomicWriteHooks hooks;
    // The hook receives the temporary path after the temporary file exists and before the rename.
    // Throwing there stands for a process stopped at that point.
    hooks.beforeRename = [](const std::string& temp) {
        EXPECT_TRUE(fs::exists(temp));
        throw std::runtime_error("killed");
    };
    std::string error;
    // The exception passes out of WriteFileAtomically, and the target keeps its old content.
    EXPECT_THROW(WriteFileAtomically(path, "new contents", &error, &hooks), std::runtime_error);
    EXPECT_EQ(*ReadWholeFile(path), old);
}

TEST_F(AtomicSave, AFolderThatDoesNotExistIsReportedNotSwallowed) {
    TAnswer store;
    Worksheets sheets;
    std::string error;
    // The parent folder "missing" is never created, so the save must fail and fill error.
    EXPECT_FALSE(SaveClientFile((dir / "missing" / "x.gd6").string(), store, sheets, &error));
    EXPECT_FALSE(error.empty());
}

TEST_F(AtomicSave, AMissingFileIsReportedWithItsPath) {
    TAnswer read;
    Worksheets sheets;
    ErrorRecorder errors;
    ClientFileDamage damage;
    // A missing file gives one 33020 report naming the path and marks the damage as unreadable,
    // which is not salvageable.
    EXPECT_FALSE(ReadClientFileAt((dir / "nope.gd6").string(), read, sheets, &damage));
    ASSERT_EQ(errors.Codes(), std::vector<int>{33020});
    EXPECT_NE(errors.Reports()[0].detail.find("nope.gd6"), std::string::npos);
    EXPECT_TRUE(damage.unreadable);
    EXPECT_FALSE(damage.Salvageable());
}

TEST_F(AtomicSave, AFolderIsAFileThatCannotBeRead) {
    fs::create_directories(dir / "folder.gd6");
    // A directory at the path makes ReadWholeFile return an empty result. The client read then
    // reports it with its path, as it does a missing file.
    EXPECT_FALSE(ReadWholeFile((dir / "folder.gd6").string()));
    TAnswer read;
    Worksheets sheets;
    ErrorRecorder errors;
    EXPECT_FALSE(ReadClientFileAt((dir / "folder.gd6").string(), read, sheets));
    ASSERT_EQ(errors.Codes(), std::vector<int>{33020});
    EXPECT_NE(errors.Reports()[0].detail.find("folder.gd6"), std::string::npos);
}

} // namespace
} // namespace tlw
