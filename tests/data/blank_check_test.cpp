// The check before printing over the installed forms: which blanks are listed, where each
// one's answer comes from, and the batch command's lines and exit codes.
#include "calc/recalc.h"
#include "files/atomic_file.h"
#include "files/client_file.h"
#include "output/blank_check.h"
#include "output/print_forms.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <string>
#include <sys/wait.h>

using namespace tlw;

namespace {

// TLW_BIN_DIR names the build folder holding the installed print folders, the two sample clients
// and the batch program.
const std::string kBin = TLW_BIN_DIR;

// Loads the catalogue once, on first use, and shares it across tests. A failed load throws with
// the loader's message, so the first test that needs it fails.
const BlankCatalogue& Catalogue() {
    static const BlankCatalogue catalogue = [] {
        std::string error;
        auto c = BlankCatalogue::Load(InstalledPrintFolders(kBin), &error);
        if (!c) throw std::runtime_error(error);
        return *c;
    }();
    return catalogue;
}

// Rows 1 to 51, the default selection for Check.
std::set<int> AllRows() {
    std::set<int> rows;
    for (int r = 1; r <= 51; ++r) rows.insert(r);
    return rows;
}

struct Client {
    std::unique_ptr<TAnswer> store = std::make_unique<TAnswer>();
    Worksheets sheets;
};

// Reads a client file from the build folder into a fresh store and worksheets; an unreadable file
// throws.
Client ReadClient(const std::string& name) {
    Client c;
    auto bytes = ReadWholeFile(kBin + "/" + name);
    if (!bytes) throw std::runtime_error("cannot read " + name);
    ReadClientFile(*bytes, *c.store, c.sheets);
    return c;
}

std::vector<Blank> Check(Client& c, const std::set<int>& rows = AllRows()) {
    return CheckBeforePrinting(*c.store, c.sheets, Catalogue(), rows);
}

// Returns a pointer into blanks, valid only while that vector lives unchanged, or nullptr when
// nothing is listed at where.
const Blank* Find(const std::vector<Blank>& blanks, FieldRef where) {
    for (const Blank& b : blanks)
        if (b.where == where) return &b;
    return nullptr;
}

// The fresh client and the sample client.
class BothClients : public ::testing::TestWithParam<const char*> {};

// The forms that print the ward's date of birth: 16.0 (page 17 field 8), 16.2 (page 20 field
// 9, in words) and 17.0 (page 26 field 9, in words).
const std::array<FieldRef, 3> kDateOfBirth = {{{17, 0, 8}, {20, 0, 9}, {26, 0, 9}}};

TEST_P(BothClients, AnEmptyDateOfBirthIsListedOnEveryFormThatPrintsItSourcedToGeneralInformation) {
    Client c = ReadClient(GetParam());
    c.store->Set(1, 0, 22, "");
    const std::vector<Blank> blanks = Check(c);
    for (const FieldRef& where : kDateOfBirth) {
        const Blank* b = Find(blanks, where);
        ASSERT_NE(b, nullptr) << where.page << "." << where.field;
        EXPECT_EQ(b->source, (FieldRef{1, 0, 22}));
        EXPECT_EQ(b->sourceLabel, "Date of birth");
        EXPECT_FALSE(b->label.empty());
        EXPECT_FALSE(b->form.empty());
    }
    // The reverse direction: nothing outside the three places may be traced to 1.22.
    for (const Blank& b : blanks) {
        if (b.source != FieldRef{1, 0, 22}) continue;
        EXPECT_NE(std::find(kDateOfBirth.begin(), kDateOfBirth.end(), b.where), kDateOfBirth.end())
            << b.where.page << "." << b.where.field;
    }
    // Typed, it leaves every form.
    c.store->Set(1, 0, 22, "4/5/2010");
    for (const Blank& b : Check(c)) EXPECT_NE(b.source, (FieldRef{1, 0, 22}));
}

TEST_P(BothClients, SignatureLinesAndHandFilledBlanksAreNeverListed) {
    Client c = ReadClient(GetParam());
    c.store->Set(1, 0, 23, "");  // the guardian's name, printed on many signature lines
    c.store->Set(1, 0, 2, "");   // the judge, signing the entries
    const std::vector<Blank> blanks = Check(c);
    EXPECT_EQ(Find(blanks, {2, 0, 65}), nullptr);  // the applicant's signature line on 15.0
    EXPECT_EQ(Find(blanks, {5, 0, 5}), nullptr);   // the guardian's on 15.2
    EXPECT_EQ(Find(blanks, {3, 0, 13}), nullptr);  // the judge's on 15.01
    for (const Blank& b : blanks) {
        if (b.label == kNoLineFilled) continue;  // a whole table of lines, named by its first
        // Apart from the single "no line filled" entry per table, each listed blank must be marked
        // Answer in the catalogue for the layout of its page and copy.
        EXPECT_EQ(Catalogue().MarkOf(LayoutPageOf(b.where.page, b.where.copy), b.where.field), FieldMark::Answer)
            << b.where.page << "." << b.where.copy << "." << b.where.field;
    }
    // The same empty name is still listed where it is an answer of the form.
    const Blank* waiver = Find(blanks, {4, 0, 17});
    ASSERT_NE(waiver, nullptr);
    EXPECT_EQ(waiver->source, (FieldRef{1, 0, 23}));
}

TEST_P(BothClients, AFieldOverriddenWithTextIsNeverListedAndAnEmptyOverrideIsTheFieldsOwn) {
    Client c = ReadClient(GetParam());
    c.store->Set(1, 0, 22, "");
    c.store->Set(20, 0, 9, "the first of May, two thousand ten");
    c.store->SetOvRide(20, 0, 9, true);
    c.store->SetOvRide(26, 0, 9, true);  // always rewritten: the override does not hold
    c.store->Set(25, 0, 4, "");
    c.store->SetOvRide(25, 0, 4, true);  // typed over with nothing: the user's own blank
    const std::vector<Blank> blanks = Check(c);
    // Text typed over 20.0.9 hides the empty date there, while 17.0.8 still lists it.
    EXPECT_EQ(Find(blanks, {20, 0, 9}), nullptr);
    ASSERT_NE(Find(blanks, {17, 0, 8}), nullptr);
    const Blank* own = Find(blanks, {25, 0, 4});
    ASSERT_NE(own, nullptr);
    // An override holding nothing is traced no further than the field itself.
    EXPECT_EQ(own->source, (FieldRef{25, 0, 4}));
}

// The name comes from the third letter: "default" gives f and Fresh, "demo" gives m and Sample.
INSTANTIATE_TEST_SUITE_P(Installed, BothClients, ::testing::Values("default.gd6", "demo.gd6"),
                         [](const auto& p) { return std::string(p.param[2] == 'f' ? "Fresh" : "Sample"); });

// Sources traced through the rows the pass runs.
TEST(BlankSources, FollowACopiedFieldBackToGeneralInformation) {
    Client c = ReadClient("default.gd6");
    // 16.5 field 4 copies 16.0 field 6, which copies GI 14, the ward's name.
    const std::vector<Blank> blanks = Check(c, {19});
    const Blank* b = Find(blanks, {25, 0, 4});
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->source, (FieldRef{1, 0, 14}));
}

TEST(BlankSources, AJoinedAddressIsBlankOnlyWhenEveryPartIsAndNamesTheFirstEmptyPart) {
    Client c = ReadClient("default.gd6");
    // 17.7's guardian city line; the list is kept alive while its line is looked at.
    std::vector<Blank> blanks;
    auto line = [&] {
        // Each call rechecks and replaces blanks, so a pointer from the previous call must not be
        // used after the next one.
        blanks = Check(c, {27});
        return Find(blanks, {37, 0, 32});
    };
    const Blank* b = line();
    ASSERT_NE(b, nullptr);
    // With every part empty, the first empty part, GI 25, is named. Filling 25, or 27 while 25 is
    // empty again, removes the blank.
    EXPECT_EQ(b->source, (FieldRef{1, 0, 25}));
    c.store->Set(1, 0, 25, "Dayton");
    EXPECT_EQ(line(), nullptr);
    c.store->Set(1, 0, 25, "");
    c.store->Set(1, 0, 27, "45402");
    EXPECT_EQ(line(), nullptr);
}

TEST(BlankSources, TheEndOfAnIndefiniteGuardianshipIsWantedOnlyWhenItsBoxIsTicked) {
    Client c = ReadClient("default.gd6");
    std::vector<Blank> blanks = Check(c, {7});
    // Before GI 44 is ticked, 7.0.17 is not asked for; once ticked, it is listed and traced to
    // 1.45.
    EXPECT_EQ(Find(blanks, {7, 0, 17}), nullptr);
    c.store->Set(1, 0, 44, "X");
    blanks = Check(c, {7});
    const Blank* b = Find(blanks, {7, 0, 17});
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->source, (FieldRef{1, 0, 45}));
}

TEST(BlankSources, UnusedLinesOfAListAndWordingsDecidedByBoxesAreNotBlanks) {
    Client c = ReadClient("demo.gd6");
    const std::vector<Blank> blanks = Check(c);
    for (const Blank& b : blanks) {
        // For the sample client, no blank may be traced to page 2 or sit at 21.0.7.
        EXPECT_NE(b.source.page, 2) << "a next-of-kin line";
        EXPECT_FALSE(b.where.page == 21 && b.where.field == 7) << "the 'limited' wording";
    }
}

TEST(BlankCheck, ChecksOnlyTheChosenRowsInJobOrder) {
    Client c = ReadClient("default.gd6");
    // The rows come as a set; the result begins with row 2's blanks and ends with row 14's.
    const std::vector<Blank> blanks = Check(c, {14, 2});
    ASSERT_FALSE(blanks.empty());
    EXPECT_EQ(blanks.front().row, 2);
    EXPECT_EQ(blanks.back().row, 14);
    for (const Blank& b : blanks) EXPECT_TRUE(b.row == 2 || b.row == 14);
}

// Blanks a form prints for this client, and those it does not ask for.
struct AskedCase {
    const char* name;
    const char* client;
    std::vector<std::pair<FieldRef, const char*>> answers;  // set before the check
    // The job row given to Check alone.
    int row;
    FieldRef where;
    // Whether a blank must appear at where.
    bool listed;
    const char* label;  // when listed: the label the list shows ("" for any)
};
class AskedForCases : public ::testing::TestWithParam<AskedCase> {};
TEST_P(AskedForCases, IsListedOnlyWhenTheFormPrintsItForThisClient) {
    const AskedCase& k = GetParam();
    Client c = ReadClient(k.client);
    // Answers are stored before the check, replacing the client file's values.
    for (const auto& [at, text] : k.answers) c.store->Set(at.page, at.copy, at.field, text);
    const std::vector<Blank> blanks = Check(c, {k.row});
    const Blank* b = Find(blanks, k.where);
    EXPECT_EQ(b != nullptr, k.listed) << k.where.page << "." << k.where.copy << "." << k.where.field;
    // The label is compared only when a blank was found and the case names one.
    if (b && *k.label) {
        EXPECT_EQ(b->label, k.label);
    }
    // A table with no line filled is one problem, never one per line.
    EXPECT_LE(std::count_if(blanks.begin(), blanks.end(), [](const Blank& x) { return x.label == kNoLineFilled; }), 1);
}
// General Information: 43 "Indefinite period", 44 "Definite period", 45 its end.
const std::vector<std::pair<FieldRef, const char*>> kIndefinite = {{{1, 0, 43}, "X"}, {{1, 0, 44}, ""}, {{1, 0, 45}, ""}};
const std::vector<std::pair<FieldRef, const char*>> kDefinite = {{{1, 0, 43}, ""}, {{1, 0, 44}, "X"}, {{1, 0, 45}, ""}};
// Indefinite cases expect no end-date blank on five forms, while definite ones list it as "Ending
// on". The balance brought forward is asked only on the first sheet, and each fee table gives one
// no-line entry until a line is filled.
INSTANTIATE_TEST_SUITE_P(
    Table, AskedForCases,
    ::testing::Values(
        AskedCase{"PeriodEndOnIndefinite_15_4", "default.gd6", kIndefinite, 7, {7, 0, 17}, false, ""},
        AskedCase{"PeriodEndOnIndefinite_16_0", "default.gd6", kIndefinite, 14, {17, 0, 19}, false, ""},
        AskedCase{"PeriodEndOnIndefinite_17_0", "default.gd6", kIndefinite, 20, {27, 0, 3}, false, ""},
        AskedCase{"PeriodEndOnIndefinite_20_0", "default.gd6", kIndefinite, 29, {40, 0, 15}, false, ""},
        AskedCase{"PeriodEndOnIndefinite_20_2", "default.gd6", kIndefinite, 31, {43, 0, 11}, false, ""},
        AskedCase{"PeriodEndOnDefinite_16_0", "default.gd6", kDefinite, 14, {17, 0, 19}, true, "Ending on"},
        AskedCase{"PeriodEndOnDefinite_20_0", "default.gd6", kDefinite, 29, {40, 0, 15}, true, "Ending on"},
        AskedCase{"BalanceBroughtForwardOnTheFirstSheet", "demo.gd6", {{{12, 0, 10}, ""}}, 11, {12, 0, 10}, true, ""},
        AskedCase{"BalanceBroughtForwardOnAContinuationSheet", "demo.gd6", {}, 11, {12, 1, 10}, false, ""},
        AskedCase{"FeeComputationWithNoLineFilled", "default.gd6", {}, 45, {45, 0, 4}, true, kNoLineFilled},
        AskedCase{"FeeComputationWithOneLine", "default.gd6", {{{45, 0, 4}, ".05"}, {{45, 0, 5}, "1000"}}, 45,
                  {45, 0, 4}, false, ""},
        AskedCase{"ExpectedFeesWithNoLineFilled", "default.gd6", {}, 38, {62, 0, 4}, true, kNoLineFilled},
        AskedCase{"ExpectedFeesWithOneLine", "default.gd6", {{{62, 0, 7}, "Visits"}}, 38, {62, 0, 4}, false, ""}),
    [](const auto& p) { return std::string(p.param.name); });

// An answer, its field's marker and page, and whether the merge shows the field as empty.
struct EmptyCase {
    const char* answer;
    char marker;
    int page;
    bool empty;
};
class PrintsEmptyCases : public ::testing::TestWithParam<EmptyCase> {};
TEST_P(PrintsEmptyCases, AsTheMergeRendersIt) {
    const EmptyCase& k = GetParam();
    EXPECT_EQ(PrintsEmpty(k.answer, k.marker, k.page), k.empty) << k.answer << " " << k.marker << " " << k.page;
}
// '*' treats "" and ",  " as empty but not "-", and '+' treats " | " as empty. '&' is never empty.
// '$' is empty with no answer on page 12 but not on page 5, and not for "0.00". '%' on page 45 and
// '~' on page 7 are empty with no answer.
INSTANTIATE_TEST_SUITE_P(Markers, PrintsEmptyCases,
                         ::testing::Values(EmptyCase{"", '*', 5, true}, EmptyCase{",  ", '*', 5, true},
                                           EmptyCase{" | ", '+', 5, true}, EmptyCase{"-", '*', 5, false},
                                           EmptyCase{"", '&', 5, false}, EmptyCase{"", '$', 5, false},
                                           EmptyCase{"", '$', 12, true}, EmptyCase{"0.00", '$', 12, false},
                                           EmptyCase{"", '%', 45, true}, EmptyCase{"", '~', 7, true}));

TEST(BlankCatalogueFiles, ReadMarkersJoinsLineBreaksAndTakesAFieldOnce) {
    const auto markers = BlankCatalogue::ReadMarkers("a /*1\r\n2/ b /&3/ /*3/ c /$12/ /x4/");
    ASSERT_EQ(markers.size(), 2u);
    EXPECT_EQ(markers[0].field, 12);
    EXPECT_EQ(markers[0].kind, '*');
    EXPECT_EQ(markers[1].field, 3);
    EXPECT_EQ(markers[1].kind, '*');  // a text blank beside the box of the same field
}

TEST(BlankCatalogueFiles, ReadNotesTakesTheMarkAndTheLabelAfterTheSevenNumbers) {
    // The line "3 1" stops after two numbers and still gives a note.
    const auto notes = BlankCatalogue::ReadNotes("0 1 22 0.00 1.00 1.78 0 County\r\n1 1 22 0.00 1.00 5.28 1\r\n"
                                                 "2 1 22 0.00 1.00 5.28 2 Name, line 1\r\n3 1\r\n");
    ASSERT_EQ(notes.size(), 4u);
    // The seventh number chooses the mark: 0 Answer, 1 ByHand, 2 ListLine. The rest of the line is
    // the label, and a line without that number gets Answer.
    EXPECT_EQ(notes[0].mark, FieldMark::Answer);
    EXPECT_EQ(notes[0].label, "County");
    EXPECT_EQ(notes[1].mark, FieldMark::ByHand);
    EXPECT_EQ(notes[2].mark, FieldMark::ListLine);
    EXPECT_EQ(notes[2].label, "Name, line 1");
    EXPECT_EQ(notes[3].mark, FieldMark::Answer);
}

// ----- tallowby-batch check -------------------------------------------------------------

struct BatchRun {
    int status;
    std::string out;
};
// Runs the check subcommand through the shell with error output discarded, reads all of stdout in
// 4096-byte chunks, and decodes pclose's status. -1 means popen failed or the program did not exit
// normally.
BatchRun Batch(const std::string& args) {
    const std::string cmd = kBin + "/tallowby-batch check " + args + " 2>/dev/null";
    BatchRun r{-1, {}};
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    const int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

TEST(BatchCheck, ExitsThreeWithOneLinePerBlankWhenBlanksRemain) {
    const BatchRun r = Batch(kBin + "/default.gd6 --items 14");
    EXPECT_EQ(r.status, 3);
    // Each line holds the form name, the blank as page.copy.field, the source label and the source
    // as page.field, separated by tabs.
    EXPECT_NE(r.out.find("16.0 Application for Appointment of Guardian of Minor\t17.0.8\tDate of birth\t1.22\n"),
              std::string::npos)
        << r.out;
    Client c = ReadClient("default.gd6");
    const size_t lines = static_cast<size_t>(std::count(r.out.begin(), r.out.end(), '\n'));
    // One output line per blank that Check finds for row 14.
    EXPECT_EQ(lines, Check(c, {14}).size());
}

TEST(BatchCheck, ExitsZeroWithNothingPrintedWhenTheFormsAreAnswered) {
    // The sample client answers every blank of 15.0 (row 2).
    const BatchRun r = Batch(kBin + "/demo.gd6 --items 2");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
}

TEST(BatchCheck, ExitsOneForARefusedInputAndTwoForWrongUsage) {
    // A damaged or missing client exits 1. No row selection, or a list naming 0 and 99, exits 2.
    EXPECT_EQ(Batch(std::string(TLW_FIXTURES) + "/damaged/not_a_client.gd6 --all").status, 1);
    EXPECT_EQ(Batch(kBin + "/no-such-client.gd6 --all").status, 1);
    EXPECT_EQ(Batch(kBin + "/demo.gd6").status, 2);
    EXPECT_EQ(Batch(kBin + "/demo.gd6 --items 0,99").status, 2);
}

} // namespace
