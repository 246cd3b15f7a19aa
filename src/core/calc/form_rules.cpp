/*
 * Builds the recalculation rules of each page as rows that name a field, whether it is always
 * rewritten or kept once overridden, which copies it serves, and a value function with the answers
 * it reads. BuildTables runs once behind Index, and RulesOfPage looks pages up there.
 * ComputePageCopy applies one page copy in a fixed order: worksheet placement, header, guardian
 * fees, then the rows in listed order, so a later write replaces an earlier one. WriterOf
 * precomputes the same order to tell which row last writes each field.
 */
#include "calc/form_rules.h"

#include "calc/calculated_fields.h"
#include "calc/numeric.h"
#include "output/text_render.h"

#include <algorithm>
#include <array>
#include <memory>

namespace tlw {
namespace {

// Short aliases so that each table row fits on one line.
constexpr FieldRule A = FieldRule::AlwaysRewritten;
constexpr FieldRule K = FieldRule::KeptWhenOverridden;
constexpr CopyScope kFirst = CopyScope::FirstCopyOnly;
constexpr CopyScope kLater = CopyScope::LaterCopiesOnly;

// Only the exact text "X" counts as ticked; "x" or "X " do not.
bool IsX(const std::string& s) { return s == "X"; }

// ----- Values ---------------------------------------------------------------------------

using Value = std::optional<std::string>;

// A value computed by `f` from the answers `sources` names.
template <class F>
FieldValue Reads(ValueSources sources, F f) {
    // The value travels with the list of answers it reads, so the sources stay beside the
    // computation they describe.
    return FieldValue(std::move(f), std::move(sources));
}
// A value computed from the worksheet figures alone.
template <class F>
FieldValue FromWorksheets(F f) {
    return FieldValue(std::move(f), {WorksheetSource()});
}
// A wording decided by boxes alone: left empty, it is a choice and not a missing answer.
template <class F>
FieldValue DecidedByBoxes(F f) {
    return FieldValue(std::move(f), {});
}

// GI n as typed.
FieldValue Gi(int n) {
    return Reads({GiSource(n)}, [n](const CalcContext& c) -> Value { return c.GI(n); });
}
// GI n with the letters a to z upper-cased.
FieldValue GiUpper(int n) {
    return Reads({GiSource(n)}, [n](const CalcContext& c) -> Value { return UpperAscii(c.GI(n)); });
}
// A box copy: ticked exactly when the GI box holds "X".
FieldValue Box(int n) {
    // Any other text, "x" included, empties the box rather than leaving the field unchanged.
    return Reads({GiSource(n)}, [n](const CalcContext& c) -> Value { return IsX(c.GI(n)) ? "X" : ""; });
}

// One part of a joined text: a GI field or a literal separator.
struct Part {
    // Both constructors are implicit, so a braced list can mix GI numbers and string literals; a
    // null text marks a GI part.
    Part(int field) : gi(field) {}
    Part(const char* literal) : text(literal) {}
    int gi = -1;
    const char* text = nullptr;
};
// Only GI parts become sources. Literals are pasted between the parts whether or not the GI fields
// are filled, so CityLine(25, 26, 27) with GI 26 empty gives GI 25, ", ", two blanks, then GI 27.
FieldValue Join(std::vector<Part> parts) {
    ValueSources sources;
    for (const Part& p : parts)
        if (!p.text) sources.push_back(GiSource(p.gi));
    return Reads(std::move(sources), [parts = std::move(parts)](const CalcContext& c) -> Value {
        std::string out;
        for (const Part& p : parts) out += p.text ? std::string(p.text) : c.GI(p.gi);
        return out;
    });
}
// "first line, city  zip" of an address block.
FieldValue CityLine(int a, int b, int d) { return Join({a, ", ", b, "  ", d}); }

// The scope phrase: one of the three boxes must be ticked for the phrase to print.
FieldValue Scope() {
    // ScopePhrase lets the first ticked box of 38, 39, 40 win and returns no value when none is
    // ticked, so the field keeps its text.
    return Reads({GiSource(38), GiSource(39), GiSource(40)},
                 [](const CalcContext& c) { return ScopePhrase(c.store); });
}
// "limited" when GI 36 is ticked; cleared when GI 37 is ticked instead; else unchanged.
FieldValue LimitedClearedBy37() {
    // Box 36 is tested first, so with both boxes ticked the field reads "limited".
    return DecidedByBoxes([](const CalcContext& c) -> Value {
        if (IsX(c.GI(36))) return "limited";
        if (IsX(c.GI(37))) return "";
        return std::nullopt;
    });
}
// "limited" when GI 36 is ticked; else unchanged.
FieldValue LimitedNeverCleared() {
    // With 36 unticked the field keeps whatever it holds, even when 37 is ticked.
    return DecidedByBoxes([](const CalcContext& c) -> Value {
        if (IsX(c.GI(36))) return "limited";
        return std::nullopt;
    });
}
FieldValue DateInWords(int n) {
    return Reads({GiSource(n)}, [n](const CalcContext& c) -> Value { return ConvertDate(c.GI(n)); });
}
// Field f of another page, copy 0.
FieldValue PageField(int page, int field) {
    // Copy 0 is read whatever copy is being computed.
    return Reads({PageSource(page, field)},
                 [page, field](const CalcContext& c) -> Value { return c.store.Get(page, 0, field); });
}
// Field f of the page copy being computed, as it stands at this point of the step.
FieldValue Own(int field) {
    // Rows run in listed order, so this sees writes made by earlier rows of the same step, not
    // values that later rows will write.
    return Reads({OwnSource(field)}, [field](const CalcContext& c) -> Value { return c.Own(field); });
}
FieldValue Money(double (*figure)(const WorksheetFigures&)) {
    return FromWorksheets([figure](const CalcContext& c) -> Value { return FormatMoney(figure(c.figures)); });
}

// GI 45, the end of an indefinite guardianship: wanted only when GI 44 is ticked.
ValueSource IndefiniteDate() {
    // The source carries box 44, so the date is wanted only while that box is ticked.
    ValueSource s = GiSource(45);
    s.whenTicked = 44;
    return s;
}
// GI n, wanted only when box `box` of the page copy is ticked.
ValueSource WhenOwnBoxTicked(int n, int box) {
    // The ticked test reads the box on the page copy itself, not among the GI fields.
    ValueSource s = GiSource(n);
    s.whenTicked = box;
    s.tickedOnOwnCopy = true;
    return s;
}

// Every byte up to the blank, control characters included, is trimmed from both ends; the unsigned
// cast keeps bytes of 128 and over from counting as blanks.
std::string TrimBlanks(std::string_view s) {
    while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ') s.remove_prefix(1);
    while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.remove_suffix(1);
    return std::string(s);
}

// ----- Blocks and shared rows ---------------------------------------------------------

using Rows = std::vector<FieldRuleRow>;

// Rows keep their order after joining, which matters because a later row writing the same field
// replaces an earlier one.
Rows operator+(Rows a, const Rows& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The name block of GI 23: name, first line, city line, last line.
Rows NameBlock23(int first) {
    // Takes four fields from first; NameBlock23(10) on page 58 fills fields 10 to 13.
    return {{first, A, Gi(23)}, {first + 1, A, Gi(24)}, {first + 2, A, CityLine(25, 26, 27)}, {first + 3, A, Gi(28)}};
}
// The attorney block: name, first line, city line, last line, registration number.
Rows AttorneyBlock(int first) {
    return {{first, A, Gi(29)}, {first + 1, A, Gi(30)}, {first + 2, A, CityLine(31, 32, 33)},
            {first + 3, A, Gi(34)}, {first + 4, A, Gi(35)}};
}
// The four application asset totals of a form (and their sum when `withTotal`).
Rows ApplicationTotals(int first, const CategoryTotals WorksheetFigures::*form, bool withTotal) {
    Rows rows;
    // Category k, 1 to 4, goes to field first + k - 1 and the total to first + 4; on page 18 that
    // is fields 1 to 4 and then 5.
    for (int k = 1; k <= 4; ++k) {
        rows.push_back({first + k - 1, A, FromWorksheets([form, k](const CalcContext& c) -> Value {
                            return FormatMoney((c.figures.*form).byCategory[static_cast<size_t>(k)]);
                        })});
    }
    if (withTotal)
        rows.push_back({first + 4, A, FromWorksheets([form](const CalcContext& c) -> Value {
                            return FormatMoney((c.figures.*form).Total);
                        })});
    return rows;
}

// Next-of-kin entry k of form 15.0 (page 2): name 5 + 6k, address lines 8 + 6k and 9 + 6k.
constexpr int kNextOfKinEntries = 10;
// Entry k reads page 2, copy 0; the tenth entry, k = 9, is field 59.
std::string NextOfKinName(const TAnswer& s, int k) { return s.Get(2, 0, 5 + 6 * k); }
std::string NextOfKinAddress(const TAnswer& s, int k) {
    return s.Get(2, 0, 8 + 6 * k) + "  " + s.Get(2, 0, 9 + 6 * k);
}

// The next-of-kin slots of a notice: copy c shows entries perCopy*c onward; a slot past
// the tenth entry is emptied. Every slot field is kept when overridden.
Rows NextOfKinSlots(int firstField, int perCopy) {
    // Slot s fills field firstField + 2s with the name and the next field with the address. With
    // perCopy 4, copy 1 slot 2 is entry 6, read from page 2 fields 41, 44 and 45; copy 2 slot 2
    // would be entry 10 and is emptied.
    Rows rows;
    // Entry k of the list is page 2 fields 5 + 6k (name), 8 + 6k and 9 + 6k (address).
    auto entry = [perCopy](int field, int slot) {
        // perCopy gives how far each copy steps through page 2, and lastField the field of the
        // tenth entry where the list ends.
        ValueSource s = PageSource(2, field + 6 * slot);
        s.perCopy = 6 * perCopy;
        s.lastField = field + 6 * (kNextOfKinEntries - 1);
        return s;
    };
    for (int slot = 0; slot < perCopy; ++slot) {
        rows.push_back({firstField + 2 * slot, K, Reads({entry(5, slot)}, [slot, perCopy](const CalcContext& c) -> Value {
                            const int k = perCopy * c.copy + slot;
                            return k < kNextOfKinEntries ? NextOfKinName(c.store, k) : "";
                        })});
        rows.push_back({firstField + 2 * slot + 1, K,
                        Reads({entry(8, slot), entry(9, slot)}, [slot, perCopy](const CalcContext& c) -> Value {
                            const int k = perCopy * c.copy + slot;
                            return k < kNextOfKinEntries ? NextOfKinAddress(c.store, k) : "";
                        })});
    }
    return rows;
}

// The second page of a notice: field 34 := fields 29 + 30 + 31 + 33 (32 is not added).
Rows NoticeTotal() {
    // Each term goes through Str2Float_2 and the sum through FormatMoney.
    return {{34, A, Reads({OwnSource(29), OwnSource(30), OwnSource(31), OwnSource(33)}, [](const CalcContext& c) -> Value {
                 return FormatMoney(Str2Float_2(c.Own(29)) + Str2Float_2(c.Own(30)) + Str2Float_2(c.Own(31)) +
                                    Str2Float_2(c.Own(33)));
             })}};
}

// Second pages that carry only GI 4 as typed in field 0.
Rows ShortHeader() { return {{0, A, Gi(4)}}; }

// ----- The tables ---------------------------------------------------------------------

std::vector<PageRules> BuildTables() {
    // Page numbers must lie in 0 to 99, since Index stores each table at its page number
    // unchecked, and a page listed twice would keep only its later table. Pages absent here, such
    // as 1, 9 and 14, get no rules.
    std::vector<PageRules> t;
    auto page = [&](int number, bool header, Rows rows) { t.push_back({number, header, std::move(rows)}); };

    // Forms 15.x
    page(2, true, {{65, A, Gi(5)}});
    // Field 5 reads "limited" with GI 36 ticked and is emptied otherwise; box 37 plays no part,
    // unlike LimitedClearedBy37.
    page(3, true,
         {{4, A, Gi(5)},
          {5, A, DecidedByBoxes([](const CalcContext& c) -> Value { return IsX(c.GI(36)) ? "limited" : ""; })},
          // Three separate tests: the last ticked box of 38, 39, 40 wins; none keeps the text.
          {6, A,
           Reads({GiSource(38), GiSource(39), GiSource(40)},
                 [](const CalcContext& c) -> Value {
                     std::optional<std::string> v;
                     if (IsX(c.GI(38))) v = "person and estate";
                     if (IsX(c.GI(39))) v = "estate";
                     if (IsX(c.GI(40))) v = "person";
                     return v;
                 })},
          {7, A, Gi(14)},
          {13, K, Gi(2)}});
    {
        Rows rows = {{17, A, Gi(23)},
                     {18, A, Reads({GiSource(14)}, [](const CalcContext& c) -> Value {
                          // Else-if makes the first ticked of 38, 39, 40 win, the reverse of field
                          // 6 on page 3; with none ticked the field is GI 14 alone.
                          std::string wording;
                          if (IsX(c.GI(38))) wording = "the person and estate of ";
                          else if (IsX(c.GI(39))) wording = "the estate of ";
                          else if (IsX(c.GI(40))) wording = "the person of ";
                          return wording + c.GI(14);
                      })}};
        // The ten next-of-kin names fill fields 5 to 14 on the first copy only, and an override of
        // any of them survives.
        for (int k = 0; k < kNextOfKinEntries; ++k)
            rows.push_back({5 + k, K,
                            Reads({PageSource(2, 5 + 6 * k)},
                                  [k](const CalcContext& c) -> Value { return NextOfKinName(c.store, k); }),
                            kFirst});
        page(4, true, std::move(rows));
    }
    page(5, true, {{5, A, Gi(23)}});
    page(6, true, {});
    page(7, true,
         {{4, A, Gi(23)},
          {5, A, Gi(14)},
          {6, A, Box(42)},
          {7, A, Box(41)},
          {8, A, Box(38)},
          {9, A, Box(40)},
          {10, A, Box(39)},
          {11, K, Gi(47)},
          {15, A, Box(43)},
          {16, A, Box(44)},
          {17, A, Reads({IndefiniteDate()}, [](const CalcContext& c) -> Value { return IsX(c.GI(44)) ? c.GI(45) : ""; })},
          {19, K, Gi(2)},
          {20, K, Gi(2)}});
    // Besides the header, only field 48 of the first copy comes from a row; the other fields of
    // the schedule are written by placement.
    page(8, true, {{48, A, Gi(23), kFirst}});  // schedule: PlaceInventoryCopy
    page(10, true, {{17, A, Gi(23)}, {21, K, Gi(2)}});
    page(11, true, {{4, K, Gi(41)}, {5, K, GiUpper(42)}, {21, A, Gi(23)}, {25, K, Gi(2)}});
    page(12, true, {});  // schedule: PlaceAccountCopy
    // Page 2 of form 15.8 writes its header as typed; the summary (copy 0) leaves field 2.
    page(13, false,
         {{0, A, Gi(0)},
          {1, A, Gi(1)},
          {2, A, Gi(3), kLater},
          {3, A, Gi(4)},
          {47, A, Gi(29), kFirst},
          {48, A, Gi(35), kFirst},
          {49, A, Gi(23), kFirst},
          {50, A, Gi(24), kFirst},
          {51, A, CityLine(25, 26, 27), kFirst},
          {56, K, Gi(2), kFirst}});
    page(15, true, {{8, K, Gi(14)}, {12, A, Gi(23)}, {17, K, Gi(14)}, {21, A, Gi(23)}});
    page(16, true, {{4, A, Gi(23)}, {5, A, Gi(14)}, {6, A, Gi(23)}, {9, K, Gi(2)}});

    // Forms 16.x
    page(17, true,
         {{4, A, Gi(8)},
          {5, A, Gi(23)},
          {6, A, Gi(14)},
          {7, A, Gi(21)},
          {8, A, Gi(22)},
          {9, A, Join({15, ", ", 16, ", ", 18})},
          {12, A, Gi(37)},
          {13, A, Gi(36)},
          {14, A, Gi(38)},
          {15, A, Gi(39)},
          {16, A, Gi(40)},
          {17, A, Gi(43)},
          {18, A, Gi(44)},
          {19, A, Gi(45)}});
    // Without a header: the form totals take fields 1 to 5, the attorney block 7 to 11, and GI 5
    // to 11 fields 12 to 15.
    page(18, false,
         ApplicationTotals(1, &WorksheetFigures::Form16_0, true) +
             Rows{{7, A, Gi(29)},
                  {8, A, Gi(30)},
                  {9, A, CityLine(31, 32, 33)},
                  {10, A, Gi(34)},
                  {11, A, Gi(35)},
                  {12, A, Gi(5)},
                  {13, A, Gi(6)},
                  {14, A, CityLine(7, 9, 10)},
                  {15, A, Gi(11)}});
    page(19, true, {{4, K, Gi(0)}, {19, K, Gi(5)}});
    page(20, true,
         {{4, A, Gi(23)}, {5, A, Gi(8)}, {6, A, Scope()}, {7, A, Gi(23)}, {8, K, Gi(14)}, {9, K, DateInWords(22)}});
    // The header writes field 3 upper-cased first; this row then rewrites it with GI 4 as typed,
    // because rows run after the header.
    page(21, true,
         {{3, A, Gi(4)}, {6, A, Gi(5)}, {7, A, LimitedClearedBy37()}, {8, A, Scope()}, {16, K, Gi(2)}});
    page(22, false, NoticeTotal());
    // NextOfKinSlots(4, 4) takes fields 4 to 11, four entries per copy, so copy 2 shows entries 8
    // and 9 and empties its last two slots.
    page(23, true,
         NextOfKinSlots(4, 4) + Rows{{12, A, Gi(5)},
                                     {13, A, LimitedClearedBy37()},
                                     {14, A, Scope()},
                                     {15, A, Gi(14)},
                                     {23, K, Gi(2)}});
    page(24, false, NoticeTotal());
    // Field 4 copies page 17 field 6, which that page fills from GI 14.
    page(25, true,
         {{4, K, PageField(17, 6)},
          {13, A, Gi(23)},
          {14, A, LimitedNeverCleared()},
          {15, A, Scope()},
          {16, A, Gi(14)},
          {18, A, Gi(23)},
          {20, K, Gi(2)}});

    // Forms 17.x
    page(26, true,
         Rows{{4, A, Gi(14)}, {6, A, Join({15, ", ", 16})}, {7, A, Gi(17)}, {9, A, DateInWords(22)}} +
             ApplicationTotals(10, &WorksheetFigures::Form17_0, false) +
             Rows{{18, A, Gi(37)}, {19, A, Gi(36)}, {20, A, Gi(38)}, {21, A, Gi(39)}, {22, A, Gi(40)}});
    // No row writes field 19 here, so the box read by Own(19) stays as the user left it; while it
    // is unticked, field 20 is emptied unless overridden.
    page(27, false,
         {{0, A, Gi(4)},
          {1, A, Gi(43)},
          {2, A, Gi(44)},
          {3, A, DateInWords(45)},
          {9, A, Gi(29)},
          {10, A, Gi(30)},
          {11, A, CityLine(31, 32, 33)},
          {12, A, Gi(34)},
          {13, A, Gi(35)},
          // The page's own box 19 decides whether field 20 repeats GI 23.
          {20, K, Reads({WhenOwnBoxTicked(23, 19)}, [](const CalcContext& c) -> Value { return IsX(c.Own(19)) ? c.GI(23) : ""; })},
          {14, A, Gi(5)},
          {15, A, Gi(12)},
          {16, A, Gi(6)},
          {17, A, CityLine(7, 9, 10)},
          {18, A, Gi(11)}});
    // A page with a header and no rows still gets fields 0 to 3 from SetPageHeader.
    page(28, true, {});
    page(29, false, ShortHeader());
    page(48, false, ShortHeader());
    page(49, false, ShortHeader());
    page(50, true, {});
    page(30, true, {{4, A, Gi(23)}, {5, A, Gi(8)}, {6, A, Scope()}, {10, A, Gi(14)}});
    page(31, true,
         {{4, A, Gi(14)},
          {5, A, Join({15, ", ", 16, ", ", 18, "  ", 19})},
          {6, A, Gi(23)},
          {7, A, LimitedClearedBy37()},
          {8, A, Scope()},
          {15, K, Gi(2)}});
    page(32, false, {{6, K, Gi(14)}});
    // NextOfKinSlots(4, 3) takes fields 4 to 9, three entries per copy, so copy 3 shows entry 9
    // and empties its other two slots.
    page(33, true,
         NextOfKinSlots(4, 3) + Rows{{27, A, Gi(14)},
                                     {13, A, Gi(5)},
                                     {14, A, LimitedNeverCleared()},
                                     {15, A, Scope()},
                                     {16, A, Gi(14)},
                                     {23, K, Gi(2)}});
    page(34, false, NoticeTotal());
    // Fields 9 to 11 and 12 to 15 repeat the same wording, scope and names.
    page(35, true,
         {{4, A, Gi(14)},
          {9, A, LimitedClearedBy37()},
          {10, A, Scope()},
          {11, A, Gi(23)},
          {12, A, LimitedClearedBy37()},
          {13, A, Scope()},
          {14, A, Gi(14)},
          {15, A, Gi(23)},
          {17, K, Gi(2)}});
    page(36, true, {{11, A, Gi(15)}, {12, A, Gi(16)}, {13, A, Gi(18)}, {14, A, Gi(19)}, {15, A, Gi(20)}});
    page(37, false,
         {{25, A, Gi(29)},
          {26, A, Gi(30)},
          {27, A, CityLine(31, 32, 33)},
          {28, A, Gi(34)},
          {29, A, Gi(35)},
          {30, A, Gi(23)},
          {31, A, Gi(24)},
          {32, A, CityLine(25, 26, 27)},
          {33, A, Gi(28)}});
    page(38, true, {{4, A, Gi(21)}, {6, K, Join({15, ", ", 16, " ", 18})}});
    page(39, false, ShortHeader());
    // Pages 51 to 55 each carry only GI 4 in field 0.
    for (int p = 51; p <= 55; ++p) page(p, false, ShortHeader());

    // Forms 20.x
    page(40, true,
         {{4, A, Gi(5)},
          {5, A, Gi(23)},
          {6, A, Gi(24)},
          {7, A, Gi(25)},
          {8, A, Gi(27)},
          {9, A, Gi(28)},
          {10, A, Box(38)},
          {11, A, Box(40)},
          {12, A, Box(39)},
          {13, A, Box(43)},
          {14, A, Box(44)},
          {15, A, DateInWords(45)}});
    // Fields 10 to 14 hold the form totals, 20 to 24 the attorney block and 25 to 28 the GI 23
    // name block.
    page(41, false, ApplicationTotals(10, &WorksheetFigures::Form20_0, true) + AttorneyBlock(20) + NameBlock23(25));
    page(42, true, {{4, A, Gi(14)}, {5, A, Gi(23)}, {14, A, Gi(23)}, {16, K, Gi(2)}});
    // As on page 21, the row rewrites the upper-cased header field 3 with GI 4 as typed.
    page(43, true,
         {{3, A, Gi(4)},
          {4, A, Gi(23)},
          {5, A, Gi(14)},
          {6, A, Gi(38)},
          {7, A, Gi(40)},
          {8, A, Gi(39)},
          {9, A, Gi(43)},
          {10, A, Gi(44)},
          {11, A, DateInWords(45)},
          {21, K, Gi(2)}});
    // Without a header only field 0 is written, and an override of it is kept.
    page(44, false, {{0, K, Gi(2)}});

    // Fee forms
    page(45, true, {});  // the fee lines: ComputeGuardianFees
    // Fields 7 and 8 are kept when overridden, and fields 11 to 14 then copy them as they stand,
    // so an amount typed into 7 also reaches 11 and 13 unless those are overridden too.
    page(46, true,
         {{4, A, Gi(23)},
          {5, A, Gi(14)},
          {6, A, Gi(29)},
          {7, K, FromWorksheets([](const CalcContext& c) -> Value { return FeeInWords(c.figures.TimeFeesTotal); })},
          {8, K, Money([](const WorksheetFigures& f) { return f.TimeFeesTotal; })},
          {10, K, FromWorksheets([](const CalcContext& c) -> Value { return FormatHours(c.figures.TimeHoursTotal); })},
          {11, K, Own(7)},
          {12, K, Own(8)},
          {13, K, Own(7)},
          {14, K, Own(8)},
          {15, A, Gi(29)},
          {16, A, Reads({GiSource(35)}, [](const CalcContext& c) -> Value { return "Attorney Reg No. " + c.GI(35); })},
          {17, A, Gi(30)},
          {18, A, CityLine(31, 32, 33)},
          {19, A, Gi(34)}});
    // Reads page 46 copy 0 as last stored, so page 46 must be computed first for these fields to
    // match it; field 10 is page 46 field 8 with blanks trimmed from both ends.
    page(47, true,
         {{7, A, Gi(23)},
          {8, A, Gi(14)},
          {9, K, PageField(46, 7)},
          {10, K, Reads({PageSource(46, 8)}, [](const CalcContext& c) -> Value { return TrimBlanks(c.store.Get(46, 0, 8)); })},
          {11, K, Gi(2)}});

    // Forms 27.x
    page(56, true, {{4, K, Gi(2)}});
    page(57, true, {{14, K, Gi(2)}});
    page(58, true, NameBlock23(10));
    page(59, true, {{4, K, Gi(24)}, {6, K, Gi(15)}, {8, K, Gi(20)}, {14, A, Gi(23)}, {15, A, Gi(28)}});
    page(60, true, {{13, K, Gi(2)}});
    // NameBlock23(28) takes fields 28 to 31, so GI 46 follows in 32.
    page(61, true, NameBlock23(28) + Rows{{32, A, Gi(46)}});
    page(62, true, AttorneyBlock(22) + NameBlock23(27));
    page(63, true, {});
    // Without a header, GI 4 goes to field 0 as typed and the name block to fields 1 to 4.
    page(64, false, ShortHeader() + NameBlock23(1));
    page(65, true, NameBlock23(10));
    page(66, true, {{4, K, Gi(40)}, {5, K, Gi(39)}, {6, K, Gi(38)}, {21, A, Gi(23)}});
    page(67, false, {{0, A, Gi(4)}, {4, K, Gi(2)}});
    page(68, true, NameBlock23(9));
    page(69, true, NameBlock23(17));
    page(70, true, NameBlock23(4));
    return t;
}

// GI 2 is skipped: header fields 0 to 3 take GI 0, 1, 3 and 4 upper-cased. The rows are built once
// and live for the whole run, so FieldWriter entries can point at them.
const std::vector<FieldRuleRow>& HeaderTable() {
    static const std::vector<FieldRuleRow> rows = {
        {0, A, GiUpper(0)}, {1, A, GiUpper(1)}, {2, A, GiUpper(3)}, {3, A, GiUpper(4)}};
    return rows;
}

// Both statics are built on the first call; the array keeps pointers into tables, which stay valid
// because the vector is never changed afterwards, and pages without a table stay null from the
// value-initialised array.
const std::array<const PageRules*, kPageCount>& Index() {
    static const std::vector<PageRules> tables = BuildTables();
    static const std::array<const PageRules*, kPageCount> index = [] {
        std::array<const PageRules*, kPageCount> a{};
        for (const PageRules& r : tables) a[static_cast<size_t>(r.page)] = &r;
        return a;
    }();
    return index;
}

// Copy 0 is the first copy; every copy from 1 up is a later one.
bool InScope(CopyScope scope, int copy) {
    switch (scope) {
    case CopyScope::EveryCopy: return true;
    case CopyScope::FirstCopyOnly: return copy == 0;
    case CopyScope::LaterCopiesOnly: return copy >= 1;
    }
    return true;
}

} // namespace

// Null outside 0 to 99 and for pages with no table.
const PageRules* RulesOfPage(int page) {
    if (page < 0 || page >= kPageCount) return nullptr;
    return Index()[static_cast<size_t>(page)];
}

const std::vector<FieldRuleRow>& HeaderRows() { return HeaderTable(); }

void SetPageHeader(TAnswer& store, int page, int copy) {
    static const WorksheetFigures kNoFigures;  // the header reads General Information only
    const CalcContext ctx{store, kNoFigures, page, copy};
    // Each header field is written whatever its rule and any override; GiUpper always yields a
    // value, so the dereference has text to read.
    for (const FieldRuleRow& row : HeaderTable()) store.Set(page, copy, row.field, *row.value(ctx));
}

namespace {

// Per page, for the first copy and for later copies: what writes each field.
struct Writers {
    // Indexed by field up to the page's last field; an entry left default means no writer.
    std::vector<FieldWriter> first, later;
};

// Page 45 counts too, for the fee lines ComputeGuardianFees writes.
bool IsPlacedPage(int page) { return page == 8 || page == 12 || page == 13 || page == 45; }

// Fields outside 0 to the page's last field are dropped. Placed fields get an entry with no row,
// from CalculatedFields (9 and 14 stand for later copies of 8 and 13); header rows, then rows
// follow as in ComputePageCopy, so a row that also writes a placed or header field replaces that
// entry.
std::vector<FieldWriter> BuildWriters(int page, bool firstCopy) {
    const int count = LastFieldOfPage[static_cast<size_t>(page)] + 1;
    std::vector<FieldWriter> w(static_cast<size_t>(std::max(count, 0)));
    const PageRules* rules = RulesOfPage(page);
    if (!rules) return w;
    auto set = [&](int field, FieldWriter fw) {
        if (field >= 0 && field < count) w[static_cast<size_t>(field)] = fw;
    };
    // In the order the step runs, so that the last writer of a field is the one kept.
    if (IsPlacedPage(page))
        for (const CalculatedField& f : CalculatedFields(page == 13 && !firstCopy ? 14 : page == 8 && !firstCopy ? 9 : page))
            set(f.field, {nullptr, true});
    if (rules->header)
        for (const FieldRuleRow& row : HeaderTable()) set(row.field, {&row, false});
    for (const FieldRuleRow& row : rules->fields)
        if (InScope(row.scope, firstCopy ? 0 : 1)) set(row.field, {&row, false});
    return w;
}

} // namespace

// The tables of all hundred pages are built on the first call. Copy 0 reads the first-copy table
// and any other copy the later one; a page out of range, a negative field or one past the page's
// last field yields an empty writer.
FieldWriter WriterOf(int page, int copy, int field) {
    static const std::array<Writers, kPageCount> all = [] {
        std::array<Writers, kPageCount> a;
        for (int p = 0; p < kPageCount; ++p) a[static_cast<size_t>(p)] = {BuildWriters(p, true), BuildWriters(p, false)};
        return a;
    }();
    if (page < 0 || page >= kPageCount || field < 0) return {};
    const Writers& w = all[static_cast<size_t>(page)];
    const std::vector<FieldWriter>& v = copy == 0 ? w.first : w.later;
    return static_cast<size_t>(field) < v.size() ? v[static_cast<size_t>(field)] : FieldWriter{};
}

// Reads page 1, copy 0, boxes 38 to 40, first tick winning: the reverse priority of page 3 field
// 6, with "estate only" and "person only" in place of its shorter words.
std::optional<std::string> ScopePhrase(const TAnswer& store) {
    if (IsX(store.Get(1, 0, 38))) return "person and estate";
    if (IsX(store.Get(1, 0, 39))) return "estate only";
    if (IsX(store.Get(1, 0, 40))) return "person only";
    return std::nullopt;
}

// Placement runs first so rows may rewrite placed fields, then the header, then the fee lines,
// then the rows. Page 13 copy 0 gets the account summary and later copies the asset list; a page
// with no table stops after placement.
void ComputePageCopy(TAnswer& store, const WorksheetFigures& figures, int page, int copy) {
    // The worksheet-fed pages place their schedules first (their own fields only).
    switch (page) {
    case 8: PlaceInventoryCopy(store, figures, copy); break;
    case 12: PlaceAccountCopy(store, figures, copy); break;
    case 13:
        if (copy == 0) PlaceAccountSummary(store, figures);
        else PlaceAssetListCopy(store, figures, copy);
        break;
    default: break;
    }
    const PageRules* rules = RulesOfPage(page);
    if (!rules) return;
    if (rules->header) SetPageHeader(store, page, copy);
    if (page == 45) ComputeGuardianFees(store);
    const CalcContext ctx{store, figures, page, copy};
    for (const FieldRuleRow& row : rules->fields) {
        if (!InScope(row.scope, copy)) continue;
        // Only KeptWhenOverridden rows honour an override; AlwaysRewritten rows write over the
        // user's text.
        if (row.rule == FieldRule::KeptWhenOverridden && store.OvRide(page, copy, row.field)) continue;
        std::optional<std::string> value = row.value(ctx);
        // No value leaves the field as it is, while an empty string empties it.
        if (value) store.Set(page, copy, row.field, std::move(*value));
    }
}

} // namespace tlw
