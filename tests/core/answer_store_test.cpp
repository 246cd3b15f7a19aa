/*
 * Tests for TAnswer, the store of form answers addressed by page, copy and field. They cover its
 * starting state and sizes, and show that each page copy keeps its own slots. They check how the
 * override flag works with plain and conditional writes, and how CreateAPage renews or refuses a
 * copy. The last test measures the heap a fresh store takes, using glibc's mallinfo2.
 */
#include "answers/answer_store.h"
#include "errors/report_error.h"

#include <gtest/gtest.h>

namespace tlw {
namespace {

TEST(AnswerStore, FreshStoreIsEmptyWithOneCopyOfForm15_1) {
    TAnswer store;
    EXPECT_EQ(store.ProgramName, "TLW6");
    EXPECT_DOUBLE_EQ(store.VersionNo, 6.13);
    EXPECT_FALSE(store.ErrFlag);
    // Only page 4 starts with a count of one; every other page starts at zero.
    for (int p = 0; p < kPageCount; ++p) EXPECT_EQ(store.PgCt(p), p == 4 ? 1 : 0) << p;
    EXPECT_EQ(TAnswer::FieldCount(0), 1);
    EXPECT_EQ(TAnswer::FieldCount(12), 251);
    EXPECT_EQ(AnswersPerCopy(), 10325);
    // 100 copies of 10325 answers each make the 1,032,500 texts, all of them empty and every flag
    // zero.
    EXPECT_EQ(store.PAnsw().texts.size(), 1032500u);
    for (const std::string& t : store.PAnsw().texts) ASSERT_TRUE(t.empty());
    for (auto f : store.PAnsw().flags) ASSERT_EQ(f, 0);
}

TEST(AnswerStore, EveryPageCopyIsAddressableAndIndependent) {
    TAnswer store;
    // The writes at page 99 copy 99 field 100 and at page 0 copy 0 field 0 reach both ends of the
    // store; the empty reads at copies 8 and 6 show that neighbouring copies share no slot.
    store.Set(99, 99, 100, "last");
    store.Set(0, 0, 0, "first");
    store.Set(12, 7, 250, "twelve");
    store.Set(13, 7, 0, "thirteen");
    EXPECT_EQ(store.Get(99, 99, 100), "last");
    EXPECT_EQ(store.Get(0, 0, 0), "first");
    EXPECT_EQ(store.Get(12, 7, 250), "twelve");
    EXPECT_EQ(store.Get(13, 7, 0), "thirteen");
    EXPECT_EQ(store.Get(12, 8, 250), "");
    EXPECT_EQ(store.Get(13, 6, 0), "");
}

TEST(AnswerStore, WritingATextKeepsTheOverrideFlag) {
    TAnswer store;
    store.SetOvRide(5, 0, 3, true);
    store.Set(5, 0, 3, "typed");
    EXPECT_TRUE(store.OvRide(5, 0, 3));
    // Field 3 carries the flag, so the conditional write leaves typed in place; field 4 has no
    // flag and takes computed.
    store.SetUnlessOverridden(5, 0, 3, "computed");
    EXPECT_EQ(store.Get(5, 0, 3), "typed");
    store.SetUnlessOverridden(5, 0, 4, "computed");
    EXPECT_EQ(store.Get(5, 0, 4), "computed");
}

TEST(AnswerStore, CreateAPageRenewsACopyWithoutTouchingTheCount) {
    TAnswer store;
    store.Set(8, 98, 5, "old");
    store.SetOvRide(8, 98, 5, true);
    store.Set(8, 97, 5, "neighbour");
    // Copy 98 loses both its text and its flag, copy 97 keeps its text, and the page count stays
    // 0, so CreateAPage renews a copy without counting it.
    store.CreateAPage(8, 98);
    EXPECT_EQ(store.Get(8, 98, 5), "");
    EXPECT_FALSE(store.OvRide(8, 98, 5));
    EXPECT_EQ(store.Get(8, 97, 5), "neighbour");
    EXPECT_EQ(store.PgCt(8), 0);
}

TEST(AnswerStore, CreateAPageAbove98ReportsAndAbortsWithTheStoreUnchanged) {
    TAnswer store;
    store.Set(8, 99, 5, "kept");
    ErrorRecorder errors;
    // Copy 99 is refused: the recorder sees only code 18012, AbortOperation is thrown, and copy 99
    // still holds its text.
    EXPECT_THROW(store.CreateAPage(8, 99), AbortOperation);
    EXPECT_EQ(errors.Codes(), std::vector<int>{18012});
    EXPECT_EQ(store.Get(8, 99, 5), "kept");
}

} // namespace
} // namespace tlw

#include <malloc.h>

namespace tlw {
namespace {

TEST(AnswerStore, AFreshStoreUsesAtMost40MB) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer's allocator keeps no malloc statistics";
#endif
    auto used = [] {
        struct mallinfo2 mi = mallinfo2();
        // Bytes in allocated heap chunks plus bytes in mmapped blocks, so a large allocation
        // counts whichever way malloc serves it.
        return mi.uordblks + mi.hblkhd;
    };
    const size_t before = used();
    auto store = std::make_unique<TAnswer>();
    const size_t after = used();
    EXPECT_LT(after - before, 40u * 1024 * 1024);
    // The lower bound of 30 MB shows the difference really captured the store's own allocation.
    EXPECT_GT(after - before, 30u * 1024 * 1024) << "the measure sees the store";
}

} // namespace
} // namespace tlw
