// Helpers for the recalculation tests: a table case sets answers (and override flags and
// copy counts), runs the pass and checks answers and the codes reported.
#pragma once

#include "answers/answer_store.h"
#include "calc/recalc.h"
#include "errors/report_error.h"
#include "worksheets/worksheet_grid.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace tlw::testing_support {

// One answer to put in the store before the pass; when overridden is true, Apply also calls
// SetOvRide for that same cell.
struct Given {
    int page, copy, field;
    std::string text;
    bool overridden = false;
};
// GI places the answer on page 1, copy 0, not overridden, so the calculation is still free to
// replace it.
inline Given GI(int field, std::string text) { return {1, 0, field, std::move(text)}; }
inline Given Ticked(int giField) { return {1, 0, giField, "X"}; }
// Typed is the only helper here that sets overridden, for answers typed on any page and copy that
// a pass must keep.
inline Given Typed(int page, int copy, int field, std::string text) { return {page, copy, field, std::move(text), true}; }

struct Expect {
    int page, copy, field;
    std::string text;
};
struct Count {
    int page, copies;
};

struct PassCase {
    const char* name;
    std::vector<Given> given;
    std::vector<Expect> expect;
    std::vector<Count> counts = {};
    std::optional<std::vector<int>> codes = std::nullopt;  // reports of the passes, in order
    // RunCase calls Calculate this many times on the same store, so a case can check what a second
    // or later pass gives.
    int passes = 1;
};

inline std::ostream& operator<<(std::ostream& os, const PassCase& c) { return os << c.name; }

inline void Apply(TAnswer& store, const std::vector<Given>& given, const std::vector<Count>& counts) {
    // Copy counts are applied before any answer is set, so the store already has the copies that
    // later answers name.
    for (const Count& c : counts) store.PgCt(c.page) = c.copies;
    for (const Given& g : given) {
        store.Set(g.page, g.copy, g.field, g.text);
        if (g.overridden) store.SetOvRide(g.page, g.copy, g.field, true);
    }
}

inline void RunCase(const PassCase& c, const Worksheets& sheets = {}) {
    auto store = std::make_unique<TAnswer>();
    Apply(*store, c.given, c.counts);
    // The recorder spans every pass; its Codes() are compared only when the case gives codes, so a
    // case left at std::nullopt ignores what was reported.
    ErrorRecorder recorder;
    for (int i = 0; i < c.passes; ++i) Calculate(*store, sheets);
    // Each mismatch names its page, copy and field, so a failing row points straight at one cell.
    for (const Expect& e : c.expect)
        EXPECT_EQ(store->Get(e.page, e.copy, e.field), e.text)
            << "page " << e.page << " copy " << e.copy << " field " << e.field;
    if (c.codes) {
        EXPECT_EQ(recorder.Codes(), *c.codes);
    }
}

// Used as the name generator of INSTANTIATE_TEST_SUITE_P, so each instance is named after its
// case.
inline std::string CaseName(const ::testing::TestParamInfo<PassCase>& info) { return info.param.name; }

} // namespace tlw::testing_support
