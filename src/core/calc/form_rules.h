// The per-page rules of the recalculation pass: for each form page, the fields the pass
// writes, in the order it writes them, with the value of each and whether a user override
// keeps it. A reader finds a form's rules in one table (form_rules.cpp); the few pages that
// need more than a table (the worksheet-fed pages 8, 12, 13 and the guardian fees of page
// 45) run a routine of their own beside their table.
#pragma once

#include "answers/answer_store.h"
#include "worksheets/schedules.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tlw {

// Always rewritten: the pass writes the field whatever its override flag says.
// Kept when overridden: the pass leaves an overridden field alone.
enum class FieldRule { AlwaysRewritten, KeptWhenOverridden };

// Which copies of a page a rule writes.
enum class CopyScope { EveryCopy, FirstCopyOnly, LaterCopiesOnly };

struct CalcContext {
    const TAnswer& store;
    const WorksheetFigures& figures;
    int page;
    int copy;
    const std::string& GI(int field) const { return store.Get(1, 0, field); }
    const std::string& Own(int field) const { return store.Get(page, copy, field); }
};

// The value of a field; no value leaves the field as it is (a scope phrase with no box
// ticked, a "limited" wording with neither of its boxes ticked).
using FieldValue = std::function<std::optional<std::string>(const CalcContext&)>;

struct FieldRuleRow {
    int field;
    FieldRule rule;
    FieldValue value;
    CopyScope scope = CopyScope::EveryCopy;
};

struct PageRules {
    int page = 0;
    bool header = false;  // SetPageHeader first (fields 0..3)
    std::vector<FieldRuleRow> fields;
};

// The rule table of a page; nullptr for a page the pass does not compute.
const PageRules* RulesOfPage(int page);

// Runs one page copy's step: its routine (pages 8, 12, 13, 45), its header and its table.
void ComputePageCopy(TAnswer& store, const WorksheetFigures& figures, int page, int copy);

// The header every form page prints in fields 0 to 3: GI 0, 1, 3, 4 upper-cased.
void SetPageHeader(TAnswer& store, int page, int copy);

// "person and estate", "estate only" or "person only" from the first ticked box of GI 38,
// 39, 40; no value when none is ticked.
std::optional<std::string> ScopePhrase(const TAnswer& store);

// The attorney's fee in words, for the amount as FormatMoney shows it: the fee rounded to
// cents (half away from zero), so the words and the figures always name the same amount.
std::string FeeInWords(double fee);

// Page 45: nine fee lines (rate x amount), three subtotals and the total.
void ComputeGuardianFees(TAnswer& store);

} // namespace tlw
