// tallowby-batch pdf with a stand-in for the office program that makes a whole PDF at once:
// a lock taken on the output while it converts keeps the old file, and an output that is a
// symbolic link is written through to its target.
#include "files/lock_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace tlw {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class StandInOffice : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("tlw-standin-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir / "work");
        fs::copy_file(std::string(TLW_FIXTURES) + "/recalc/small_client.gd6", dir / "work" / "in.gd6");
    }
    void TearDown() override { fs::remove_all(dir); }

    // The stand-in: writes <outdir>/<document name>.pdf, then runs `extra` (a shell line).
    void MakeOffice(const std::string& extra) const {
        std::ofstream(dir / "soffice") << "#!/bin/sh\n"
                                          "while [ $# -gt 0 ]; do\n"
                                          "  case \"$1\" in --outdir) out=\"$2\"; shift;; *.rtf) doc=\"$1\";; esac\n"
                                          "  shift\n"
                                          "done\n"
                                          "name=$(basename \"$doc\" .rtf)\n"
                                          "printf '%%PDF-1.7 new\\n%%%%EOF\\n' > \"$out/$name.pdf\"\n"
                                       << extra << "\n";
        fs::permissions(dir / "soffice", fs::perms::owner_all);
    }

    int Batch(const std::string& args, std::string* err) const {
        const fs::path errFile = dir / "stderr.txt";
        const std::string command = "cd " + (dir / "work").string() + " && HOME=" + dir.string() +
                                    " TLW_SOFFICE=" + (dir / "soffice").string() + " " + TLW_BIN_DIR +
                                    "/tallowby-batch " + args + " >/dev/null 2>" + errFile.string();
        const int raw = std::system(command.c_str());
        *err = ReadAll(errFile);
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }

    fs::path dir;
};

TEST_F(StandInOffice, APdfLockedWhileItIsConvertedIsNotReplaced) {
    const fs::path out = dir / "work" / "out.pdf";
    std::ofstream(out) << "%PDF-1.4 the one somebody opens\n%%EOF\n";
    // A window opens the PDF while the office program works (this test's process is its owner).
    MakeOffice("printf ',ann," + ThisHostName() + ",12.12.2026 09:30," + std::to_string(::getpid()) + ";\\n' > '" +
               LockFilePath(out.string()) + "'");
    std::string err;
    EXPECT_EQ(Batch("pdf in.gd6 out.pdf --items 1", &err), 1) << err;
    EXPECT_EQ(ReadAll(out), "%PDF-1.4 the one somebody opens\n%%EOF\n");
    EXPECT_NE(err.find("out.pdf is open by ann"), std::string::npos) << err;
    for (const auto& e : fs::directory_iterator(dir / "work"))
        EXPECT_EQ(e.path().filename().string().find(".tallowby-pdf-"), std::string::npos) << "scratch left";
}

TEST_F(StandInOffice, AnOutputThatIsALinkIsWrittenThroughToItsTarget) {
    fs::create_directories(dir / "shared");
    std::ofstream(dir / "shared" / "Ward.pdf") << "%PDF-1.4 old\n%%EOF\n";
    fs::create_symlink("../shared/Ward.pdf", dir / "work" / "out.pdf");
    MakeOffice("");
    std::string err;
    EXPECT_EQ(Batch("pdf in.gd6 out.pdf --items 1", &err), 0) << err;
    EXPECT_TRUE(fs::is_symlink(dir / "work" / "out.pdf"));
    EXPECT_EQ(ReadAll(dir / "shared" / "Ward.pdf"), "%PDF-1.7 new\n%%EOF\n");
}

} // namespace
} // namespace tlw
