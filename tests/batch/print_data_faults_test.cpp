// tallowby-batch print when its installed data or its output are at fault: the one-line
// report names the file or the template marker, nothing is written and the exit status is 1.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void WriteAll(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// Gathers every path before calling the action, so the action can remove or replace the entries
// without disturbing the directory iteration.
void ForEachFile(const fs::path& folder, const std::function<void(const fs::path&)>& action) {
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(folder)) files.push_back(e.path());
    for (const auto& f : files) action(f);
}

// One row of the table: how to damage the copied program's data, where to put the output, and what
// the one-line report must contain.
struct Fault {
    const char* name;
    std::function<void(const fs::path& programDir)> damage;  // applied to a private copy of the program
    bool outputInMissingFolder;
    // Each text only has to appear somewhere in stderr, so a name is split around its
    // page-dependent part; for example "DIR/RTF/PAGE" and ".RTF cannot be read…" leave free what
    // lies between.
    std::vector<std::string> expected;  // texts stderr holds; "DIR" stands for the program's folder
};

// Lets gtest show a row by its name instead of dumping the struct's bytes.
void PrintTo(const Fault& f, std::ostream* os) { *os << f.name; }

const Fault kFaults[] = {
    {"MissingTemplates",
     [](const fs::path& d) { ForEachFile(d / "RTF", [](const fs::path& f) { fs::remove(f); }); }, false,
     {"21231 ", "The template DIR/RTF/PAGE", ".RTF cannot be read: it does not exist."}},
    {"TemplateIsAFolder",
     [](const fs::path& d) {
         // Each template is swapped for a folder of the same name, so the path exists but cannot
         // be read as a file.
         ForEachFile(d / "RTF", [](const fs::path& f) {
             fs::remove(f);
             fs::create_directory(f);
         });
     },
     false, {"21231 ", "The template DIR/RTF/PAGE", ".RTF cannot be read: it is a folder."}},
    {"MissingWidthFiles",
     [](const fs::path& d) { ForEachFile(d / "DAT", [](const fs::path& f) { fs::remove(f); }); }, false,
     {"21231 ", "The width file DIR/DAT/PAGE", ".DAT cannot be read: it does not exist."}},
    {"BadWidthLine",
     [](const fs::path& d) {
         ForEachFile(d / "DAT", [](const fs::path& f) {
             std::string bytes = ReadAll(f);
             const size_t first = bytes.find("\r\n");
             const size_t second = bytes.find("\r\n", first + 2);
             WriteAll(f, bytes.substr(0, first + 2) + "0 1 zero" + bytes.substr(second));
         });
     },
     false, {"21011 ", "The width file DIR/DAT/PAGE", ".DAT cannot be read: line 2 is not seven numbers."}},
    {"MarkerBeyondTheFields",
     [](const fs::path& d) {
         // The marker goes just before the last closing brace, so it stays inside the document's
         // outer group.
         ForEachFile(d / "RTF", [](const fs::path& f) {
             std::string bytes = ReadAll(f);
             bytes.insert(bytes.rfind('}'), "/$999/");
             WriteAll(f, bytes);
         });
     },
     false, {"21101 ", "The marker /$999/ on page ", " is beyond the page's fields (0 to "}},
    {"DocumentCannotBeWritten", [](const fs::path&) {}, true, {"cannot write DIR/no such folder/out.rtf"}},
};

class PrintDataFault : public ::testing::TestWithParam<Fault> {
protected:
    void SetUp() override {
        // The pid and row name keep concurrent runs and rows apart; damage then touches only this
        // copy, since the reports expect the data beside the program.
        dir = fs::temp_directory_path() / ("tlw_batch_fault_" + std::to_string(::getpid()) + "_" + GetParam().name);
        fs::remove_all(dir);
        fs::create_directories(dir);
        const fs::path bin = TLW_BIN_DIR;
        fs::copy_file(bin / "tallowby-batch", dir / "tallowby-batch");
        fs::copy(bin / "RTF", dir / "RTF", fs::copy_options::recursive);
        fs::copy(bin / "DAT", dir / "DAT", fs::copy_options::recursive);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

std::string Replace(std::string text, const std::string& word, const std::string& by) {
    const size_t at = text.find(word);
    // Only the first occurrence is replaced; "DIR/x" with dir "/t" becomes "/t/x", and a text
    // without the word is returned unchanged.
    return at == std::string::npos ? text : text.replace(at, word.size(), by);
}

TEST_P(PrintDataFault, TheReportNamesTheFileOrMarkerAndNothingIsWritten) {
    const Fault& fault = GetParam();
    fault.damage(dir);
    const fs::path out = fault.outputInMissingFolder ? dir / "no such folder" / "out.rtf" : dir / "out.rtf";
    const std::string client = std::string(TLW_FIXTURES) + "/recalc/small_client.gd6";
    // Every path is single-quoted because "no such folder" holds spaces.
    const std::string command = "'" + (dir / "tallowby-batch").string() + "' print '" + client + "' '" +
                                out.string() + "' --all 2>'" + (dir / "stderr.txt").string() + "'";
    const int raw = std::system(command.c_str());
    const std::string err = ReadAll(dir / "stderr.txt");
    // An end by signal maps to -1, so it can never pass as status 1.
    EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 1) << err;
    EXPECT_FALSE(fs::exists(out));
    for (const std::string& text : fault.expected)
        EXPECT_NE(err.find(Replace(text, "DIR", dir.string())), std::string::npos) << "missing: " << text << "\n" << err;
}

// Test names come from the row names, which must therefore be unique identifiers.
INSTANTIATE_TEST_SUITE_P(Table, PrintDataFault, ::testing::ValuesIn(kFaults),
                         [](const ::testing::TestParamInfo<Fault>& p) { return std::string(p.param.name); });

} // namespace
