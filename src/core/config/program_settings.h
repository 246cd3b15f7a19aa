// The program's own settings, kept in a file of its own beside tlw6.ini so that tlw6.ini
// keeps exactly the lines the previous version reads. One "Name=value" a line, CR LF;
// lines the program does not know are kept as they were.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tlw {

inline constexpr std::string_view kProgramSettingsFileName = "tallowby.ini";

struct ProgramSettings {
    bool pageFade = true;  // a shown page fades in
    // Minutes between recovery copies of a client with unsaved changes ("RecoveryMinutes",
    // 1 to 60); 0 turns the copies off.
    int recoveryMinutes = 2;
    bool pdfA = false;  // "PdfA": a saved or previewed PDF is made as PDF/A (the last choice)
    // "PdfAuthor": whose name a PDF gives as its author, "guardian" or "attorney".
    bool pdfAuthorAttorney = false;
    // "WarmOffice": a headless office is kept running beside the window for fast PDFs.
    bool warmOffice = true;
    bool paperPane = false;  // "PaperPane": the printed form is shown beside the page
    // "PaperForm": the page whose form the paper pane shows on General Information (0: the
    // form shown last).
    int paperForm = 0;
    // "AccountDueDays": an account is due this many days after its period ends (0 to 3650;
    // courts differ).
    int accountDueDays = 60;
    // "CalendarAlarmDays": the exported calendar reminds this many days before a due date
    // (0 to 365; 0 for no reminder).
    int calendarAlarmDays = 14;
    // "DueReminder": at start the message bar names the accounts overdue and due soon.
    bool dueReminder = true;
    // "DueReminderShown": the day (YYYY-MM-DD) it last did, so that it shows once a day.
    std::string dueReminderShown;
    std::vector<std::string> otherLines;  // lines of later versions, written back unchanged
};

// The settings in a file's text; missing or unreadable values keep their defaults.
ProgramSettings ParseProgramSettings(std::string_view text);
std::string FormatProgramSettings(const ProgramSettings& settings);

// Reads the file; the defaults when it does not exist or cannot be read.
ProgramSettings ReadProgramSettings(const std::string& path);
// Writes the file atomically; false with a sentence in `error` on failure.
bool WriteProgramSettings(const std::string& path, const ProgramSettings& settings, std::string* error);

} // namespace tlw
