// The numbered message catalogue and the ten added instructions, word for word.
// Trailing blanks are part of the texts.
#include "errors/report_error.h"

#include <array>
#include <string_view>

namespace tlw {
namespace {

// Append: the text is followed by the detail. Between: the detail stands between the two
// pieces. Named: the detail, when there is one, is a sentence naming the file or the
// template marker at fault, after the text (a catalogue text alone names nothing, so a user
// could not tell which of some two hundred installed files to look at).
enum class Detail { None, Append, Between, Named };

// One catalogue row: the number a report looks up, its text, and where a detail goes; after is
// used only by Between rows and is empty in every other row.
struct Entry {
    // Matched against ErrorReport::MessageNumber(), the code without its last digit: code 21180
    // looks up 2118.
    int number;
    std::string_view text;   // text before the detail (or the whole text)
    // Chooses where MessageText puts the caller's detail; a None row ignores it.
    Detail detail;
    std::string_view after;  // text after the detail, for the two-piece messages
};

// Find scans this table linearly, so row order does not matter to it, but a number listed twice
// would always answer with its first row. Texts are kept exactly, trailing blanks included,
// because MessageText joins the detail straight onto them: 2118 with the detail 12x gives a text
// ending in "real number: 12x". Another Between row, 2905 with 0.5, gives "...Your entry of 0.5 is
// being erased. Please re-enter. ". A number with no row here, such as 1102, falls back to the
// unidentified text.
constexpr Entry kCatalogue[] = {
    {1100, "1100-Error messages go here", Detail::None, ""},
    {1101, "1101-You should save client files with the extension gd5. The extension of this file is being changed to gd5. ", Detail::None, ""},
    {1106, "1106 -An error occurred while attempting to View a continuation page. ", Detail::None, ""},
    {1107, "1107-Error in New Form routine - ", Detail::Append, ""},
    {1126, "1126-Error in Delete Form routine - ", Detail::Append, ""},
    {1129, "1129-Bad Tag. Please call Merrowdale about this error. ", Detail::None, ""},
    {1155, "1155-Word Processing Error. You must have MS Word installed for Send to Word Processor to work. If Word is not available, use the Print function which will send the file to your default RTF editor - WordPad (Windows) or TextEdit (Mac). ", Detail::None, ""},
    {1200, "1200-Error in Margins", Detail::None, ""},
    {1202, "1202-Unable to convert the text - ", Detail::Between, " - to a number. Str2Float_2. "},
    {1210, "1210-Overflow Error. Too much worksheet information is being sent to Form 18.9. The amount exceeds 25 pages in length. ", Detail::None, ""},
    {1211, "1211-Overflow Error. Too much worksheet information is being sent to the worksheet print out. The amount exceeds 25 pages in length. ", Detail::None, ""},
    {1300, "1300-ErrorMessage. ", Detail::None, ""},
    {1301, "1301-INI File Error. TLW6 was unable to find or read the configuration file, usually by default: \"C:\\Merrowdale\\TLW6\\TLW6.ini.\" TLW6 will fix this error automatically. If it occurs regularly this issue needs investigation. ", Detail::None, ""},
    {1302, "1302-INI File Error. TLW6 was unable to write/update the configuration file, usually by default: \"C:\\Merrowdale\\TLW6\\TLW6.ini.\" TLW6 will fix this error automatically the next time it starts. If it occurs regularly this issue needs investigation. ", Detail::None, ""},
    {1400, "1400-Error messages go here. ", Detail::None, ""},
    {1401, "1401-Clear page error in Main.pas. ", Detail::None, ""},
    {1402, "1402-Form create error in multiple.pas. ", Detail::None, ""},
    {1403, "1403-ContinuationDlg error in Main.pas. ", Detail::None, ""},
    {1404, "1404-PresentContinuationDlg error in Main.pas. ", Detail::None, ""},
    {1405, "1405-DisplayKinWorksheet error in Main.pas. ", Detail::None, ""},
    {1500, "1500-Reserved.", Detail::None, ""},
    {1501, "1501-The directory choice is not valid. You'll need to reset the default et3 file location when the dialog opens. The default path is C:\\Merrowdale\\TLW6\\Files\\", Detail::None, ""},
    {1503, "1503-The directory you chose does not exist or there is an access problem.", Detail::None, ""},
    {1600, "1600-Error messages go here", Detail::None, ""},
    {1601, "1601-You did not enter a valid percentage. ", Detail::None, ""},
    {1700, "1700-Error messages go here", Detail::None, ""},
    {1800, "1800-Error messages go here", Detail::None, ""},
    {1802, "1802-TAnswer.Create. An error occurred when TLW6 attempted to create an answer structure for the imported file. ", Detail::None, ""},
    {1803, "1803-Unable to create attachment.txt file. ", Detail::None, ""},
    {1804, "1804-An error occurred when TLW6 attempted to create an answer structure for the file to be opened. ", Detail::None, ""},
    {1805, "1805-ImportLastYearFile. An error occurred when TLW6 attempted to open the file being imported. ", Detail::None, ""},
    {1900, "1900-Error messages go here", Detail::None, ""},
    {2000, "2000-Error messages go here. ", Detail::None, ""},
    {2100, "2100-Error messages go here", Detail::None, ""},
    {2101, "2101-ConvertTeens. There was a dollar error on the attorney fee form. ", Detail::Named, ""},
    {2102, "2102-ConvertDate. TLW6 was unable to convert a date to a string. ", Detail::None, ""},
    {2106, "2106-GetNumFromText. Possible bad RTF template file. ", Detail::None, ""},
    {2107, "2107-GetNumFromText. Possible bad RTF template file. ", Detail::None, ""},
    {2108, "2108-DisplayAbbrFileName. ", Detail::None, ""},
    {2109, "2109-Float2Dollar. An error occurred when TLW6 attempted to convert real number to a text representation. ", Detail::None, ""},
    {2110, "2110-InsertString. This error occurs as TLW6 substitutes text for the variables in the RTF template. This can occur when the RTF has been corrupted and reinstalling TLW6 should fix the problem. ", Detail::Named, ""},
    {2111, "2111-MakeReal. An error occurred while TLW6 was attempting to read a real number, ie., converting one of your text entries to a real number. Check your entries. ", Detail::None, ""},
    {2112, "2112-MakeReal_2. An error occurred while TLW6 was attempting to read a real number, ie., converting one of your text entries to a real number. Check your entries. ", Detail::None, ""},
    {2113, "2113-MakeTab. An error occurred decoding a tab position in the screen/print TXT file. ", Detail::None, ""},
    {2114, "2114-Remove Asterisk. ", Detail::None, ""},
    {2115, "2115-RemoveCommasAndSigns. ", Detail::None, ""},
    {2116, "2116-RemoveHyphens. ", Detail::None, ""},
    {2117, "2117-Str2Float_4. An error occurred while TLW6 was converting an entry to a real number. ", Detail::None, ""},
    {2118, "2118-Str2Float_P. An error occurred while TLW6 was attempting to convert this text to a real number: ", Detail::Append, ""},
    {2119, "2119-Str2Float_0. An error occurred while TLW6 was attempting to convert this text to a real number: ", Detail::Append, ""},
    {2120, "2120-Str2Float_2. An error occurred while TLW6 was attempting to convert this text to a real number: ", Detail::Append, ""},
    {2121, "2121-Str2Int. An error occurred while TLW6 was attempting to convert this text to an integer number: ", Detail::Append, ""},
    {2122, "2122-ConvertDate. An error occurred while TLW6 was attempting to convert this text to a date: ", Detail::Append, ""},
    {2123, "2123-TransferDocument. This error occurs as TLW6 substitutes text for the variables in the RTF template. This can occur when the RTF has been corrupted and reinstalling TLW6 may fix the problem. ", Detail::Named, ""},
    {2124, "2124-TrimStr. ", Detail::None, ""},
    {2125, "2125-TransferAnswers. This error occurs as TLW6 substitutes text for the variables in the RTF template. This can occur when the RTF has been corrupted and reinstalling TLW6 may fix the problem. ", Detail::None, ""},
    {2126, "2126-NumberToWords. ", Detail::None, ""},
    {2127, "2127-NumberToWords. ", Detail::None, ""},
    {2134, "2134-Str2Date. An error occurred while TLW6 was attempting to convert this text to a valid date: ", Detail::Append, ""},
    {2139, "2139-Font reduction below zero. This error usually denotes a corrupt RTF file. Reinstallation may fix this problem. ", Detail::None, ""},
    // Conversion of a print document to PDF (added with the PDF command).
    {2150, "2150-PDF. The word processor that converts documents to PDF (LibreOffice) could not be started: ", Detail::Append, ""},
    {2151, "2151-PDF. The word processor could not convert the document to PDF: ", Detail::Append, ""},
    {2152, "2152-PDF. The conversion to PDF took too long and was stopped after ", Detail::Append, ""},
    {2153, "2153-PDF. The PDF could not be written: ", Detail::Append, ""},
    {2154, "2154-Print. The document could not be sent to the printer: ", Detail::Append, ""},
    {2200, "2200-Error messages go here", Detail::None, ""},
    {2300, "2300-Error messages go here", Detail::None, ""},
    {2305, "2305-No record selected.", Detail::None, ""},
    {2400, "2400-Error messages go here", Detail::None, ""},
    {2500, "2500-Error messages go here", Detail::None, ""},
    {2600, "2600-Error messages go here", Detail::None, ""},
    {2700, "2700-Error messages go here", Detail::None, ""},
    {2800, "2800-Error messages go here", Detail::None, ""},
    {2900, "2900-Error messages go here", Detail::None, ""},
    {2901, "2901-You must enter the date field as MM/DD/YY format. This entry does not conform: ", Detail::Append, ""},
    {2902, "2902-General Information Worksheet Error. You should only check one of the Person/Estate checkboxes.", Detail::None, ""},
    {2903, "2903-General Information Worksheet Error. You should only check one of the Minor/Incompetent checkboxes.", Detail::None, ""},
    {2904, "2904-General Information Worksheet Error. You should only check one of the Definite/Indefinite checkboxes.", Detail::None, ""},
    {2905, "2905-Computation of Guardian Fees Error. Enter a percentage as a decimal. Your entry of ", Detail::Between, " is being erased. Please re-enter. "},
    {3000, "3000-Error messages go here", Detail::None, ""},
    {3100, "3100-Error messages go here", Detail::None, ""},
    {3200, "3200-Error messages go here", Detail::None, ""},
    {3300, "3300-Error messages go here", Detail::None, ""},
    {3301, "3301-An error occurred when TLW6 attempted to open the client file. The file was file type: ", Detail::Append, ""},
    {3302, "3302-An error occurred when TLW6 attempted to open the file: ", Detail::Append, ""},
    {3305, "3305-An error occurred when TLW6 attempted to import the file: ", Detail::Append, ""},
    {3400, "3400-Error messages go here", Detail::None, ""},
    {3500, "3500-Error messages go here", Detail::None, ""},
    {3600, "3600-Error messages go here", Detail::None, ""},
    {3700, "3700-Error messages go here", Detail::None, ""},
    {3800, "3800-Error messages go here", Detail::None, ""},
};

// Indexed by a code's last digit. Index 0 is empty, so a code ending in 0, such as 13010, gets no
// instruction, and OneLine then adds nothing after the message. Code 11074 would add the entry at
// index 4 after message 1107's text and its detail.
constexpr std::array<std::string_view, 10> kInstructions = {
    "",
    "One of TLW6's internal RTF or DAT files may be corrupted. If restarting doesn't fix the problem it may be necessary to reinstall TLW6. ",
    "You can probably click OK and continue. If this error persists, restart TLW6. If this is a date-related error, find the page and field and fix it. ",
    "Possible memory error. Close any other programs. ",
    "Possible disk access error. It may be necessary to reinstall TLW6. ",
    "An error occurred during a printing operation. Make sure your printer is ready. ",
    "No two entries on a worksheet can have the same record number. The problem can be repaired by assigning a non-conflicting record number. ",
    "Calculation Error. An error occurred as TLW6 attempted to make the calculations on the schedule or form above.",
    "This error is usually related to the Borland Database Engine installation or aliases. Consult the last section of the TLW6 manual for solutions. ",
    "You must reduce the amount of text sent to the form referred to above. ",
};

// Walks the rows in order and returns the first whose number matches, or nullptr. The pointer
// refers into the static table, so it stays valid for the whole run.
const Entry* Find(int number) {
    for (const Entry& e : kCatalogue)
        if (e.number == number) return &e;
    return nullptr;
}

} // namespace

// True only for numbers with a row. A code whose message number has no row still reports, but with
// the unidentified text.
bool IsCatalogued(int messageNumber) { return Find(messageNumber) != nullptr; }

// Builds the text from up to three pieces: the row's text, then the detail unless the row is None,
// then after for a Between row. Named and Append are treated alike here; both put the detail at
// the end.
std::string MessageText(int messageNumber, const std::string& detail) {
    const Entry* e = Find(messageNumber);
    // Two blanks follow the hyphen. Any number without a row lands here, including 0 and below.
    // Example: code 5 gives message number 0 and "Unidentified error -  0"; the detail is not
    // used.
    if (!e) return "Unidentified error -  " + std::to_string(messageNumber);
    std::string text(e->text);
    // For a None row the detail is dropped entirely, so a caller passing text with such a code, as
    // WriteINI does with 13020, sees only the catalogue text.
    if (e->detail != Detail::None) text += detail;
    // Between example: 1202 with the detail abc gives "1202-Unable to convert the text - abc - to
    // a number. Str2Float_2. ".
    if (e->detail == Detail::Between) text += e->after;
    return text;
}

// An out-of-range digit gives an empty string without touching the array. This covers negative
// codes, whose remainder in C++ is negative: code -13 gives digit -3.
std::string InstructionText(int digit) {
    if (digit < 0 || digit > 9) return {};
    // The check above leaves only 0 to 9, which matches the array's ten entries, so the index is
    // always in range.
    return std::string(kInstructions[static_cast<size_t>(digit)]);
}

} // namespace tlw
