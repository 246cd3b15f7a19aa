// Answers that saving would change: the list names exactly the answers (page fields and
// worksheet cells) whose text does not come back from the cp1252 file as typed.
#include "files/client_file.h"
#include "files/unencodable_answers.h"

#include <gtest/gtest.h>

namespace tlw {
namespace {

struct CharactersCase {
    const char* text;
    const char* expected;
};

// Each case gives a text and the characters expected in the list, in their order of first
// appearance.
class UnencodableCharactersTable : public ::testing::TestWithParam<CharactersCase> {};

TEST_P(UnencodableCharactersTable, ListsEachMissingCharacterOnceInOrder) {
    EXPECT_EQ(UnencodableCharacters(GetParam().text), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, UnencodableCharactersTable,
    ::testing::Values(CharactersCase{"", ""}, CharactersCase{"Smith, John", ""},
                      // cp1252 holds these, including its 0x80..0x9F block.
                      CharactersCase{"Zoë Müller – “€ 5” œ Š …", ""},
                      CharactersCase{"Nguyễn", "ễ"},
                      CharactersCase{"Nguyễn Nguyễn Trần ễ", "ễầ"},
                      CharactersCase{"Łódź", "Łź"},
                      CharactersCase{"漢字漢", "漢字"},
                      CharactersCase{"smile 😀", "😀"},
                      // A malformed byte is written as "?" too.
                      CharactersCase{"ab\xff" "cd", "\xEF\xBF\xBD"}));

TEST(FindUnencodableAnswers, NamesPageCopyFieldAndWorksheetCells) {
    // Page answers live in the store, worksheet cells in the sheets; the finder searches both.
    TAnswer store;
    Worksheets sheets;
    // Set takes the page, the copy, the field and the text.
    store.Set(1, 0, 3, "Nguyễn Văn");
    store.Set(1, 0, 4, "Zoë");  // cp1252: not listed
    // A page count of 2 puts copy 2 inside the saved copies, so the answer set just below is
    // searched.
    store.PgCt(10) = 2;
    store.Set(10, 2, 0, "Đà Nẵng");
    // Three rows are needed so that row 2 exists to hold the description.
    sheets.ESchedList.SetRowCount(3);
    sheets.ESchedList.Cell(expense::Description, 2) = "phở";

    // The results come in the order page answers first, then worksheet cells, which the indexes
    // below depend on.
    const std::vector<UnencodableAnswer> found = FindUnencodableAnswers(store, sheets);
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0].place, AnswerPlace::Page);
    EXPECT_EQ(found[0].page, 1);
    EXPECT_EQ(found[0].copy, 0);
    EXPECT_EQ(found[0].field, 3);
    EXPECT_EQ(found[0].characters, "ễă");
    EXPECT_EQ(found[1].page, 10);
    EXPECT_EQ(found[1].copy, 2);
    EXPECT_EQ(found[1].characters, "Đẵ");
    EXPECT_EQ(found[2].place, AnswerPlace::ExpenseWorksheet);
    EXPECT_EQ(found[2].row, 2);
    EXPECT_EQ(found[2].column, static_cast<int>(expense::Description));
    EXPECT_EQ(found[2].characters, "ở");
    // The description names page, copy and field, or the worksheet, row and column, followed by
    // the listed characters.
    EXPECT_EQ(DescribeUnencodableAnswer(found[0]), "page 1, copy 0, field 3: ễă");
    EXPECT_EQ(DescribeUnencodableAnswer(found[2]), "expense worksheet, row 2, column 1: ở");
}

TEST(FindUnencodableAnswers, LooksOnlyAtWhatTheFileHolds) {
    TAnswer store;
    Worksheets sheets;
    store.PgCt(10) = 0;
    store.Set(10, 1, 0, "ễ");  // beyond the count: not saved
    store.PgCt(11) = -1;
    store.Set(11, 0, 0, "ễ");  // no block at all
    store.PgCt(21) = 1;
    store.PgCt(22) = 0;
    store.Set(22, 1, 0, "ễ");  // saved: page 22 follows page 21's count
    const std::vector<UnencodableAnswer> found = FindUnencodableAnswers(store, sheets);
    // Only page 22 is found: page 10 has copy 1 past its count of 0, and page 11 has a count of
    // -1.
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].page, 22);
    EXPECT_EQ(found[0].copy, 1);
}

// The list is exactly the set of answers a save and read change.
TEST(FindUnencodableAnswers, MatchesWhatASaveChanges) {
    TAnswer store;
    Worksheets sheets;
    // Seven texts: some cp1252 holds, some it cannot, an empty one and one with a malformed byte.
    const char* texts[] = {"plain", "Zoë", "Nguyễn", "€ “x”", "Ω", "", "a\xff"};
    int i = 0;
    for (int p : {1, 2, 21, 22, 40})
        for (int f = 0; f < 5 && f < TAnswer::FieldCount(p); ++f) store.Set(p, 0, f, texts[i++ % 7]);
    sheets.ASchedList.SetRowCount(2);
    sheets.TSchedList.SetRowCount(2);
    for (int c = 0; c < sheets.ASchedList.ColumnCount(); ++c) sheets.ASchedList.Cell(c, 1) = texts[i++ % 7];
    for (int c = 0; c < sheets.TSchedList.ColumnCount(); ++c) sheets.TSchedList.Cell(c, 0) = texts[i++ % 7];

    const std::vector<UnencodableAnswer> found = FindUnencodableAnswers(store, sheets);
    TAnswer back;
    Worksheets backSheets;
    // The store and sheets are written to the file format and read back, to see which answers
    // change.
    ASSERT_TRUE(ReadClientFile(WriteClientFile(store, sheets), back, backSheets));

    std::vector<UnencodableAnswer> changed;
    for (int p = 0; p < kPageCount; ++p)
        for (int c = 0; c <= store.PgCt(p) && c < kCopyCount; ++c)
            for (int f = 0; f < TAnswer::FieldCount(p); ++f)
                if (store.Get(p, c, f) != back.Get(p, c, f)) {
                    UnencodableAnswer a;
                    a.page = p, a.copy = c, a.field = f;
                    a.characters = UnencodableCharacters(store.Get(p, c, f));
                    changed.push_back(a);
                }
    // Grids are listed in the same order as the finder reports them, so the two lists can be
    // compared in order.
    const std::pair<AnswerPlace, const WorksheetGrid*> grids[] = {
        {AnswerPlace::AssetWorksheet, &sheets.ASchedList},
        {AnswerPlace::ExpenseWorksheet, &sheets.ESchedList},
        {AnswerPlace::TimeWorksheet, &sheets.TSchedList}};
    const WorksheetGrid* backGrids[] = {&backSheets.ASchedList, &backSheets.ESchedList, &backSheets.TSchedList};
    for (int g = 0; g < 3; ++g)
        for (int r = 0; r < grids[g].second->RowCount(); ++r)
            for (int c = 0; c < grids[g].second->ColumnCount(); ++c)
                if (grids[g].second->Cell(c, r) != backGrids[g]->Cell(c, r)) {
                    UnencodableAnswer a;
                    a.place = grids[g].first, a.row = r, a.column = c;
                    a.characters = UnencodableCharacters(grids[g].second->Cell(c, r));
                    changed.push_back(a);
                }
    EXPECT_FALSE(changed.empty());
    // The whole lists must match, order and characters included, not only their sizes.
    EXPECT_EQ(found, changed);
}

} // namespace
} // namespace tlw
