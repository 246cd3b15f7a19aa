// The PDF conversion's rules, with the office program played by a script of outcomes: the
// command line, the PDF put in place only when whole, nothing left behind, and one report
// per failure naming the step and the file.
#include "errors/report_error.h"
#include "output/pdf_export.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace tlw {
namespace {

namespace fs = std::filesystem;

// Each test gets a fresh folder holding two small RTF inputs and an "out" folder for the PDFs. The
// office program's part is played by the run callback that each test hands to ConvertToPdf.
class PdfExportTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name keep this folder apart from other test processes and
        // from the other tests of this suite.
        dir = fs::temp_directory_path() / ("tlw-pdfexport-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears whatever a run that stopped before TearDown left behind, so OutFiles sees only
        // this test's files.
        fs::remove_all(dir);
        fs::create_directories(dir / "out");
        // The tests below convert these inputs, and their stems "a" and "b" decide the PDF names
        // that the fake office program writes.
        for (const char* name : {"a.rtf", "b.rtf"}) std::ofstream(dir / name) << "{\\rtf1 x}";
        // The run callback stands in for starting this program; the path itself appears in the
        // report of the cannot_be_started case below.
        options.office = "/fake/soffice";
    }
    void TearDown() override { fs::remove_all(dir); }

    // Files left in the output folder, hidden ones included.
    std::vector<std::string> OutFiles() const {
        std::vector<std::string> names;
        // directory_iterator lists dot files too, so a hidden scratch file left in the output
        // folder makes the comparisons fail.
        for (const auto& e : fs::directory_iterator(dir / "out")) names.push_back(e.path().filename().string());
        // Sorting lets the expected lists be written in name order, whatever order the folder
        // yields.
        std::sort(names.begin(), names.end());
        return names;
    }
    // The value after "--outdir" in a command line.
    static fs::path OutDir(const std::vector<std::string>& argv) {
        // Stopping one short of the end means a trailing "--outdir" with no value is never read
        // past; in that case the empty path comes back.
        for (size_t i = 0; i + 1 < argv.size(); ++i)
            if (argv[i] == "--outdir") return argv[i + 1];
        return {};
    }

    fs::path dir;
    PdfOptions options;
    // Every argv the run callback was given, in call order, so a test can count the office runs.
    std::vector<std::vector<std::string>> calls;
};

// PdfConversionCommand takes the program, the profile folder, the output folder, whether PDF/A is
// wanted and the documents, and returns the argv.
TEST_F(PdfExportTest, TheCommandLineUsesAProfileOfItsOwnAndAsksForTagsAndPdfA) {
    // The filter options are left without their closing brace because the two cases end
    // differently.
    const std::string tagged = R"({"UseTaggedPDF":{"type":"boolean","value":"true"},)"
                               R"("ExportBookmarks":{"type":"boolean","value":"true"},)"
                               R"("PDFUACompliance":{"type":"boolean","value":"true"})";
    // The space in the profile path must come out as %20 in the file URL. The argv is eight fixed
    // words followed by one word per document.
    const auto plain = PdfConversionCommand("soffice", "/tmp/p 1", "/out", false, {"/d/x.rtf"});
    const std::vector<std::string> expected = {"soffice", "-env:UserInstallation=file:///tmp/p%201", "--headless",
                                               "--norestore", "--convert-to", "pdf:writer_pdf_Export:" + tagged + "}",
                                               "--outdir", "/out", "/d/x.rtf"};
    EXPECT_EQ(plain, expected);
    const auto pdfa = PdfConversionCommand("soffice", "/tmp/p", "/out", true, {"/d/x.rtf", "/d/y.rtf"});
    // When PDF/A is asked for, the version setting is appended before the closing brace.
    EXPECT_EQ(pdfa[5], "pdf:writer_pdf_Export:" + tagged + R"(,"SelectPdfVersion":{"type":"long","value":"2"}})");
    // Eight fixed words plus two documents make 10.
    EXPECT_EQ(pdfa.size(), 10u);
}

TEST_F(PdfExportTest, EachPdfIsRenamedIntoPlaceAndNothingElseStays) {
    ErrorRecorder errors;
    std::string profile;
    // The fake office program records its argv and the profile it was given. It then writes a
    // whole PDF for each input into whatever folder --outdir names.
    auto run = [&](const std::vector<std::string>& argv, std::chrono::milliseconds) {
        calls.push_back(argv);
        profile = argv[1].substr(std::string("-env:UserInstallation=file://").size());
        // The profile must exist while the office program runs.
        EXPECT_TRUE(fs::is_directory(profile));
        // Like the real program, the fake names each PDF after its input's stem, so a.pdf and
        // b.pdf are written; the test then expects them under A.pdf and B.pdf.
        for (const char* stem : {"a", "b"}) std::ofstream(OutDir(argv) / (std::string(stem) + ".pdf")) << "%PDF-1.7 ...\n%%EOF\n";
        // The three fields are status, exit code and the program's output; here the run exits
        // cleanly.
        return ProcessOutcome{ProcessOutcome::Status::Exited, 0, ""};
    };
    const auto written = ConvertToPdf({{(dir / "a.rtf").string(), (dir / "out/A.pdf").string()},
                                       {(dir / "b.rtf").string(), (dir / "out/B.pdf").string()}},
                                      options, run);
    EXPECT_EQ(written, (std::vector<bool>{true, true}));
    EXPECT_EQ(calls.size(), 1u) << "one run for documents going to one folder";
    // Only the final names remain: the folder that --outdir pointed to leaves nothing here.
    EXPECT_EQ(OutFiles(), (std::vector<std::string>{"A.pdf", "B.pdf"}));
    EXPECT_TRUE(LooksLikePdf((dir / "out/A.pdf").string()));
    EXPECT_FALSE(fs::exists(profile)) << "the run's profile is removed";
    EXPECT_TRUE(errors.Empty());
}

// The office program writes a whole PDF for the one job.
ProcessOutcome WritesAPdf(const std::vector<std::string>& argv) {
    fs::path out;
    for (size_t i = 0; i + 1 < argv.size(); ++i)
        if (argv[i] == "--outdir") out = argv[i + 1];
    // The fake always writes a.pdf, so it serves only jobs whose document is a.rtf.
    std::ofstream(out / "a.pdf") << "%PDF-1.7 new\n%%EOF\n";
    return ProcessOutcome{ProcessOutcome::Status::Exited, 0, ""};
}

// Reads the whole file into a string; a file that cannot be opened gives an empty string.
std::string Contents(const fs::path& p) {
    std::ifstream in(p);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// mayReplace is asked about the final name only once the new PDF exists. A false answer keeps the
// earlier file and drops the new one.
TEST_F(PdfExportTest, APdfOpenedWhileTheOfficeProgramWorkedIsKept) {
    const fs::path final = dir / "out/Client.pdf";
    // This is the earlier PDF, whose bytes must survive the conversion.
    std::ofstream(final) << "%PDF-1.4 the PDF somebody opened\n%%EOF\n";
    std::vector<std::string> asked;
    options.mayReplace = [&](const std::string& pdf) {
        asked.push_back(pdf);
        return false;  // the window took its lock during the conversion
    };
    ErrorRecorder errors;
    const auto written = ConvertToPdf({{(dir / "a.rtf").string(), final.string()}}, options,
                                      [](const auto& argv, auto) { return WritesAPdf(argv); });
    EXPECT_EQ(written, std::vector<bool>{false});
    EXPECT_EQ(asked, std::vector<std::string>{final.string()}) << "asked once, after the conversion";
    EXPECT_EQ(Contents(final), "%PDF-1.4 the PDF somebody opened\n%%EOF\n");
    // Apart from the kept PDF nothing stays: neither the new PDF nor a scratch folder.
    EXPECT_EQ(OutFiles(), std::vector<std::string>{"Client.pdf"}) << "no scratch stays";
}

TEST_F(PdfExportTest, AFinalNameThatIsALinkIsWrittenThroughToItsTarget) {
    fs::create_directories(dir / "shared");
    const fs::path target = dir / "shared/Client.pdf";
    std::ofstream(target) << "%PDF-1.4 old\n%%EOF\n";
    // The final name is a link into another folder. Replacing it must write the target and leave
    // the link in place.
    fs::create_symlink(target, dir / "out/Client.pdf");
    std::vector<std::string> asked;
    options.mayReplace = [&](const std::string& pdf) {
        asked.push_back(pdf);
        return true;
    };
    const auto written = ConvertToPdf({{(dir / "a.rtf").string(), (dir / "out/Client.pdf").string()}}, options,
                                      [](const auto& argv, auto) { return WritesAPdf(argv); });
    EXPECT_EQ(written, std::vector<bool>{true});
    EXPECT_TRUE(fs::is_symlink(dir / "out/Client.pdf")) << "the link stays a link";
    EXPECT_EQ(Contents(target), "%PDF-1.7 new\n%%EOF\n");
    // mayReplace is handed the link's target, not the link's own path.
    EXPECT_EQ(asked, std::vector<std::string>{target.string()}) << "the lock is looked for beside the target";
    // Only the target's own name may appear in the target's folder, so any scratch file written
    // beside the target must be gone afterwards.
    for (const auto& e : fs::directory_iterator(dir / "shared"))
        EXPECT_EQ(e.path().filename(), "Client.pdf") << "no scratch stays beside the target";
}

TEST_F(PdfExportTest, AReplacedPdfKeepsItsModeAndAWriteProtectedOneStays) {
    const fs::path kept = dir / "out/Kept.pdf", locked = dir / "out/Locked.pdf";
    std::ofstream(kept) << "%PDF-1.4 old\n%%EOF\n";
    // Sets mode 0640; the test expects the replacement to carry the same mode.
    fs::permissions(kept, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    std::ofstream(locked) << "%PDF-1.4 filed with the court\n%%EOF\n";
    // Sets mode 0444, read-only for everyone, so this file must not be replaced.
    fs::permissions(locked, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    ErrorRecorder errors;
    auto run = [&](const std::vector<std::string>& argv, std::chrono::milliseconds) {
        // One run writes both PDFs, because both jobs go to the same folder.
        for (const char* stem : {"a", "b"}) std::ofstream(OutDir(argv) / (std::string(stem) + ".pdf")) << "%PDF-1.7\n%%EOF\n";
        return ProcessOutcome{ProcessOutcome::Status::Exited, 0, ""};
    };
    const auto written =
        ConvertToPdf({{(dir / "a.rtf").string(), kept.string()}, {(dir / "b.rtf").string(), locked.string()}}, options, run);
    // The second job fails on its own while the first still succeeds.
    EXPECT_EQ(written, (std::vector<bool>{true, false}));
    EXPECT_EQ(fs::status(kept).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(Contents(locked), "%PDF-1.4 filed with the court\n%%EOF\n");
    // Exactly one report is expected, and it is for the write-protected file alone.
    ASSERT_EQ(errors.Codes(), std::vector<int>{21530});
    EXPECT_NE(errors.Reports()[0].detail.find("write-protected"), std::string::npos) << errors.Reports()[0].detail;
    EXPECT_EQ(OutFiles(), (std::vector<std::string>{"Kept.pdf", "Locked.pdf"}));
}

// A PDF the warm office made is put in place by the same rules as one of the one-shot run:
// through a link (which stays), keeping the replaced PDF's mode, asking about a lock, and
// never over a FIFO or a write-protected file.
TEST_F(PdfExportTest, APdfOfTheWarmOfficeIsPutInPlaceByTheSameRules) {
    fs::create_directories(dir / "shared");
    const fs::path target = dir / "shared/A.pdf";
    std::ofstream(target) << "%PDF-1.4 old\n%%EOF\n";
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    fs::create_symlink(target, dir / "out/A.pdf");
    // A FIFO sits under the second final name. Contents is never called on it, because opening a
    // FIFO for reading blocks until a writer comes.
    ASSERT_EQ(::mkfifo((dir / "out/B.pdf").c_str(), 0666), 0);
    std::vector<std::string> asked;
    options.mayReplace = [&](const std::string& pdf) {
        asked.push_back(pdf);
        return true;
    };
    // The warm office converts one document straight to the given path and reports success. It
    // serves both jobs here, so the run callback must stay unused.
    options.warm = [](const std::string&, const std::string& pdf, bool) {
        std::ofstream(pdf) << "%PDF-1.7 warm\n%%EOF\n";
        return true;
    };
    ErrorRecorder errors;
    const auto written = ConvertToPdf({{(dir / "a.rtf").string(), (dir / "out/A.pdf").string()},
                                       {(dir / "b.rtf").string(), (dir / "out/B.pdf").string()}},
                                      options, [](const auto&, auto) {
                                          ADD_FAILURE() << "the one-shot run is not needed";
                                          return ProcessOutcome{};
                                      });
    EXPECT_EQ(written, (std::vector<bool>{true, false}));
    EXPECT_TRUE(fs::is_symlink(dir / "out/A.pdf")) << "the link stays a link";
    EXPECT_EQ(Contents(target), "%PDF-1.7 warm\n%%EOF\n");
    EXPECT_EQ(fs::status(target).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // This uses find rather than equality, because only the presence of the target among the paths
    // asked about is checked.
    EXPECT_NE(std::find(asked.begin(), asked.end(), target.string()), asked.end())
        << "the lock is looked for beside the target";
    // The FIFO's job fails, and the FIFO itself is left as it was.
    EXPECT_TRUE(fs::is_fifo(dir / "out/B.pdf")) << "the FIFO is not replaced by a file";
    ASSERT_EQ(errors.Codes(), std::vector<int>{21530});
    EXPECT_NE(errors.Reports()[0].detail.find("is a FIFO, not a regular file"), std::string::npos)
        << errors.Reports()[0].detail;
    EXPECT_EQ(OutFiles(), (std::vector<std::string>{"A.pdf", "B.pdf"})) << "no scratch stays";
}

// A set saved one file per form: the warm office makes every part from one read of the
// whole; when it cannot, each part's own document is converted, and nothing of the failed set
// is left behind.
TEST_F(PdfExportTest, ThePartsOfOneWholeAreMadeFromOneReadOfIt) {
    const std::string whole = (dir / "forms.rtf").string();
    // Two jobs that name the same whole and their page ranges within it, as in a set saved one
    // file per form.
    std::vector<PdfJob> jobs(2);
    jobs[0].document = (dir / "form1.rtf").string();
    jobs[0].pdf = (dir / "out/15.8 Guardian's Account.pdf").string();
    jobs[1].document = (dir / "form2.rtf").string();
    jobs[1].pdf = (dir / "out/15.81 Bank.pdf").string();
    // The shared whole is what groups the two jobs into one warmParts call.
    jobs[0].whole = jobs[1].whole = whole;
    // Pages count from 1: the first form takes pages 1 and 2, and the second takes page 3.
    jobs[0].firstPage = 1, jobs[0].pageCount = 2;
    jobs[1].firstPage = 3, jobs[1].pageCount = 1;

    std::vector<std::string> asked;
    // Logs the whole it is given, then logs each part as its file name and range, and writes each
    // part.
    options.warmParts = [&](const std::string& document, const std::vector<PdfPages>& parts, bool) {
        asked.push_back(document);
        for (const PdfPages& p : parts) {
            // The expected log shows part files named after each job's document (form1.pdf,
            // form2.pdf), not after the final PDF. Job 0, with firstPage 1 and pageCount 2, logs
            // "form1.pdf 1+2".
            asked.push_back(fs::path(p.pdf).filename().string() + " " + std::to_string(p.firstPage) + "+" +
                            std::to_string(p.pageCount));
            std::ofstream(p.pdf) << "%PDF-1.7 part\n%%EOF\n";
        }
        return true;
    };
    // This must not be called while warmParts succeeds.
    options.warm = [](const std::string&, const std::string&, bool) {
        ADD_FAILURE() << "no part is converted on its own";
        return false;
    };
    // Both rounds share this callback: the one-shot run must never be reached while warm or
    // warmParts serve.
    const auto noOneShot = [](const auto&, auto) {
        ADD_FAILURE() << "the one-shot run is not needed";
        return ProcessOutcome{};
    };
    EXPECT_EQ(ConvertToPdf(jobs, options, noOneShot), (std::vector<bool>{true, true}));
    EXPECT_EQ(asked, (std::vector<std::string>{whole, "form1.pdf 1+2", "form2.pdf 3+1"}));
    EXPECT_EQ(Contents(dir / "out/15.81 Bank.pdf"), "%PDF-1.7 part\n%%EOF\n");

    // The warm office fails halfway: the part it wrote is not kept, and each part is made from
    // its own document.
    std::vector<std::string> single;
    // Writes only the first part, then reports failure.
    options.warmParts = [](const std::string&, const std::vector<PdfPages>& parts, bool) {
        std::ofstream(parts[0].pdf) << "%PDF-1.7 half\n%%EOF\n";
        return false;
    };
    // The fallback converts each job's own document alone, and the log records the order, form1
    // before form2.
    options.warm = [&single](const std::string& document, const std::string& pdf, bool) {
        single.push_back(fs::path(document).filename().string());
        std::ofstream(pdf) << "%PDF-1.7 own\n%%EOF\n";
        return true;
    };
    EXPECT_EQ(ConvertToPdf(jobs, options, noOneShot), (std::vector<bool>{true, true}));
    EXPECT_EQ(single, (std::vector<std::string>{"form1.rtf", "form2.rtf"}));
    EXPECT_EQ(Contents(dir / "out/15.8 Guardian's Account.pdf"), "%PDF-1.7 own\n%%EOF\n");
    // The half-made part from warmParts is gone; only the two finished PDFs remain.
    EXPECT_EQ(OutFiles(), (std::vector<std::string>{"15.8 Guardian's Account.pdf", "15.81 Bank.pdf"}))
        << "no scratch stays";
}

// One way the office run can end: what it leaves behind and which report is expected.
struct FailureCase {
    const char* name;
    ProcessOutcome::Status status;
    int exitCode;
    const char* partial;  // what the office program leaves in its output folder, or nullptr
    int code;            // the report, or 0 for none
    // The text the report's detail must contain; it is unused when code is 0.
    const char* detailHas;
};

// Deriving from PdfExportTest gives the parameterised test the same folder, inputs and options.
class PdfFailureTest : public PdfExportTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(PdfFailureTest, NoPdfUnderTheFinalNameNoScratchAndOneReport) {
    const FailureCase& c = GetParam();
    const fs::path final = dir / "out/Client.pdf";
    // The earlier PDF, which every failure must leave as it is.
    std::ofstream(final) << "%PDF-1.4 the earlier PDF";
    ErrorRecorder errors;
    auto run = [&](const std::vector<std::string>& argv, std::chrono::milliseconds) {
        // Any leftover is written as a.pdf, the name a real run would give the output for a.rtf.
        if (c.partial) std::ofstream(OutDir(argv) / "a.pdf") << c.partial;
        // Every case uses the same output text; the cases differ in status, exit code and
        // leftover.
        return ProcessOutcome{c.status, c.exitCode, "Error: source file could not be loaded\n"};
    };
    // Three seconds; the time-out case expects to find the limit in its report as "3 s: ".
    options.limit = std::chrono::seconds(3);
    const auto written = ConvertToPdf({{(dir / "a.rtf").string(), final.string()}}, options, run);
    EXPECT_EQ(written, std::vector<bool>{false});
    EXPECT_EQ(OutFiles(), std::vector<std::string>{"Client.pdf"}) << "no scratch folder or partial file stays";
    std::ifstream in(final);
    std::string kept((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(kept, "%PDF-1.4 the earlier PDF") << "the file under the final name is untouched";
    // A cancelled run ends with no report at all, even though it left a whole PDF behind.
    if (c.code == 0) {
        EXPECT_TRUE(errors.Empty());
    } else {
        ASSERT_EQ(errors.Codes(), std::vector<int>{c.code});
        EXPECT_NE(errors.Reports()[0].detail.find(c.detailHas), std::string::npos) << errors.Reports()[0].detail;
        EXPECT_EQ(errors.Reports()[0].InstructionDigit(), 0) << "a PDF is no printer's work: no word of the printer";
    }
}

// Every case expects the final name untouched and no scratch left. The PDF cut before its trailer
// has no "%%EOF", so it is judged as no PDF.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, PdfFailureTest,
    ::testing::Values(
        FailureCase{"exits_with_an_error", ProcessOutcome::Status::Exited, 1, nullptr, 21510, "exit status 1"},
        FailureCase{"exits_0_without_a_pdf", ProcessOutcome::Status::Exited, 0, nullptr, 21510, "a.rtf"},
        FailureCase{"leaves_a_file_that_is_no_pdf", ProcessOutcome::Status::Exited, 0, "garbage", 21510, "no PDF"},
        // A full disk or a killed converter: the head of a PDF without its trailer.
        FailureCase{"leaves_a_pdf_cut_before_its_trailer", ProcessOutcome::Status::Exited, 0,
                    "%PDF-1.7\n1 0 obj << /Type /Catalog", 21510, "no PDF"},
        FailureCase{"is_stopped_at_the_limit", ProcessOutcome::Status::TimedOut, -1, "garbage", 21520, "3 s: "},
        FailureCase{"cannot_be_started", ProcessOutcome::Status::NotStarted, -1, nullptr, 21500, "/fake/soffice"},
        FailureCase{"is_cancelled_by_the_user", ProcessOutcome::Status::Cancelled, -1, "%PDF-1.7\n%%EOF\n", 0, ""}),
    [](const auto& param) { return std::string(param.param.name); });

} // namespace
} // namespace tlw
