// The answer store of one client: for each of 100 pages and 100 copies, one text per
// field and an override flag per field. Every (page, copy) is addressable for the
// store's whole life.
#pragma once

#include "answers/page_tables.h"

#include <array>
#include <cassert>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tlw {

// The override flag of one answer. Kept beside the texts in a flat array of bytes.
struct TAObj {
    bool OvRide = false;
};

// The store's data: the copy counts and the answers of every page copy. Answers are held
// in two flat arrays (texts and flags) laid out copy by copy, page by page, so that the
// million answers of a store cost two allocations and about 34 MB.
struct RAnswer {
    std::array<int, kPageCount> PgCt{};
    std::vector<std::string> texts;
    std::vector<std::uint8_t> flags;
};

class TAnswer {
public:
    // Create: a complete empty store; PgCt[4] = 1 (form 15.1 starts with one copy).
    TAnswer();
    ~TAnswer();  // Destroy
    TAnswer(const TAnswer&) = delete;
    TAnswer& operator=(const TAnswer&) = delete;

    bool ErrFlag = false;  // a page copy of a client file could not be read
    bool HActive = false;  // kept for the record; nothing reads it
    std::string ProgramName = "TLW6";
    double VersionNo = 6.13;

    int& PgCt(int page) { return data_->PgCt[Idx(page)]; }
    int PgCt(int page) const { return data_->PgCt[Idx(page)]; }
    std::array<int, kPageCount>& PgCts() { return data_->PgCt; }

    static int FieldCount(int page) { return LastFieldOfPage[Idx(page)] + 1; }
    static bool IsField(int page, int field) {
        return page >= 0 && page < kPageCount && field >= 0 && field <= LastFieldOfPage[Idx(page)];
    }

    const std::string& Get(int page, int copy, int field) const { return data_->texts[At(page, copy, field)]; }
    void Set(int page, int copy, int field, std::string text) {
        data_->texts[At(page, copy, field)] = std::move(text);
    }
    // Writes the text unless the field is overridden (calculated fields kept when overridden).
    void SetUnlessOverridden(int page, int copy, int field, std::string text) {
        const size_t i = At(page, copy, field);
        if (!data_->flags[i]) data_->texts[i] = std::move(text);
    }
    bool OvRide(int page, int copy, int field) const { return data_->flags[At(page, copy, field)] != 0; }
    void SetOvRide(int page, int copy, int field, bool on) {
        data_->flags[At(page, copy, field)] = on ? 1 : 0;
    }

    // Gives copy y of page x fresh empty answers, flags false. Does not change PgCt.
    // A copy above 98 reports 18012 and throws AbortOperation with the store unchanged.
    void CreateAPage(int x, int y);

    // Empties one page copy (texts and flags); used by readers and copy moves.
    void ClearPageCopy(int page, int copy);

    RAnswer& PAnsw() { return *data_; }
    const RAnswer& PAnsw() const { return *data_; }

private:
    static size_t Idx(int page) {
        assert(page >= 0 && page < kPageCount);
        return static_cast<size_t>(page);
    }
    size_t At(int page, int copy, int field) const {
        assert(page >= 0 && page < kPageCount && copy >= 0 && copy < kCopyCount);
        assert(field >= 0 && field <= LastFieldOfPage[Idx(page)]);
        return static_cast<size_t>(copy) * static_cast<size_t>(AnswersPerCopy()) +
               pageOffset_[Idx(page)] + static_cast<size_t>(field);
    }

    std::unique_ptr<RAnswer> data_;
    std::array<size_t, kPageCount> pageOffset_{};
};

} // namespace tlw
