/*
 * Checks that an ErrorReport turns a numeric code and a detail string into a message and an
 * instruction. In every case shown, the code divided by ten picks the message, and the last digit
 * picks the instruction: 0 none, 1 and 2 the two shared texts, 3 memory, 4 disk, 5 printing, 9
 * reducing text. It also checks that ReportError goes to whichever handler is installed, and that
 * an ErrorRecorder captures reports only in its scope.
 */
#include "errors/report_error.h"

#include <gtest/gtest.h>

namespace tlw {
namespace {

struct CatalogueCase {
    int code;
    std::string detail;
    std::string message;
    std::string instruction;
};

class CatalogueTest : public ::testing::TestWithParam<CatalogueCase> {};

TEST_P(CatalogueTest, CodeGivesMessageAndInstruction) {
    const CatalogueCase& c = GetParam();
    // Detail is text supplied with the report; most messages end with it, a few embed it
    // mid-sentence, and some ignore it.
    ErrorReport r{c.code, c.detail};
    EXPECT_EQ(r.Message(), c.message);
    EXPECT_EQ(r.Instruction(), c.instruction);
}

// Both shared instructions keep their trailing space, which the expected one-line text depends on.
const std::string kInstr2 =
    "You can probably click OK and continue. If this error persists, restart TLW6. If this is a "
    "date-related error, find the page and field and fix it. ";

const std::string kInstr1 =
    "One of TLW6's internal RTF or DAT files may be corrupted. If restarting doesn't fix the problem it may be "
    "necessary to reinstall TLW6. ";

// A code with no catalogue entry gives "Unidentified error -" followed by two spaces and the code
// without its last digit, such as 18012 giving 1801. Its instruction still comes from that last
// digit.
INSTANTIATE_TEST_SUITE_P(
    Codes, CatalogueTest,
    ::testing::Values(
        CatalogueCase{13010, "", "1301-INI File Error. TLW6 was unable to find or read the configuration file, usually by default: \"C:\\Merrowdale\\TLW6\\TLW6.ini.\" TLW6 will fix this error automatically. If it occurs regularly this issue needs investigation. ", ""},
        CatalogueCase{18012, "", "Unidentified error -  1801", kInstr2},
        CatalogueCase{1154, "", "Unidentified error -  115", "Possible disk access error. It may be necessary to reinstall TLW6. "},
        CatalogueCase{11340, "", "Unidentified error -  1134", ""},
        CatalogueCase{21202, "12a", "2120-Str2Float_2. An error occurred while TLW6 was attempting to convert this text to a real number: 12a", kInstr2},
        CatalogueCase{21202, "", "2120-Str2Float_2. An error occurred while TLW6 was attempting to convert this text to a real number: ", kInstr2},
        CatalogueCase{12020, "abc", "1202-Unable to convert the text - abc - to a number. Str2Float_2. ", ""},
        CatalogueCase{29050, "7", "2905-Computation of Guardian Fees Error. Enter a percentage as a decimal. Your entry of 7 is being erased. Please re-enter. ", ""},
        CatalogueCase{29020, "", "2902-General Information Worksheet Error. You should only check one of the Person/Estate checkboxes.", ""},
        CatalogueCase{21011, "", "2101-ConvertTeens. There was a dollar error on the attorney fee form. ", "One of TLW6's internal RTF or DAT files may be corrupted. If restarting doesn't fix the problem it may be necessary to reinstall TLW6. "},
        CatalogueCase{29010, "x", "2901-You must enter the date field as MM/DD/YY format. This entry does not conform: x", ""},
        CatalogueCase{33010, "ABC", "3301-An error occurred when TLW6 attempted to open the client file. The file was file type: ABC", ""},
        CatalogueCase{12110, "ignored", "1211-Overflow Error. Too much worksheet information is being sent to the worksheet print out. The amount exceeds 25 pages in length. ", ""},
        CatalogueCase{9999, "", "Unidentified error -  999", "You must reduce the amount of text sent to the form referred to above. "},
        CatalogueCase{11063, "", "1106 -An error occurred while attempting to View a continuation page. ", "Possible memory error. Close any other programs. "},
        CatalogueCase{17050, "", "Unidentified error -  1705", ""},
        // The template, width file, marker or print document at fault is named after the text.
        CatalogueCase{21231, "The template /d/RTF/PAGE5.RTF cannot be read: it does not exist.", "2123-TransferDocument. This error occurs as TLW6 substitutes text for the variables in the RTF template. This can occur when the RTF has been corrupted and reinstalling TLW6 may fix the problem. The template /d/RTF/PAGE5.RTF cannot be read: it does not exist.", kInstr1},
        CatalogueCase{21235, "/home/u/out.rtf (Permission denied)", "2123-TransferDocument. This error occurs as TLW6 substitutes text for the variables in the RTF template. This can occur when the RTF has been corrupted and reinstalling TLW6 may fix the problem. /home/u/out.rtf (Permission denied)", "An error occurred during a printing operation. Make sure your printer is ready. "},
        CatalogueCase{21101, "The marker /$51/ on page 5 is beyond the page's fields (0 to 50).", "2110-InsertString. This error occurs as TLW6 substitutes text for the variables in the RTF template. This can occur when the RTF has been corrupted and reinstalling TLW6 should fix the problem. The marker /$51/ on page 5 is beyond the page's fields (0 to 50).", kInstr1},
        CatalogueCase{21011, "The width file /d/DAT/PAGE5.DAT cannot be read: line 2 is not seven numbers.", "2101-ConvertTeens. There was a dollar error on the attorney fee form. The width file /d/DAT/PAGE5.DAT cannot be read: line 2 is not seven numbers.", kInstr1},
        // A PDF that cannot be made is no printer's fault: its messages carry no instruction.
        CatalogueCase{21500, "soffice", "2150-PDF. The word processor that converts documents to PDF (LibreOffice) could not be started: soffice", ""},
        CatalogueCase{21510, "a.rtf", "2151-PDF. The word processor could not convert the document to PDF: a.rtf", ""},
        CatalogueCase{21520, "120 s", "2152-PDF. The conversion to PDF took too long and was stopped after 120 s", ""},
        CatalogueCase{21530, "A.pdf", "2153-PDF. The PDF could not be written: A.pdf", ""},
        CatalogueCase{21231, "", "2123-TransferDocument. This error occurs as TLW6 substitutes text for the variables in the RTF template. This can occur when the RTF has been corrupted and reinstalling TLW6 may fix the problem. ", kInstr1}));

// The recorder takes over from the outer handler for its scope and hands back to it when
// destroyed. The report after the block reaches the outer handler, and restoring the previous
// handler at the end keeps later tests unaffected.
TEST(ReportError, GoesToTheInstalledHandlerAndRecorderRestoresThePrevious) {
    std::vector<int> outer;
    ErrorHandler previous = SetErrorHandler([&](const ErrorReport& r) { outer.push_back(r.code); });
    {
        ErrorRecorder recorder;
        ReportError(21202, "12a");
        ReportError(29020);
        EXPECT_EQ(recorder.Codes(), (std::vector<int>{21202, 29020}));
        EXPECT_EQ(recorder.Reports()[0].detail, "12a");
    }
    ReportError(13020);
    EXPECT_EQ(outer, std::vector<int>{13020});
    SetErrorHandler(std::move(previous));
}

// The line is the full code, a space and the message, then a space and the instruction when one
// exists.
TEST(ReportError, OneLineCarriesCodeMessageAndInstruction) {
    EXPECT_EQ((ErrorReport{29020, ""}).OneLine(),
              "29020 2902-General Information Worksheet Error. You should only check one of the Person/Estate checkboxes.");
    EXPECT_EQ((ErrorReport{18012, ""}).OneLine(), "18012 Unidentified error -  1801 " + kInstr2);
}

} // namespace
} // namespace tlw
