// The program's own settings file beside tlw6.ini.
#include "config/program_settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace tlw;

struct FadeCase {
    const char* text;
    bool fade;
};

class ProgramSettingsFade : public ::testing::TestWithParam<FadeCase> {};

TEST_P(ProgramSettingsFade, ReadsTheSwitch) {
    EXPECT_EQ(ParseProgramSettings(GetParam().text).pageFade, GetParam().fade);
}

INSTANTIATE_TEST_SUITE_P(Texts, ProgramSettingsFade,
                         ::testing::Values(FadeCase{"", true}, FadeCase{"PageFade=0\r\n", false},
                                           FadeCase{"PageFade=1\r\n", true}, FadeCase{"PageFade = off\n", false},
                                           FadeCase{"PageFade=maybe\r\n", true},  // unreadable: the default
                                           FadeCase{"Other=1\r\nPageFade=no\r\n", false}));

TEST(ProgramSettings, WritesCrLfLinesAndKeepsLinesItDoesNotKnow) {
    ProgramSettings s = ParseProgramSettings("Later=abc\r\nPageFade=1\r\n");
    s.pageFade = false;
    EXPECT_EQ(FormatProgramSettings(s), "PageFade=0\r\nLater=abc\r\n");
}

TEST(ProgramSettings, AMissingFileGivesTheDefaultsAndAWrittenOneReadsBack) {
    const auto dir = std::filesystem::temp_directory_path() / "tlw_program_settings_test";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "tallowby.ini").string();
    EXPECT_TRUE(ReadProgramSettings(path).pageFade);
    ProgramSettings off;
    off.pageFade = false;
    std::string error;
    ASSERT_TRUE(WriteProgramSettings(path, off, &error)) << error;
    EXPECT_FALSE(ReadProgramSettings(path).pageFade);
    std::filesystem::remove_all(dir);
}
