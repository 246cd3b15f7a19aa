// tallowby-batch with damaged client files: every command stops before writing anything,
// and --salvage goes on with what was read, still printing the reports.
#include "answers/answer_store.h"
#include "files/client_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tlw {
namespace {

namespace fs = std::filesystem;

const std::string kFixtures = TLW_FIXTURES;

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

struct BatchRun {
    int status = -1;
    std::string err;
};

BatchRun Batch(const std::string& args, const fs::path& dir) {
    const fs::path errFile = dir / "stderr.txt";
    const std::string command = std::string(TLW_BIN_DIR) + "/tallowby-batch " + args + " 2>" + errFile.string();
    const int raw = std::system(command.c_str());
    return BatchRun{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadAll(errFile)};
}

struct Input {
    const char* name;
    const char* fixture;   // under tests/fixtures; "" for a file made by the test
    const char* reported;  // a text stderr holds in every run (the reader's report or the batch line)
    const char* damage;    // the batch program's account of the damage; "" when there is none to salvage
    const char* kept;      // a page 1 answer a salvaged client still holds; "" for none
};

const Input kInputs[] = {
    {"Whole", "recalc/small_client.gd6", "", "", "Grace Guardian"},
    {"EndsInCounts", "damaged/ends_in_counts.gd6", "33020 ", "it ends early at line 45", ""},
    {"EndsInPageData", "damaged/ends_in_page_data.gd6", "ends early at line 281", "it ends early at line 281",
     "Grace Guardian"},
    // The whole page data, cut two lines into the time worksheet's cells.
    {"EndsInWorksheets", "", "ends early at line 21005", "it ends early at line 21005", "Grace Guardian"},
    {"UnreadableFlag", "damaged/bad_flag.gd6", "line 186 could not be read", "line 186 could not be read",
     "Grace Guardian"},
    {"CountNotANumber", "damaged/bad_count.gd6", "33020 ", "reading stopped at line 20", ""},
    {"NotAClientFile", "damaged/not_a_client.gd6", "33010 ", "", ""},
    {"Missing", "damaged/no_such_file.gd6", "does not exist", "", ""},
    // Not a regular file: refused before it is opened for reading (a FIFO would hang).
    {"Fifo", "", "is a FIFO, not a regular file", "", ""},
    {"Folder", "", "is a directory", "", ""},
    // The first line is escape sequences and a megabyte of bytes: at most 80 characters are
    // shown, the controls escaped.
    {"BinaryFirstLine", "", "33010 ", "", ""},
    // An answer line above the limit is refused before it is taken into the client.
    {"AnswerTooLong", "", "holds an answer of 70000 characters, more than the limit of 65536", "reading stopped at line 157",
     "Grace Guardian"},
    // A file above the size limit is refused without being read.
    {"FileTooLarge", "", "bytes, more than the limit of 67108864", "", ""},
};

struct Command {
    const char* name;
    const char* args;  // IN, OUT and SALVAGE (the option or nothing) are put in place of the words
    const char* out;
};

const Command kCommands[] = {
    {"Recalc", "recalc IN OUT SALVAGE", "out.gd6"},
    {"Print", "print IN OUT --items 1,2 SALVAGE", "out.rtf"},
    {"PrintOptionFirst", "print SALVAGE IN OUT --all", "out.rtf"},
};

void PrintTo(const Input& input, std::ostream* os) { *os << input.name; }
void PrintTo(const Command& command, std::ostream* os) { *os << command.args; }

using Case = std::tuple<Input, Command, bool>;

class DamagedInput : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("tlw_batch_damaged_" + std::to_string(::getpid()) + "_" +
               std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
               std::to_string(reinterpret_cast<std::uintptr_t>(this)));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string InputPath(const Input& input) {
        if (*input.fixture) return kFixtures + "/" + input.fixture;
        const std::string name = input.name;
        const fs::path made = dir / "in.gd6";
        if (name == "Fifo") {
            ::mkfifo(made.c_str(), 0600);
            return made.string();
        }
        if (name == "Folder") {
            fs::create_directory(made);
            return made.string();
        }
        if (name == "BinaryFirstLine") {
            std::string line = "\x1b]0;owned\x07\x1b[2J";
            line += std::string(1 << 20, '\x01');
            std::ofstream(made, std::ios::binary) << line << "\r\n";
            return made.string();
        }
        if (name == "FileTooLarge") {
            std::ofstream(made, std::ios::binary) << ReadAll(kFixtures + "/recalc/small_client.gd6");
            fs::resize_file(made, 64ull * 1024 * 1024 + 1);  // sparse: nothing written to disk
            return made.string();
        }
        if (name == "AnswerTooLong") {
            // Line 157 is an answer of page 1 in the sample client, after the guardian's name.
            std::string whole = ReadAll(kFixtures + "/recalc/small_client.gd6");
            size_t at = 0;
            for (int line = 1; line < 157; ++line) at = whole.find("\r\n", at) + 2;
            whole.replace(at, whole.find("\r\n", at) - at, std::string(70000, 'x'));
            std::ofstream(made, std::ios::binary) << whole;
            return made.string();
        }
        std::string whole = ReadAll(kFixtures + "/recalc/small_client.gd6");
        // Drop the last two lines (each ends with CR LF).
        size_t end = whole.size() - 2;
        for (int i = 0; i < 2; ++i) end = whole.rfind("\r\n", end - 1);
        const fs::path cut = dir / "cut.gd6";
        std::ofstream(cut, std::ios::binary) << whole.substr(0, end + 2);
        return cut.string();
    }

    fs::path dir;
};

std::string Replace(std::string text, const std::string& word, const std::string& by) {
    const size_t at = text.find(word);
    return at == std::string::npos ? text : text.replace(at, word.size(), by);
}

TEST_P(DamagedInput, WritesNothingUnlessSalvaging) {
    const auto& [input, command, salvage] = GetParam();
    const fs::path out = dir / command.out;
    const std::string args = Replace(Replace(Replace(command.args, "SALVAGE", salvage ? "--salvage" : ""), "IN",
                                             InputPath(input)),
                                     "OUT", out.string());
    const BatchRun r = Batch(args, dir);
    const bool whole = std::string(input.name) == "Whole";
    const bool salvageable = *input.damage != 0;
    const bool expectWritten = whole || (salvageable && salvage);

    EXPECT_EQ(r.status, expectWritten ? 0 : 1) << r.err;
    EXPECT_EQ(fs::exists(out), expectWritten) << r.err;
    EXPECT_NE(r.err.find(input.reported), std::string::npos) << r.err;
    if (whole) {
        EXPECT_EQ(r.err.find("damaged"), std::string::npos) << r.err;
    } else if (!salvageable) {
        EXPECT_NE(r.err.find("was not read"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("nothing written"), std::string::npos) << r.err;
    } else if (salvage) {
        EXPECT_NE(r.err.find(std::string("is damaged (") + input.damage + ")"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("going on with what was read"), std::string::npos) << r.err;
    } else {
        EXPECT_NE(r.err.find(std::string("is damaged (") + input.damage + "); nothing written"), std::string::npos)
            << r.err;
        EXPECT_NE(r.err.find("--salvage"), std::string::npos) << r.err;
    }
    // Nothing of what the file holds reaches the terminal raw, and no message is long.
    EXPECT_EQ(r.err.find('\x1b'), std::string::npos);
    EXPECT_EQ(r.err.find('\x01'), std::string::npos);
    std::istringstream lines(r.err);
    for (std::string line; std::getline(lines, line);) EXPECT_LT(line.size(), 400u) << line.substr(0, 400);
    if (std::string(input.name) == "BinaryFirstLine") {
        EXPECT_NE(r.err.find("\\x1B]0;owned\\x07\\x1B[2J\\x01"), std::string::npos) << r.err;
    }
    if (!expectWritten) return;
    if (std::string(command.name) == "Recalc") {
        // The salvaged client is a whole file now, holding what was read.
        auto store = std::make_unique<TAnswer>();
        Worksheets sheets;
        ClientFileDamage damage;
        ASSERT_TRUE(ReadClientFileAt(out.string(), *store, sheets, &damage));
        EXPECT_FALSE(damage.Any());
        if (*input.kept) {
            EXPECT_EQ(store->Get(1, 0, 23), input.kept);
        }
    } else {
        EXPECT_EQ(ReadAll(out).rfind("{\\rtf1", 0), 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, DamagedInput,
    ::testing::Combine(::testing::ValuesIn(kInputs), ::testing::ValuesIn(kCommands), ::testing::Bool()),
    [](const ::testing::TestParamInfo<Case>& p) {
        return std::string(std::get<0>(p.param).name) + "_" + std::get<1>(p.param).name +
               (std::get<2>(p.param) ? "_Salvage" : "");
    });

} // namespace
} // namespace tlw
