/*
 * Tests RtfMerger::TransferAnswers, which replaces slash-delimited markers (a kind character and a
 * field number) with the store's answers, formatted by kind. It also tests the helpers around it:
 * fitting a size to a width, locating the Wingdings font, reading control-word numbers, parsing
 * width files and appending merged pages. The fixture's MergeState lives across merges, so the
 * font size in force carries from one page to the next. Error codes are read back through an
 * ErrorRecorder held alongside.
 */
#include "errors/report_error.h"
#include "output/rtf_merge.h"

#include <gtest/gtest.h>

namespace tlw {
namespace {

// A measurer where every character is 10 pixels wide at 12 points, scaled by size.
double FakeMeasure(std::string_view text, double points) { return static_cast<double>(text.size()) * 10.0 * points / 12.0; }

// The font table puts Wingdings at \f3, which checkbox output switches to.
const std::string kHeader =
    "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\froman Times;}"
    "{\\f3\\fnil\\fcharset2 Wingdings;}}{\\colortbl;\\red0\\green0\\blue0;}\\'b7";

class MergeTest : public ::testing::Test {
protected:
    // The header and closing brace are added, merged through, then cut away, so expectations show
    // only the body. A failed merge is flagged but its text is still returned.
    std::string Merge(const std::string& body, int page, int copy = 0, WidthTable widths = {}) {
        std::string text = kHeader + body + "}";
        RtfMerger merger(store, state, FakeMeasure);
        EXPECT_TRUE(merger.TransferAnswers(text, page, copy, widths));
        return text.substr(kHeader.size(), text.size() - kHeader.size() - 1);
    }
    TAnswer store;
    MergeState state;
    ErrorRecorder errors;
};

struct RenderCase {
    const char* name;
    int page;
    int field;
    const char* answer;
    const char* body;
    const char* expected;
};

class RenderTest : public MergeTest, public ::testing::WithParamInterface<RenderCase> {};

TEST_P(RenderTest, MarkerRendersTheAnswer) {
    const RenderCase& c = GetParam();
    store.Set(c.page, 0, c.field, c.answer);
    EXPECT_EQ(Merge(c.body, c.page), c.expected);
}

// Each case names the page, field and answer set in the store, the marker body to merge, and the
// exact text expected.
INSTANTIATE_TEST_SUITE_P(
    Markers, RenderTest,
    ::testing::Values(
        RenderCase{"MoneyParentheses", 5, 5, "(1,234.5)", "\\fs20 A/$5/B", "\\fs20 A-1,234.50B"},
        RenderCase{"MoneyEmptyPage5", 5, 5, "", "/$5/|", "0.00|"},
        RenderCase{"MoneyEmptyPage12", 12, 5, "", "/$5/|", "|"},
        RenderCase{"MoneyHash", 5, 7, "1234567.891", "/#7/|", "1,234,567.89|"},
        RenderCase{"Percent", 5, 3, "0.125", "/%3/|", "12.500%|"},
        RenderCase{"PercentEmpty", 5, 3, "", "/%3/|", "|"},
        RenderCase{"CheckTicked", 5, 7, "X", "\\fs20 /&7/ rest", "\\fs20 \\f3 \\fs24 \\u9746x\\fs20\\f0  rest"},
        RenderCase{"CheckEmpty", 5, 7, "x", "\\fs20 /&7/ rest", "\\fs20 \\f3 \\fs24 \\u9744o\\fs20\\f0  rest"},
        RenderCase{"Memo", 5, 9, "line one | line two", "/+9/|", "line one\\par line two|"},
        RenderCase{"AsStored", 5, 9, "as | is", "/~9/|", "as | is|"},
        RenderCase{"ThreeDigits", 12, 250, "end", "/~250/|", "end|"},
        RenderCase{"TextEmptyPage5", 5, 12, "", "\\fs24 /*12/|", "\\fs24                \\fs24 |"},
        RenderCase{"TextEmptyPage60", 60, 12, "", "\\fs24 /*12/|", "\\fs24 \\fs24 |"},
        RenderCase{"TextEmptyPage76", 76, 12, "", "\\fs24 /*12/|", "\\fs24                \\fs24 |"},
        RenderCase{"AngleIsFittedText", 5, 2, "Jane", "\\fs24 /<2/|", "\\fs24 Jane\\fs24 |"},
        RenderCase{"NotAMarker", 5, 2, "x", "a/b/c /$x/ /?1/ /$/", "a/b/c /$x/ /?1/ /$/"},
        RenderCase{"SplitAcrossLines", 5, 5, "3", "/\r\n$\r\n5/|", "3.00|"},
        RenderCase{"LineBreaksAfterASlashThatStartsNoMarkerStay", 5, 2, "x", "a/\r\\\nb/\n*\nx/\r\n|",
                   "a/\r\\\nb/\n*\nx/\r\n|"},
        RenderCase{"EscapesRtf", 5, 2, "a\\b{c}", "/~2/|", "a\\\\b\\{c\\}|"},
        RenderCase{"NonAscii", 5, 2, "Zoë Müller – ☺", "/~2/|", "Zo\\'eb M\\'fcller \\'96 \\u9786?|"},
        RenderCase{"MarkerTypedInAnswerIsPrinted", 5, 2, "/~2/ and \\fs10", "\\fs20 /~2/|/~2/", "\\fs20 /~2/ and \\\\fs10|/~2/ and \\\\fs10"}),
    [](const ::testing::TestParamInfo<RenderCase>& p) { return std::string(p.param.name); });

TEST_F(MergeTest, FontSizeCarriesOverAndTypedSizesDoNotChangeIt) {
    store.Set(5, 0, 2, "\\fs10 ");
    // The last \fs before the marker sets CurrentFontSize to 22; the \fs10 inside the answer
    // doesn't count.
    Merge("\\fs22 /~2/", 5);
    EXPECT_EQ(state.CurrentFontSize, 22);
    Merge("/&3/", 5);  // no \fs on this page: the size of the last page stays in force
    // This page has no \fs, so the checkbox restores the 22 carried over from the earlier merge.
    EXPECT_EQ(Merge("/&3/|", 5), "\\f3 \\fs24 \\u9744o\\fs22\\f0 |");
}

TEST_F(MergeTest, TextFittingPicksTheLargestSizeThatFits) {
    store.Set(5, 0, 2, std::string(8, 'w'));  // 80 px at 12 pt
    WidthTable widths;
    widths.widths = {0, 0, 1.0};
    // 96 * 1 inch > measured / 0.72 first holds at 10 points (66.7 / 0.72 = 92.6);
    // at 11 points it is 101.9.
    EXPECT_EQ(Merge("\\fs24 /*2/|", 5, 0, widths), "\\fs24 \\fs20 wwwwwwww\\fs24 |");
    store.Set(5, 0, 2, std::string(40, 'w'));
    // 40 characters measure 200 even at 6 points, which is about 278 after dividing by 0.72, far
    // over 96, so no size fits.
    EXPECT_EQ(Merge("\\fs24 /*2/|", 5, 0, widths), "\\fs24 REDUCE TEXT\\fs24 |");
    // An empty answer in a blank too narrow for its 15 padding blanks prints nothing.
    store.Set(5, 0, 2, "");
    // At 0.1 inch, the blank can't hold the padding either.
    widths.widths = {0, 0, 0.1};
    EXPECT_EQ(Merge("\\fs24 /*2/|", 5, 0, widths), "\\fs24 \\fs24 |");
}

// A print-out prints one line a slot: a cell wider than its column at the size in force is
// printed whole at a smaller size (never cut, never REDUCE TEXT); what fits is left alone.
struct PrintoutCellCase {
    const char* name;
    int page;
    int field;
    char marker;
    const char* answer;
    double width;
    const char* expected;
};
// Cells on printout pages 75 to 77 are fitted to one line as the cases below trace.
class PrintoutCellTest : public MergeTest, public ::testing::WithParamInterface<PrintoutCellCase> {};
TEST_P(PrintoutCellTest, OneLineAtTheLargestSizeThatFits) {
    const PrintoutCellCase& c = GetParam();
    store.Set(c.page, 0, c.field, c.answer);
    WidthTable widths;
    // Every field but the tested one gets width 0, which turns fitting off for it.
    widths.widths.assign(static_cast<size_t>(c.field) + 1, 0.0);
    widths.widths[static_cast<size_t>(c.field)] = c.width;
    const std::string body = std::string("\\fs20 /") + c.marker + std::to_string(c.field) + "/|";
    // A fitted cell must raise no error even when it is too wide.
    EXPECT_EQ(Merge(body, c.page, 0, widths), std::string("\\fs20 ") + c.expected + "|");
    EXPECT_TRUE(errors.Empty());
}
INSTANTIATE_TEST_SUITE_P(
    Cases, PrintoutCellTest,
    ::testing::Values(
        // 21 characters: 175 px at 10 points, 157.5 at 9; 1.7 in is 163.2 px.
        PrintoutCellCase{"CategoriesFitAtNine", 75, 5, '*', "Personalty|Personalty", 1.7,
                         "\\fs18 Personalty|Personalty\\fs20 \\fs20 "},
        PrintoutCellCase{"FitsAtTen", 75, 5, '*', "Realty", 1.7, "Realty\\fs20 "},
        // 60 characters need 5 points (250 px) in 2.7 in (259 px).
        PrintoutCellCase{"LeastSize", 75, 5, '*', "123456789012345678901234567890123456789012345678901234567890", 2.7,
                         "\\fs10 123456789012345678901234567890123456789012345678901234567890\\fs20 \\fs20 "},
        // Too wide even at 5 points: printed whole at 5 points, the column shows what it can.
        PrintoutCellCase{"TooWideStaysWhole", 75, 5, '*', "abcdefghijklmnopqrstuvwxyz", 0.5,
                         "\\fs10 abcdefghijklmnopqrstuvwxyz\\fs20 \\fs20 "},
        // 14 characters at 8 points: 93.3 px in 96.
        PrintoutCellCase{"Amount", 75, 6, '$', "$999,999,999.99", 1.0, "\\fs16 999,999,999.99\\fs20 "},
        // 8 characters at 7 points: 46.7 px in 48.
        PrintoutCellCase{"Hours", 77, 4, '~', "1,234.50", 0.5, "\\fs14 1,234.50\\fs20 "},
        PrintoutCellCase{"EmptyKeepsItsBlanks", 76, 4, '*', "", 0.43, "               \\fs20 "},
        // Other forms keep their own fitting.
        PrintoutCellCase{"FormsUnchanged", 5, 2, '~', "1,234.50", 0.1, "1,234.50"}),
    [](const ::testing::TestParamInfo<PrintoutCellCase>& p) { return std::string(p.param.name); });

TEST(FitFieldFont, ThresholdsAndReduceText) {
    // Fits only at 6 points: wide at 7 and above.
    auto measure = [](std::string_view, double pt) { return pt >= 7 ? 1000.0 : 10.0; };
    // Sizes are in half-points and are tried downward from the given one: 24 steps down to \fs12,
    // the first that fits. Width 0 skips fitting and returns the text bare.
    EXPECT_EQ(FitFieldFont("abc", 24, 1.0, measure), "\\fs12 abc");
    EXPECT_EQ(FitFieldFont("abc", 24, 0, measure), "abc");
    // Starting at \fs10 (5 points) lies below the only fitting size, so fitting fails.
    EXPECT_EQ(FitFieldFont("abc", 10, 1.0, measure), "REDUCE TEXT");
    auto never = [](std::string_view, double) { return 1e9; };
    EXPECT_EQ(FitFieldFont("abc", 24, 1.0, never), "REDUCE TEXT");
    auto always = [](std::string_view, double) { return 1.0; };
    EXPECT_EQ(FitFieldFont("abc", 28, 1.0, always), "\\fs28 abc");
    // An odd start of 21 half-points is tried as 10 whole points, giving \fs20.
    EXPECT_EQ(FitFieldFont("abc", 21, 1.0, always), "\\fs20 abc");
}

TEST(FindWingdingsFont, FindsTheFontNumber) {
    // Returns "\fN " for the font-table entry named Wingdings, matched without regard to case, or
    // empty when there is none.
    EXPECT_EQ(FindWingdingsFont(kHeader), "\\f3 ");
    EXPECT_EQ(FindWingdingsFont("{\\fonttbl{\\f0 Arial;}}"), "");
    EXPECT_EQ(FindWingdingsFont("{\\fonttbl{\\f0 Arial;}{\\f12\\fnil wingdings;}} Wingdings"), "\\f12 ");
}

TEST(GetNumFromText, NumbersAndTheirErrors) {
    ErrorRecorder errors;
    // The second argument skips that many characters ("\fs"). Digits are read up to a backslash or
    // blank.
    EXPECT_EQ(GetNumFromText("\\fs20\\f0 more text", 3), 20);
    EXPECT_EQ(GetNumFromText("\\fs20 more text", 3), 20);
    EXPECT_TRUE(errors.Empty());
    // A stray letter stops the number at the digits read so far and reports 21060 twice.
    EXPECT_EQ(GetNumFromText("\\fs2x0 more text", 3), 2);
    EXPECT_EQ(errors.Codes(), (std::vector<int>{21060, 21060}));
    errors.Clear();
    // Digits with no ending character give -1 and 21070.
    EXPECT_EQ(GetNumFromText("\\fs20", 3), -1);
    EXPECT_EQ(errors.Codes(), std::vector<int>{21070});
}

TEST_F(MergeTest, AMarkerBeyondThePagesFieldsIsReportedNotMerged) {
    std::string text = kHeader + "/$51/}";
    RtfMerger merger(store, state, FakeMeasure);
    // A field number beyond the page's fields fails the merge, and the marker text is given in the
    // 21101 detail.
    EXPECT_FALSE(merger.TransferAnswers(text, 5, 0, {}));
    ASSERT_EQ(errors.Codes(), std::vector<int>{21101});
    EXPECT_NE(errors.Reports()[0].detail.find("/$51/"), std::string::npos);
}

TEST(WidthFile, WidthsByKindAndBadLines) {
    ErrorRecorder errors;
    // One line per field. Words after the seventh are ignored, and the kind-4 line yields 2.5 from
    // its 2.0 and 1.25.
    auto table = ReadWidthFile("0 1 0 0.0 0.0 1.5 0\r\n0 4 0 0.0 2.0 1.25 0 extra\r\n0 1 0 0 0 3 0\r\n");
    ASSERT_TRUE(table);
    EXPECT_DOUBLE_EQ(table->At(0), 1.5);
    EXPECT_DOUBLE_EQ(table->At(1), 2.5);
    EXPECT_DOUBLE_EQ(table->At(2), 3.0);
    EXPECT_DOUBLE_EQ(table->At(3), 0.0) << "fields beyond the file have no width (fitting off)";
    EXPECT_TRUE(errors.Empty());
    EXPECT_FALSE(ReadWidthFile("0 1 0 0.0 0.0 1.5 0\r\n0 1 0 0.0 0.0\r\n"));
    EXPECT_FALSE(ReadWidthFile("0 1 0 x 0.0 1.5 0\r\n"));
    EXPECT_FALSE(ReadWidthFile("0 1.5 0 0 0 1.5 0\r\n"));
    EXPECT_EQ(errors.Codes(), (std::vector<int>{21011, 21011, 21011}));
    EXPECT_EQ(errors.Reports()[0].detail, "line 2");
}

TEST(AppendMergedPage, OneHeaderPageBreaksAndOneClosingBrace) {
    std::string document = kHeader + "first page\r\n}\r\n";
    AppendMergedPage(document, kHeader + "second page\r\n}\r\n");
    AppendMergedPage(document, kHeader + "third}");
    // Each appended page loses its header. The previous closing brace and its trailing CRLF become
    // "\page ", and only the last page keeps its brace.
    EXPECT_EQ(document, kHeader + "first page\r\n\\page second page\r\n\\page third}");
}

} // namespace
} // namespace tlw
