// The undo history of one client: each user change is one step that holds what it changed,
// never a copy of the client. A step is found by comparing the client after the change (and
// after the pass that follows it) with a shadow of the client as the last step left it: the
// answers and override flags of the page copies in use, the copy counts, and the rows of the
// three worksheets (a run of rows that differs between the first and the last row that are
// the same). Undo puts the step's "before" back, Redo its "after"; the caller runs the pass
// afterwards, which leaves every derived answer as it was.
//
// Bounds: at most kHistorySteps steps and kHistoryBytes bytes of step data; the oldest steps
// go first. The shadow holds only the page copies in use (a handful of kilobytes for a small
// client), never a whole answer store.
#pragma once

#include "answers/answer_store.h"
#include "worksheets/worksheet_grid.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tlw {

inline constexpr size_t kHistorySteps = 500;
inline constexpr size_t kHistoryBytes = 64u << 20;

// Where a step is shown when it is undone or redone: the page copy and the field it changed.
struct HistoryFocus {
    int page = -1;  // -1: nowhere in particular
    int copy = 0;
    int field = -1;
    friend bool operator==(const HistoryFocus&, const HistoryFocus&) = default;
};

class ClientHistory {
public:
    ClientHistory();
    ~ClientHistory();
    ClientHistory(const ClientHistory&) = delete;
    ClientHistory& operator=(const ClientHistory&) = delete;

    // Forgets every step; the client as it is now is where the history starts.
    void Reset(const TAnswer& store, const Worksheets& sheets);

    // Takes what changed since the last step into the history's picture of the client without
    // a step: a change that is no change of the user's (a field visited and left, its amount
    // written in the page's format).
    void Absorb(const TAnswer& store, const Worksheets& sheets);

    // Records what changed since the last step (or Reset) as one step named `name` ("Typing
    // in Ward's full name"). False, and no step, when nothing changed. The redo steps are
    // dropped: a new change starts a new branch.
    bool Record(std::string name, HistoryFocus focus, const TAnswer& store, const Worksheets& sheets);

    bool CanUndo() const { return position_ > 0; }
    bool CanRedo() const { return position_ < steps_.size(); }
    // The names of the step Undo and Redo would take back or do again; "" for none.
    std::string UndoName() const;
    std::string RedoName() const;

    // Takes back the last step (or does the next one again) on the client; the caller runs the
    // pass. Nothing when there is no such step. The step's focus is returned.
    std::optional<HistoryFocus> Undo(TAnswer& store, Worksheets& sheets);
    std::optional<HistoryFocus> Redo(TAnswer& store, Worksheets& sheets);

    // Steps before the present (what Undo can take back) since the start or the last Reset;
    // steps dropped at the bound still count, so positions stay comparable.
    long Position() const { return dropped_ + static_cast<long>(position_); }
    size_t StepCount() const { return steps_.size(); }
    size_t Bytes() const { return bytes_; }
    // What the shadow of the client holds, in bytes (its answers of the page copies in use).
    size_t ShadowBytes() const;

    struct Step {
        std::string name;
        HistoryFocus focus;
        struct Cell {
            std::int16_t page, copy, field;
            bool flagBefore, flagAfter;
            std::string before, after;
        };
        struct Count {
            int page, before, after;
        };
        // Rows first .. first + before.size() of a worksheet became `after`.
        struct Rows {
            int sheet;
            int first;
            std::vector<std::vector<std::string>> before, after;
        };
        std::vector<Cell> cells;
        std::vector<Count> counts;
        std::vector<Rows> rows;
        size_t bytes = 0;
    };

private:
    void Apply(const Step& step, bool forward, TAnswer& store, Worksheets& sheets);
    void Trim();

    class Shadow;
    std::unique_ptr<Shadow> shadow_;
    Worksheets shadowSheets_;
    std::deque<Step> steps_;
    size_t position_ = 0;
    long dropped_ = 0;
    size_t bytes_ = 0;
};

} // namespace tlw
