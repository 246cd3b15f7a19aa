/*
 * Reads and writes the program's settings file of name=value lines. ParseProgramSettings starts
 * from the defaults in ProgramSettings and takes each known name whose value passes its check,
 * keeping every other line as it is. FormatProgramSettings writes the known names back in a fixed
 * order, followed by those kept lines, so reading and saving loses no unknown setting.
 * ReadProgramSettings and WriteProgramSettings connect the two to the file.
 */
#include "config/program_settings.h"

#include "files/atomic_file.h"

namespace tlw {

namespace {

// Only blanks and tabs are stripped, plus a trailing CR, so lines ending in CR LF read the same as
// lines ending in LF.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// "1", "yes", "true", "on" (any case) are on; "0", "no", "false", "off" are off.
int Switch(std::string_view value) {
    std::string v;
    for (char c : value) v += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (v == "1" || v == "yes" || v == "true" || v == "on") return 1;
    if (v == "0" || v == "no" || v == "false" || v == "off") return 0;
    // -1 tells the caller the value is neither on nor off, and the setting then keeps its earlier
    // value.
    return -1;
}

// A whole number of at most `digits` digits, or -1.
int Whole(std::string_view value, size_t digits) {
    // The digit limit keeps `n` well below int overflow. An empty value or a sign gives -1.
    if (value.empty() || value.size() > digits) return -1;
    int n = 0;
    for (char c : value) {
        if (c < '0' || c > '9') return -1;
        n = n * 10 + (c - '0');
    }
    return n;
}

} // namespace

ProgramSettings ParseProgramSettings(std::string_view text) {
    ProgramSettings s;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // The last line need not end in a newline; when `end` is npos, the rest of the text is
        // emptied.
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        line = Trim(line);
        if (line.empty()) continue;
        const size_t eq = line.find('=');
        // A line without '=' is all name with an empty value; if the name is unknown, the line
        // goes to otherLines.
        const std::string_view name = eq == std::string_view::npos ? line : Trim(line.substr(0, eq));
        const std::string_view value = eq == std::string_view::npos ? std::string_view{} : Trim(line.substr(eq + 1));
        // A name given twice takes its last valid value, and an invalid value leaves the earlier
        // one in place.
        if (name == "PageFade") {
            const int on = Switch(value);
            if (on >= 0) s.pageFade = on == 1;
        } else if (name == "PdfA") {
            const int on = Switch(value);
            if (on >= 0) s.pdfA = on == 1;
        } else if (name == "PdfAuthor") {
            // Only the exact lower-case words are accepted, unlike the case-blind Switch values.
            if (value == "guardian" || value == "attorney") s.pdfAuthorAttorney = value == "attorney";
        } else if (name == "WarmOffice" || name == "PaperPane") {
            const int on = Switch(value);
            if (on >= 0) (name == "WarmOffice" ? s.warmOffice : s.paperPane) = on == 1;
        } else if (name == "PaperForm") {
            int page = 0;
            // Up to three digits with no range check, so both "0" and "999" are accepted.
            bool digits = !value.empty() && value.size() <= 3;
            for (char c : value) {
                if (c < '0' || c > '9') digits = false;
                else page = page * 10 + (c - '0');
            }
            if (digits) s.paperForm = page;
        } else if (name == "RecoveryMinutes") {
            // A whole number of minutes; anything else keeps the default.
            int minutes = 0;
            bool digits = !value.empty() && value.size() <= 2;
            for (char c : value) {
                if (c < '0' || c > '9') digits = false;
                else minutes = minutes * 10 + (c - '0');
            }
            // At most two digits and no more than 60, so "90" and "120" keep the default.
            if (digits && minutes <= 60) s.recoveryMinutes = minutes;
        } else if (name == "AccountDueDays") {
            const int days = Whole(value, 4);
            if (days >= 0 && days <= 3650) s.accountDueDays = days;
        } else if (name == "CalendarAlarmDays") {
            const int days = Whole(value, 3);
            if (days >= 0 && days <= 365) s.calendarAlarmDays = days;
        } else if (name == "DueReminder") {
            const int on = Switch(value);
            if (on >= 0) s.dueReminder = on == 1;
        } else if (name == "DueReminderShown") {
            // Only the shape is checked: ten characters with dashes at offsets 4 and 7. The other
            // characters are not checked.
            if (value.size() == 10 && value[4] == '-' && value[7] == '-') s.dueReminderShown = std::string(value);
        } else {
            // Unknown lines are kept after trimming and in their order; lines that are empty after
            // trimming were dropped earlier.
            s.otherLines.emplace_back(line);
        }
    }
    return s;
}

std::string FormatProgramSettings(const ProgramSettings& settings) {
    std::string out = std::string("PageFade=") + (settings.pageFade ? "1" : "0") + "\r\n";
    out += "RecoveryMinutes=" + std::to_string(settings.recoveryMinutes) + "\r\n";
    out += std::string("PdfA=") + (settings.pdfA ? "1" : "0") + "\r\n";
    out += std::string("PdfAuthor=") + (settings.pdfAuthorAttorney ? "attorney" : "guardian") + "\r\n";
    out += std::string("WarmOffice=") + (settings.warmOffice ? "1" : "0") + "\r\n";
    out += std::string("PaperPane=") + (settings.paperPane ? "1" : "0") + "\r\n";
    out += "PaperForm=" + std::to_string(settings.paperForm) + "\r\n";
    out += "AccountDueDays=" + std::to_string(settings.accountDueDays) + "\r\n";
    out += "CalendarAlarmDays=" + std::to_string(settings.calendarAlarmDays) + "\r\n";
    out += std::string("DueReminder=") + (settings.dueReminder ? "1" : "0") + "\r\n";
    // An empty DueReminderShown is not written, so it reads back as empty.
    if (!settings.dueReminderShown.empty()) out += "DueReminderShown=" + settings.dueReminderShown + "\r\n";
    // Kept lines go last, so each save moves them after the known names.
    for (const std::string& line : settings.otherLines) out += line + "\r\n";
    return out;
}

ProgramSettings ReadProgramSettings(const std::string& path) {
    std::optional<std::string> bytes = ReadWholeFile(path);
    // A file that cannot be read gives the defaults, the same as an empty file.
    return bytes ? ParseProgramSettings(*bytes) : ProgramSettings{};
}

bool WriteProgramSettings(const std::string& path, const ProgramSettings& settings, std::string* error) {
    // Returns WriteFileAtomically's result and passes `error` on to it.
    return WriteFileAtomically(path, FormatProgramSettings(settings), error);
}

} // namespace tlw
