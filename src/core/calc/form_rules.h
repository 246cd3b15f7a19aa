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

// An answer a value reads: General Information field n, a field of another page (copy 0),
// a field of the page copy being computed, or the worksheet figures.
struct ValueSource {
    enum class From { Field, SameCopy, Worksheet };
    From from = From::Field;
    int page = 1;
    int field = 0;
    // The next-of-kin slots of a notice read further along the list on each later copy:
    // copy c reads field + perCopy * c, up to lastField; beyond it the slot reads nothing.
    int perCopy = 0;
    int lastField = -1;
    // A source that only counts when a box is ticked: General Information box whenTicked, or
    // that box of the copy being computed when tickedOnOwnCopy (the date of an indefinite
    // guardianship is wanted only when the guardianship is indefinite).
    int whenTicked = -1;
    bool tickedOnOwnCopy = false;
};
using ValueSources = std::vector<ValueSource>;

// General Information field n; field f of page p, copy 0; field f of the copy being
// computed; the worksheet figures.
inline ValueSource GiSource(int n) { return {ValueSource::From::Field, 1, n}; }
inline ValueSource PageSource(int page, int field) { return {ValueSource::From::Field, page, field}; }
inline ValueSource OwnSource(int field) { return {ValueSource::From::SameCopy, -1, field}; }
inline ValueSource WorksheetSource() { return {ValueSource::From::Worksheet, -1, -1}; }

// The value of a field, and the answers it reads, carried beside it so that the check
// before printing traces a blank to the answer that fills it from the very rows the pass
// runs. No value leaves the field as it is (a scope phrase with no box ticked, a "limited"
// wording with neither of its boxes ticked). A value whose wording is decided by boxes
// alone reads no answer that could be missing and lists no source.
struct FieldValue {
    using Fn = std::function<std::optional<std::string>(const CalcContext&)>;
    FieldValue(Fn f, ValueSources s) : fn(std::move(f)), sources(std::move(s)) {}
    std::optional<std::string> operator()(const CalcContext& c) const { return fn(c); }
    Fn fn;
    ValueSources sources;
};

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

// The rows SetPageHeader runs: fields 0..3 from GI 0, 1, 3, 4 upper-cased.
const std::vector<FieldRuleRow>& HeaderRows();

// What writes a field of a page copy in the pass: the table row whose value lands in it
// (the header's rows included), or a placement from the worksheet figures (the schedules
// of pages 8, 12, 13 and the fee lines of page 45). Neither: the field is the user's.
struct FieldWriter {
    const FieldRuleRow* row = nullptr;
    bool worksheet = false;
};
FieldWriter WriterOf(int page, int copy, int field);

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
