// The program's own settings file beside tlw6.ini.
#include "config/program_settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace tlw;

// One settings text and the pageFade value that parsing it must give.
struct FadeCase {
    const char* text;
    bool fade;
};

class ProgramSettingsFade : public ::testing::TestWithParam<FadeCase> {};

TEST_P(ProgramSettingsFade, ReadsTheSwitch) {
    EXPECT_EQ(ParseProgramSettings(GetParam().text).pageFade, GetParam().fade);
}

// An empty text gives the default, on. "0", "off" and "no" turn it off and "1" keeps it on. Blanks
// around '=' and LF-only line ends are accepted, an unreadable value keeps the default, and the
// key is found after an unrelated line.
INSTANTIATE_TEST_SUITE_P(Texts, ProgramSettingsFade,
                         ::testing::Values(FadeCase{"", true}, FadeCase{"PageFade=0\r\n", false},
                                           FadeCase{"PageFade=1\r\n", true}, FadeCase{"PageFade = off\n", false},
                                           FadeCase{"PageFade=maybe\r\n", true},  // unreadable: the default
                                           FadeCase{"Other=1\r\nPageFade=no\r\n", false}));

TEST(ProgramSettings, WritesCrLfLinesAndKeepsLinesItDoesNotKnow) {
    ProgramSettings s = ParseProgramSettings("Later=abc\r\nPageFade=1\r\n");
    s.pageFade = false;
    // Known keys are written in a fixed order with CRLF endings, untouched ones at their defaults.
    // The input's PageFade line is replaced, not kept, and the unknown "Later" line follows last,
    // verbatim. DueReminderShown, empty here, is not written.
    EXPECT_EQ(FormatProgramSettings(s), "PageFade=0\r\nRecoveryMinutes=2\r\nPdfA=0\r\nPdfAuthor=guardian\r\nWarmOffice=1\r\nPaperPane=0\r\nPaperForm=0\r\n"
                                        "AccountDueDays=60\r\nCalendarAlarmDays=14\r\nDueReminder=1\r\nLater=abc\r\n");
}

TEST(ProgramSettings, ThePdfAChoiceIsKept) {
    EXPECT_FALSE(ParseProgramSettings("").pdfA);
    ProgramSettings s;
    s.pdfA = true;
    // The PdfA choice survives a format-then-parse round trip, and "off" reads as false.
    EXPECT_TRUE(ParseProgramSettings(FormatProgramSettings(s)).pdfA);
    EXPECT_FALSE(ParseProgramSettings("PdfA=off\r\n").pdfA);
}

TEST(ProgramSettings, ThePdfAuthorChoiceIsKept) {
    EXPECT_FALSE(ParseProgramSettings("").pdfAuthorAttorney);  // the guardian unless chosen
    ProgramSettings s;
    s.pdfAuthorAttorney = true;
    EXPECT_TRUE(ParseProgramSettings(FormatProgramSettings(s)).pdfAuthorAttorney);
    // When a key repeats, the later line wins: attorney then guardian reads as guardian.
    EXPECT_FALSE(ParseProgramSettings("PdfAuthor=attorney\r\nPdfAuthor=guardian\r\n").pdfAuthorAttorney);
    // An unknown value keeps the default, and is not written back beside it.
    const ProgramSettings unknown = ParseProgramSettings("PdfAuthor=clerk\r\n");
    EXPECT_FALSE(unknown.pdfAuthorAttorney);
    // An unknown value is neither kept among the other lines nor written back.
    EXPECT_EQ(FormatProgramSettings(unknown).find("clerk"), std::string::npos);
}

TEST(ProgramSettings, TheWarmOfficeAndThePaperPaneAreKept) {
    const ProgramSettings defaults = ParseProgramSettings("");
    EXPECT_TRUE(defaults.warmOffice);  // on unless switched off
    EXPECT_FALSE(defaults.paperPane);
    EXPECT_EQ(defaults.paperForm, 0);
    ProgramSettings s;
    s.warmOffice = false;
    s.paperPane = true;
    s.paperForm = 12;
    const ProgramSettings back = ParseProgramSettings(FormatProgramSettings(s));
    EXPECT_FALSE(back.warmOffice);
    EXPECT_TRUE(back.paperPane);
    EXPECT_EQ(back.paperForm, 12);
    // Empty otherLines after the round trip shows that WarmOffice, PaperPane and PaperForm are all
    // recognized keys.
    EXPECT_TRUE(back.otherLines.empty());
    EXPECT_EQ(ParseProgramSettings("PaperForm=x1\r\n").paperForm, 0);  // unreadable: the default
}

TEST(ProgramSettings, TheDueDatesSettingsAreKeptWithinTheirBounds) {
    ProgramSettings s;
    s.accountDueDays = 365;
    s.calendarAlarmDays = 0;
    s.dueReminder = false;
    s.dueReminderShown = "2026-12-13";
    // 365 and 0 lie within the accepted bounds, and a date-shaped DueReminderShown survives the
    // round trip.
    const ProgramSettings back = ParseProgramSettings(FormatProgramSettings(s));
    EXPECT_EQ(back.accountDueDays, 365);
    EXPECT_EQ(back.calendarAlarmDays, 0);
    EXPECT_FALSE(back.dueReminder);
    EXPECT_EQ(back.dueReminderShown, "2026-12-13");
    EXPECT_TRUE(back.otherLines.empty());
    // Out of bounds or unreadable: the defaults.
    const ProgramSettings odd = ParseProgramSettings("AccountDueDays=9999\r\nCalendarAlarmDays=-1\r\nDueReminderShown=today\r\n");
    EXPECT_EQ(odd.accountDueDays, 60);
    EXPECT_EQ(odd.calendarAlarmDays, 14);
    EXPECT_EQ(odd.dueReminderShown, "");
}

// One settings text and the recovery interval in minutes that parsing it must give.
struct RecoveryCase {
    const char* text;
    int minutes;
};

class ProgramSettingsRecovery : public ::testing::TestWithParam<RecoveryCase> {};

TEST_P(ProgramSettingsRecovery, ReadsTheMinutes) {
    EXPECT_EQ(ParseProgramSettings(GetParam().text).recoveryMinutes, GetParam().minutes);
}

// Values from 0 to 60 are accepted; 61, negatives, words and an empty value all give the default
// of 2.
INSTANTIATE_TEST_SUITE_P(Texts, ProgramSettingsRecovery,
                         ::testing::Values(RecoveryCase{"", 2}, RecoveryCase{"RecoveryMinutes=5\r\n", 5},
                                           RecoveryCase{"RecoveryMinutes=0\r\n", 0},  // off
                                           RecoveryCase{"RecoveryMinutes = 60\n", 60},
                                           RecoveryCase{"RecoveryMinutes=61\r\n", 2},  // out of range: the default
                                           RecoveryCase{"RecoveryMinutes=-1\r\n", 2},
                                           RecoveryCase{"RecoveryMinutes=two\r\n", 2},
                                           RecoveryCase{"RecoveryMinutes=\r\n", 2}));

TEST(ProgramSettings, RecoveryMinutesReadBackAndAreNotKeptAsAnUnknownLine) {
    ProgramSettings s = ParseProgramSettings("RecoveryMinutes=7\r\n");
    // A recognized key is not also kept as an unknown line, so writing doesn't duplicate it.
    EXPECT_TRUE(s.otherLines.empty());
    EXPECT_EQ(ParseProgramSettings(FormatProgramSettings(s)).recoveryMinutes, 7);
}

TEST(ProgramSettings, AMissingFileGivesTheDefaultsAndAWrittenOneReadsBack) {
    // A fixed folder under the temp directory is cleared before the test and removed after it.
    const auto dir = std::filesystem::temp_directory_path() / "tlw_program_settings_test";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "tallowby.ini").string();
    // A missing file reads as the defaults, with pageFade on.
    EXPECT_TRUE(ReadProgramSettings(path).pageFade);
    ProgramSettings off;
    off.pageFade = false;
    std::string error;
    ASSERT_TRUE(WriteProgramSettings(path, off, &error)) << error;
    EXPECT_FALSE(ReadProgramSettings(path).pageFade);
    std::filesystem::remove_all(dir);
}
