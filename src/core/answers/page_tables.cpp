/*
 * Holds the fixed tables that describe a client's pages: how many fields each page has, a
 * catalogue entry per page with its names, kind and group, the page a later copy is laid out on, a
 * per-page first-field tag, the second page of each two-page continuation form, and the print
 * job's rows in order. The field counts feed AnswersPerCopy, which the answer store uses to size
 * and index its flat arrays, so changing a count moves every later answer. The catalogue, the tag
 * map and the job list are each built once, on first call, into function-local statics and
 * returned by reference afterwards. The paired pages in kRows and SecondPageOf must agree.
 */
#include "answers/page_tables.h"

#include <map>
#include <numeric>

namespace tlw {

// clang-format off
const std::array<int, kPageCount> LastFieldOfPage = {
    0,   75,  75,  50,  50,  50,  50,  50,  100, 100,   // 0..9
    50,  50,  250, 100, 100, 50,  50,  50,  50,  50,    // 10..19
    50,  50,  50,  50,  50,  50,  50,  50,  50,  75,    // 20..29
    50,  50,  50,  50,  50,  50,  75,  75,  50,  50,    // 30..39
    50,  50,  50,  50,  50,  75,  50,  50,  50,  50,    // 40..49
    50,  100, 75,  75,  75,  50,  50,  50,  50,  50,    // 50..59
    50,  50,  50,  50,  50,  100, 100, 100, 100, 100,   // 60..69
    100, 100, 100, 100, 100, 275, 275, 250, 250, 250,   // 70..79
    250, 250, 250, 250, 250, 250, 250, 300, 300, 300,   // 80..89
    300, 300, 100, 100, 100, 100, 100, 100, 100, 100,   // 90..99
};
// clang-format on

int AnswersPerCopy() {
    // Each page adds its last field number plus one: page 0 adds one field and page 12 adds 251.
    // Over the whole table that comes to 10,325 answers per copy. The static is computed on the
    // first call only.
    static const int total = std::accumulate(LastFieldOfPage.begin(), LastFieldOfPage.end(), 0,
                                             [](int sum, int last) { return sum + last + 1; });
    return total;
}

namespace {

using K = CopyKind;
using G = FormGroup;

// One catalogue line as typed. BuildCatalogue copies it into the PageInfo of its page and derives
// only the menu caption.
struct Row {
    // The page number, which is also the index into the catalogue.
    int page;
    // The full name of the form and page.
    std::string_view formAndPage;
    K kind;
    // For a PairedSecond page, the first page of its form (22 → 21, 24 → 23, 34 → 33); -1 on every
    // other row.
    int firstPage;
    G group;
    // Shared by all pages of one multi-page form ("17.8 Investigator's Report" for pages 38, 39
    // and 51 to 55). A continuation form sets this alone and leaves its tree caption empty.
    std::string_view treeGroup;
    // "Page N" for a page of a multi-page form, the form's name for a one-page form, and empty for
    // continuation forms and for pages 9, 14, 22, 24, 34 and 75 to 78.
    std::string_view treeCaption;
    std::string_view menuCaption; // empty: same as the tree caption (or group caption)
};

// clang-format off
constexpr Row kRows[] = {
    {1,  "General Information", K::Single, -1, G::None, "", "1. General Information", "General Information"},
    {2,  "15.0 Next of Kin of Proposed Ward", K::Single, -1, G::Forms15, "", "15.0 Next of Kin of Proposed Ward", ""},
    {3,  "15.01 Judgment Entry Setting Hearing", K::Single, -1, G::Forms15, "", "15.01 Judgment Entry Setting Hearing", "15.01 Judgment Entry Setting Hearing ..."},
    {4,  "15.1 Waiver of Notice and Consent", K::Continuation, -1, G::Forms15, "15.1 Waiver of Notice and Consent", "", ""},
    {5,  "15.2 Fiduciary's Acceptance", K::Single, -1, G::Forms15, "", "15.2 Fiduciary's Acceptance", ""},
    {6,  "15.3 Guardian's Bond", K::Single, -1, G::Forms15, "", "15.3 Guardian's Bond", ""},
    {7,  "15.4 Letters of Guardianship", K::Single, -1, G::Forms15, "", "15.4 Letters of Guardianship", ""},
    {8,  "15.5 Guardian's Inventory", K::WorksheetDriven, -1, G::Forms15, "", "15.5 Guardian's Inventory", ""},
    {9,  "15.5 Guardian's Inventory, continuation sheet", K::Single, -1, G::None, "", "", ""},
    {10, "15.6 Application to Release Funds", K::Continuation, -1, G::Forms15, "15.6 Application to Release Funds ...", "", "15.6 Application to Release Funds"},
    {11, "15.7 Application for Authority to Expend", K::Continuation, -1, G::Forms15, "15.7 Application for Authority to Expend ...", "", ""},
    {12, "15.8 Guardian's Account, page 1", K::WorksheetDriven, -1, G::Forms15, "15.8 Guardian's Account", "Page 1", ""},
    {13, "15.8 Guardian's Account, page 2", K::WorksheetDriven, -1, G::Forms15, "15.8 Guardian's Account", "Page 2", ""},
    {14, "15.8 Guardian's Account, page 2 continuation sheet", K::Single, -1, G::None, "", "", ""},
    {15, "15.81 Bank Certificate", K::Continuation, -1, G::Forms15, "15.81 Bank Certificate", "", ""},
    {16, "15.9 Oath of Guardian", K::Single, -1, G::Forms15, "", "15.9 Oath of Guardian", ""},
    {17, "16.0 Application for Appointment of Guardian of Minor, page 1", K::Single, -1, G::Forms16, "16.0 Application for Appointment ...", "Page 1", ""},
    {18, "16.0, page 2", K::Single, -1, G::Forms16, "16.0 Application for Appointment ...", "Page 2", ""},
    {19, "16.1 Affidavit", K::Single, -1, G::Forms16, "", "16.1 Affidavit", ""},
    {20, "16.2 Selection of Guardian by Minor", K::Single, -1, G::Forms16, "", "16.2 Selection of Guardian ...", "16.2 Selection of Guardian by Minor ..."},
    {21, "16.3 Notice of Hearing on Appointment of Guardian of Minor, page 1", K::Continuation, -1, G::Forms16, "16.3 Notice of Hearing on Appointment ...", "", ""},
    {22, "16.3, page 2", K::PairedSecond, 21, G::Forms16, "", "", ""},
    {23, "16.4 Notice of Hearing on Application for Appointment, page 1", K::Continuation, -1, G::Forms16, "16.4 Notice of Hearing on Application ...", "", ""},
    {24, "16.4, page 2", K::PairedSecond, 23, G::Forms16, "", "", ""},
    {25, "16.5 Judgment Entry Appointing Guardian (minor)", K::Single, -1, G::Forms16, "", "16.5 Judgment Entry Appointing Guardian", ""},
    {26, "17.0 Application for Appointment of Guardian, page 1", K::Single, -1, G::Forms17, "17.0 Application for Appointment ...", "Page 1", ""},
    {27, "17.0, page 2", K::Single, -1, G::Forms17, "17.0 Application for Appointment ...", "Page 2", ""},
    {28, "17.1 Statement of Expert Evaluation, page 1", K::Single, -1, G::Forms17, "17.1 Statement of Expert Evaluation", "Page 1", ""},
    {29, "17.1, page 2", K::Single, -1, G::Forms17, "17.1 Statement of Expert Evaluation", "Page 2", ""},
    {30, "17.2 Consent by Prospective Ward", K::Single, -1, G::Forms17, "", "17.2 Consent by Prospective Ward", ""},
    {31, "17.3 Notice to Prospective Ward, page 1", K::Single, -1, G::Forms17, "17.3 Notice to Prospective Ward ...", "Page 1", ""},
    {32, "17.3, page 2", K::Single, -1, G::Forms17, "17.3 Notice to Prospective Ward ...", "Page 2", ""},
    {33, "17.4 Notice of Hearing for Appointment, page 1", K::Continuation, -1, G::Forms17, "17.4 Notice of Hearing for Appointment ...", "", ""},
    {34, "17.4, page 2", K::PairedSecond, 33, G::Forms17, "", "", ""},
    {35, "17.5 Judgment Entry Appointing Guardian", K::Single, -1, G::Forms17, "", "17.5 Judgment Entry Appointing Guardian", ""},
    {36, "17.7 Guardian's Report, page 1", K::Single, -1, G::Forms17, "17.7 Guardian's Report", "Page 1", ""},
    {37, "17.7, page 2", K::Single, -1, G::Forms17, "17.7 Guardian's Report", "Page 2", ""},
    {38, "17.8 Investigator's Report, page 1", K::Single, -1, G::Forms17, "17.8 Investigator's Report", "Page 1", ""},
    {39, "17.8, page 2", K::Single, -1, G::Forms17, "17.8 Investigator's Report", "Page 2", ""},
    {40, "20.0 Application for Appointment of Conservator, page 1", K::Single, -1, G::Forms20, "20.0 Application for Appointment ...", "Page 1", ""},
    {41, "20.0, page 2", K::Single, -1, G::Forms20, "20.0 Application for Appointment ...", "Page 2", ""},
    {42, "20.01 Judgment Entry Appointing Conservator", K::Single, -1, G::Forms20, "", "20.01 Judgment Entry ...", "20.01 Judgment Entry Appointing Conservator"},
    {43, "20.2 Letters of Conservatorship, page 1", K::Single, -1, G::Forms20, "20.2 Letters of Conservatorship", "Page 1", ""},
    {44, "20.2, page 2", K::Single, -1, G::Forms20, "20.2 Letters of Conservatorship", "Page 2", ""},
    {45, "Computation of Guardian Fees", K::Single, -1, G::Miscellaneous, "", "Computation Of Guardian Fees", "Computation of Guardian Fees"},
    {46, "Application for Attorney Fees", K::Single, -1, G::Miscellaneous, "", "Application for Attorney Fees", ""},
    {47, "Judgment Entry for Attorney Fees", K::Single, -1, G::Miscellaneous, "", "Judgment Entry for Attorney Fees", ""},
    {48, "17.1, page 3", K::Single, -1, G::Forms17, "17.1 Statement of Expert Evaluation", "Page 3", ""},
    {49, "17.1, page 4", K::Single, -1, G::Forms17, "17.1 Statement of Expert Evaluation", "Page 4", ""},
    {50, "17.1a Supplement for Emergency Guardianship", K::Single, -1, G::Forms17, "", "17.1a Supplement for Emergency Guardian ...", ""},
    {51, "17.8, page 3", K::Single, -1, G::Forms17, "17.8 Investigator's Report", "Page 3", ""},
    {52, "17.8, page 4", K::Single, -1, G::Forms17, "17.8 Investigator's Report", "Page 4", ""},
    {53, "17.8, page 5", K::Single, -1, G::Forms17, "17.8 Investigator's Report", "Page 5", ""},
    {54, "17.8, page 6", K::Single, -1, G::Forms17, "17.8 Investigator's Report", "Page 6", ""},
    {55, "17.8, page 7", K::Single, -1, G::Forms17, "17.8 Investigator's Report", "Page 7", ""},
    {56, "27.0 Notice to Guardian: Comments/Complaints", K::Single, -1, G::Forms27, "", "27.0 Notice: Comments/Complaints", "27.0 - Notice: Comment/Complaint"},
    {57, "27.1 Notice to Guardian: Disposition", K::Single, -1, G::Forms27, "", "27.1 Notice to Guardian, Disposition", "27.1 - Notice: Disposition of ..."},
    {58, "27.2 Notification of Compliance", K::Single, -1, G::Forms27, "", "27.2 Notification of Compliance", "27.2 - Notification of Compliance"},
    {59, "27.3 Change of Address, Notice", K::Single, -1, G::Forms27, "", "27.3 Change of Address, Notice", "27.3 - Change of Address"},
    {60, "27.4 Change of Address, Entry", K::Single, -1, G::Forms27, "", "27.4 Change of Address, Entry", "27.4 - Change Address Entry"},
    {61, "27.5 Annual Registration", K::Continuation, -1, G::Forms27, "27.5 Annual Registration", "", ""},
    {62, "27.6 Annual Fee Schedule", K::Single, -1, G::Forms27, "", "27.6 Annual Fee Schedule", "27.6 - Annual Fee Schedule"},
    {63, "27.7 Annual Plan for the Person, page 1", K::Single, -1, G::Forms27, "27.7 Annual Plan-Person", "Page 1", "27.7 - Plan for Person"},
    {64, "27.7, page 2", K::Single, -1, G::Forms27, "27.7 Annual Plan-Person", "Page 2", ""},
    {65, "27.8 Annual Plan for the Estate", K::Single, -1, G::Forms27, "", "27.8 Annual Plan-Estate", "27.8 - Plan for Estate"},
    {66, "27.9 Application to Terminate, page 1", K::Single, -1, G::Forms27, "27.9 Application to Terminate", "Page 1", "27.9 - Application to Terminate"},
    {67, "27.9, page 2", K::Single, -1, G::Forms27, "27.9 Application to Terminate", "Page 2", ""},
    {68, "27.10 Notification of Receipt of Fees", K::Single, -1, G::Forms27, "", "27.10 Notification of Receipt of Fees ...", "27.10 - Receipt of Fees Other Than ..."},
    {69, "27.11 Notice: Important Legal Papers", K::Single, -1, G::Forms27, "", "27.11 Notice: Important Legal Papers", "27.11 - Notification: Ward's Important Papers"},
    {70, "27.12 Guardian's Receipt", K::Single, -1, G::Forms27, "", "27.12 Guardian's Receipt", "27.12 - Guardian Receipt"},
    {75, "Asset Worksheet print-out", K::Printout, -1, G::None, "", "", ""},
    {76, "Expense Worksheet print-out", K::Printout, -1, G::None, "", "", ""},
    {77, "Time and Services Worksheet print-out", K::Printout, -1, G::None, "", "", ""},
    {78, "Time and Services Exhibit", K::Printout, -1, G::None, "", "", ""},
};
// clang-format on

std::array<PageInfo, kPageCount> BuildCatalogue() {
    // Every page first gets its own number and the text "no form". Pages kRows does not name (0,
    // 71 to 74 and 79 onward) keep that and the other PageInfo defaults.
    std::array<PageInfo, kPageCount> pages{};
    for (int p = 0; p < kPageCount; ++p) {
        pages[static_cast<size_t>(p)].page = p;
        pages[static_cast<size_t>(p)].formAndPage = "no form";
    }
    // Rows are applied in table order, so a page named by two rows would end with the second one's
    // values.
    for (const Row& r : kRows) {
        PageInfo& info = pages[static_cast<size_t>(r.page)];
        info.formAndPage = r.formAndPage;
        info.kind = r.kind;
        info.firstPage = r.firstPage;
        info.group = r.group;
        info.treeGroup = r.treeGroup;
        info.treeCaption = r.treeCaption;
        // Worked examples: page 10 has its own menu caption. Page 2 uses its tree caption. Page 12
        // has the tree caption "Page 1", so it takes the group "15.8 Guardian's Account". Page 4
        // has an empty tree caption and takes the group "15.1 Waiver of Notice and Consent". Page
        // 9, with all three empty, gets "".
        info.menuCaption = r.menuCaption.empty()
                               ? (r.treeCaption.empty() || r.treeCaption.starts_with("Page ")
                                      ? r.treeGroup
                                      : r.treeCaption)
                               : r.menuCaption;
        // Only pages 1 to 70 are shown, less the continuation sheets 9 and 14, which LayoutPageOf
        // puts in place of later copies of pages 8 and 13. The print-out pages 75 to 78 are not
        // shown.
        info.shownOnScreen = r.page >= 1 && r.page <= 70 && r.page != 9 && r.page != 14;
    }
    return pages;
}

} // namespace

const PageInfo& PageCatalogue(int page) {
    // Built once on the first call; initialisation of a function-local static also runs only once
    // if two threads call at the same time.
    static const std::array<PageInfo, kPageCount> pages = BuildCatalogue();
    // An out-of-range page gets page 0's entry, "no form", and no error.
    if (page < 0 || page >= kPageCount) return pages[0];
    return pages[static_cast<size_t>(page)];
}

int LayoutPageOf(int page, int copy) {
    // Copy 0 of page 8 (15.5) and of page 13 (15.8 page 2) uses its own layout, and every later
    // copy uses the continuation sheet: LayoutPageOf(8, 0) is 8 and LayoutPageOf(8, 3) is 9. Every
    // other page is laid out as itself.
    if (page == 8 && copy > 0) return 9;
    if (page == 13 && copy > 0) return 14;
    return page;
}

int FirstFieldTag(int page) {
    // Built once by this lambda. Because m[p] overwrites, a page put in two lists keeps the tag of
    // the later list.
    static const std::map<int, int> tags = [] {
        std::map<int, int> m;
        auto set = [&m](int tag, std::initializer_list<int> pages) {
            for (int p : pages) m[p] = tag;
        };
        set(-1, {0, 8, 9, 14, 64});
        set(0, {41});
        set(1, {29, 39, 48, 51, 52, 53, 54});
        set(4, {2, 10, 11, 28, 36, 57, 58, 60, 63, 66, 69});
        set(6, {42});
        set(10, {16});
        set(11, {7});
        set(16, {40});
        set(1000, {1, 32, 37, 44});
        set(1001, {22, 24, 34, 49, 55, 67});
        set(1004, {5, 12, 15, 19, 21, 23, 25, 27, 33, 45, 47, 56, 59, 61, 62, 65});
        set(1005, {4, 35, 38, 50});
        set(1007, {30, 46});
        set(1008, {3, 20, 26});
        set(1009, {31});
        set(1010, {17});
        set(1012, {43});
        set(1052, {13});
        set(4004, {6, 68});
        set(4006, {18});
        return m;
    }();
    // A page in none of the lists answers -1, the same as the pages listed with -1 (0, 8, 9, 14
    // and 64).
    auto it = tags.find(page);
    return it == tags.end() ? -1 : it->second;
}

int SecondPageOf(int firstPage) {
    // The two-page continuation forms 16.3, 16.4 and 17.4. AddContinuationCopy and
    // DeleteContinuationCopy use this to keep the copy count and the answers of the second page in
    // step with the first. Any other page answers -1.
    switch (firstPage) {
    case 21: return 22;
    case 23: return 24;
    case 33: return 34;
    default: return -1;
    }
}

const std::vector<JobRow>& JobOrder() {
    using R = CopyRule;
    using T = PrintTab;
    // Rows are numbered 1 to 51 in vector order, so row n sits at index n - 1. The row numbered 0,
    // which has no pages, comes last, where it does not shift that index. A row inserted earlier
    // means renumbering and widening JobRowByNumber's range.
    static const std::vector<JobRow> rows = {
        {1, "cbxGeneralInformationWorksheet", "General Information Worksheet", T::Miscellaneous, {1}, R::Copy0},
        {2, "cbx15_0", "15.0 Next of Kin of Proposed Ward", T::Forms15, {2}, R::Copy0},
        {3, "cbx15_01", "15.01 Judgment Entry Setting Hearing ...", T::Forms15, {3}, R::Copy0},
        {4, "cbx15_1", "15.1 Waiver of Notice and Consent", T::Forms15, {4}, R::EveryCopy},
        {5, "cbx15_2", "15.2 Fiduciary's Acceptance", T::Forms15, {5}, R::Copy0},
        {6, "cbx15_3", "15.3 Guardian's Bond", T::Forms15, {6}, R::Copy0},
        {7, "cbx15_4", "15.4 Letters of Guardianship", T::Forms15, {7}, R::Copy0},
        {8, "cbx15_5", "15.5 Guardian's Inventory", T::Forms15, {8}, R::EveryCopy},
        {9, "cbx15_6", "15.6 Application to Release Funds ...", T::Forms15, {10}, R::EveryCopy},
        {10, "cbx15_7", "15.7 Application for Authority to Expend ...", T::Forms15, {11}, R::EveryCopy},
        {11, "cbx15_8", "15.8 Guardian's Account", T::Forms15, {12, 13}, R::EveryCopy},
        {12, "cbx15_81", "15.81 Bank Certificate", T::Forms15, {15}, R::EveryCopy},
        {13, "cbx15_9", "15.9 Oath of Guardian", T::Forms15, {16}, R::Copy0},
        {14, "cbx16_0", "16.0 Application for Appointment of Guardian of Minor", T::Forms16, {17, 18}, R::Copy0},
        {15, "cbx16_1", "16.1 Affidavit", T::Forms16, {19}, R::Copy0},
        {16, "cbx16_2", "16.2 Selection of Guardian by Minor Over 14 Years", T::Forms16, {20}, R::Copy0},
        {17, "cbx16_3", "16.3 Notice of Hearing on Appointment of Guardian of Minor", T::Forms16, {21, 22}, R::PairedEveryCopy},
        {18, "cbx16_4", "16.4 Notice of Hearing on Application for Appointment of Guardian", T::Forms16, {23, 24}, R::PairedEveryCopy},
        {19, "cbx16_5", "16.5 Judgment Entry - Appointment of Guardian of Minor", T::Forms16, {25}, R::Copy0},
        {20, "cbx17_0", "17.0 Application for Appointment of Guardian ...", T::Forms17, {26, 27}, R::Copy0},
        {21, "cbx17_1", "17.1 Statement of Expert Evaluation", T::Forms17, {28, 29, 48, 49}, R::Copy0},
        {22, "cbx17_1a", "17.1a Supplement for Emergency Guardianship of Person", T::Forms17, {50}, R::Copy0},
        {23, "cbx17_2", "17.2 Consent by Prospective Ward", T::Forms17, {30}, R::Copy0},
        {24, "cbx17_3", "17.3 Notice to Prospective Ward ...", T::Forms17, {31, 32}, R::Copy0},
        {25, "cbx17_4", "17.4 Notice of Hearing for Appointment ...", T::Forms17, {33, 34}, R::PairedEveryCopy},
        {26, "cbx17_5", "17.5 Judgment Entry - Appointmt of Guardian", T::Forms17, {35}, R::Copy0},
        {27, "cbx17_7", "17.7 Guardian's Report", T::Forms17, {36, 37}, R::Copy0},
        {28, "cbx17_8", "17.8 Investigator's Report", T::Forms17, {38, 39, 51, 52, 53, 54, 55}, R::Copy0},
        {29, "cbx20_0", "20.0 Application for Appointment of Conservator", T::Forms20, {40, 41}, R::Copy0},
        {30, "cbx20_01", "20.01 Judgment Entry - Appointing Convervator", T::Forms20, {42}, R::Copy0},
        {31, "cbx20_2", "20.2 Letters of Conservatorship", T::Forms20, {43, 44}, R::Copy0},
        {32, "cbx27_0", "27.0 Notice to Guardian: Comments/Complaints", T::Forms27, {56}, R::Copy0},
        {33, "cbx27_1", "27.1 Notice to Guardian: Disposition", T::Forms27, {57}, R::Copy0},
        {34, "cbx27_2", "27.2 Notification of Compliance: Education", T::Forms27, {58}, R::Copy0},
        {35, "cbx27_3", "27.3 Change of Address, Notice/Application", T::Forms27, {59}, R::Copy0},
        {36, "cbx27_4", "27.4 Change of Address, Entry", T::Forms27, {60}, R::Copy0},
        {37, "cbx27_5", "27.5 Annual Registration", T::Forms27, {61}, R::AnnualRegistration},
        {38, "cbx27_6", "27.6 Annual Fee Schedule", T::Forms27, {62}, R::Copy0},
        {39, "cbx27_7", "27.7 Annual Guardianship Plan: Person", T::Forms27, {63, 64}, R::Copy0},
        {40, "cbx27_8", "27.8 Annual Guardianship Plan: Estate", T::Forms27, {65}, R::Copy0},
        {41, "cbx27_9", "27.9 Application to Terminate", T::Forms27, {66, 67}, R::Copy0},
        {42, "cbx27_10", "27.10 Receipt of Fees Other Than, Notice of", T::Forms27, {68}, R::Copy0},
        {43, "cbx27_11", "27.11 Important Legal Papers, Notice of", T::Forms27, {69}, R::Copy0},
        {44, "cbx27_12", "27.12 Guardian's Receipt", T::Forms27, {70}, R::Copy0},
        {45, "cbxComputationOfGuardianFees", "Computation of Guardian Fees", T::Miscellaneous, {45}, R::Copy0},
        {46, "cbxApplicationForAttorneyFees", "Application for Attorney Fees", T::Miscellaneous, {46}, R::Copy0},
        {47, "cbxJudgmentEntryForAttorneyFees", "Judgment Entry for Attorney Fees", T::Miscellaneous, {47}, R::Copy0},
        {48, "cbxAssetWorksheet", "Asset Worksheet", T::Miscellaneous, {75}, R::Printout},
        {49, "cbxExpenseWorksheet", "Expense Worksheet", T::Miscellaneous, {76}, R::Printout},
        {50, "cbxTimeWorksheet", "Time && Services Worksheet", T::Miscellaneous, {77}, R::Printout},
        {51, "cbxTimeExhibit", "Time && Services Exhibit", T::Miscellaneous, {78}, R::Printout},
        {0, "cbxExhibitForApplication", "Exhibit for Application for Attorney Fees", T::Miscellaneous, {}, R::Copy0},
    };
    // A reference to the one static vector, so a JobRow pointer taken from it stays valid for the
    // program's life.
    return rows;
}

const JobRow* JobRowByNumber(int row) {
    // Only 1 to 51 are looked up; 0, negatives and anything above 51 give nullptr, so the row
    // numbered 0 is reached only through JobOrder. JobRowByNumber(11) is JobOrder()[10], the 15.8
    // row printing pages 12 and 13.
    if (row < 1 || row > 51) return nullptr;
    return &JobOrder()[static_cast<size_t>(row - 1)];
}

} // namespace tlw
