// tallowby-batch pdf end to end: the sample client becomes a PDF (PDF/A on request) through
// LibreOffice; a converter that fails or hangs leaves no PDF and no scratch file; many clients
// go through one run, and a damaged one among them is skipped while the others are written.
#include "shell.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

using tlw::e2e::Quote;
using tlw::e2e::Result;
using tlw::e2e::RunShell;

// Looks the program up on PATH through the shell's command -v, whose status is 0 only when it is
// found.
bool Have(const char* program) { return RunShell(std::string("command -v ") + program).status == 0; }

class PdfCommand : public ::testing::Test {
protected:
    void SetUp() override {
        // The directory is named after both the process id and the test name, so tests and
        // concurrent runs never share files.
        dir = fs::temp_directory_path() / ("tlw-pdfcmd-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears anything left by an earlier run with the same process id before the empty tmp,
        // out and stub directories are made.
        fs::remove_all(dir);
        fs::create_directories(dir / "tmp");
        fs::create_directories(dir / "out");
        fs::create_directories(dir / "stub");
        demo = fs::path(TLW_BIN_DIR) / "demo.gd6";
    }
    void TearDown() override { fs::remove_all(dir); }

    // The batch program with a private scratch area, so what it leaves behind can be seen.
    std::string Batch(const std::string& args, const std::string& env = "") const {
        // Assignments placed before the program name apply only to that command, so TMPDIR and any
        // extra env reach the batch program without changing the test's own environment.
        return "cd " + Quote(dir) + " && TMPDIR=" + Quote(dir / "tmp") + " " + env + " " + TLW_BIN_DIR +
               "/tallowby-batch pdf " + args;
    }
    void NeedLibreOffice() {
        // Skips when LibreOffice or either poppler tool needed to inspect the PDF is absent.
        if (!Have("soffice") || !Have("pdfinfo") || !Have("pdftotext")) GTEST_SKIP() << "LibreOffice or poppler missing";
    }
    // Writes a shell script named soffice, made executable by its owner, which the batch program
    // runs instead of LibreOffice when the stub directory comes first on PATH.
    void WriteStub(const std::string& body) {
        const fs::path stub = dir / "stub/soffice";
        std::ofstream(stub) << "#!/bin/sh\n" << body << "\n";
        fs::permissions(stub, fs::perms::owner_all);
    }
    // Everything left in the scratch and output directories; a clean run leaves only the PDFs it
    // was asked for.
    std::vector<std::string> Leftovers() const {
        std::vector<std::string> found;
        for (const fs::path& d : {dir / "tmp", dir / "out"})
            for (const auto& e : fs::directory_iterator(d)) found.push_back(e.path().string());
        return found;
    }

    fs::path dir;
    fs::path demo;
};

TEST_F(PdfCommand, TheSampleClientPrintsEveryPageWithTheWardsName) {
    NeedLibreOffice();
    const fs::path out = dir / "out/Demo client.pdf";
    const Result r = RunShell(Batch(Quote(demo) + " " + Quote(out) + " --all"));
    ASSERT_EQ(r.status, 0) << r.output;
    // pdfinfo pads the "Pages:" label with spaces, so the whole padded text is matched.
    EXPECT_NE(RunShell("pdfinfo " + Quote(out)).output.find("Pages:           81"), std::string::npos);
    // The sample client's ward, on the first page.
    const std::string firstPage = RunShell("pdftotext -l 1 " + Quote(out) + " -").output;
    EXPECT_NE(firstPage.find("Eleanor Margaret Whitcombe"), std::string::npos) << firstPage.substr(0, 600);
    EXPECT_EQ(RunShell("pdfinfo -meta " + Quote(out)).output.find("pdfaid:part"), std::string::npos)
        << "a plain PDF unless PDF/A is asked for";
    // The scratch directory must be empty and the output directory must hold only the PDF.
    EXPECT_EQ(Leftovers(), std::vector<std::string>{out.string()});
}

TEST_F(PdfCommand, PdfAIsIdentifiedInTheMetadata) {
    NeedLibreOffice();
    const fs::path out = dir / "out/a.pdf";
    const Result r = RunShell(Batch(Quote(demo) + " " + Quote(out) + " --items 2,13 --pdfa"));
    ASSERT_EQ(r.status, 0) << r.output;
    const std::string meta = RunShell("pdfinfo -meta " + Quote(out)).output;
    EXPECT_NE(meta.find("<pdfaid:part>2</pdfaid:part>"), std::string::npos) << meta;
}

struct StubCase {
    const char* name;
    const char* body;      // the stub soffice's script
    const char* timeout;   // --timeout, or empty
    const char* reportHas;
};

class FailingConverter : public PdfCommand, public ::testing::WithParamInterface<StubCase> {};

TEST_P(FailingConverter, ExitsOneWithNoPdfAndNoScratchLeft) {
    const StubCase& c = GetParam();
    // The stub first records its own process id, so the test can afterwards look that process up.
    WriteStub(std::string("echo $$ > '") + (dir / "stub/pid").string() + "'\n" + c.body);
    const fs::path out = dir / "out/client.pdf";
    std::string args = Quote(demo) + " " + Quote(out) + " --items 2";
    // An empty timeout string means no --timeout option is passed.
    if (*c.timeout) args += std::string(" --timeout ") + c.timeout;
    // Putting the stub directory ahead of the usual PATH makes the batch program find the stub
    // before any installed LibreOffice.
    const Result r = RunShell(Batch(args, "PATH=" + Quote(dir / "stub") + ":\"$PATH\""));
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find(c.reportHas), std::string::npos) << r.output;
    EXPECT_FALSE(fs::exists(out));
    EXPECT_TRUE(Leftovers().empty()) << Leftovers().front();
    // The stub is no longer running.
    std::ifstream pidFile(dir / "stub/pid");
    pid_t pid = 0;
    ASSERT_TRUE(pidFile >> pid);
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    // The state letter follows the ") " that closes the command name, found with rfind since the
    // name itself may contain ')'; if the process is gone the file cannot be read and nothing is
    // checked.
    if (std::getline(stat, line)) EXPECT_NE(line.substr(line.rfind(')') + 2, 1), "S") << "the stub still sleeps";
}

// The first stub fails outright, the second leaves a partial PDF in the directory named after
// --outdir and then fails, and the third sleeps past a 2-second limit; each report must contain
// its given text.
INSTANTIATE_TEST_SUITE_P(
    Stubs, FailingConverter,
    ::testing::Values(
        StubCase{"exits_1", "echo 'Error: source file could not be loaded' >&2; exit 1", "", "21510"},
        StubCase{"writes_half_a_pdf_and_fails",
                 "for a in \"$@\"; do case \"$prev\" in --outdir) printf '%%PDF-1.7 half' > \"$a/client.pdf\";; esac; prev=$a; done; exit 1",
                 "", "exit status 1"},
        StubCase{"hangs_past_the_limit", "sleep 300", "2", "21520"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(PdfCommand, ManyClientsInOneRunSkipADamagedOne) {
    NeedLibreOffice();
    fs::copy_file(demo, dir / "First.gd6");
    fs::copy_file(demo, dir / "Second.gd6");
    // A copy of the sample client that ends early, as a file cut short by a full disk.
    {
        std::ifstream in(demo, std::ios::binary);
        std::string whole((std::istreambuf_iterator<char>(in)), {});
        // Keeping only the first half of the bytes gives a client file that ends early.
        std::ofstream(dir / "Broken.gd6", std::ios::binary) << whole.substr(0, whole.size() / 2);
    }
    const Result r = RunShell(Batch("--out-dir " + Quote(dir / "out") + " --items 2,13 " + Quote(dir / "First.gd6") +
                                    " " + Quote(dir / "Broken.gd6") + " " + Quote(dir / "Second.gd6")));
    // The run exits 1 because one client failed, yet the others are still written.
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find("Broken.gd6"), std::string::npos) << r.output;
    for (const char* name : {"First.pdf", "Second.pdf"}) {
        EXPECT_TRUE(fs::exists(dir / "out" / name)) << name << "\n" << r.output;
        EXPECT_NE(RunShell("pdfinfo " + Quote(dir / "out" / name)).output.find("Pages:"), std::string::npos);
    }
    EXPECT_FALSE(fs::exists(dir / "out/Broken.pdf"));
    // Exactly the two good PDFs remain; nothing from the broken client or the scratch area is
    // left.
    EXPECT_EQ(Leftovers().size(), 2u) << ::testing::PrintToString(Leftovers());
}

TEST_F(PdfCommand, WrongUsageExitsTwo) {
    // Each argument list is malformed, and every one must exit 2; none of these runs needs
    // LibreOffice.
    for (const char* args : {"", "--all", "a.gd6 --all", "a.gd6 b.pdf", "a.gd6 b.pdf --items 0", "a.gd6 b.pdf --all --bogus",
                             "--out-dir x --all", "a.gd6 b.pdf --all --timeout no"}) {
        EXPECT_EQ(RunShell(Batch(args)).status, 2) << args;
    }
}

} // namespace
