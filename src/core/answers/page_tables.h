// The constant tables that interpret page numbers: field counts, the page catalogue,
// the layout/template page of a copy, the first field of each page, and the print
// job order. One table each, read by everyone.
#pragma once

#include <array>
#include <string_view>
#include <vector>

namespace tlw {

constexpr int kPageCount = 100;  // page numbers 0..99
constexpr int kCopyCount = 100;  // copy indexes 0..99

// Highest field index of each page; the page has that many answers plus one.
extern const std::array<int, kPageCount> LastFieldOfPage;

// Number of answers in one copy of every page together (10,325).
int AnswersPerCopy();

enum class CopyKind {
    Single,          // PgCt stays 0, copy 0 holds the page
    Continuation,    // copies added by the user (New/Delete)
    PairedSecond,    // second page of a two-page continuation form; follows its first page
    WorksheetDriven, // counted from the worksheets by the recalculation pass (8, 12, 13)
    Printout,        // worksheet print-outs 75..78
};

enum class FormGroup { None, Forms15, Forms16, Forms17, Forms20, Forms27, Miscellaneous };

struct PageInfo {
    int page = 0;
    std::string_view formAndPage;  // "15.0 Next of Kin of Proposed Ward"
    CopyKind kind = CopyKind::Single;
    int firstPage = -1;            // paired second pages: the form's first page
    FormGroup group = FormGroup::None;
    // Navigation: the caption of the tree item that shows the page. For a page of a
    // multi-page form this is "Page k" under treeGroup; for a continuation form the
    // group item itself carries the caption (with New / View / Delete below it).
    std::string_view treeGroup;
    std::string_view treeCaption;
    std::string_view menuCaption;  // Display menu caption (same as tree caption when equal)
    bool shownOnScreen = false;    // 1..70 except 9, 14 and the paired second pages' menu
};

const PageInfo& PageCatalogue(int page);

// The page whose layout, template and width file serve a page copy: 9 for copies after
// the first of page 8, 14 for copies after the first of page 13, else the page itself.
int LayoutPageOf(int page, int copy);

// The Tag of the control that gets the focus when the page is shown; -1 for none.
int FirstFieldTag(int page);

// The first pages of the continuation forms, and the second page of a paired form.
constexpr std::array<int, 8> kContinuationForms = {4, 10, 11, 15, 21, 23, 33, 61};
int SecondPageOf(int firstPage);  // 21->22, 23->24, 33->34, else -1

// ----- The print job order ------------------------------------------------------------

enum class CopyRule {
    Copy0,              // each page of the row from copy 0
    EveryCopy,          // each page, copies 0..PgCt-1 (pages listed in order)
    PairedEveryCopy,    // for each copy c of the first page: first page c, second page c
    AnnualRegistration, // 61 copy 0, then copy 1 when its answer 4 is filled
    Printout,           // print-out page, every copy, each built just before it is merged
};

enum class PrintTab { Forms15, Forms16, Forms17, Forms20, Forms27, Miscellaneous };

struct JobRow {
    int row = 0;                 // 1..51 in job order; 0 for the exhibit box
    std::string_view checkBox;   // cbx15_0
    std::string_view caption;    // as stored ("&&" shows as one ampersand)
    PrintTab tab = PrintTab::Forms15;
    std::vector<int> pages;
    CopyRule rule = CopyRule::Copy0;
};

// Rows 1..51 in job order, followed by the exhibit box (row 0, no pages of its own).
const std::vector<JobRow>& JobOrder();
const JobRow* JobRowByNumber(int row);

} // namespace tlw
