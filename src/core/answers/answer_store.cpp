/*
 * Builds the store's flat arrays and empties single page copies in place. At locates an answer by
 * adding the page offsets computed here to copy × AnswersPerCopy().
 */
#include "answers/answer_store.h"

#include "errors/report_error.h"

#include <algorithm>

namespace tlw {

TAnswer::TAnswer() : data_(std::make_unique<RAnswer>()) {
    // Each page starts after all fields of the pages before it: page 1 at 1, page 2 at 77 and page
    // 3 at 153, because page 0 has one field and page 1 has 76.
    size_t offset = 0;
    for (int p = 0; p < kPageCount; ++p) {
        pageOffset_[Idx(p)] = offset;
        offset += static_cast<size_t>(LastFieldOfPage[Idx(p)] + 1);
    }
    const size_t total = static_cast<size_t>(AnswersPerCopy()) * kCopyCount;
    data_->texts.resize(total);
    data_->flags.assign(total, 0);
    data_->PgCt.fill(0);
    data_->PgCt[4] = 1;
}

TAnswer::~TAnswer() = default;

void TAnswer::CreateAPage(int x, int y) {
    if (y > 98) {
        ReportError(18012);
        throw AbortOperation(18012);
    }
    ClearPageCopy(x, y);
}

void TAnswer::ClearPageCopy(int page, int copy) {
    const size_t first = At(page, copy, 0);
    const size_t count = static_cast<size_t>(FieldCount(page));
    for (size_t i = first; i < first + count; ++i) {
        // Assigning an empty string keeps capacity; swap with a fresh one to free it.
        std::string().swap(data_->texts[i]);
    }
    std::fill_n(data_->flags.begin() + static_cast<std::ptrdiff_t>(first), count, std::uint8_t{0});
}

} // namespace tlw
