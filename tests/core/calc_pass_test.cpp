// The recalculation pass as a whole: its step order, the page header, the General
// Information checks, the rewrite rules, and which copies it writes.
#include "calc/calculated_fields.h"
#include "calc/form_rules.h"
#include "calc/recalc.h"
#include "calc_test_support.h"

#include <gtest/gtest.h>

#include <set>

namespace tlw {
namespace {

using namespace testing_support;

// The 66 listed pages come from the 70 steps, less four steps that have no page. Pages 8 and 13
// appear twice each. Page 22 enters only as the second page of step 24. Index i holds step i + 1,
// so index 0 is the worksheet totals and index 60 is step 61.
TEST(PassSteps, SeventyStepsVisitThePagesInTheirOrder) {
    const std::vector<PassStep>& steps = PassSteps();
    ASSERT_EQ(steps.size(), 70u);
    std::vector<int> pages;
    for (size_t i = 0; i < steps.size(); ++i) {
        EXPECT_EQ(steps[i].number, static_cast<int>(i) + 1);
        if (steps[i].page >= 0) pages.push_back(steps[i].page);
    }
    const std::vector<int> expected = {2,  3,  4,  5,  6,  7,  8,  8,  10, 11, 12, 13, 13, 15, 16, 17, 18,
                                       19, 20, 21, 23, 25, 26, 27, 28, 29, 48, 49, 50, 30, 31, 32, 33, 35,
                                       36, 37, 38, 39, 51, 52, 53, 54, 55, 40, 41, 42, 43, 44, 45, 46, 47,
                                       56, 57, 58, 59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 69, 70};
    EXPECT_EQ(pages, expected);
    EXPECT_EQ(steps[0].kind, StepKind::WorksheetTotals);
    EXPECT_EQ(steps[1].kind, StepKind::GeneralInformationChecks);
    EXPECT_EQ(steps[8].kind, StepKind::BuildInventorySchedule);
    EXPECT_EQ(steps[13].kind, StepKind::BuildAccountSchedule);
    EXPECT_EQ(steps[23].secondPage, 22);
    EXPECT_EQ(steps[60].kind, StepKind::FirstTwoCopies);
}

TEST(Pass, FreshStoreRunsWithoutReportsAndTouchesOnlyCopiesInUse) {
    auto store = std::make_unique<TAnswer>();
    ErrorRecorder recorder;
    Calculate(*store, Worksheets{});
    // A fresh store has no General Information to check, so no report is expected; the message
    // prints the first report only if one was made.
    EXPECT_TRUE(recorder.Empty()) << recorder.Reports().front().OneLine();
    // Page 4 starts with one copy, which is computed; no copy of the other continuation
    // pages is.
    EXPECT_EQ(store->Get(4, 0, 18), "");
    EXPECT_EQ(store->Get(45, 0, 40), "0.00");
    EXPECT_EQ(store->Get(46, 0, 7), "No Dollars and No Cents");
    // Pages 45 and 46 are written even with a count of 0, while pages 22 and 24 write no copy, so
    // their totals stay empty.
    EXPECT_EQ(store->Get(22, 0, 34), "");
    EXPECT_EQ(store->Get(24, 0, 34), "");
    // The worksheet pages get one copy each.
    EXPECT_EQ(store->PgCt(8), 1);
    EXPECT_EQ(store->PgCt(12), 1);
    EXPECT_EQ(store->PgCt(13), 1);
    EXPECT_EQ(store->Get(8, 0, 7), "TOTAL");
}

TEST(Pass, OrderMakesEarlierPagesAvailableToLaterOnesInTheSamePass) {
    auto store = std::make_unique<TAnswer>();
    store->Set(1, 0, 14, "Ward Name");
    Worksheets sheets;
    sheets.TSchedList.AppendRow({"1/1/2024", "Call", "2.00", "$50.00"});
    // One row of 2.00 hours at $50.00 gives 100.00, which page 47 takes from page 46 later in the
    // same pass.
    Calculate(*store, sheets);
    EXPECT_EQ(store->Get(25, 0, 4), "Ward Name");  // page 17 field 6, step 20 before step 26
    EXPECT_EQ(store->Get(47, 0, 9), "One Hundred Dollars and No Cents");  // page 46, step 54
    EXPECT_EQ(store->Get(47, 0, 10), "100.00");
}

TEST(PageHeader, UpperCasesOnlyTheLettersAToZ) {
    auto store = std::make_unique<TAnswer>();
    store->Set(1, 0, 0, "franklin county");
    store->Set(1, 0, 1, "probate court");
    store->Set(1, 0, 2, "not in the header");
    store->Set(1, 0, 3, "in re: jos\xC3\xA9 \xC3\xA1lvarez");
    store->Set(1, 0, 4, "case no. 12-ab");
    // Page 1 fields 0, 1, 3 and 4 go to header fields 0 to 3 of page 3 copy 0, and field 2 is
    // skipped. Only the ASCII letters are upper-cased, so the multi-byte characters keep their
    // bytes.
    SetPageHeader(*store, 3, 0);
    EXPECT_EQ(store->Get(3, 0, 0), "FRANKLIN COUNTY");
    EXPECT_EQ(store->Get(3, 0, 1), "PROBATE COURT");
    EXPECT_EQ(store->Get(3, 0, 2), "IN RE: JOS\xC3\xA9 \xC3\xA1LVAREZ");
    EXPECT_EQ(store->Get(3, 0, 3), "CASE NO. 12-AB");
}

TEST(ScopePhrase, FirstTickedBoxOf38To40WinsAndNoneGivesNoValue) {
    auto store = std::make_unique<TAnswer>();
    // With no box ticked there is no phrase at all, not an empty one; box 38 outranks 39, which
    // outranks 40, whatever order they were ticked in.
    EXPECT_EQ(ScopePhrase(*store), std::nullopt);
    store->Set(1, 0, 40, "X");
    EXPECT_EQ(ScopePhrase(*store), "person only");
    store->Set(1, 0, 39, "X");
    EXPECT_EQ(ScopePhrase(*store), "estate only");
    store->Set(1, 0, 38, "X");
    EXPECT_EQ(ScopePhrase(*store), "person and estate");
    store->Set(1, 0, 38, "x");  // only "X" counts as ticked
    EXPECT_EQ(ScopePhrase(*store), "estate only");
}

class GeneralInformationChecks : public ::testing::TestWithParam<PassCase> {};
TEST_P(GeneralInformationChecks, ReportEachGroupWithMoreThanOneTick) { RunCase(GetParam()); }
// Each group is checked on its own: boxes 38 to 40 report 29020, 41 and 42 report 29030, and 43
// and 44 report 29040. The reports always come in that order, however the boxes were ticked, and
// the check repeats on a second pass.
INSTANTIATE_TEST_SUITE_P(
    Boxes, GeneralInformationChecks,
    ::testing::Values(PassCase{"OneOfEachGroupIsFine", {Ticked(38), Ticked(41), Ticked(43)}, {}, {}, std::vector<int>{}},
                      PassCase{"ScopeTwice", {Ticked(38), Ticked(40)}, {}, {}, std::vector<int>{29020}},
                      PassCase{"ScopeThrice", {Ticked(38), Ticked(39), Ticked(40)}, {}, {}, std::vector<int>{29020}},
                      PassCase{"AllThreeGroupsInOrder",
                               {Ticked(43), Ticked(44), Ticked(41), Ticked(42), Ticked(39), Ticked(40)},
                               {},
                               {},
                               std::vector<int>{29020, 29030, 29040}},
                      PassCase{"ReportedOnEveryPass", {Ticked(41), Ticked(42)}, {}, {}, std::vector<int>{29030, 29030}, 2},
                      PassCase{"LowerCaseXIsNotTicked", {Ticked(43), GI(44, "x")}, {}, {}, std::vector<int>{}}),
    CaseName);

TEST(RewriteRules, KeptFieldsKeepTheUsersTextAndAlwaysFieldsReturn) {
    auto store = std::make_unique<TAnswer>();
    store->Set(1, 0, 2, "Judge");
    store->Set(1, 0, 23, "Guardian");
    store->Set(3, 0, 13, "typed over");
    store->SetOvRide(3, 0, 13, true);   // kept when overridden
    store->Set(5, 0, 5, "typed over");
    store->SetOvRide(5, 0, 5, true);    // always rewritten
    // Two passes give the same result: the kept field holds its typed text, and the
    // always-rewritten field takes GI 23 again.
    Calculate(*store, Worksheets{});
    Calculate(*store, Worksheets{});
    EXPECT_EQ(store->Get(3, 0, 13), "typed over");
    EXPECT_EQ(store->Get(5, 0, 5), "Guardian");
    EXPECT_TRUE(store->OvRide(5, 0, 5)) << "the pass never clears a flag";
    // Without its flag the kept field follows the source again.
    store->SetOvRide(3, 0, 13, false);
    Calculate(*store, Worksheets{});
    EXPECT_EQ(store->Get(3, 0, 13), "Judge");
}

TEST(Copies, LoopsWriteCopiesBelowTheCountOnly) {
    auto store = std::make_unique<TAnswer>();
    store->Set(1, 0, 0, "franklin");
    // Page 10 with a count of 2 gets copies 0 and 1 written, and copy 2 is left as it was. Page
    // 22's copies follow page 21's count of 1, so its copy 0 gets the total 0.00 and copy 1 keeps
    // beyond.
    store->PgCt(10) = 2;
    store->Set(10, 2, 0, "beyond");
    store->PgCt(21) = 1;
    store->Set(22, 1, 34, "beyond");
    Calculate(*store, Worksheets{});
    EXPECT_EQ(store->Get(10, 0, 0), "FRANKLIN");
    EXPECT_EQ(store->Get(10, 1, 0), "FRANKLIN");
    EXPECT_EQ(store->Get(10, 2, 0), "beyond");
    EXPECT_EQ(store->Get(22, 0, 34), "0.00");
    EXPECT_EQ(store->Get(22, 1, 34), "beyond");
    EXPECT_EQ(store->Get(11, 0, 0), "") << "a count of 0 computes no copy";
}

class AnnualRegistrationCopies : public ::testing::TestWithParam<int> {};
TEST_P(AnnualRegistrationCopies, CopiesZeroAndOneWhateverTheCount) {
    auto store = std::make_unique<TAnswer>();
    // The count is 0, 1 or 3 in turn, yet page 61 always has copies 0 and 1 written and copy 2
    // kept.
    store->PgCt(61) = GetParam();
    store->Set(1, 0, 46, "registration");
    store->Set(61, 2, 32, "third copy");
    Calculate(*store, Worksheets{});
    EXPECT_EQ(store->Get(61, 0, 32), "registration");
    EXPECT_EQ(store->Get(61, 1, 32), "registration");
    EXPECT_EQ(store->Get(61, 2, 32), "third copy");
}
INSTANTIATE_TEST_SUITE_P(Counts, AnnualRegistrationCopies, ::testing::Values(0, 1, 3));

// ----- The table of calculated fields agrees with what the pass writes ------------------

// Worksheets that give forms 15.5 and 15.8 two copies each, so later copies are written.
Worksheets TwoPagesOfSchedules() {
    // Each of the 21 asset rows is ticked for both forms at $1.00, in category 1 of form 15.5 and
    // category 2 of form 15.8; each of the 25 expense rows pays $2.00.
    Worksheets s;
    for (int i = 0; i < 21; ++i) {
        std::vector<std::string> row(asset::kColumns);
        row[asset::Description] = "Item " + std::to_string(i);
        row[asset::Form15_5] = "X";
        row[asset::Form15_8] = "X";
        row[asset::Amount] = "$1.00";
        row[asset::Category15_5] = "1";
        row[asset::Category15_8] = "2";
        s.ASchedList.AppendRow(row);
    }
    for (int i = 0; i < 25; ++i) s.ESchedList.AppendRow({"1/2/2024", "Paid " + std::to_string(i), "V", "$2.00", "X"});
    return s;
}

// Where the fields of a layout page are written: page 9 and 14 are later copies of 8, 13.
std::pair<int, int> WrittenAt(int layoutPage) {
    // Maps a layout page to the stored page and copy its fields land in; every other layout page
    // is written at its own page, copy 0.
    if (layoutPage == 9) return {8, 1};
    if (layoutPage == 14) return {13, 1};
    if (layoutPage == 12) return {12, 1};  // the later copies also copy fields 4, 7, 8
    return {layoutPage, 0};
}

void FillEveryField(TAnswer& store, int copies) {
    for (int p = 0; p < kPageCount; ++p)
        for (int c = 0; c < copies; ++c)
            for (int f = 0; f < TAnswer::FieldCount(p); ++f)
                store.Set(p, c, f, "u" + std::to_string(p) + "." + std::to_string(c) + "." + std::to_string(f));
    // Leave the numbers the pass reads empty, so nothing is emptied for not being one.
    for (int f = 4; f <= 38; ++f) store.Set(45, 0, f, "");
    for (int p : {22, 24, 34})
        for (int c = 0; c < copies; ++c)
            for (int f = 29; f <= 33; ++f) store.Set(p, c, f, "");
    store.Set(12, 0, 10, "");
}

TEST(CalculatedFields, EveryFieldThePassChangesIsListedAndCopiesBeyondTheCountStay) {
    auto store = std::make_unique<TAnswer>();
    FillEveryField(*store, 3);
    // A count of 2 puts copy 2 past every count. Page 61 gets 0 because its first two copies are
    // written whatever the count.
    for (int p : kContinuationForms) store->PgCt(p) = 2;
    for (int p : {8, 12, 13}) store->PgCt(p) = 2;  // no copy is renewed by a growing count
    store->PgCt(61) = 0;
    auto before = std::make_unique<TAnswer>();
    FillEveryField(*before, 3);
    ErrorRecorder quiet;
    Calculate(*store, TwoPagesOfSchedules());
    // The pass must leave these counts at 2, so no copy was renewed and the texts before and after
    // can be compared field by field.
    ASSERT_EQ(store->PgCt(8), 2);
    ASSERT_EQ(store->PgCt(12), 2);
    ASSERT_EQ(store->PgCt(13), 2);
    for (int p = 0; p < kPageCount; ++p) {
        for (int c = 0; c < 3; ++c) {
            // Later copies of some pages follow another layout, so the list of calculated fields
            // is taken for the layout this copy uses.
            const int layout = LayoutPageOf(p, c);
            std::set<int> listed;
            for (const CalculatedField& f : CalculatedFields(layout)) listed.insert(f.field);
            for (int f = 0; f < TAnswer::FieldCount(p); ++f) {
                // Only changed fields are checked: each must lie in copy 0 or 1 and be named in
                // its layout's list.
                if (store->Get(p, c, f) == before->Get(p, c, f)) continue;
                EXPECT_LT(c, 2) << "copy 2 lies beyond every count: page " << p << " field " << f;
                EXPECT_TRUE(listed.count(f)) << "page " << p << " copy " << c << " field " << f << " is not listed";
            }
        }
    }
}

TEST(CalculatedFields, EveryListedFieldFollowsItsRuleWhenOverridden) {
    const Worksheets sheets = TwoPagesOfSchedules();
    auto store = std::make_unique<TAnswer>();
    for (int f = 0; f <= 47; ++f) store->Set(1, 0, f, "g" + std::to_string(f));
    // One box from each group, plus page 27 box 19, is ticked, so that fields that depend on a
    // tick get a value other than typed.
    for (int f : {36, 38, 41, 43}) store->Set(1, 0, f, "X");
    store->Set(27, 0, 19, "X");
    for (int p : kContinuationForms) store->PgCt(p) = 1;
    int checked = 0;
    for (int layout = 2; layout <= 70; ++layout) {
        const auto [page, copy] = WrittenAt(layout);
        for (const CalculatedField& f : CalculatedFields(layout)) {
            // Every listed field is typed over and flagged, at the page and copy WrittenAt gives.
            store->Set(page, copy, f.field, "typed");
            store->SetOvRide(page, copy, f.field, true);
            ++checked;
        }
    }
    ErrorRecorder quiet;
    Calculate(*store, sheets);
    for (int layout = 2; layout <= 70; ++layout) {
        const auto [page, copy] = WrittenAt(layout);
        for (const CalculatedField& f : CalculatedFields(layout)) {
            const std::string& text = store->Get(page, copy, f.field);
            // KeptWhenOverridden fields must keep the typed text; every other rule must replace
            // it.
            if (f.rule == FieldRule::KeptWhenOverridden)
                EXPECT_EQ(text, "typed") << "page " << page << " copy " << copy << " field " << f.field;
            else
                EXPECT_NE(text, "typed") << "page " << page << " copy " << copy << " field " << f.field;
        }
    }
    // Guards against a table so short that the loops above would pass with almost nothing checked.
    EXPECT_GT(checked, 900);
}

TEST(CalculatedFields, ListsHeaderAndRulesOfAPage) {
    const std::vector<CalculatedField> page7 = CalculatedFields(7);
    // Page 7's list opens with its header field 0, which is always rewritten; pages 1 and 75 have
    // no calculated fields.
    EXPECT_EQ(page7.front(), (CalculatedField{0, FieldRule::AlwaysRewritten}));
    EXPECT_NE(std::find(page7.begin(), page7.end(), CalculatedField{11, FieldRule::KeptWhenOverridden}), page7.end());
    EXPECT_TRUE(CalculatedFields(1).empty());
    EXPECT_TRUE(CalculatedFields(75).empty());
    // Page 13's summary leaves field 2; its continuation sheets (template 14) write it.
    auto has = [](const std::vector<CalculatedField>& v, int f) {
        return std::any_of(v.begin(), v.end(), [f](const CalculatedField& c) { return c.field == f; });
    };
    EXPECT_FALSE(has(CalculatedFields(13), 2));
    EXPECT_TRUE(has(CalculatedFields(14), 2));
    // Field 71 is listed for layout 9, the later copies of page 8, but not for page 8 itself.
    EXPECT_TRUE(has(CalculatedFields(9), 71));
    EXPECT_FALSE(has(CalculatedFields(8), 71));
}

} // namespace
} // namespace tlw
