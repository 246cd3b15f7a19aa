// The fields the recalculation pass writes, page by page, with their rewrite rule: a table
// for the checks that every calculated field exists on screen and on paper. Derived from
// the same rule tables and placements the pass runs.
#pragma once

#include "calc/form_rules.h"

#include <vector>

namespace tlw {

struct CalculatedField {
    int field;
    FieldRule rule;
    friend bool operator==(const CalculatedField&, const CalculatedField&) = default;
};

// Keyed by the page whose layout and template show the fields: 8 and 13 are the first
// copies of forms 15.5 and 15.8 page 2, 9 and 14 their later copies; any other page lists
// what the pass writes on any of its copies. Sorted by field; empty for pages the pass
// never writes (page 1, the print-outs 75 to 78, unused numbers). The rate fields of page
// 45, which the pass only empties when they are not numbers, are the user's and not listed.
std::vector<CalculatedField> CalculatedFields(int page);

} // namespace tlw
