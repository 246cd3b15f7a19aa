/*
 * Works out how one yearly account becomes the next and applies it. PlanNextAccount reads the
 * answer store and the worksheets without changing them. It builds a NextAccountPlan holding each
 * answer change with its before and after values, the fate of every worksheet row with the rebuilt
 * grids, and notes of fields to look at again; or it sets a refusal and stops. ApplyNextAccount
 * copies a plan that was not refused into the store and worksheets. NextAccountSummaryLines turns
 * the same plan into tab-separated lines, and NextAccountFileName names the new client's file.
 */
#include "account/next_account.h"

#include "answers/page_tables.h"
#include "output/text_render.h"
#include "util/file_names.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <regex>

namespace tlw {
namespace {

// The account of form 15.8, its first sheet.
constexpr int kAccountPage = 12;
constexpr int kAccountName = 4;
constexpr int kPeriodFrom = 7;
constexpr int kPeriodTo = 8;
constexpr int kBroughtForward = 10;
// Its second sheet: the balance on hand as the pass leaves it.
constexpr int kSummaryPage = 13;
constexpr int kBalanceOnHand = 6;
// The yearly forms: the registration (27.5) and the plan for the estate (27.8) name a year.
constexpr int kRegistrationPage = 61;
constexpr int kRegistrationYear = 4;
constexpr int kEstatePlanPage = 65;
constexpr int kEstatePlanYear = 4;

// One answer, by page and field, that each new year starts empty.
struct YearlyField {
    int page, field;
};
// Answers of one year that the next year starts without: the signatures' dates, the court's
// hearing, approval and entry, and the registration's yearly tick.
constexpr std::array<YearlyField, 8> kEmptiedEachYear = {{
    {13, 52},  // date signed
    {13, 53},  // the account is approved and settled as filed
    {13, 54},  // date of hearing on the account
    {13, 55},  // date of entry
    {61, 7},   // this year's education requirement met
    {61, 8},   // date signed
    {64, 6},   // date signed
    {65, 9},   // date signed
}};
// The forms of one year whose overridden fields the summary lists again.
constexpr std::array<int, 6> kYearlyPages = {12, 13, 61, 62, 64, 65};

// NextAccountName moves each entry to the one after it, so "twentieth" has no next name.
constexpr std::array<std::string_view, 20> kOrdinals = {
    "first",     "second",     "third",      "fourth",     "fifth",     "sixth",     "seventh",
    "eighth",    "ninth",      "tenth",      "eleventh",   "twelfth",   "thirteenth", "fourteenth",
    "fifteenth", "sixteenth",  "seventeenth", "eighteenth", "nineteenth", "twentieth"};

// The unsigned char cast keeps std::isspace defined for bytes above 127.
std::string Trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return std::string(s.substr(b, e - b));
}

// Lowercases byte by byte through std::tolower, with the same unsigned char cast as Trim.
std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Copies of the registration the pass always computes (0 and 1) and any the user added.
int RegistrationCopies(const TAnswer& store) { return std::max(2, store.PgCt(kRegistrationPage)); }

// A worksheet cell sends its row to a form when it holds anything other than whitespace.
bool Sent(const std::string& cell) { return !Trim(cell).empty(); }

// Falls back to "field N" when there is no labeler or it returns an empty label.
std::string LabelOf(const FieldLabeler& label, int page, int copy, int field) {
    std::string text = label ? label(page, copy, field) : std::string();
    return text.empty() ? "field " + std::to_string(field) : text;
}

// Records changes into the plan through references, so the store, labeler and plan must outlive
// it.
class Planner {
public:
    Planner(const TAnswer& store, const FieldLabeler& label, NextAccountPlan& plan)
        : store_(store), label_(label), plan_(plan) {}

    // An answer already equal to its new value is not listed, so the plan holds only real changes.
    void Change(int page, int copy, int field, std::string after) {
        const std::string& before = store_.Get(page, copy, field);
        if (before == after) return;
        plan_.answers.push_back({page, copy, field, LabelOf(label_, page, copy, field), before, std::move(after)});
    }
    // A negative field marks a note about a whole page and gets no label.
    void Look(int page, int copy, int field, std::string reason) {
        plan_.lookAt.push_back(
            {page, copy, field, field < 0 ? std::string() : LabelOf(label_, page, copy, field), std::move(reason)});
    }
    std::string Label(int page, int copy, int field) const { return LabelOf(label_, page, copy, field); }

private:
    const TAnswer& store_;
    const FieldLabeler& label_;
    NextAccountPlan& plan_;
};

// A row sent to 15.8 with category "1" is removed when no other form (15.5, 16.0, 17.0, 20.0)
// takes it. Otherwise it is kept with its 15.8 mark and category cleared. Every old row is
// recorded by its old index, with the date and description it had before.
void PlanAssets(const WorksheetGrid& old, NextAccountPlan& plan) {
    WorksheetGrid& out = plan.sheets.ASchedList;
    out = WorksheetGrid(old.ColumnCount());
    for (int r = 0; r < old.RowCount(); ++r) {
        std::vector<std::string> row = old.Row(r);
        RowFate fate = RowFate::Kept;
        const bool to15_8 = Sent(row[asset::Form15_8]);
        const bool receipt = Trim(row[asset::Category15_8]) == "1";
        if (to15_8 && receipt) {
            const bool elsewhere = Sent(row[asset::Form15_5]) || Sent(row[asset::Form16_0]) ||
                                   Sent(row[asset::Form17_0]) || Sent(row[asset::Form20_0]);
            if (!elsewhere) {
                fate = RowFate::Removed;
            } else {
                fate = RowFate::MarkCleared;
                row[asset::Form15_8].clear();
                row[asset::Category15_8].clear();
            }
        }
        plan.rows.push_back({WorksheetKind::Asset, r, fate, old.Cell(asset::Date, r), old.Cell(asset::Description, r)});
        if (fate != RowFate::Removed) out.AppendRow(std::move(row));
    }
}

// Every row sent to 15.8 is removed, whatever its category.
void PlanExpenses(const WorksheetGrid& old, NextAccountPlan& plan) {
    WorksheetGrid& out = plan.sheets.ESchedList;
    out = WorksheetGrid(old.ColumnCount());
    for (int r = 0; r < old.RowCount(); ++r) {
        const RowFate fate = Sent(old.Cell(expense::Form15_8, r)) ? RowFate::Removed : RowFate::Kept;
        plan.rows.push_back(
            {WorksheetKind::Expense, r, fate, old.Cell(expense::Date, r), old.Cell(expense::Description, r)});
        if (fate != RowFate::Removed) out.AppendRow(old.Row(r));
    }
}

// Rows with a readable date from `from` to `to`, both ends included, are removed only when remove
// is set. A blank row counts as Kept, and a non-blank row with an unreadable date is kept and
// flagged.
void PlanTime(const WorksheetGrid& old, const Date& from, const Date& to, bool remove, NextAccountPlan& plan) {
    WorksheetGrid& out = plan.sheets.TSchedList;
    out = WorksheetGrid(old.ColumnCount());
    for (int r = 0; r < old.RowCount(); ++r) {
        RowFate fate = RowFate::Kept;
        const std::string& dateText = old.Cell(timesheet::Date, r);
        const std::optional<Date> date = ParseShortDate(dateText);
        if (!date) {
            // An empty row has nothing to look at; a date nobody can read does.
            const bool empty = std::all_of(old.Row(r).begin(), old.Row(r).end(),
                                           [](const std::string& c) { return Trim(c).empty(); });
            if (!empty) fate = RowFate::KeptUnreadable;
        } else if (remove && from <= *date && *date <= to) {
            fate = RowFate::Removed;
        }
        plan.rows.push_back({WorksheetKind::Time, r, fate, dateText, old.Cell(timesheet::Description, r)});
        if (fate != RowFate::Removed) out.AppendRow(old.Row(r));
    }
}

// The new word takes the case of the model. "FIRST" gives "SECOND", "First" gives "Second", and
// "fIRST" or "first" give "second". All-upper needs at least one letter and no lowercase one.
std::string MatchCase(std::string_view model, std::string_view word) {
    std::string out(word);
    bool allUpper = false, capital = false;
    for (char c : model) {
        if (std::isalpha(static_cast<unsigned char>(c))) {
            capital = std::isupper(static_cast<unsigned char>(c)) != 0;
            break;
        }
    }
    allUpper = std::any_of(model.begin(), model.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)); }) &&
               std::none_of(model.begin(), model.end(), [](char c) { return std::islower(static_cast<unsigned char>(c)); });
    if (allUpper) {
        for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    } else if (capital && !out.empty()) {
        out[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(out[0])));
    }
    return out;
}

} // namespace

// Counts exact fates only, so MarkCleared and KeptUnreadable rows are not counted as Kept here.
int NextAccountPlan::Count(WorksheetKind sheet, RowFate fate) const {
    return static_cast<int>(
        std::count_if(rows.begin(), rows.end(), [&](const RowChange& r) { return r.worksheet == sheet && r.fate == fate; }));
}

// The trimmed name is compared without regard to case. " Third " gives "Fourth", while "Twentieth"
// or any other name gives no next name.
std::optional<std::string> NextAccountName(std::string_view name) {
    const std::string word = Lower(Trim(name));
    for (size_t i = 0; i + 1 < kOrdinals.size(); ++i)
        if (word == kOrdinals[i]) return MatchCase(Trim(name), kOrdinals[i + 1]);
    return std::nullopt;
}

// "final" counts only when no letter touches it after lowercasing. "Final Account", "semi-final"
// and "final2" match; "finally" does not.
bool IsFinalAccountName(std::string_view name) {
    static const std::regex final(R"((^|[^a-z])final([^a-z]|$))");
    return std::regex_search(Lower(name), final);
}

// When the next day is refused, the month moves on. For 12/31/2023, a refused 12/32 becomes month
// 13, which then becomes 1/1/2024.
Date DayAfter(const Date& d) {
    Date next{d.year, d.month, d.day + 1};
    if (!IsValidDate(next.year, next.month, next.day)) next = {d.year, d.month + 1, 1};
    if (next.month > 12) next = {d.year + 1, 1, 1};
    return next;
}

// The same month and day one year on, so the next account ends on the anniversary of the old end.
Date OneYearAfter(const Date& d) {
    Date next{d.year + 1, d.month, d.day};
    if (!IsValidDate(next.year, next.month, next.day)) next.day = 28;  // 2/29 of a leap year
    return next;
}

// "Year 2023" becomes "Year 2024" and "6/30/2023" becomes "6/30/2024". Numbers are rewritten
// without leading zeros, and a two-digit year keeps the last two digits of the new year. Only
// standalone years from 1800 to 2999 move, and a date that does not parse is copied unchanged.
std::string AdvanceYearsInText(std::string_view text) {
    // A date (month/day/year, the year of two or four digits) or a year of four digits that
    // stands alone; anything else is copied as it is.
    static const std::regex token(R"((\b(\d{1,2})/(\d{1,2})/(\d{4}|\d{2})\b)|(\b(1[89]|2\d)\d\d\b))");
    const std::string in(text);
    std::string out;
    auto last = in.cbegin();
    // The date alternative comes first in the pattern, so the year inside a date is not also moved
    // as a standalone year.
    for (std::sregex_iterator it(in.begin(), in.end(), token), end; it != end; ++it) {
        const std::smatch& m = *it;
        out.append(last, m[0].first);
        last = m[0].second;
        if (m[1].matched) {
            const std::string year = m[4].str();
            const std::optional<Date> d = ParseShortDate(m[0].str());
            if (!d) {
                out.append(m[0].str());
                continue;
            }
            const Date next = OneYearAfter(*d);
            std::string y = std::to_string(next.year);
            if (year.size() == 2) y = y.substr(y.size() - 2);
            out.append(std::to_string(next.month) + "/" + std::to_string(next.day) + "/" + y);
        } else {
            // m[5] is the standalone year, so "2999" becomes "3000".
            out.append(std::to_string(std::stoi(m[5].str()) + 1));
        }
    }
    out.append(last, in.cend());
    return out;
}

// The checks that refuse (a final account, an empty or unreadable end of period, a year at 9999)
// each return at once with plan.refusal set. Any answers recorded before that stay in the plan.
NextAccountPlan PlanNextAccount(const TAnswer& store, const Worksheets& sheets, const NextAccountOptions& options,
                                const FieldLabeler& label) {
    NextAccountPlan plan;
    Planner planner(store, label, plan);
    const std::string form = FormName(kAccountPage, 0);

    // The account's name and period decide whether there is a next account at all.
    const std::string& name = store.Get(kAccountPage, 0, kAccountName);
    if (IsFinalAccountName(name)) {
        plan.refusal = "The account on " + form + " is the \"" + Trim(name) +
                       "\" account: a final account has no next one.";
        return plan;
    }
    // The refusal names the field as the page does, also where no labels are at hand.
    std::string toLabel = label ? label(kAccountPage, 0, kPeriodTo) : std::string();
    if (toLabel.empty()) toLabel = "Period to";
    const std::string& oldToText = store.Get(kAccountPage, 0, kPeriodTo);
    if (Trim(oldToText).empty()) {
        plan.refusal = "\"" + toLabel + "\" on " + form +
                       " is empty: the next account starts the day after the last one ends.";
        return plan;
    }
    const std::optional<Date> oldTo = ParseShortDate(oldToText);
    if (!oldTo) {
        plan.refusal = "\"" + toLabel + "\" on " + form + " holds \"" + oldToText +
                       "\", which is not a date (M/D/YYYY): the next account starts the day after the last one ends.";
        return plan;
    }

    // The account: its name, the period, the balance brought forward.
    if (std::optional<std::string> next = NextAccountName(name)) {
        plan.accountName = *next;
        planner.Change(kAccountPage, 0, kAccountName, *next);
    } else {
        plan.accountName = Trim(name);
        planner.Look(kAccountPage, 0, kAccountName,
                     Trim(name).empty() ? "the account has no name: type the new account's name (Second, Third, ...)"
                                        : "\"" + Trim(name) + "\" is kept: type the new account's name");
    }
    // OneYearAfter would give the year 10000.
    if (oldTo->year >= 9999) {
        plan.refusal = "\"" + toLabel + "\" on " + form + " holds \"" + oldToText +
                       "\": the next account would end after the year 9999, which no date can hold.";
        return plan;
    }
    // An old end of 12/31/2023 gives a new period from 1/1/2024 to 12/31/2024.
    const Date from = DayAfter(*oldTo);
    const Date to = OneYearAfter(*oldTo);
    planner.Change(kAccountPage, 0, kPeriodFrom, FormatShortDate(from));
    planner.Change(kAccountPage, 0, kPeriodTo, FormatShortDate(to));
    // The balance brought forward is copied as the text of the summary sheet's balance on hand.
    planner.Change(kAccountPage, 0, kBroughtForward, store.Get(kSummaryPage, 0, kBalanceOnHand));

    // The closed period, for the time and services rows: as the account names it, or the
    // year that ends on its last day when its first day cannot be read.
    std::optional<Date> oldFrom = ParseShortDate(store.Get(kAccountPage, 0, kPeriodFrom));
    if (!oldFrom) {
        // A closed period ending 6/30/2024 is taken to run from 7/1/2023. An end of 2/29/2024
        // becomes 2/28/2023, and the day after that gives 3/1/2023.
        oldFrom = DayAfter(Date{oldTo->year - 1, oldTo->month, oldTo->month == 2 && oldTo->day == 29 ? 28 : oldTo->day});
        // The note is made only when time rows are actually removed over that guessed range.
        if (options.removeClosedPeriodTime)
            planner.Look(kAccountPage, 0, kPeriodFrom,
                         "the closed period's first day cannot be read: time and services were removed from " +
                             FormatShortDate(*oldFrom) + " to " + FormatShortDate(*oldTo));
    }

    // The yearly forms move on a year and start without the last year's signatures and entries.
    for (int c = 0; c < RegistrationCopies(store); ++c)
        planner.Change(kRegistrationPage, c, kRegistrationYear,
                       AdvanceYearsInText(store.Get(kRegistrationPage, c, kRegistrationYear)));
    planner.Change(kEstatePlanPage, 0, kEstatePlanYear, AdvanceYearsInText(store.Get(kEstatePlanPage, 0, kEstatePlanYear)));
    // The registration's fields are emptied on every one of its copies; the other pages have only
    // copy 0 emptied.
    for (const YearlyField& y : kEmptiedEachYear) {
        const int copies = y.page == kRegistrationPage ? RegistrationCopies(store) : 1;
        for (int c = 0; c < copies; ++c) planner.Change(y.page, c, y.field, "");
    }

    // The worksheets.
    PlanAssets(sheets.ASchedList, plan);
    PlanExpenses(sheets.ESchedList, plan);
    PlanTime(sheets.TSchedList, *oldFrom, *oldTo, options.removeClosedPeriodTime, plan);
    // Field -1 makes this a whole-page note on the Worksheets page.
    if (plan.Count(WorksheetKind::Time, RowFate::KeptUnreadable) > 0)
        planner.Look(0, 0, -1, "time and services rows whose date cannot be read were kept (listed below)");

    // Overrides stay as they are: each one of the yearly forms is listed to be looked at again.
    for (int page : kYearlyPages) {
        // The registration gets all its copies, and worksheet-driven pages get at least one; all
        // others get one. The loop below also stops at kCopyCount.
        const PageInfo& info = PageCatalogue(page);
        int copies = 1;
        if (page == kRegistrationPage) copies = RegistrationCopies(store);
        else if (info.kind == CopyKind::WorksheetDriven) copies = std::max(1, store.PgCt(page));
        for (int c = 0; c < copies && c < kCopyCount; ++c)
            for (int f = 0; f < TAnswer::FieldCount(page); ++f)
                if (store.OvRide(page, c, f)) planner.Look(page, c, f, "overridden: still typed over, as last year");
    }
    return plan;
}

void ApplyNextAccount(const NextAccountPlan& plan, TAnswer& store, Worksheets& sheets) {
    // A refused plan leaves the store and the worksheets untouched.
    if (plan.Refused()) return;
    for (const AnswerChange& a : plan.answers) store.Set(a.page, a.copy, a.field, a.after);
    // The worksheets are replaced whole by the grids the plan rebuilt.
    sheets = plan.sheets;
}

std::string NextAccountFileName(const std::string& oldPath, std::string_view ward, std::string_view accountName) {
    namespace fs = std::filesystem;
    std::string base = Trim(ward);
    // No ward's name: the old file's name, so that two such clients do not meet in one file.
    if (base.empty()) base = std::filesystem::path(oldPath).stem().string();
    const std::string account = Trim(accountName);
    if (!account.empty()) base += (base.empty() ? "" : " ") + account + " Account";
    const std::string file = FileNameFromText(base) + ".gd6";
    const fs::path folder = fs::path(oldPath).parent_path();
    return folder.empty() ? file : (folder / file).string();
}

std::string RowFateText(RowFate fate) {
    switch (fate) {
    case RowFate::Removed: return "removed";
    case RowFate::Kept: return "kept";
    case RowFate::MarkCleared: return "kept, no longer sent to 15.8";
    case RowFate::KeptUnreadable: return "kept, its date cannot be read";
    }
    // Reached only for a value outside the listed fates.
    return "kept";
}

std::string WorksheetName(WorksheetKind sheet) {
    switch (sheet) {
    case WorksheetKind::Asset: return "Assets";
    case WorksheetKind::Expense: return "Expenses";
    case WorksheetKind::Time: return "Time and services";
    }
    return "";
}

std::string FormName(int page, int copy) {
    if (page == 1) return "General Information";
    if (page == 0) return "Worksheets";
    const PageInfo& info = PageCatalogue(page);
    std::string name(info.formAndPage);
    // Sheets the worksheets add are numbered only after the first.
    if (info.kind != CopyKind::Single && (copy > 0 || info.kind != CopyKind::WorksheetDriven))
        name += ", copy " + std::to_string(copy + 1);
    return name;
}

std::vector<std::string> NextAccountSummaryLines(const NextAccountPlan& plan) {
    std::vector<std::string> lines;
    // A tab or line break inside an answer would split its line.
    const auto cell = [](std::string text) {
        for (char& c : text)
            if (c == '\t' || c == '\r' || c == '\n') c = ' ';
        return text;
    };
    // A refused plan yields no lines at all, not even the row counts.
    if (plan.Refused()) return lines;
    // A page.copy.field key, with "-" in place of a negative field.
    const auto where = [](int page, int copy, int field) {
        return std::to_string(page) + "." + std::to_string(copy) + "." + (field < 0 ? "-" : std::to_string(field));
    };
    for (const AnswerChange& a : plan.answers)
        lines.push_back("answer\t" + where(a.page, a.copy, a.field) + "\t" + FormName(a.page, a.copy) + "\t" + a.label +
                        "\t" + cell(a.before) + "\t" + cell(a.after));
    for (WorksheetKind sheet : {WorksheetKind::Asset, WorksheetKind::Expense, WorksheetKind::Time}) {
        const int removed = plan.Count(sheet, RowFate::Removed);
        // The kept count includes MarkCleared and KeptUnreadable rows, unlike Count.
        const int kept = static_cast<int>(std::count_if(plan.rows.begin(), plan.rows.end(), [&](const RowChange& r) {
            return r.worksheet == sheet && r.fate != RowFate::Removed;
        }));
        lines.push_back("rows\t" + WorksheetName(sheet) + "\t" + std::to_string(removed) + " removed\t" +
                        std::to_string(kept) + " kept");
        // Plain Kept rows are left out; row numbers are the old 1-based positions.
        for (const RowChange& r : plan.rows)
            if (r.worksheet == sheet && r.fate != RowFate::Kept)
                lines.push_back("row\t" + WorksheetName(sheet) + "\t" + std::to_string(r.row + 1) + "\t" +
                                RowFateText(r.fate) + "\t" + cell(r.date) + "\t" + cell(r.description));
    }
    // Only the reason text and label are written as they are; the answer, date and description
    // cells go through cell above.
    for (const LookAt& l : plan.lookAt)
        lines.push_back("look\t" + where(l.page, l.copy, l.field) + "\t" + FormName(l.page, l.copy) + "\t" + l.label +
                        "\t" + l.reason);
    return lines;
}

} // namespace tlw
