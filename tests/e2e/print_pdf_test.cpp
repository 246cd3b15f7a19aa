// A printed job as the word processor sees it: the batch program prints a client from the
// installed templates, LibreOffice converts the document to PDF, and the PDF must hold one
// sheet per merged page copy, the answers, and real check boxes.
#include "files/client_file.h"
#include "output/print_forms.h"
#include "worksheets/worksheet_grid.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <sstream>

namespace tlw {
namespace {

namespace fs = std::filesystem;

// Returns only what the command writes to standard output, unless the caller adds 2>&1. The exit
// status is discarded, and if popen fails the result is empty. The pclose deleter closes the pipe
// on every path.
std::string Capture(const std::string& command) {
    std::array<char, 4096> buf{};
    std::string out;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe) return out;
    while (size_t n = fread(buf.data(), 1, buf.size(), pipe.get())) out.append(buf.data(), n);
    return out;
}

// command -v with all output silenced; system returns 0 only when the shell finds the program.
bool Have(const char* program) { return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0; }

// A client with answers on the General Information page, next of kin, two waivers and a
// few worksheet rows.
void MakeClient(TAnswer& store, Worksheets& sheets) {
    // Typed in lower case; the text check later finds "FRANKLIN", so this answer prints in
    // capitals.
    store.Set(1, 0, 0, "franklin");
    store.Set(1, 0, 14, "Zoë Müller");
    store.Set(1, 0, 23, "Anna Schmidt");
    store.Set(1, 0, 29, "Robert Lane");
    store.Set(1, 0, 38, "X");
    store.Set(1, 0, 41, "X");
    // Two copies of page 4, so the merge prints that page twice and pages.size() counts copies,
    // not distinct pages.
    store.PgCt(4) = 2;
    // 25 rows in each of three worksheets; the last row's number, 24, is the one the text check
    // looks for.
    for (int r = 0; r < 25; ++r) {
        sheets.ASchedList.AppendRow({"1/" + std::to_string(1 + r) + "/2026", "Savings account number " + std::to_string(r) +
                                     " at First Bank of Columbus, held jointly with the ward's late husband",
                                     "X", "X", "", "", "", "15.5, 15.8", "$" + std::to_string(1000 + r) + ".00", "1", "2", "0", "0", "0", ""});
        sheets.ESchedList.AppendRow({"2/1/2026", "Care home, month " + std::to_string(r), std::to_string(100 + r), "$2,400.00", "X"});
        sheets.TSchedList.AppendRow({"3/1/2026", "Conference with the guardian", "1.25", "$150.00"});
    }
}

TEST(PrintToPdf, EveryMergedPageCopyIsOneSheetWithItsAnswersAndBoxes) {
    if (!Have("soffice") || !Have("pdfinfo") || !Have("pdftotext")) GTEST_SKIP() << "LibreOffice or poppler missing";
    const fs::path bin = TLW_BIN_DIR;
    const fs::path dir = fs::temp_directory_path() / ("tlw-pdf-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);

    // The rows whose templates are installed; with every template present, all of them.
    std::set<int> rows;
    // Rows 1 to 51 are tried. A row is kept only when every page it prints, and the layout of that
    // page's later copy, has its template under bin/RTF.
    for (int row = 1; row <= 51; ++row) {
        bool all = true;
        for (int p : JobRowByNumber(row)->pages) {
            for (int layout : {p, LayoutPageOf(p, 1)})
                if (!fs::exists(TemplatePath((bin / "RTF").string(), layout, "RTF"))) all = false;
        }
        if (all) rows.insert(row);
    }
    // Fewer than ten usable rows means the templates are not installed, and the test stops there.
    ASSERT_GE(rows.size(), 10u) << "the installed templates are missing";

    TAnswer store;
    Worksheets sheets;
    MakeClient(store, sheets);
    std::string error;
    ASSERT_TRUE(SaveClientFile((dir / "client.gd6").string(), store, sheets, &error)) << error;

    std::string items;
    for (int r : rows) items += (items.empty() ? "" : ",") + std::to_string(r);
    const std::string print = (bin / "tallowby-batch").string() + " print " + (dir / "client.gd6").string() + " " +
                              (dir / "job.rtf").string() + (rows.size() == 51 ? " --all" : " --items " + items) + " 2>&1";
    const std::string reports = Capture(print);
    ASSERT_TRUE(fs::exists(dir / "job.rtf")) << reports;

    // The same job in process tells how many page copies were merged.
    TAnswer again;
    Worksheets againSheets;
    ASSERT_TRUE(ReadClientFileAt((dir / "client.gd6").string(), again, againSheets));
    MergeState state;
    std::string document;
    std::vector<PrintedPage> pages;
    ASSERT_TRUE(PrintSelectedForms(again, againSheets, state, InstalledPrintFolders(bin.string()), rows, "client.gd6",
                                   document, &pages));

    // timeout 300 bounds the conversion. The separate profile keeps it off the user's own
    // LibreOffice settings, and the PDF is written next to job.rtf.
    const std::string convert = "cd " + dir.string() + " && timeout 300 soffice --headless -env:UserInstallation=file://" +
                                (dir / "profile").string() + " --convert-to pdf job.rtf >/dev/null 2>&1";
    ASSERT_EQ(std::system(convert.c_str()), 0);
    const std::string info = Capture("pdfinfo " + (dir / "job.pdf").string());
    std::istringstream lines(info);
    std::string line;
    int sheetsPrinted = -1;
    while (std::getline(lines, line))
        if (line.rfind("Pages:", 0) == 0) sheetsPrinted = std::stoi(line.substr(6));
    EXPECT_EQ(sheetsPrinted, static_cast<int>(pages.size())) << "one sheet per merged page copy";

    const std::string text = Capture("pdftotext -layout " + (dir / "job.pdf").string() + " -");
    EXPECT_NE(text.find("FRANKLIN"), std::string::npos);
    EXPECT_NE(text.find("Zoë Müller"), std::string::npos) << "accented names print as typed";
    EXPECT_NE(text.find("Savings account number 24"), std::string::npos) << "worksheet rows reach the forms";
    // U+2612 is the ballot box with an X and U+2610 the empty ballot box.
    EXPECT_NE(text.find("\u2612"), std::string::npos) << "a ticked box prints as a ticked box";
    EXPECT_NE(text.find("\u2610"), std::string::npos) << "an empty box prints as an empty box";
    EXPECT_EQ(text.find("REDUCE TEXT"), std::string::npos);
    // Reached only when no ASSERT stopped the test first, so a failing run leaves its folder
    // behind.
    fs::remove_all(dir);
}

} // namespace
} // namespace tlw
