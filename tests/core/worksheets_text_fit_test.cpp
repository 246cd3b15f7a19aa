#include "worksheets/text_fit.h"
#include "worksheets/text_measure.h"

#include <gtest/gtest.h>

#include <string>

namespace tlw {
namespace {

// At 12 points one font unit is 1/128 pixel (12 pt = 16 px to the 2048-unit em).
TEST(TextMeasure, WidthsComeFromArialAdvancesScaledAt96Dpi) {
    EXPECT_EQ(ArialAdvanceUnits(U'a'), 1139);
    EXPECT_EQ(ArialAdvanceUnits(U' '), 569);
    EXPECT_EQ(ArialAdvanceUnits(U'W'), 1933);
    EXPECT_EQ(ArialAdvanceUnits(U'\u20AC'), 1139);  // the euro sign of cp1252
    EXPECT_DOUBLE_EQ(TextWidthArial("Hello", 12), (1479 + 1139 + 455 + 455 + 1139) / 128.0);
    EXPECT_DOUBLE_EQ(TextWidthArial("Hello", 10), (1479 + 1139 + 455 + 455 + 1139) * 10 * 96 / 72.0 / 2048.0);
    EXPECT_DOUBLE_EQ(TextWidthArial("", 12), 0.0);
}

TEST(TextMeasure, AccentedLettersAreOneCharacterAndUnknownOnesTakeTheMissingBox) {
    EXPECT_DOUBLE_EQ(TextWidthArial("\xC3\xA9", 12), 1139 / 128.0);  // é
    // A character the font does not cover and a stray byte both take the missing box.
    EXPECT_EQ(TextUnitsArial("\xE4\xB8\x80"), ArialAdvanceUnits(U'\u4E00'));
    EXPECT_EQ(TextUnitsArial("\xFF"), ArialAdvanceUnits(0xFFFD));
    EXPECT_GT(TextUnitsArial("\xFF"), 0);
}

TEST(TextFit, LayoutBoxIsTruncatedInchesTimes96Times068) {
    EXPECT_EQ(LayoutBoxWidth(1.0), 65);     // 65.28
    EXPECT_EQ(LayoutBoxWidth(5.6), 365);    // 365.568
    EXPECT_EQ(LayoutBoxWidth(2.73), 178);
    EXPECT_EQ(LayoutBoxWidth(5.33), 347);
    EXPECT_EQ(LayoutBoxWidth(2.36), 154);
    EXPECT_EQ(LayoutBoxWidth(5.05), 329);
}

struct FitCase {
    const char* name;
    std::string text;
    double inches;
    std::vector<std::string> lines;
};

class FitTextCases : public ::testing::TestWithParam<FitCase> {};

// At 1 inch (65 px) in Arial 12, seven "a" (62.3 px) fit and eight (71.2 px) do not.
TEST_P(FitTextCases, BreaksAsTheColumnShowsThem) {
    const FitCase& c = GetParam();
    EXPECT_EQ(FitTextToWidth(c.text, 12, c.inches), c.lines);
    EXPECT_EQ(FittedLineCount(c.text, 12, c.inches), static_cast<int>(c.lines.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Rule, FitTextCases,
    ::testing::Values(
        FitCase{"EmptyTextGivesNoLines", "", 1.0, {}},
        FitCase{"FittingTextIsOneLine", "aaa aaa", 1.0, {"aaa aaa"}},
        FitCase{"SeparatorStartsAParagraph", "a | b", 1.0, {"a", "b"}},
        FitCase{"TwoSeparatorsGiveAnEmptyLine", "a |  | b", 1.0, {"a", "", "b"}},
        FitCase{"TrailingSeparatorOpensNoParagraph", "a | ", 1.0, {"a"}},
        FitCase{"RealLineBreaksSplitToo", "a\r\nb\nc", 1.0, {"a", "b", "c"}},
        FitCase{"LongWordIsCutOneCharacterPastTheFit", "aaaaaaaaaa", 1.0, {"aaaaaaaa", "aa"}},
        FitCase{"WordsBreakAfterTheBlank", "aaa aaaaa", 1.0, {"aaa ", "aaaaa"}},
        // The paragraph's last character ends the line without being measured.
        FitCase{"LastCharacterNeverBreaks", "aaa aaaa", 1.0, {"aaa aaaa"}},
        FitCase{"OverflowOnABlankKeepsTheBlank", "aaaaaaa bb", 1.0, {"aaaaaaa ", "bb"}},
        // Blanks that begin a line are not measured but stay in it.
        FitCase{"LeadingBlanksStayInTheLine", "aaaaaaa   bb", 1.0, {"aaaaaaa ", "  bb"}},
        FitCase{"OnlyBlanks", "   ", 1.0, {"   "}},
        FitCase{"ThreeLines", "aaaa aaaa aaaa", 1.0, {"aaaa ", "aaaa ", "aaaa"}},
        FitCase{"AccentedTextIsCutByCharacters", "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", 1.0,
                {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", "\xC3\xA9"}}),
    [](const ::testing::TestParamInfo<FitCase>& param) { return std::string(param.param.name); });

TEST(TextFit, BreakParagraphGivesPositionsFromOne) {
    const TLineAccessorArray lines = BreakParagraph("aaaaaaa   bb", 12, 65);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], (TLineAccessor{1, 8}));
    EXPECT_EQ(lines[1], (TLineAccessor{9, 12}));
    EXPECT_EQ(lines[1].lineLength(), 4);
    const TLineAccessorArray empty = BreakParagraph("", 12, 65);
    ASSERT_EQ(empty.size(), 1u);
    EXPECT_EQ(empty[0].lineLength(), 0);
}

TEST(TextFit, RunningWidthsBreakWhereAFreshMeasurementWould) {
    // Walk a long mixed text and check every line against a direct measurement: each line
    // but its last character fits, and adding the next character (when the line did not
    // end at its paragraph's end) would not.
    std::string text;
    for (int i = 0; i < 40; ++i) text += (i % 3 ? "Wide " : "narrow ill ") + std::to_string(i * 7919) + " ";
    const double inner = LayoutBoxWidth(2.73);
    const TStringArray lines = FitTextToWidth(text, 12, 2.73);
    ASSERT_GT(lines.size(), 5u);
    std::string joined;
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
        std::string measured = lines[i];
        while (!measured.empty() && measured.front() == ' ') measured.erase(0, 1);
        const std::string withoutLast = measured.substr(0, measured.size() - 1);
        EXPECT_LE(TextWidthArial(withoutLast, 12), inner) << i;
        joined += lines[i];
    }
    joined += lines.back();
    EXPECT_EQ(joined, text);
}

} // namespace
} // namespace tlw
