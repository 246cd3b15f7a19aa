/*
 * Checks the fixed page tables: which layout sheet serves a copy of a page, each page's first
 * field tag, the catalogue's copy kinds and captions, and the job order rows with their check
 * boxes, pages and copy rules.
 */
#include "answers/page_tables.h"

#include <gtest/gtest.h>

#include <set>

namespace tlw {
namespace {

// Copy 1 of page 8 is served by sheet 9 and copy 2 of page 13 by sheet 14, while page 12 keeps its
// own sheet even at copy 3.
TEST(PageTables, LayoutPageOfServesLaterCopiesOf8And13FromTheirSheets) {
    EXPECT_EQ(LayoutPageOf(8, 0), 8);
    EXPECT_EQ(LayoutPageOf(8, 1), 9);
    EXPECT_EQ(LayoutPageOf(13, 0), 13);
    EXPECT_EQ(LayoutPageOf(13, 2), 14);
    EXPECT_EQ(LayoutPageOf(12, 3), 12);
}

TEST(PageTables, FirstFieldTagSamples) {
    // -1 means the page names no first field. Below the thousands the tag holds a field number,
    // which must not pass the page's last field: 1052 gives field 52 on page 13.
    EXPECT_EQ(FirstFieldTag(1), 1000);
    EXPECT_EQ(FirstFieldTag(8), -1);
    EXPECT_EQ(FirstFieldTag(13), 1052);
    EXPECT_EQ(FirstFieldTag(41), 0);
    EXPECT_EQ(FirstFieldTag(18), 4006);
    EXPECT_EQ(FirstFieldTag(70), -1);
    EXPECT_EQ(FirstFieldTag(75), -1);
    // Every page shown on screen but 8 and 64 names a first field.
    for (int p = 1; p <= 69; ++p) {
        // Pages 9 and 14 are the sheets for later copies of 8 and 13, so they are skipped along
        // with 8 and 64.
        if (p == 8 || p == 9 || p == 14 || p == 64) continue;
        EXPECT_NE(FirstFieldTag(p), -1) << p;
        EXPECT_LE(FirstFieldTag(p) % 1000, LastFieldOfPage[static_cast<size_t>(p)]) << p;
    }
}

TEST(PageTables, CatalogueKinds) {
    for (int p : kContinuationForms) EXPECT_EQ(PageCatalogue(p).kind, CopyKind::Continuation) << p;
    EXPECT_EQ(PageCatalogue(22).kind, CopyKind::PairedSecond);
    EXPECT_EQ(PageCatalogue(34).firstPage, 33);
    EXPECT_EQ(PageCatalogue(8).kind, CopyKind::WorksheetDriven);
    EXPECT_EQ(PageCatalogue(78).kind, CopyKind::Printout);
    EXPECT_EQ(PageCatalogue(1).treeCaption, "1. General Information");
    EXPECT_EQ(PageCatalogue(1).menuCaption, "General Information");
    EXPECT_EQ(PageCatalogue(45).treeCaption, "Computation Of Guardian Fees");
    EXPECT_EQ(PageCatalogue(45).menuCaption, "Computation of Guardian Fees");
    EXPECT_EQ(PageCatalogue(29).treeGroup, "17.1 Statement of Expert Evaluation");
    EXPECT_EQ(PageCatalogue(29).treeCaption, "Page 2");
    EXPECT_EQ(PageCatalogue(3).menuCaption, "15.01 Judgment Entry Setting Hearing ...");
}

TEST(PageTables, JobOrderCoversRows1To51InOrderWithTheirPages) {
    const auto& rows = JobOrder();
    // The table holds 52 rows, but only the first 51 are numbered 1 to 51 with distinct check
    // boxes; the last holds the exhibit check box and is not found as row 52.
    ASSERT_EQ(rows.size(), 52u);
    std::set<std::string_view> boxes;
    for (int i = 0; i < 51; ++i) {
        EXPECT_EQ(rows[static_cast<size_t>(i)].row, i + 1);
        boxes.insert(rows[static_cast<size_t>(i)].checkBox);
    }
    EXPECT_EQ(boxes.size(), 51u);
    EXPECT_EQ(JobRowByNumber(2)->checkBox, "cbx15_0");
    EXPECT_EQ(JobRowByNumber(13)->pages, std::vector<int>{16});
    EXPECT_EQ(JobRowByNumber(11)->pages, (std::vector<int>{12, 13}));
    EXPECT_EQ(JobRowByNumber(25)->rule, CopyRule::PairedEveryCopy);
    EXPECT_EQ(JobRowByNumber(28)->pages, (std::vector<int>{38, 39, 51, 52, 53, 54, 55}));
    EXPECT_EQ(JobRowByNumber(37)->rule, CopyRule::AnnualRegistration);
    EXPECT_EQ(JobRowByNumber(51)->pages, std::vector<int>{78});
    EXPECT_EQ(rows.back().checkBox, "cbxExhibitForApplication");
    EXPECT_EQ(JobRowByNumber(52), nullptr);
}

} // namespace
} // namespace tlw
