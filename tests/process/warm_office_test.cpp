// The warm office: a real conversion through it, and every way it can fail still giving a
// correct PDF through the one-shot conversion with nothing left running or on disk.
#include "warm_office.h"

#include "output/pdf_export.h"
#include "run_process.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using tlw::process::WarmOffice;

namespace {

// Makes a fresh directory from the XXXXXX pattern with mkdtemp and removes it with everything
// inside when the object goes out of scope; the error_code overload keeps the destructor from
// throwing if removal fails.
struct TempDir {
    fs::path path;
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "warm-test-XXXXXX").string();
        path = ::mkdtemp(pattern.data());
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

void WriteFile(const fs::path& p, const std::string& text, bool executable = false) {
    std::ofstream(p) << text;
    if (executable) fs::permissions(p, fs::perms::owner_all, fs::perm_options::add);
}

// A minimal RTF document with one font and the words as one paragraph; it is the conversion's
// input, and the tests look for its words in the PDF text.
fs::path WriteRtf(const fs::path& dir, const std::string& name, const std::string& words) {
    const fs::path p = dir / (name + ".rtf");
    WriteFile(p, "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Liberation Serif;}}\\f0\\fs24 " + words + "\\par}");
    return p;
}

std::string PdfText(const fs::path& pdf) {
    // pdftotext writes to standard output when given "-", so the text comes back in the run's
    // output.
    const auto out = tlw::process::Run({"pdftotext", pdf.string(), "-"}, 30s);
    return out.output;
}

// Processes (not zombies) in the process group.
int LiveInGroup(pid_t group) {
    int count = 0;
    DIR* dir = ::opendir("/proc");
    while (dirent* e = ::readdir(dir)) {
        if (e->d_name[0] < '0' || e->d_name[0] > '9') continue;
        std::ifstream in(std::string("/proc/") + e->d_name + "/stat");
        std::string stat;
        std::getline(in, stat);
        // The command name in parentheses may hold blanks or brackets, so state, parent and group
        // are read after the last ')'.
        const size_t close = stat.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream rest(stat.substr(close + 1));
        std::string state;
        long ppid = 0, pgrp = 0;
        rest >> state >> ppid >> pgrp;
        // Zombies are skipped: an ended child can linger as one until reaped, and counting it
        // would make the group look alive.
        if (pgrp == group && state != "Z") ++count;
    }
    ::closedir(dir);
    return count;
}

// The office's pipe socket files of the warm offices a process started.
int PipeFilesOf(pid_t owner) {
    int count = 0;
    // The name is made of the user id and the owning process id, so only sockets of warm offices
    // that process started are counted; rfind(prefix, 0) == 0 tests that a name starts with the
    // prefix.
    const std::string prefix = "OSL_PIPE_" + std::to_string(::getuid()) + "_tallowby-" + std::to_string(owner) + "-";
    for (const auto& e : fs::directory_iterator("/tmp"))
        if (e.path().filename().string().rfind(prefix, 0) == 0) ++count;
    return count;
}

// Tests that need a real conversion skip unless an office program is found and python3 exists.
bool HaveOffice() { return !tlw::FindOfficeProgram().empty() && fs::exists("/usr/bin/python3"); }

// The one-shot runner, counting its runs.
struct CountingRunner {
    int runs = 0;
    tlw::ProcessRunner Get() {
        // The lambda captures this, so the runner must outlive every call; each call counts one
        // one-shot run, which tests check to learn whether the fallback was used.
        return [this](const std::vector<std::string>& argv, std::chrono::milliseconds limit) {
            ++runs;
            return tlw::process::Run(argv, limit);
        };
    }
};

} // namespace

TEST(WarmOffice, ConvertsWithoutAOneShotRunAndLeavesNothingWhenStopped) {
    if (!HaveOffice()) GTEST_SKIP() << "no office program";
    TempDir dir;
    const fs::path rtf = WriteRtf(dir.path, "letters", "Guardianship of Quillon Ashby");
    WarmOffice warm;
    ASSERT_TRUE(warm.WaitReady());
    // The converter's pid serves as the id of the process group the warm office runs in.
    const pid_t group = warm.ConverterPid();
    const std::string profile = warm.ProfileDir();
    EXPECT_TRUE(fs::is_directory(profile));
    EXPECT_GT(warm.ResidentKiB(), 10000);  // the office itself, not just the converter
    const auto sockets = warm.Sockets();
    EXPECT_FALSE(sockets.empty());
    for (const std::string& s : sockets) EXPECT_TRUE(fs::exists(s)) << s;

    CountingRunner runner;
    tlw::PdfOptions options;
    // The warm hook routes each conversion through the running office, limited to 60 s.
    options.warm = [&](const std::string& doc, const std::string& pdf, bool pdfa) {
        return warm.Convert(doc, pdf, pdfa, 60s);
    };
    std::vector<tlw::ErrorReport> failures;
    // Both plain PDF and PDF/A are converted by the same warm office.
    for (bool pdfa : {false, true}) {
        options.pdfa = pdfa;
        const fs::path pdf = dir.path / (pdfa ? "a.pdf" : "plain.pdf");
        const auto written = tlw::ConvertToPdf({{rtf.string(), pdf.string()}}, options, runner.Get(), &failures);
        ASSERT_TRUE(written[0]);
        EXPECT_NE(PdfText(pdf).find("Quillon Ashby"), std::string::npos);
    }
    // No one-shot run means both PDFs came from the warm office.
    EXPECT_EQ(runner.runs, 0);
    EXPECT_TRUE(failures.empty());
    EXPECT_EQ(warm.ConverterPid(), group);  // the same process served both

    // After Stop there must be no live process in the group, no profile, no pipe file of this
    // process and none of the listed sockets.
    warm.Stop();
    EXPECT_EQ(LiveInGroup(group), 0);
    EXPECT_FALSE(fs::exists(profile));
    EXPECT_EQ(PipeFilesOf(::getpid()), 0);
    for (const std::string& s : sockets) EXPECT_FALSE(fs::exists(s)) << s;  // no socket left in /tmp
}

// A stand-in that fails in one way: either an office program given to the real converter, or
// a converter that speaks the protocol and then misbehaves.
struct Failure {
    const char* name;
    const char* office;     // a shell script standing in for the office, or empty
    const char* converter;  // a shell script standing in for the converter, or empty
};

class WarmOfficeFailure : public ::testing::TestWithParam<Failure> {};

TEST_P(WarmOfficeFailure, FallsBackToTheOneShotConversionAndLeavesNothing) {
    if (!HaveOffice()) GTEST_SKIP() << "no office program";
    const Failure& f = GetParam();
    TempDir dir;
    WarmOffice::Settings settings;
    settings.startLimit = 3s;
    // An empty script keeps the default program for that part, so each case replaces only the
    // office or only the converter.
    if (*f.office) {
        settings.office = (dir.path / "office").string();
        WriteFile(settings.office, std::string("#!/bin/sh\n") + f.office + "\n", true);
    }
    if (*f.converter) settings.converter = {"/bin/sh", "-c", f.converter, "converter"};
    WarmOffice warm(settings);
    warm.Start();
    const pid_t group = warm.ConverterPid();
    ASSERT_GT(group, 0);

    const fs::path rtf = WriteRtf(dir.path, "order", "Letters of Guardianship issued to Bramwell Fenn");
    const fs::path pdf = dir.path / "order.pdf";
    CountingRunner runner;
    tlw::PdfOptions options;
    options.warm = [&](const std::string& doc, const std::string& out, bool pdfa) {
        return warm.Convert(doc, out, pdfa, 3s);
    };
    std::vector<tlw::ErrorReport> failures;
    const auto written = tlw::ConvertToPdf({{rtf.string(), pdf.string()}}, options, runner.Get(), &failures);
    ASSERT_TRUE(written[0]);
    EXPECT_TRUE(failures.empty());
    // Exactly one one-shot run: the warm conversion failed and the fallback produced the PDF.
    EXPECT_EQ(runner.runs, 1);
    EXPECT_NE(PdfText(pdf).find("Bramwell Fenn"), std::string::npos);
    // Only the PDF is left in the folder: no scratch or partial file.
    int files = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.path)) ++files;
    EXPECT_EQ(files, *f.office ? 3 : 2);

    // After the failure the warm office is stopped: nothing left alive in its group, no profile
    // path and no pipe file.
    EXPECT_FALSE(warm.Running());
    EXPECT_EQ(LiveInGroup(group), 0);
    EXPECT_TRUE(warm.ProfileDir().empty());
    EXPECT_EQ(PipeFilesOf(::getpid()), 0);
    // The next request starts it again.
    EXPECT_FALSE(warm.Convert(rtf.string(), (dir.path / "again.pdf").string(), false, 1s));
    EXPECT_TRUE(warm.Running());
    warm.Stop();
}

INSTANTIATE_TEST_SUITE_P(
    StandIns, WarmOfficeFailure,
    ::testing::Values(
        Failure{"OfficeRefusesThePipe", "exit 1", ""},
        Failure{"OfficeNeverListens", "exec sleep 1000", ""},
        Failure{"ConverterDiesInTheMiddle", "", "echo ready; read line; sleep 0.2; kill -9 $$"},
        Failure{"ConverterHangs", "", "echo ready; read line; exec sleep 1000"},
        Failure{"ConverterWritesAPartialFile", "",
                "echo ready; read line; out=${line#*\t}; printf '%%PDF-1.4 partial' > \"$out\"; echo 'fail stopped'"},
        Failure{"ConverterIsMissing", "", "exec /nonexistent/converter"}),
    [](const ::testing::TestParamInfo<Failure>& p) { return std::string(p.param.name); });

// A program whose whole session was killed leaves the profile and the pipe socket of its warm
// office: the next warm office removes them, and never those of a program still running.
TEST(WarmOffice, RemovesWhatAWarmOfficeOfAnEndedProgramLeft) {
    // A child that exits at once and is reaped gives a pid known to have ended.
    const pid_t gone = ::fork();
    if (gone == 0) ::_exit(0);
    ::waitpid(gone, nullptr, 0);
    const fs::path deadProfile = fs::temp_directory_path() / ("tallowby-warm-" + std::to_string(gone) + "-AbCdEf");
    // The parent of the test process is still running, so the profile named after it must survive
    // the cleanup.
    const fs::path liveProfile = fs::temp_directory_path() / ("tallowby-warm-" + std::to_string(::getppid()) + "-AbCdEf");
    const fs::path deadSocket =
        fs::path("/tmp") / ("OSL_PIPE_" + std::to_string(::getuid()) + "_tallowby-" + std::to_string(gone) + "-12345");
    fs::create_directories(deadProfile / "user");
    fs::create_directories(liveProfile);
    WriteFile(deadProfile / ".lock", "lock");
    WriteFile(deadSocket, "");

    WarmOffice::Settings settings;
    settings.converter = {"/bin/sh", "-c", "exit 0", "converter"};
    settings.office = "/bin/true";
    WarmOffice warm(settings);
    warm.Start();
    EXPECT_FALSE(fs::exists(deadProfile));
    EXPECT_FALSE(fs::exists(deadSocket));
    EXPECT_TRUE(fs::exists(liveProfile));
    warm.Stop();
    // The live profile was made by the test, so the test removes it.
    fs::remove_all(liveProfile);
}

TEST(WarmOffice, GivesUpAfterRepeatedFailures) {
    WarmOffice::Settings settings;
    settings.converter = {"/bin/sh", "-c", "exit 3", "converter"};
    settings.office = "/bin/true";
    // maxFailures is 2, and four failing calls are made before GivenUp is checked.
    settings.maxFailures = 2;
    WarmOffice warm(settings);
    for (int i = 0; i < 4; ++i) warm.Convert("/tmp/x.rtf", "/tmp/x.pdf", false, 2s);
    EXPECT_TRUE(warm.GivenUp());
    // Once given up, Convert returns false and nothing is left running.
    EXPECT_FALSE(warm.Convert("/tmp/x.rtf", "/tmp/x.pdf", false, 2s));
    EXPECT_FALSE(warm.Running());
}

TEST(WarmOffice, EndsWithItsOwnerEvenWhenTheOwnerIsKilled) {
    if (!HaveOffice()) GTEST_SKIP() << "no office program";
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    // The child owns a warm office, sends its converter pid, profile and sockets as one line
    // through the pipe, then waits in pause until killed.
    const pid_t owner = ::fork();
    if (owner == 0) {
        ::close(report[0]);
        WarmOffice warm;
        const bool ready = warm.WaitReady();
        // A failed start sends 0 as the pid, which the parent's ASSERT_GT catches.
        std::string line = std::to_string(ready ? warm.ConverterPid() : 0) + " " + warm.ProfileDir();
        for (const std::string& s : warm.Sockets()) line += " " + s;
        line += "\n";
        (void)!::write(report[1], line.data(), line.size());
        ::pause();
        ::_exit(0);
    }
    ::close(report[1]);
    std::string line;
    char c;
    while (::read(report[0], &c, 1) == 1 && c != '\n') line += c;
    ::close(report[0]);
    // The line is read as pid, profile, then any number of socket paths.
    std::istringstream in(line);
    pid_t group = 0;
    std::string profile;
    in >> group >> profile;
    std::vector<std::string> sockets;
    for (std::string s; in >> s;) sockets.push_back(s);
    ASSERT_GT(group, 0);
    ASSERT_FALSE(sockets.empty());
    ASSERT_TRUE(fs::is_directory(profile));
    ASSERT_GT(LiveInGroup(group), 1);  // the converter and the office

    ::kill(owner, SIGKILL);
    ::waitpid(owner, nullptr, 0);
    // Polls up to 150 times 100 ms, 15 s in all, for the group to empty and the profile to vanish
    // after the owner was killed outright.
    for (int i = 0; i < 150 && (LiveInGroup(group) > 0 || fs::exists(profile)); ++i) std::this_thread::sleep_for(100ms);
    EXPECT_EQ(LiveInGroup(group), 0);
    EXPECT_FALSE(fs::exists(profile));
    EXPECT_EQ(PipeFilesOf(owner), 0);
    for (const std::string& s : sockets) EXPECT_FALSE(fs::exists(s)) << s;
}
