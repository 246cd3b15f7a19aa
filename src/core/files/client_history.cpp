#include "files/client_history.h"

#include "answers/page_tables.h"

#include <algorithm>

namespace tlw {

using Row = std::vector<std::string>;

namespace {

// The worksheet print-outs (pages 75 to 78) are built from the worksheets each time they are
// printed: they are no change of the user's and are left out of the history.
bool Kept(int page) { return page < 75 || page > 78; }

WorksheetGrid& Grid(Worksheets& w, int sheet) {
    return sheet == 0 ? w.ASchedList : sheet == 1 ? w.ESchedList : w.TSchedList;
}
const WorksheetGrid& Grid(const Worksheets& w, int sheet) {
    return sheet == 0 ? w.ASchedList : sheet == 1 ? w.ESchedList : w.TSchedList;
}

// The copies of a page that can hold answers: those a count names (the file keeps copies 0 to
// the count), one more for a copy being added, and the two the pass always fills on some pages.
int CopiesInUse(int countA, int countB) { return std::min(kCopyCount, std::max({countA, countB, 0}) + 2); }

size_t RowBytes(const std::vector<Row>& rows) {
    size_t n = 0;
    for (const Row& r : rows) {
        n += sizeof(Row) + r.size() * sizeof(std::string);
        for (const std::string& c : r) n += c.capacity() > 15 ? c.capacity() : 0;
    }
    return n;
}

// The rows of `grid` between its first and last rows equal to `old`'s, as a change of `old`.
std::optional<ClientHistory::Step::Rows> DiffRows(int sheet, const WorksheetGrid& old, const WorksheetGrid& now) {
    const int a = old.RowCount(), b = now.RowCount();
    int prefix = 0;
    while (prefix < a && prefix < b && old.Row(prefix) == now.Row(prefix)) ++prefix;
    int suffix = 0;
    while (suffix < a - prefix && suffix < b - prefix && old.Row(a - 1 - suffix) == now.Row(b - 1 - suffix)) ++suffix;
    if (prefix == a && prefix == b) return std::nullopt;
    ClientHistory::Step::Rows rows{sheet, prefix, {}, {}};
    for (int r = prefix; r < a - suffix; ++r) rows.before.push_back(old.Row(r));
    for (int r = prefix; r < b - suffix; ++r) rows.after.push_back(now.Row(r));
    return rows;
}

void ReplaceRows(WorksheetGrid& grid, int first, size_t removed, const std::vector<Row>& added) {
    WorksheetGrid out(grid.ColumnCount());
    for (int r = 0; r < first && r < grid.RowCount(); ++r) out.AppendRow(grid.Row(r));
    for (const Row& row : added) out.AppendRow(row);
    for (int r = first + static_cast<int>(removed); r < grid.RowCount(); ++r) out.AppendRow(grid.Row(r));
    grid = std::move(out);
}

template <class To> void CopyPage(const TAnswer& from, To& to, int page, int copies) {
    for (int c = 0; c < copies; ++c)
        for (int f = 0; f < TAnswer::FieldCount(page); ++f) {
            if (to.Get(page, c, f) != from.Get(page, c, f)) to.Set(page, c, f, from.Get(page, c, f));
            to.SetOvRide(page, c, f, from.OvRide(page, c, f));
        }
}

const std::string kNoAnswer;

} // namespace

// The history's picture of the client: the answers and override flags of the copies that were
// ever in use, and the copy counts. Copies never touched read as empty, as in a fresh store.
class ClientHistory::Shadow {
public:
    Shadow() { counts_[4] = 1; }  // as a fresh store: form 15.1 starts with one copy
    const std::string& Get(int page, int copy, int field) const {
        const auto& copies = pages_[static_cast<size_t>(page)];
        return static_cast<size_t>(copy) < copies.size() ? copies[static_cast<size_t>(copy)].values[static_cast<size_t>(field)] : kNoAnswer;
    }
    bool OvRide(int page, int copy, int field) const {
        const auto& copies = pages_[static_cast<size_t>(page)];
        return static_cast<size_t>(copy) < copies.size() && copies[static_cast<size_t>(copy)].flags[static_cast<size_t>(field)];
    }
    void Set(int page, int copy, int field, const std::string& value) { At(page, copy).values[static_cast<size_t>(field)] = value; }
    void SetOvRide(int page, int copy, int field, bool on) {
        if (!on && !OvRide(page, copy, field)) return;  // a copy never in use stays absent
        At(page, copy).flags[static_cast<size_t>(field)] = on;
    }
    int& PgCt(int page) { return counts_[static_cast<size_t>(page)]; }
    size_t Bytes() const {
        size_t n = sizeof(*this);
        for (const auto& copies : pages_)
            for (const Copy& c : copies) {
                n += sizeof(Copy) + c.values.size() * sizeof(std::string) + c.flags.size();
                for (const std::string& v : c.values) n += v.capacity() > 15 ? v.capacity() : 0;
            }
        return n;
    }

private:
    struct Copy {
        std::vector<std::string> values;
        std::vector<char> flags;
    };
    Copy& At(int page, int copy) {
        auto& copies = pages_[static_cast<size_t>(page)];
        while (copies.size() <= static_cast<size_t>(copy)) {
            const size_t fields = static_cast<size_t>(TAnswer::FieldCount(page));
            copies.push_back({std::vector<std::string>(fields), std::vector<char>(fields, 0)});
        }
        return copies[static_cast<size_t>(copy)];
    }
    std::array<std::vector<Copy>, kPageCount> pages_;
    std::array<int, kPageCount> counts_{};
};

ClientHistory::ClientHistory() : shadow_(std::make_unique<Shadow>()) {}
ClientHistory::~ClientHistory() = default;

size_t ClientHistory::ShadowBytes() const { return shadow_->Bytes(); }

void ClientHistory::Reset(const TAnswer& store, const Worksheets& sheets) {
    // Only the copies in use of either client can differ: a fresh shadow takes those.
    for (int p = 0; p < kPageCount; ++p) {
        if (!Kept(p)) continue;
        CopyPage(store, *shadow_, p, CopiesInUse(store.PgCt(p), shadow_->PgCt(p)));
        shadow_->PgCt(p) = store.PgCt(p);
    }
    shadowSheets_ = sheets;
    steps_.clear();
    position_ = 0;
    dropped_ = 0;
    bytes_ = 0;
}

void ClientHistory::Absorb(const TAnswer& store, const Worksheets& sheets) {
    for (int p = 0; p < kPageCount; ++p) {
        if (!Kept(p)) continue;
        CopyPage(store, *shadow_, p, CopiesInUse(store.PgCt(p), shadow_->PgCt(p)));
        shadow_->PgCt(p) = store.PgCt(p);
    }
    shadowSheets_ = sheets;
}

bool ClientHistory::Record(std::string name, HistoryFocus focus, const TAnswer& store, const Worksheets& sheets) {
    Step step;
    step.name = std::move(name);
    step.focus = focus;
    for (int p = 0; p < kPageCount; ++p) {
        if (!Kept(p)) continue;
        const int before = shadow_->PgCt(p), after = store.PgCt(p);
        if (before != after) step.counts.push_back({p, before, after});
        const int copies = CopiesInUse(before, after);
        const int fields = TAnswer::FieldCount(p);
        for (int c = 0; c < copies; ++c)
            for (int f = 0; f < fields; ++f) {
                const std::string& was = shadow_->Get(p, c, f);
                const std::string& is = store.Get(p, c, f);
                const bool flagWas = shadow_->OvRide(p, c, f), flagIs = store.OvRide(p, c, f);
                if (was == is && flagWas == flagIs) continue;
                step.cells.push_back({static_cast<std::int16_t>(p), static_cast<std::int16_t>(c),
                                      static_cast<std::int16_t>(f), flagWas, flagIs, was, is});
            }
    }
    for (int s = 0; s < 3; ++s)
        if (auto rows = DiffRows(s, Grid(shadowSheets_, s), Grid(sheets, s))) step.rows.push_back(std::move(*rows));
    if (step.cells.empty() && step.counts.empty() && step.rows.empty()) return false;

    step.bytes = sizeof(Step) + step.name.size() + step.counts.size() * sizeof(Step::Count);
    for (const Step::Cell& c : step.cells) step.bytes += sizeof(Step::Cell) + c.before.capacity() + c.after.capacity();
    for (const Step::Rows& r : step.rows) step.bytes += sizeof(Step::Rows) + RowBytes(r.before) + RowBytes(r.after);

    // The shadow follows the client: what changed is written into it.
    for (const Step::Cell& c : step.cells) {
        shadow_->Set(c.page, c.copy, c.field, c.after);
        shadow_->SetOvRide(c.page, c.copy, c.field, c.flagAfter);
    }
    for (const Step::Count& c : step.counts) shadow_->PgCt(c.page) = c.after;
    for (const Step::Rows& r : step.rows) ReplaceRows(Grid(shadowSheets_, r.sheet), r.first, r.before.size(), r.after);

    // A change after an undo starts a new branch: the steps that could be redone go.
    while (steps_.size() > position_) {
        bytes_ -= steps_.back().bytes;
        steps_.pop_back();
    }
    bytes_ += step.bytes;
    steps_.push_back(std::move(step));
    position_ = steps_.size();
    Trim();
    return true;
}

void ClientHistory::Trim() {
    while (steps_.size() > 1 && (steps_.size() > kHistorySteps || bytes_ > kHistoryBytes)) {
        bytes_ -= steps_.front().bytes;
        steps_.pop_front();
        ++dropped_;
        --position_;
    }
}

std::string ClientHistory::UndoName() const { return CanUndo() ? steps_[position_ - 1].name : std::string(); }
std::string ClientHistory::RedoName() const { return CanRedo() ? steps_[position_].name : std::string(); }

void ClientHistory::Apply(const Step& step, bool forward, TAnswer& store, Worksheets& sheets) {
    auto apply = [&](auto& target) {
        for (const Step::Count& c : step.counts) target.PgCt(c.page) = forward ? c.after : c.before;
        for (const Step::Cell& c : step.cells) {
            target.Set(c.page, c.copy, c.field, forward ? c.after : c.before);
            target.SetOvRide(c.page, c.copy, c.field, forward ? c.flagAfter : c.flagBefore);
        }
    };
    apply(store);
    apply(*shadow_);
    for (Worksheets* target : {&sheets, &shadowSheets_}) {
        // Worksheets are put back in the opposite order of the step's changes.
        for (const Step::Rows& r : step.rows)
            ReplaceRows(Grid(*target, r.sheet), r.first, (forward ? r.before : r.after).size(), forward ? r.after : r.before);
    }
}

std::optional<HistoryFocus> ClientHistory::Undo(TAnswer& store, Worksheets& sheets) {
    if (!CanUndo()) return std::nullopt;
    const Step& step = steps_[--position_];
    Apply(step, false, store, sheets);
    return step.focus;
}

std::optional<HistoryFocus> ClientHistory::Redo(TAnswer& store, Worksheets& sheets) {
    if (!CanRedo()) return std::nullopt;
    const Step& step = steps_[position_++];
    Apply(step, true, store, sheets);
    return step.focus;
}

} // namespace tlw
