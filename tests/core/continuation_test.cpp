/*
 * Exercises adding and deleting continuation copies of a page in a TAnswer. Deleting a copy shifts
 * each later copy down one slot, with its answers and override flags, and lowers the page count. A
 * two-page form's second page moves and counts along with the first, and the count is kept from 0
 * to 100.
 */
#include "answers/continuation.h"

#include <gtest/gtest.h>

namespace tlw {
namespace {

// Copy 2 carries an override on field 20. After copy 1 is deleted it sits in slot 1, and slot 2 is
// left with no answer and no override.
TEST(Continuation, DeletingTheMiddleOfThreeCopiesMovesTheLastDown) {
    TAnswer store;
    store.PgCt(10) = 3;
    for (int c = 0; c < 3; ++c) store.Set(10, c, 4, "copy " + std::to_string(c));
    store.SetOvRide(10, 2, 20, true);
    store.Set(10, 2, 20, "typed over");
    DeleteContinuationCopy(store, 10, 1);
    EXPECT_EQ(store.PgCt(10), 2);
    EXPECT_EQ(store.Get(10, 0, 4), "copy 0");
    EXPECT_EQ(store.Get(10, 1, 4), "copy 2");
    EXPECT_EQ(store.Get(10, 2, 4), "");
    // The override moves with its answer.
    EXPECT_TRUE(store.OvRide(10, 1, 20));
    EXPECT_EQ(store.Get(10, 1, 20), "typed over");
    EXPECT_FALSE(store.OvRide(10, 2, 20));
}

// Copies of page 33 are paired with copies of page 34: each add raises both counts, and deleting
// copy 0 shifts copy 1 of both pages down.
TEST(Continuation, TwoPageFormsMoveBothPagesAndNewSetsBothCounts) {
    TAnswer store;
    ASSERT_TRUE(AddContinuationCopy(store, 33));
    ASSERT_TRUE(AddContinuationCopy(store, 33));
    EXPECT_EQ(store.PgCt(34), 2);
    store.Set(33, 1, 4, "second notice");
    store.Set(34, 1, 7, "its page two");
    DeleteContinuationCopy(store, 33, 0);
    EXPECT_EQ(store.PgCt(33), 1);
    EXPECT_EQ(store.Get(33, 0, 4), "second notice");
    EXPECT_EQ(store.Get(34, 0, 7), "its page two");
    EXPECT_EQ(store.Get(34, 1, 7), "");
}

// A second delete at a count of 0 leaves the count at 0 and does not touch the neighbouring page.
TEST(Continuation, DeletingTheOnlyCopyLeavesZeroAndZeroStaysZero) {
    TAnswer store;
    store.Set(4, 0, 5, "x");
    DeleteContinuationCopy(store, 4, 0);
    EXPECT_EQ(store.PgCt(4), 0);
    EXPECT_EQ(store.Get(4, 0, 5), "");
    store.Set(5, 0, 0, "other page");
    DeleteContinuationCopy(store, 4, 0);
    EXPECT_EQ(store.PgCt(4), 0);
    EXPECT_EQ(store.Get(5, 0, 0), "other page");
}

// The 100th copy is allowed; a 101st is refused with false and the count is left as it was.
TEST(Continuation, AtMost100Copies) {
    TAnswer store;
    store.PgCt(15) = 99;
    EXPECT_TRUE(AddContinuationCopy(store, 15));
    EXPECT_EQ(store.PgCt(15), 100);
    EXPECT_FALSE(AddContinuationCopy(store, 15));
    EXPECT_EQ(store.PgCt(15), 100);
    DeleteContinuationCopy(store, 15, 99);
    EXPECT_EQ(store.PgCt(15), 99);
}

TEST(Continuation, FormNames) {
    EXPECT_EQ(ContinuationFormName(15), "Form 15.81");
    EXPECT_EQ(ContinuationFormName(61), "Form 27.5");
    EXPECT_FALSE(IsContinuationForm(8));
}

} // namespace
} // namespace tlw
