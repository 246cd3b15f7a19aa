/*
 * Lists, for one page, each field the recalculation pass writes with its rewrite rule, merged from
 * the header fields, the page's scoped rule rows, the worksheet placements of pages 8, 12 and 13,
 * and the fee lines of page 45. A std::map collects them, so the result is sorted by field, and a
 * field named twice keeps the first rule given.
 */
#include "calc/calculated_fields.h"

#include <algorithm>
#include <map>

namespace tlw {
namespace {

bool ScopeServes(CopyScope scope, bool firstCopy, bool laterCopies) {
    switch (scope) {
    case CopyScope::EveryCopy: return true;
    case CopyScope::FirstCopyOnly: return firstCopy;
    case CopyScope::LaterCopiesOnly: return laterCopies;
    }
    return false;
}

// The nine fee fields 6, 10, … 38, then the subtotals 50 to 52 and the total 40.
std::vector<int> GuardianFeeFields() {
    std::vector<int> v;
    for (int k = 0; k < 9; ++k) v.push_back(6 + 4 * k);
    for (int f : {50, 51, 52, 40}) v.push_back(f);
    return v;
}

} // namespace

std::vector<CalculatedField> CalculatedFields(int page) {
    int source = page;
    bool firstCopy = true;
    bool laterCopies = true;
    // Pages 8 and 13 stand for their first copy only; 9 and 14 take the rules of 8 and 13 for
    // later copies.
    if (page == 8 || page == 13) laterCopies = false;
    if (page == 9 || page == 14) {
        source = page - 1;
        firstCopy = false;
    }
    const PageRules* rules = RulesOfPage(source);
    if (!rules) return {};

    std::map<int, FieldRule> fields;
    auto always = [&](int f) { fields.emplace(f, FieldRule::AlwaysRewritten); };
    if (rules->header)
        for (int f = 0; f <= 3; ++f) always(f);
    for (const FieldRuleRow& row : rules->fields)
        if (ScopeServes(row.scope, firstCopy, laterCopies)) fields.emplace(row.field, row.rule);
    auto placed = [&](std::vector<int> (*list)(bool)) {
        if (firstCopy)
            for (int f : list(true)) always(f);
        if (laterCopies)
            for (int f : list(false)) always(f);
    };
    if (source == 8) placed(InventoryPlacedFields);
    if (source == 12) placed(AccountPlacedFields);
    if (source == 13) placed(AssetListPlacedFields);
    if (source == 45)
        for (int f : GuardianFeeFields()) always(f);

    std::vector<CalculatedField> out;
    for (const auto& [field, rule] : fields) out.push_back({field, rule});
    return out;
}

} // namespace tlw
