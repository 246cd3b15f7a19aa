// Every column of the worksheet print-outs holds the longest value it can be given on one
// line: the installed width of the column's cell, at the size the merge prints it (Arial,
// down to the print-outs' least size), takes the widest text of the column's kind.
#include "output/rtf_merge.h"
#include "output/text_render.h"
#include "worksheets/printouts.h"
#include "worksheets/text_measure.h"
#include "worksheets/worksheet_grid.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace tlw {
namespace {

double Measure(std::string_view text, double points) { return TextWidthArial(text, points); }

// The installed width (inches) of each field of a page, from its width file.
std::vector<double> InstalledWidths(int page) {
    std::ifstream in(std::string(TLW_BIN_DIR) + "/DAT/PAGE" + std::to_string(page) + ".DAT", std::ios::binary);
    EXPECT_TRUE(in) << "page " << page;
    std::vector<double> widths;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        long a = 0, kind = 0, c = 0, g = 0;
        double d = 0, A = 0, B = 0;
        fields >> a >> kind >> c >> d >> A >> B >> g;
        widths.push_back(B);
    }
    return widths;
}

// The widest category list an asset row can give: every code of every one of the five
// category cells tried.
std::string WidestCategories() {
    WorksheetGrid grid(asset::kColumns, 1);
    std::string widest;
    for (int a = 0; a <= 4; ++a)
        for (int b = 0; b <= 2; ++b)
            for (int c = 0; c <= 4; ++c)
                for (int d = 0; d <= 4; ++d)
                    for (int e = 0; e <= 4; ++e) {
                        const int codes[5] = {a, b, c, d, e};
                        for (int k = 0; k < 5; ++k) grid.Cell(asset::Category15_5 + k, 0) = std::to_string(codes[k]);
                        const std::string text = PrintoutCategories(grid, 0);
                        if (TextWidthArial(text, 10) > TextWidthArial(widest, 10)) widest = text;
                    }
    return widest;
}

// The widest texts of each kind of cell. A date is a short date (two-digit month and day,
// four-digit year; Arial's digits are all one width); an amount, rate or time is what the
// merge prints for the largest amount the program spells out.
const std::string kWidestDate = "12/28/2024";
const std::string kWidestAmount = "999,999,999.99";
const std::string kWidestSendTo = "15.5, 15.8, 16.0, 17.0, 20.0";

struct Column {
    const char* name;
    int page;
    int firstField;  // the column's field in the first line slot
    std::string widest;
};

void PrintTo(const Column& c, std::ostream* os) { *os << c.name; }

std::vector<Column> Columns() {
    return {
        {"AssetDate", kAssetPrintout, 2, kWidestDate},
        {"AssetSentTo", kAssetPrintout, 4, kWidestSendTo},
        {"AssetCategories", kAssetPrintout, 5, WidestCategories()},
        {"AssetAmount", kAssetPrintout, 6, kWidestAmount},
        {"ExpenseDate", kExpensePrintout, 2, kWidestDate},
        {"ExpenseMark", kExpensePrintout, 4, "X"},
        {"ExpenseAmount", kExpensePrintout, 6, kWidestAmount},
        {"TimeDate", kTimePrintout, 2, kWidestDate},
        {"TimeHours", kTimePrintout, 4, kWidestAmount},
        {"TimeRate", kTimePrintout, 5, kWidestAmount},
        {"ExhibitDate", kTimeExhibit, 2, kWidestDate},
        {"ExhibitHours", kTimeExhibit, 4, kWidestAmount},
    };
}

class PrintoutColumn : public ::testing::TestWithParam<Column> {};

TEST_P(PrintoutColumn, HoldsItsLongestValueOnOneLine) {
    const Column& c = GetParam();
    const std::vector<double> widths = InstalledWidths(c.page);
    const int stride = c.page <= kExpensePrintout ? 5 : 4;
    const int slots = c.page <= kExpensePrintout ? 53 : 49;
    for (int k = 0; k < slots; ++k) {
        const size_t field = static_cast<size_t>(c.firstField + stride * k);
        ASSERT_LT(field, widths.size());
        ASSERT_GT(widths[field], 0.0) << "slot " << k;
        EXPECT_TRUE(PrintoutFitPoints(c.widest, 20, widths[field], Measure))
            << "\"" << c.widest << "\" (" << TextWidthArial(c.widest, kPrintoutLeastPoints) / 96.0 << " in at "
            << kPrintoutLeastPoints << " points) in " << widths[field] << " in, slot " << k;
    }
}

INSTANTIATE_TEST_SUITE_P(Installed, PrintoutColumn, ::testing::ValuesIn(Columns()),
                         [](const ::testing::TestParamInfo<Column>& p) { return std::string(p.param.name); });

// Categories of one or two forms, as in most rows, print at the print-outs' full 10 points.
TEST(PrintoutColumn, TwoCategoriesPrintAtFullSize) {
    const std::vector<double> widths = InstalledWidths(kAssetPrintout);
    for (const char* text : {"Personalty|Personalty", "Personalty|Receipts", "Realty|Receipts|Realty"})
        EXPECT_EQ(PrintoutFitPoints(text, 20, widths[5], Measure), 10) << text;
}

TEST(PrintoutColumn, TheWidestCategoriesAreAllFiveNames) {
    EXPECT_EQ(WidestCategories(), "Personalty|Receipts|Personalty|Personalty|Personalty");
}

} // namespace
} // namespace tlw
