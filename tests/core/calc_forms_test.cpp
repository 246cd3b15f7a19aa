// What the pass writes on the court forms: General Information and source pages in, the
// forms' fields out, one table per group of forms.
#include "calc_test_support.h"

#include <gtest/gtest.h>

namespace tlw {
namespace {

using namespace testing_support;

// Distinct texts for GI 0..35 and 45..47, so a field shows which GI it came from.
std::vector<Given> Named(std::vector<Given> more = {}) {
    // Each GI field f of 0..35 and 45..47 gets g followed by f, so an expected g14 means the form
    // field came from GI 14; the extra answers are appended after these.
    std::vector<Given> g;
    for (int f = 0; f <= 35; ++f) g.push_back(GI(f, "g" + std::to_string(f)));
    for (int f = 45; f <= 47; ++f) g.push_back(GI(f, "g" + std::to_string(f)));
    g.insert(g.end(), more.begin(), more.end());
    return g;
}
// Page 2 holds ten next of kin, six fields apart: kin k's name sits at 5 + 6k, street at 8 + 6k
// and town at 9 + 6k, so kin 3 fills fields 23, 26 and 27.
std::vector<Given> NextOfKin(std::vector<Given> more = {}) {
    std::vector<Given> g = Named();
    for (int k = 0; k < 10; ++k) {
        g.push_back({2, 0, 5 + 6 * k, "kin" + std::to_string(k)});
        g.push_back({2, 0, 8 + 6 * k, "street" + std::to_string(k)});
        g.push_back({2, 0, 9 + 6 * k, "town" + std::to_string(k)});
    }
    g.insert(g.end(), more.begin(), more.end());
    return g;
}

// Cases for pages 2 through 16 of the court forms, each run by RunCase with the page counts it
// lists.
class BasicForms : public ::testing::TestWithParam<PassCase> {};
// Page 7 sets its boxes in its own field order, not in the order the boxes were ticked. When the
// indefinite box is not ticked, page 7 fields 16 and 17 are emptied, even a typed date. Release
// funds writes copies 0 and 1 and leaves copy 2, which lies past the count of 2, empty.
TEST_P(BasicForms, WriteTheirFields) { RunCase(GetParam()); }
// With box 39 ticked, both waiver copies say the estate of g14, field 5 of copy 1 keeps its own
// text, and header fields come out in upper case, as G0. With 38, 40 and 36 ticked, page 3 takes
// the last scope box and the waiver the first, and 29020 is reported. Kin k goes to field 5 + k of
// the first waiver only, and a typed field 9 stays. Page 13 copies GI 0 as typed, without upper
// case, and leaves its field 2 alone.
INSTANTIATE_TEST_SUITE_P(
    Forms15, BasicForms,
    ::testing::Values(
        PassCase{"WaiverCopiesCarryScopeAndName",
                 Named({Ticked(39), {4, 1, 5, "own text"}}),
                 {{4, 0, 17, "g23"}, {4, 0, 18, "the estate of g14"}, {4, 1, 17, "g23"}, {4, 1, 18, "the estate of g14"},
                  {4, 1, 5, "own text"}, {4, 0, 0, "G0"}, {4, 0, 2, "G3"}, {4, 1, 3, "G4"}},
                 {{4, 2}}},
        PassCase{"NoScopeBoxLeavesTheWardAloneAndPage3Field6AsItWas",
                 Named({{3, 0, 6, "before"}}),
                 {{4, 0, 18, "g14"}, {3, 0, 6, "before"}, {3, 0, 5, ""}, {3, 0, 4, "g5"}, {3, 0, 7, "g14"}, {3, 0, 13, "g2"}}},
        PassCase{"Page3TakesTheLastTickedBoxAndWaiverTheFirst",
                 Named({Ticked(38), Ticked(40), Ticked(36), GI(22, "1/1/2020"), GI(45, "2/1/2020")}),
                 {{3, 0, 6, "person"}, {4, 0, 18, "the person and estate of g14"}, {3, 0, 5, "limited"}},
                 {},
                 std::vector<int>{29020}},
        PassCase{"NextOfKinOnTheFirstWaiverOnlyAndOverridesKept",
                 NextOfKin({Typed(4, 0, 9, "typed kin"), {4, 1, 9, "copy one"}}),
                 {{4, 0, 5, "kin0"}, {4, 0, 8, "kin3"}, {4, 0, 9, "typed kin"}, {4, 0, 14, "kin9"}, {4, 1, 9, "copy one"},
                  {4, 1, 5, ""}},
                 {{4, 2}}},
        PassCase{"LettersBoxesInTheirOwnOrder",
                 Named({Ticked(42), Ticked(38), Ticked(44)}),
                 {{7, 0, 4, "g23"}, {7, 0, 5, "g14"}, {7, 0, 6, "X"}, {7, 0, 7, ""}, {7, 0, 8, "X"}, {7, 0, 9, ""},
                  {7, 0, 10, ""}, {7, 0, 11, "g47"}, {7, 0, 15, ""}, {7, 0, 16, "X"}, {7, 0, 17, "g45"}, {7, 0, 19, "g2"},
                  {7, 0, 20, "g2"}, {11, 0, 5, "X"}, {11, 0, 4, ""}},
                 {{11, 1}}},
        PassCase{"UntickingTheIndefiniteBoxEmptiesItsDateEvenOverTyping",
                 Named({Typed(7, 0, 17, "typed date"), {7, 0, 16, "X"}}),
                 {{7, 0, 16, ""}, {7, 0, 17, ""}}},
        PassCase{"ExpendCopiesTheBoxTextsAndKeepsOverrides",
                 Named({GI(41, "X"), GI(42, "x"), Typed(11, 0, 4, "mine")}),
                 {{11, 0, 4, "mine"}, {11, 0, 5, "X"}, {11, 0, 21, "g23"}, {11, 0, 25, "g2"}, {7, 0, 6, ""}, {7, 0, 7, "X"}},
                 {{11, 1}}},
        PassCase{"ReleaseFundsEveryCopy",
                 Named(),
                 {{10, 0, 17, "g23"}, {10, 1, 21, "g2"}, {10, 1, 0, "G0"}, {10, 2, 17, ""}},
                 {{10, 2}}},
        PassCase{"AccountPage2WritesItsHeaderAsTyped",
                 Named({GI(0, "franklin"), {13, 0, 2, "left alone"}}),
                 {{13, 0, 0, "franklin"}, {13, 0, 1, "g1"}, {13, 0, 2, "left alone"}, {13, 0, 3, "g4"}, {13, 0, 47, "g29"},
                  {13, 0, 48, "g35"}, {13, 0, 49, "g23"}, {13, 0, 50, "g24"}, {13, 0, 51, "g25, g26  g27"},
                  {13, 0, 56, "g2"}}},
        PassCase{"BankCertificateAndOath",
                 Named(),
                 {{15, 0, 8, "g14"}, {15, 0, 12, "g23"}, {15, 0, 17, "g14"}, {15, 0, 21, "g23"}, {16, 0, 4, "g23"},
                  {16, 0, 5, "g14"}, {16, 0, 6, "g23"}, {16, 0, 9, "g2"}, {2, 0, 65, "g5"}, {5, 0, 5, "g23"}, {6, 0, 1, "G1"}},
                 {{15, 1}}}),
    CaseName);

// Cases for pages 17 to 55. The notice header upper-cases GI 3 but copies GI 4 as typed, so case
// 7b stays in lower case.
class MinorsAndIncompetents : public ::testing::TestWithParam<PassCase> {};
// Page 23 takes four kin per copy in fields 4, 6, 8 and 10, each followed by street and town
// joined with two spaces. Copy 1 starts with kin4, copy 2 ends with kin9, and copy 3 stays empty.
// Page 33 takes three kin per copy in fields 4, 6 and 8, so copy 3 holds only kin9, and a typed
// slot in copy 1 is kept. Dates come out in words, as 1/5/2018 gives January 5, 2018.
TEST_P(MinorsAndIncompetents, WriteTheirFields) { RunCase(GetParam()); }
INSTANTIATE_TEST_SUITE_P(
    Forms16And17, MinorsAndIncompetents,
    ::testing::Values(
        PassCase{"NoticeTotalAddsFourAmountsLeavingOutField32",
                 {{22, 0, 29, "10"}, {22, 0, 30, "2.50"}, {22, 0, 32, "100"}, {22, 0, 33, "1,000"}},
                 {{22, 0, 34, "1,012.50"}},
                 {{21, 1}},
                 std::vector<int>{}},
        PassCase{"NoticeAmountThatIsNoNumberCountsZero",
                 {{24, 0, 29, "12a"}, {24, 0, 30, "$5.00"}},
                 {{24, 0, 34, "5.00"}},
                 {{23, 1}},
                 std::vector<int>{21202}},
        PassCase{"Box37ClearsOnlyTheClearableLimitedFields",
                 Named({Ticked(37), {21, 0, 7, "limited"}, {23, 0, 13, "limited"}, {31, 0, 7, "limited"},
                        {35, 0, 9, "limited"}, {35, 0, 12, "limited"}, {25, 0, 14, "limited"}, {33, 0, 14, "limited"}}),
                 {{21, 0, 7, ""}, {23, 0, 13, ""}, {31, 0, 7, ""}, {35, 0, 9, ""}, {35, 0, 12, ""}, {25, 0, 14, "limited"},
                  {33, 0, 14, "limited"}},
                 {{21, 1}, {23, 1}, {33, 1}}},
        PassCase{"NeitherLimitedBoxKeepsEveryText",
                 Named({{21, 0, 7, "a"}, {25, 0, 14, "b"}, {35, 0, 12, "c"}}),
                 {{21, 0, 7, "a"}, {25, 0, 14, "b"}, {35, 0, 12, "c"}},
                 {{21, 1}}},
        PassCase{"Box36WritesLimitedEverywhere",
                 Named({Ticked(36), Ticked(37), Ticked(40)}),
                 {{21, 0, 7, "limited"}, {25, 0, 14, "limited"}, {33, 0, 14, "limited"}, {35, 0, 12, "limited"},
                  {21, 0, 8, "person only"}, {23, 0, 14, "person only"}, {35, 0, 10, "person only"},
                  {35, 0, 13, "person only"}, {20, 0, 6, "person only"}, {30, 0, 6, "person only"}},
                 {{21, 1}, {23, 1}, {33, 1}}},
        PassCase{"NoScopeBoxKeepsThePhraseFields",
                 Named({{20, 0, 6, "kept"}, {25, 0, 15, "kept"}}),
                 {{20, 0, 6, "kept"}, {25, 0, 15, "kept"}}},
        PassCase{"FourNextOfKinToANoticeCopy",
                 NextOfKin(),
                 {{23, 0, 4, "kin0"}, {23, 0, 5, "street0  town0"}, {23, 0, 10, "kin3"}, {23, 1, 4, "kin4"},
                  {23, 2, 4, "kin8"}, {23, 2, 6, "kin9"}, {23, 2, 7, "street9  town9"}, {23, 2, 8, ""}, {23, 2, 11, ""},
                  {23, 3, 4, ""}, {23, 3, 5, ""}},
                 {{23, 4}}},
        PassCase{"ThreeNextOfKinToANoticeCopyWithAnOverriddenSlot",
                 NextOfKin({Typed(33, 1, 6, "my kin")}),
                 {{33, 0, 8, "kin2"}, {33, 1, 4, "kin3"}, {33, 1, 6, "my kin"}, {33, 1, 8, "kin5"}, {33, 3, 4, "kin9"},
                  {33, 3, 6, ""}, {33, 4, 4, ""}, {33, 1, 27, "g14"}, {33, 1, 13, "g5"}, {33, 1, 16, "g14"}},
                 {{33, 5}}},
        PassCase{"MinorApplicationJoinsAndTypedBoxes",
                 Named({GI(38, "X"), GI(37, "x")}),
                 {{17, 0, 4, "g8"}, {17, 0, 8, "g22"}, {17, 0, 9, "g15, g16, g18"}, {17, 0, 12, "x"}, {17, 0, 14, "X"},
                  {17, 0, 19, "g45"}, {18, 0, 9, "g31, g32  g33"}, {18, 0, 14, "g7, g9  g10"}, {18, 0, 15, "g11"},
                  {18, 0, 5, "0.00"}, {19, 0, 4, "g0"}, {19, 0, 19, "g5"}, {25, 0, 4, "g14"}}},
        PassCase{"DatesInWordsAndKeptWhenOverridden",
                 Named({GI(22, "1/5/2018"), GI(45, "12/31/2019"), Typed(20, 0, 9, "typed")}),
                 {{20, 0, 9, "typed"}, {26, 0, 9, "January 5, 2018"}, {27, 0, 3, "December 31, 2019"},
                  {40, 0, 15, "December 31, 2019"}, {43, 0, 11, "December 31, 2019"}},
                 {},
                 std::vector<int>{}},
        PassCase{"DateThatIsNoDateIsReportedAndWrittenAsTyped",
                 Named({GI(22, "someday")}),
                 {{26, 0, 9, "someday"}, {20, 0, 9, "someday"}, {17, 0, 8, "someday"}}},
        PassCase{"Page27Field20FollowsItsOwnBox",
                 Named({{27, 0, 19, "X"}}),
                 {{27, 0, 20, "g23"}, {27, 0, 0, "g4"}, {27, 0, 17, "g7, g9  g10"}, {27, 0, 15, "g12"}}},
        PassCase{"Page27Field20EmptiedWhenTheBoxIsNot",
                 Named({{27, 0, 20, "old"}}),
                 {{27, 0, 20, ""}}},
        PassCase{"Page27Field20OverriddenStays",
                 Named({Typed(27, 0, 20, "typed")}),
                 {{27, 0, 20, "typed"}}},
        PassCase{"NoticeHeaderKeepsGi4AsTyped",
                 Named({GI(3, "in re"), GI(4, "case 7b")}),
                 {{21, 0, 2, "IN RE"}, {21, 0, 3, "case 7b"}, {43, 0, 3, "case 7b"}, {43, 0, 2, "IN RE"}},
                 {{21, 1}}},
        PassCase{"IncompetentPagesAndShortHeaders",
                 Named(),
                 {{29, 0, 0, "g4"}, {48, 0, 0, "g4"}, {49, 0, 0, "g4"}, {39, 0, 0, "g4"}, {51, 0, 0, "g4"}, {55, 0, 0, "g4"},
                  {28, 0, 0, "G0"}, {50, 0, 3, "G4"}, {26, 0, 6, "g15, g16"}, {26, 0, 7, "g17"}, {31, 0, 5, "g15, g16, g18  g19"},
                  {32, 0, 6, "g14"}, {36, 0, 14, "g19"}, {37, 0, 32, "g25, g26  g27"}, {37, 0, 33, "g28"},
                  {38, 0, 4, "g21"}, {38, 0, 6, "g15, g16 g18"}, {35, 0, 17, "g2"}}}),
    CaseName);

// Cases for pages 40 to 70, each checking a handful of fields copied from General Information.
class ConservatorshipAndNotices : public ::testing::TestWithParam<PassCase> {};
TEST_P(ConservatorshipAndNotices, WriteTheirFields) { RunCase(GetParam()); }
// Box 38 marks page 40 field 10 and box 40 marks field 11, and page 43 fields 6, 7 and 8 copy the
// texts of GI 38, 40 and 39 in that order. The second annual registration copy repeats the first
// copy's address. A typed field 5 on page 66 and a typed street on page 59 are kept while the
// fields around them are written.
INSTANTIATE_TEST_SUITE_P(
    Forms20And27, ConservatorshipAndNotices,
    ::testing::Values(
        PassCase{"ConservatorBoxesPersonAndEstate",
                 Named({Ticked(38)}),
                 {{40, 0, 10, "X"}, {40, 0, 11, ""}, {40, 0, 12, ""}, {40, 0, 7, "g25"}, {40, 0, 8, "g27"}, {40, 0, 9, "g28"}}},
        PassCase{"ConservatorBoxesPersonOnly", Named({Ticked(40)}), {{40, 0, 10, ""}, {40, 0, 11, "X"}, {40, 0, 12, ""}}},
        PassCase{"LettersOfConservatorshipBoxTextsInOrder",
                 Named({GI(38, "a"), GI(40, "b"), GI(39, "c")}),
                 {{43, 0, 6, "a"}, {43, 0, 7, "b"}, {43, 0, 8, "c"}, {43, 0, 21, "g2"}, {44, 0, 0, "g2"}}},
        PassCase{"BlocksOfNamesAndAttorney",
                 Named(),
                 {{41, 0, 20, "g29"}, {41, 0, 22, "g31, g32  g33"}, {41, 0, 24, "g35"}, {41, 0, 25, "g23"},
                  {41, 0, 27, "g25, g26  g27"}, {41, 0, 28, "g28"}, {41, 0, 14, "0.00"}, {62, 0, 22, "g29"},
                  {62, 0, 26, "g35"}, {62, 0, 27, "g23"}, {62, 0, 30, "g28"}, {58, 0, 12, "g25, g26  g27"},
                  {64, 0, 0, "g4"}, {64, 0, 1, "g23"}, {65, 0, 13, "g28"}, {68, 0, 9, "g23"}, {69, 0, 20, "g28"},
                  {70, 0, 4, "g23"}, {70, 0, 0, "G0"}}},
        PassCase{"AnnualRegistrationSecondCopyUsesTheSameAddress",
                 Named(),
                 {{61, 0, 30, "g25, g26  g27"}, {61, 1, 30, "g25, g26  g27"}, {61, 1, 32, "g46"}, {61, 1, 0, "G0"}}},
        PassCase{"TerminationBoxesKeptWhenOverridden",
                 Named({GI(38, "X"), Typed(66, 0, 5, "typed")}),
                 {{66, 0, 4, ""}, {66, 0, 5, "typed"}, {66, 0, 6, "X"}, {66, 0, 21, "g23"}, {67, 0, 0, "g4"}, {67, 0, 4, "g2"}}},
        PassCase{"ChangeOfAddressAndNotices",
                 Named({Typed(59, 0, 6, "new street")}),
                 {{59, 0, 4, "g24"}, {59, 0, 6, "new street"}, {59, 0, 8, "g20"}, {59, 0, 14, "g23"}, {59, 0, 15, "g28"},
                  {56, 0, 4, "g2"}, {57, 0, 14, "g2"}, {60, 0, 13, "g2"}, {42, 0, 4, "g14"}, {42, 0, 14, "g23"},
                  {42, 0, 16, "g2"}}}),
    CaseName);

} // namespace
} // namespace tlw
