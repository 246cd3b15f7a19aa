// Damaged files read without a crash and as the formats say: a settings file cut at every
// line, a client file cut every 500 lines, and a client file with a count line replaced by
// garbage.
#include "config/settings.h"
#include "errors/report_error.h"
#include "files/client_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <unistd.h>

namespace tlw {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> Lines(const std::string& bytes) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find("\r\n", start);
        if (end == std::string::npos) end = bytes.size();
        lines.push_back(bytes.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

std::string Join(const std::vector<std::string>& lines, size_t count) {
    std::string out;
    for (size_t i = 0; i < count && i < lines.size(); ++i) out += lines[i] + "\r\n";
    return out;
}

// ---- the settings file -------------------------------------------------------------

class CutSettings : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("tlw-cut-ini-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        path = (dir / "tlw6.ini").string();
        defaults = DefaultSettings(DefaultFolders("/home/u", "/opt/tlw/bin"));
        saved.clientFolder = "/data/clients";
        saved.rtfFolder = "/data/rtf";
        saved.ptfFolder = "/data/ptf";
        saved.psfFolder = "/data/psf";
        saved.stockQuotePrefix = "https://quotes.example/stock?Symbol=";
        saved.fundQuotePrefix = "https://quotes.example/fund?Symbol=";
        saved.hourlyRate = 87.5;
        saved.wordProgram = "soffice";
        saved.recentFiles = {"/data/clients/Zoë.gd6", "/data/clients/b.gd6", "/data/clients/c.gd6"};
        saved.gd5Folder = "/data/old";
        saved.tempFolder = "/data/tmp";
        saved.forceWord = true;
        saved.forceWordPad = true;
        saved.wordPathFound = "/usr/bin/soffice";
    }
    void TearDown() override { fs::remove_all(dir); }
    void WriteRaw(const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

    // The settings after the first `lines` lines of the saved file have been read over the
    // defaults, line by line in the file's order.
    Settings AfterLines(size_t lines) const {
        const Settings& s = saved;
        std::vector<std::function<void(Settings&)>> steps = {
            [&](Settings& t) { t.clientFolder = s.clientFolder; },
            [&](Settings& t) { t.rtfFolder = s.rtfFolder; },
            [&](Settings& t) { t.ptfFolder = s.ptfFolder; },
            [&](Settings& t) { t.psfFolder = s.psfFolder; },
            [&](Settings& t) { t.stockQuotePrefix = s.stockQuotePrefix; },
            [&](Settings& t) { t.fundQuotePrefix = s.fundQuotePrefix; },
            [&](Settings& t) { t.hourlyRate = s.hourlyRate; },
            [&](Settings& t) { t.wordProgram = s.wordProgram; },
            [](Settings&) {},  // the count of recent files
        };
        for (const std::string& file : s.recentFiles)
            steps.push_back([file](Settings& t) { t.recentFiles.push_back(file); });
        steps.push_back([&](Settings& t) { t.gd5Folder = s.gd5Folder; });
        steps.push_back([&](Settings& t) { t.tempFolder = s.tempFolder; });
        steps.push_back([&](Settings& t) { t.forceWord = s.forceWord; });
        steps.push_back([&](Settings& t) { t.forceWordPad = s.forceWordPad; });
        steps.push_back([&](Settings& t) { t.wordPathFound = s.wordPathFound; });
        Settings t = defaults;
        for (size_t i = 0; i < lines && i < steps.size(); ++i) steps[i](t);
        return t;
    }

    fs::path dir;
    std::string path;
    Settings defaults;
    Settings saved;
};

TEST_F(CutSettings, EveryCutAtALineReports13010DeletesTheFileAndKeepsWhatWasRead) {
    const std::vector<std::string> lines = Lines(IniText(saved));
    ASSERT_EQ(lines.size(), 14u + saved.recentFiles.size());
    for (size_t cut = 0; cut < lines.size(); ++cut) {
        SCOPED_TRACE("cut after line " + std::to_string(cut));
        WriteRaw(Join(lines, cut));
        Settings read = defaults;
        ErrorRecorder errors;
        EXPECT_FALSE(ReadINI(path, read));
        EXPECT_EQ(errors.Codes(), std::vector<int>{13010});
        EXPECT_FALSE(fs::exists(path));
        EXPECT_EQ(read, AfterLines(cut));
    }
    WriteRaw(Join(lines, lines.size()));
    Settings read = defaults;
    ErrorRecorder errors;
    EXPECT_TRUE(ReadINI(path, read));
    EXPECT_TRUE(errors.Empty());
    EXPECT_EQ(read, saved);
    EXPECT_TRUE(fs::exists(path));
}

TEST_F(CutSettings, ACutInsideALineEitherReadsTheShortLineOrFailsAsSpecified) {
    const std::string full = IniText(saved);
    for (size_t cut = 0; cut < full.size(); ++cut) {
        SCOPED_TRACE("cut after byte " + std::to_string(cut));
        WriteRaw(full.substr(0, cut));
        Settings read = defaults;
        ErrorRecorder errors;
        if (ReadINI(path, read)) {
            // Only a cut inside the last line leaves every line present.
            EXPECT_GT(cut, full.size() - saved.wordPathFound.size() - 3);
            EXPECT_TRUE(errors.Empty());
            EXPECT_TRUE(fs::exists(path));
        } else {
            EXPECT_EQ(errors.Codes(), std::vector<int>{13010});
            EXPECT_FALSE(fs::exists(path));
        }
    }
}

// ---- the client file ---------------------------------------------------------------

// A client with answers on many pages and copies, overrides, and rows in every worksheet.
void FillClient(TAnswer& store, Worksheets& sheets) {
    for (int p = 0; p < kPageCount; ++p) store.Set(p, 0, 0, "page " + std::to_string(p));
    store.PgCt(4) = 4;
    for (int c = 0; c < 4; ++c) store.Set(4, c, 1, "heir " + std::to_string(c));
    store.PgCt(33) = 2;
    store.Set(33, 2, 2, "Müller");
    store.SetOvRide(33, 2, 2, true);
    store.PgCt(70) = -1;
    for (int r = 0; r < 20; ++r) {
        sheets.ASchedList.AppendRow({"1/5/2018", "asset " + std::to_string(r), "X"});
        sheets.ESchedList.AppendRow({"2/1/2018", "expense " + std::to_string(r), "12", "$1.00", "X"});
        sheets.TSchedList.AppendRow({"3/1/2018", "visit " + std::to_string(r), "1.5", "100"});
    }
}

struct Block {
    int page, copy;
    size_t header;  // the line index of the block's header
};

// Where each page copy block starts, from the block headers of a written file.
std::vector<Block> Blocks(const std::vector<std::string>& lines) {
    std::vector<Block> blocks;
    for (size_t i = 0; i < lines.size(); ++i) {
        int page = 0, copy = 0;
        if (std::sscanf(lines[i].c_str(), "***** Page %d; Cont %d", &page, &copy) == 2)
            blocks.push_back({page, copy, i});
    }
    return blocks;
}

class DamagedClientFile : public ::testing::Test {
protected:
    void SetUp() override {
        FillClient(store, sheets);
        bytes = WriteClientFile(store, sheets);
        lines = Lines(bytes);
    }
    TAnswer store;
    Worksheets sheets;
    std::string bytes;
    std::vector<std::string> lines;
};

TEST_F(DamagedClientFile, ACutEvery500LinesIsRefusedOrReadAsFarAsItGoes) {
    const std::vector<Block> blocks = Blocks(lines);
    const size_t firstWorksheetLine = lines.size() - (5 + 20 * 15) - (5 + 20 * 5) - (5 + 20 * 4);
    ASSERT_EQ(lines[firstWorksheetLine], "Asset Worksheet - ***************");
    std::vector<size_t> cuts = {1, 2, 50};
    for (size_t cut = 0; cut < firstWorksheetLine; cut += 500) cuts.push_back(cut);
    for (size_t cut : cuts) {
        SCOPED_TRACE("cut after line " + std::to_string(cut));
        TAnswer read;
        Worksheets readSheets;
        ErrorRecorder errors;
        const bool ok = ReadClientFile(Join(lines, cut), read, readSheets);
        ASSERT_EQ(errors.Reports().size(), 1u);
        if (cut == 0) {
            EXPECT_FALSE(ok);
            EXPECT_EQ(errors.Codes(), std::vector<int>{33010});
            continue;
        }
        if (cut == 1) {  // no version line
            EXPECT_FALSE(ok);
            EXPECT_EQ(errors.Codes(), std::vector<int>{33020});
            continue;
        }
        // Cut inside the counts or the page data: read as far as it goes, reported once.
        ASSERT_LT(cut, firstWorksheetLine);
        ASSERT_TRUE(ok);
        EXPECT_FALSE(read.ErrFlag);
        EXPECT_EQ(errors.Codes(), std::vector<int>{33020});
        EXPECT_EQ(errors.Reports()[0].detail, "ends early at line " + std::to_string(cut + 1));
        // Lines past the end read as empty answers and counts of 0; every block that was
        // in the file whole reads as written.
        if (cut >= 3 + kPageCount) {
            EXPECT_EQ(read.PAnsw().PgCt, store.PAnsw().PgCt);
            for (const Block& b : blocks) {
                const size_t last = b.header + 2 * static_cast<size_t>(TAnswer::FieldCount(b.page));
                if (last >= cut || b.copy >= kCopyCount) continue;
                for (int f = 0; f < TAnswer::FieldCount(b.page); ++f) {
                    ASSERT_EQ(read.Get(b.page, b.copy, f), store.Get(b.page, b.copy, f));
                    ASSERT_EQ(read.OvRide(b.page, b.copy, f), store.OvRide(b.page, b.copy, f));
                }
            }
        } else {
            for (int p = 0; p < kPageCount; ++p)
                EXPECT_EQ(read.PgCt(p), 3 + static_cast<size_t>(p) < cut ? store.PgCt(p) : 0) << p;
        }
        EXPECT_EQ(readSheets.ASchedList.RowCount(), 0);
    }
}

TEST_F(DamagedClientFile, ACutInsideTheWorksheetsIsRefusedOrReadAsFarAsItGoes) {
    // Every cut from the first worksheet line to the end: a row count whose cells the file
    // cannot hold is refused; otherwise the file is read and reported as ending early.
    const size_t firstWorksheetLine = lines.size() - (5 + 20 * 15) - (5 + 20 * 5) - (5 + 20 * 4);
    for (size_t cut = firstWorksheetLine; cut < lines.size(); cut += 7) {
        SCOPED_TRACE("cut after line " + std::to_string(cut));
        TAnswer read;
        Worksheets readSheets;
        ErrorRecorder errors;
        const bool ok = ReadClientFile(Join(lines, cut), read, readSheets);
        ASSERT_EQ(errors.Codes(), std::vector<int>{33020});
        if (ok) EXPECT_NE(errors.Reports()[0].detail.find("ends early"), std::string::npos);
        else EXPECT_NE(errors.Reports()[0].detail.find("row count"), std::string::npos);
        EXPECT_EQ(read.Get(99, 0, 0), "page 99");
    }
}

// The kinds of line that stand where a count should be.
const char* const kGarbage[] = {"", "abc", "-", "+", "1e9", "99999999999999999999999",
                                "-99999999999999999999999", "0x10", "\xff\xfe", " \t ", "101"};

TEST_F(DamagedClientFile, APageCountReplacedByGarbageIsRefusedOrReadNeverCrashing) {
    // Every count line, each with three of the garbage kinds in turn (all kinds on the
    // lines of the continuation pages).
    constexpr size_t kinds = std::size(kGarbage);
    for (size_t line = 3; line < 3 + kPageCount; line += 1) {
        for (size_t k = 0; k < kinds; ++k) {
            const bool continuation = line == 3 + 4 || line == 3 + 33 || line == 3 + 99;
            if (!continuation && k != line % kinds && k != (line + 4) % kinds && k != (line + 8) % kinds) continue;
            const char* garbage = kGarbage[k];
            SCOPED_TRACE("line " + std::to_string(line + 1) + " = '" + garbage + "'");
            std::vector<std::string> damaged = lines;
            damaged[line] = garbage;
            TAnswer read;
            Worksheets readSheets;
            ErrorRecorder errors;
            const bool ok = ReadClientFile(Join(damaged, damaged.size()), read, readSheets);
            const bool number = std::strpbrk(garbage, "0123456789") != nullptr;
            if (!number) {
                // Not a number at all: refused, naming the line.
                EXPECT_FALSE(ok);
                ASSERT_EQ(errors.Codes(), std::vector<int>{33020});
                EXPECT_NE(errors.Reports()[0].detail.find("line " + std::to_string(line + 1)), std::string::npos);
            } else if (!ok) {
                // A count the pages cannot have is refused; a count that shifts the blocks
                // ends on a flag that is not a number (ErrFlag, no report).
                if (read.ErrFlag) EXPECT_TRUE(errors.Empty());
                else EXPECT_EQ(errors.Codes(), std::vector<int>{33020});
            } else {
                EXPECT_FALSE(read.ErrFlag);
                EXPECT_LE(errors.Reports().size(), 1u);
                for (int p = 0; p < kPageCount; ++p) EXPECT_LE(read.PgCt(p), 100);
            }
        }
    }
}

TEST_F(DamagedClientFile, WorksheetCountLinesReplacedByGarbage) {
    std::vector<size_t> columnLines, rowLines;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i] == "Column Count") columnLines.push_back(i + 1);
        if (lines[i] == "Row Count") rowLines.push_back(i + 1);
    }
    ASSERT_EQ(columnLines.size(), 3u);
    ASSERT_EQ(rowLines.size(), 3u);
    for (const char* garbage : kGarbage) {
        SCOPED_TRACE(std::string("'") + garbage + "'");
        for (size_t line : columnLines) {
            // The column count is the grid's own: whatever the line holds, the file reads whole.
            std::vector<std::string> damaged = lines;
            damaged[line] = garbage;
            TAnswer read;
            Worksheets readSheets;
            ErrorRecorder errors;
            ASSERT_TRUE(ReadClientFile(Join(damaged, damaged.size()), read, readSheets));
            EXPECT_TRUE(errors.Empty());
            EXPECT_EQ(readSheets, sheets);
        }
        for (size_t line : rowLines) {
            std::vector<std::string> damaged = lines;
            damaged[line] = garbage;
            TAnswer read;
            Worksheets readSheets;
            ErrorRecorder errors;
            const bool ok = ReadClientFile(Join(damaged, damaged.size()), read, readSheets);
            if (!ok) {
                EXPECT_EQ(errors.Codes(), std::vector<int>{33020});
                EXPECT_NE(errors.Reports()[0].detail.find("row count"), std::string::npos);
            } else {
                EXPECT_LE(errors.Reports().size(), 1u);
            }
        }
    }
}

} // namespace
} // namespace tlw
