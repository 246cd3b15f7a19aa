/*
 * Turns bank statements into proposed rows for the asset (receipt) and expense (disbursement)
 * worksheets, applies the rows the user ticks, and checks the result against the statements'
 * balances. ProposeImport builds one row per transaction, or per split, and gives each a note that
 * unticks it: imported before, already typed by hand, outside the account's period, or one side of
 * a transfer. ApplyImport appends the ticked rows in date order and records what it did in the
 * StatementMemory. That record holds learned payee descriptions, the log of imports, the rows left
 * out and each account's closing balance. ReconcileAccount reads that memory together with the
 * worksheets and the account's pages, and ReconciliationLine turns its findings into one sentence.
 */
#include "account/statement_import.h"

#include "calc/numeric.h"
#include "output/text_render.h"
#include "worksheets/worksheet_editor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <tuple>

namespace tlw {

namespace {

constexpr int kAccountPage = 12;     // the account's schedule; fields 7 and 8 its period
constexpr int kSummaryPage = 13;     // the account's second sheet; field 6 the balance on hand
// ProposeImport pairs a withdrawal with a deposit only when their dates are at most this many days
// apart, in either direction.
constexpr int kTransferDays = 4;     // a transfer arrives within this many days
// A statement closing this many days after the period's end still closes the period; one
// closing this long before the end leaves the rest of the period to be imported.
constexpr int kClosingDaysAfterPeriod = 31;
// ReconcileAccount asks for more statements when a closing balance is dated more than this many
// days before the period's end.
constexpr int kClosingDaysBeforeEnd = 31;

// The worksheet amount of a cell, silently (0 when it is no number).
long long CellCents(const std::string& cell) {
    // Rounds rather than truncates, so 0.29, which is 28.999... after multiplying by 100, still
    // gives 29 cents.
    return std::llround(TextToNumber(CleanNumberText(cell)) * 100.0);
}

std::optional<Date> CellDate(const std::string& cell) {
    // An empty cell gives no date without parsing. FindTypedRow skips rows whose date is missing
    // or unreadable.
    if (cell.empty()) return std::nullopt;
    return ParseShortDate(cell);
}

std::string Dollars(long long cents) { return "$" + FormatCents(cents); }

std::string Mdy(const Date& d) { return FormatShortDate(d); }

// Words alike enough for two descriptions of one payment: half the words of the shorter
// shared, or one holding the other.
bool Alike(const std::string& a, const std::string& b) {
    const std::string ka = PayeeKey(a), kb = PayeeKey(b);
    // An empty key is alike only to another empty key.
    if (ka.empty() || kb.empty()) return ka == kb;
    if (ka.find(kb) != std::string::npos || kb.find(ka) != std::string::npos) return true;
    auto words = [](const std::string& k) {
        std::set<std::string> out;
        size_t s = 0;
        while (s < k.size()) {
            size_t e = k.find(' ', s);
            if (e == std::string::npos) e = k.size();
            out.insert(k.substr(s, e - s));
            s = e + 1;
        }
        return out;
    };
    // The keys are split on single blanks into sets of distinct words. For example, keys "A B" and
    // "A C D" share one word; 1 * 2 >= min(2, 3), so they are alike.
    auto wa = words(ka), wb = words(kb);
    size_t shared = 0;
    for (const auto& w : wa) shared += wb.count(w);
    return shared * 2 >= std::min(wa.size(), wb.size()) && shared > 0;
}

// A row of a worksheet that counts toward the account (sent to 15.8).
struct SheetRow {
    WorksheetKind sheet;
    int index;
    std::optional<Date> date;
    long long cents;
    const std::string* description;
};

// Lists every asset row and then every expense row with its index. Each description is a pointer
// into `sheets`, so the list must not outlive any change to the grids.
std::vector<SheetRow> AccountRows(const Worksheets& sheets) {
    std::vector<SheetRow> rows;
    const auto& a = sheets.ASchedList;
    for (int r = 0; r < a.RowCount(); ++r)
        rows.push_back({WorksheetKind::Asset, r, CellDate(a.Cell(asset::Date, r)), CellCents(a.Cell(asset::Amount, r)),
                        &a.Cell(asset::Description, r)});
    const auto& e = sheets.ESchedList;
    for (int r = 0; r < e.RowCount(); ++r)
        rows.push_back({WorksheetKind::Expense, r, CellDate(e.Cell(expense::Date, r)),
                        CellCents(e.Cell(expense::Amount, r)), &e.Cell(expense::Description, r)});
    return rows;
}

// A description on one line, for a note: " | " and line breaks as blanks, at most 40 characters.
std::string OneLine(const std::string& text) {
    // For example, "Rent | May\nrepairs" becomes "Rent May repairs". Text longer than 40
    // characters is cut to 37 characters plus "...", which gives exactly 40.
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text.compare(i, 3, " | ") == 0) {
            out += ' ';
            i += 2;
        } else {
            out += (text[i] == '\r' || text[i] == '\n') ? ' ' : text[i];
        }
    }
    if (out.size() > 40) out = out.substr(0, 37) + "...";
    return out;
}

// The days a check may take to reach the bank, for a row typed by hand under a like description.
constexpr int kTypedRowDays = 5;

// The row typed for this transaction, if any: the same worksheet and amount, and the same day
// (a like description first), or a few days apart under a like description. Each row stands
// for one transaction only.
// The rows of the worksheets by worksheet and amount.
using RowsByAmount = std::map<std::pair<int, long long>, std::vector<const SheetRow*>>;

// Only rows in the bucket with the same worksheet and amount are looked at. A same-day row with
// alike words returns at once. Otherwise the first same-day row wins whatever its words, and
// failing that the first row within five days under alike words. For example, a check typed on 3/1
// and paid on 3/4 matches as near. The caller marks the returned row used.
const SheetRow* FindTypedRow(const RowsByAmount& existing, const std::set<std::pair<int, int>>& used,
                             const ProposedRow& row, const StatementTransaction& t) {
    const SheetRow* sameDay = nullptr;
    const SheetRow* near = nullptr;
    auto it = existing.find({static_cast<int>(row.sheet), row.cents});
    if (it == existing.end()) return nullptr;
    for (const SheetRow* p : it->second) {
        const SheetRow& r = *p;
        if (!r.date) continue;
        if (used.count({static_cast<int>(r.sheet), r.index})) continue;
        const bool alike = Alike(*r.description, row.description) || Alike(*r.description, t.payee);
        const int days = std::abs(DaysBetween(*r.date, t.date));
        if (days == 0 && alike) return &r;
        if (days == 0 && !sameDay) sameDay = &r;
        if (days <= kTypedRowDays && alike && !near) near = &r;
    }
    return sameDay ? sameDay : near;
}

std::string SheetWord(WorksheetKind k) { return k == WorksheetKind::Asset ? "asset" : "expense"; }

// Takes the payee, else the memo, else "Check <number>". A split adds its memo, or else its
// category, after ": ".
std::string DefaultDescription(const StatementTransaction& t, const StatementSplit* split) {
    std::string base = t.payee;
    if (base.empty()) base = t.memo;
    if (base.empty() && !t.checkNumber.empty()) base = "Check " + t.checkNumber;
    if (split) {
        std::string part = !split->memo.empty() ? split->memo : split->category;
        if (!part.empty()) base = base.empty() ? part : base + ": " + part;
    }
    // One line, blanks collapsed: a statement's text is no place for layout.
    std::string out;
    bool blank = false;
    // Leading and trailing blanks are dropped and inner runs become one space, because a pending
    // blank is written only before the next visible character. For example, "  ACME \t CO\n"
    // becomes "ACME CO".
    for (char c : base) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            blank = !out.empty();
            continue;
        }
        if (blank) out += ' ';
        blank = false;
        out += c;
    }
    return out;
}

} // namespace

std::string FormatCents(long long cents) { return FormatMoney(static_cast<double>(cents) / 100.0); }

std::string WorksheetDate(const Date& d) {
    char buf[16];
    // The year modulo 100 is forced non-negative, so the date 3/5/2026 becomes "03/05/26".
    std::snprintf(buf, sizeof buf, "%02d/%02d/%02d", d.month, d.day, ((d.year % 100) + 100) % 100);
    return buf;
}

AccountPeriod PeriodOfAccount(const TAnswer& store) {
    AccountPeriod p;
    // Without a copy of the account's page, both ends of the period stay empty. The period tests
    // in ProposeImport and ApplyImport then let every date through.
    if (store.PgCt(kAccountPage) < 1) return p;
    p.from = ParseShortDate(store.Get(kAccountPage, 0, 7));
    p.to = ParseShortDate(store.Get(kAccountPage, 0, 8));
    return p;
}

std::string ProposedKindName(const ProposedRow& row) {
    if (row.sheet == WorksheetKind::Expense) return "Disbursement";
    return row.category == 2 ? "Funds & assets" : "Receipt";
}

// An asset row is marked for 15.8 with every category column first set to "0". The 15.8 category
// is then set to 2 for funds and assets, and to 1 for receipts. Amounts are written as, for
// example, "$1,234.50".
std::vector<std::string> WorksheetRowOf(const ProposedRow& row) {
    if (row.sheet == WorksheetKind::Asset) {
        std::vector<std::string> cells(asset::kColumns);
        cells[asset::Date] = row.date;
        cells[asset::Description] = row.description;
        cells[asset::Form15_8] = "X";
        cells[asset::SendTo] = "15.8";
        cells[asset::Amount] = Dollars(row.cents);
        for (int c = asset::Category15_5; c <= asset::Category20_0; ++c) cells[static_cast<size_t>(c)] = "0";
        cells[asset::Category15_8] = std::to_string(row.category == 2 ? 2 : 1);
        return cells;
    }
    std::vector<std::string> cells(expense::kColumns);
    cells[expense::Date] = row.date;
    cells[expense::Description] = row.description;
    cells[expense::Voucher] = row.voucher;
    cells[expense::Amount] = Dollars(row.cents);
    cells[expense::Form15_8] = "X";
    return cells;
}

// Matches against the worksheets as they stand, and changes neither them nor the memory. Rows come
// out in statement order, then transaction order, then split order. Later passes use that order to
// pair transfers.
ImportProposal ProposeImport(const std::vector<Statement>& statements, const Worksheets& sheets,
                             const StatementMemory& memory, const AccountPeriod& period) {
    ImportProposal proposal;
    const auto existing = AccountRows(sheets);
    RowsByAmount byAmount;
    for (const auto& r : existing) byAmount[{static_cast<int>(r.sheet), r.cents}].push_back(&r);

    // What the worksheets say today for a payee imported before: the row of an imported
    // transaction (same worksheet, date and amount) still holds the user's description.
    std::map<std::tuple<int, int, long long>, const std::string*> rowByDateAmount;
    // Rows without a date cannot be matched to a logged import. When two rows share worksheet,
    // date and amount, emplace keeps the first.
    for (const auto& r : existing)
        if (r.date) rowByDateAmount.emplace(std::make_tuple(static_cast<int>(r.sheet), r.date->Serial(), r.cents), r.description);
    std::map<std::string, std::pair<int, std::string>> fromSheets;  // key -> (date serial, description)
    std::set<std::pair<std::string, std::string>> stillImported;    // (account, fitid) whose row is still there
    for (const auto& e : memory.imported) {
        // The log stores signed cents, while worksheet amounts are positive, hence the sign is
        // dropped. An entry counts only while its row is still in a worksheet. Per payee key, the
        // description of the latest such import wins.
        auto it = rowByDateAmount.find({static_cast<int>(e.sheet), e.date.Serial(), e.cents < 0 ? -e.cents : e.cents});
        if (it == rowByDateAmount.end()) continue;
        if (!e.fitid.empty()) stillImported.insert({e.account, e.fitid});
        auto& best = fromSheets[e.payeeKey];
        if (e.date.Serial() >= best.first && !it->second->empty()) best = {e.date.Serial(), *it->second};
    }

    std::map<std::string, StatementBalance> balances;
    std::set<std::pair<std::string, std::string>> seenNow;
    std::set<std::pair<int, int>> usedRows;  // worksheet rows already taken as a transaction's
    for (const auto& st : statements) {
        for (const auto& b : st.balances) {
            auto it = balances.find(b.account);
            // For each account, a dated balance replaces an undated one or one dated no later. An
            // undated balance never replaces one already found.
            if (it == balances.end() || (b.date && (!it->second.date || *it->second.date <= *b.date)))
                balances[b.account] = b;
        }
        proposal.problems.insert(proposal.problems.end(), st.problems.begin(), st.problems.end());
        for (const auto& t : st.transactions) {
            std::vector<const StatementSplit*> parts;
            for (const auto& s : t.splits) parts.push_back(&s);
            // A transaction without splits makes one pass with no split, so it becomes a single
            // row.
            if (parts.empty()) parts.push_back(nullptr);
            for (const StatementSplit* split : parts) {
                ProposedRow row;
                row.source = t;
                long long signedCents = t.cents;
                if (split) {
                    // Each split stands alone: its amount decides the worksheet, and its source
                    // loses the other splits.
                    row.source.cents = signedCents = split->cents;
                    row.source.splits.clear();
                    row.source.memo = split->memo.empty() ? t.memo : split->memo;
                }
                // A zero amount goes to the asset worksheet.
                row.sheet = signedCents >= 0 ? WorksheetKind::Asset : WorksheetKind::Expense;
                row.cents = signedCents < 0 ? -signedCents : signedCents;
                row.date = WorksheetDate(t.date);
                row.voucher = t.checkNumber;
                // Adding the split's category keeps the splits of one payee learned apart.
                row.payeeKey = PayeeKey(split && !split->category.empty() ? t.payee + " " + split->category : t.payee);
                if (row.payeeKey.empty()) row.payeeKey = PayeeKey(t.memo);
                row.description = DefaultDescription(t, split);
                // A description still standing in the worksheets, possibly edited by the user,
                // takes precedence over the one remembered from an earlier import.
                if (auto it = fromSheets.find(row.payeeKey); !row.payeeKey.empty() && it != fromSheets.end()) {
                    row.description = it->second.second;
                    row.learned = true;
                } else if (auto p = memory.payees.find(row.payeeKey); !row.payeeKey.empty() && p != memory.payees.end()) {
                    row.description = p->second.description;
                    row.learned = true;
                }
                if (auto p = memory.payees.find(row.payeeKey);
                    row.sheet == WorksheetKind::Asset && p != memory.payees.end() && p->second.sheet == WorksheetKind::Asset)
                    row.category = p->second.category == 2 ? 2 : 1;

                // Why it should not be imported, the strongest reason first.
                if (!t.fitid.empty() && stillImported.count({t.account, t.fitid})) {
                    row.note = ProposalNote::ImportedBefore;
                    row.noteText = "imported before";
                } else if (!t.fitid.empty() && !split && !seenNow.insert({t.account, t.fitid}).second) {
                    row.note = ProposalNote::ImportedBefore;
                    row.noteText = "in another statement of this import too";
                } else if (const SheetRow* same = FindTypedRow(byAmount, usedRows, row, t)) {
                    // A row typed by hand for the same payment: the same amount on the same day
                    // (whatever its words), or within a few days under a like description (a
                    // check is written before the bank pays it).
                    usedRows.insert({static_cast<int>(same->sheet), same->index});
                    row.note = ProposalNote::AlreadyInWorksheet;
                    row.noteText = "already in the " + SheetWord(same->sheet) + " worksheet (row " +
                                   std::to_string(same->index + 1) + ", \"" + OneLine(*same->description) + "\")";
                }
                // Outside-period is noted only when no stronger reason was found. A transaction
                // exactly on either end date is inside.
                if (row.note == ProposalNote::None && ((period.from && t.date < *period.from) || (period.to && t.date > *period.to))) {
                    row.note = ProposalNote::OutsidePeriod;
                    row.noteText = std::string(period.from && t.date < *period.from ? "before" : "after") +
                                   " the account's period";
                }
                // Only rows with no note start ticked.
                row.ticked = row.note == ProposalNote::None;
                proposal.rows.push_back(std::move(row));
            }
        }
    }

    // Transfers: a withdrawal in one statement and a deposit of the same amount within a few
    // days in a statement of another account. Each deposit pairs with one withdrawal.
    std::map<long long, std::vector<size_t>> depositsByAmount;
    // Deposits are indexed by amount. Each withdrawal takes the first unpaired deposit in proposal
    // order that passes the checks.
    for (size_t j = 0; j < proposal.rows.size(); ++j)
        if (proposal.rows[j].sheet == WorksheetKind::Asset) depositsByAmount[proposal.rows[j].cents].push_back(j);
    std::vector<bool> paired(proposal.rows.size(), false);
    for (size_t i = 0; i < proposal.rows.size(); ++i) {
        auto& out = proposal.rows[i];
        if (out.sheet != WorksheetKind::Expense || paired[i] || out.note == ProposalNote::ImportedBefore) continue;
        auto candidates = depositsByAmount.find(out.cents);
        if (candidates == depositsByAmount.end()) continue;
        for (size_t j : candidates->second) {
            auto& in = proposal.rows[j];
            if (paired[j] || in.note == ProposalNote::ImportedBefore) continue;
            // Both rows from the same file and the same account name, including two empty names,
            // are not a transfer. Neither are two rows under the same non-empty account name.
            if (in.source.file == out.source.file && in.source.account == out.source.account) continue;
            if (!in.source.account.empty() && in.source.account == out.source.account) continue;
            if (std::abs(DaysBetween(out.source.date, in.source.date)) > kTransferDays) continue;
            paired[i] = paired[j] = true;
            auto name = [](const StatementTransaction& t) {
                return t.account.empty() ? "the statement " + t.file : "account " + t.account;
            };
            // A stronger note, such as already in the worksheet, is kept. The pair is still
            // consumed and both rows are unticked.
            if (out.note == ProposalNote::None || out.note == ProposalNote::OutsidePeriod) {
                out.note = ProposalNote::Transfer;
                out.noteText = "transfer to " + name(in.source) + " on " + Mdy(in.source.date);
            }
            if (in.note == ProposalNote::None || in.note == ProposalNote::OutsidePeriod) {
                in.note = ProposalNote::Transfer;
                in.noteText = "transfer from " + name(out.source) + " on " + Mdy(out.source.date);
            }
            out.ticked = in.ticked = false;
            break;
        }
    }
    // One balance per account, in account-name order.
    for (auto& [account, b] : balances) proposal.balances.push_back(b);
    return proposal;
}

// Returns the number of rows appended. The sort is stable, so rows with the same date keep their
// proposal order.
int ApplyImport(const ImportProposal& proposal, Worksheets& sheets, StatementMemory& memory,
                const AccountPeriod& period) {
    std::vector<const ProposedRow*> ticked;
    for (const auto& r : proposal.rows)
        if (r.ticked) ticked.push_back(&r);
    std::stable_sort(ticked.begin(), ticked.end(),
                     [](const ProposedRow* a, const ProposedRow* b) { return a->source.date < b->source.date; });

    auto onlyEmptyRow = [](const WorksheetGrid& g) {
        if (g.RowCount() != 1) return false;
        for (const auto& c : g.Row(0))
            if (!c.empty()) return false;
        return true;
    };
    // A grid that holds only one blank row is cleared before its first append, so the blank row
    // does not stay at the top. A grid that gets no rows is left as it was.
    const bool dropAsset = onlyEmptyRow(sheets.ASchedList);
    const bool dropExpense = onlyEmptyRow(sheets.ESchedList);
    bool addedAsset = false, addedExpense = false;
    for (const ProposedRow* r : ticked) {
        WorksheetGrid& g = r->sheet == WorksheetKind::Asset ? sheets.ASchedList : sheets.ESchedList;
        bool& added = r->sheet == WorksheetKind::Asset ? addedAsset : addedExpense;
        const bool drop = r->sheet == WorksheetKind::Asset ? dropAsset : dropExpense;
        if (!added && drop) g.Clear();
        added = true;
        g.AppendRow(WorksheetRowOf(*r));
        // A payee's remembered description, worksheet and category are overwritten by the last
        // ticked row under that key.
        if (!r->payeeKey.empty()) memory.payees[r->payeeKey] = {r->description, r->sheet, r->category};
        // The log keeps the signed statement cents. ProposeImport drops the sign when it looks the
        // row up.
        memory.imported.push_back({r->source.account, r->source.fitid, r->source.date, r->source.cents, r->payeeKey, r->sheet});
    }

    // The period's rows the user kept out, for the reconciliation to name.
    memory.leftOut.clear();
    // The list is rebuilt on each apply. It holds the unticked rows dated inside the period, and
    // the reason shown is the row's note text, or "unticked". The date check is repeated because a
    // transfer note may replace an outside-period note.
    for (const auto& r : proposal.rows) {
        if (r.ticked || r.note == ProposalNote::OutsidePeriod) continue;
        if ((period.from && r.source.date < *period.from) || (period.to && r.source.date > *period.to)) continue;
        memory.leftOut.push_back({r.source.account, r.source.date, r.source.cents, r.description,
                                  r.noteText.empty() ? "unticked" : r.noteText});
    }
    for (const auto& b : proposal.balances) {
        // Only a balance of the period (or of the statement that closes it) can be the
        // account's closing balance.
        if (b.date && ((period.from && *b.date < *period.from) ||
                       (period.to && DaysBetween(*period.to, *b.date) > kClosingDaysAfterPeriod)))
            continue;
        auto& note = memory.accounts[b.account];
        if (!note.closing || !note.closing->date || !b.date || *note.closing->date <= *b.date) note.closing = b;
    }
    return static_cast<int>(ticked.size());
}

// Returns one sentence per problem, and an empty list when everything balances. The first check
// compares the 15.8 funds-and-assets rows, which are marked "X" with category "2", with the
// balance on hand. Each account with a closing balance is then checked against its row.
std::vector<std::string> ReconcileAccount(const TAnswer& store, const Worksheets& sheets, const StatementMemory& memory) {
    std::vector<std::string> problems;
    const AccountPeriod period = PeriodOfAccount(store);
    // The funds and assets listed on the account's second sheet.
    struct Fund {
        std::string description;
        long long cents;
    };
    std::vector<Fund> funds;
    long long fundsTotal = 0;
    const auto& a = sheets.ASchedList;
    for (int r = 0; r < a.RowCount(); ++r) {
        if (a.Cell(asset::Form15_8, r) != "X" || a.Cell(asset::Category15_8, r) != "2") continue;
        funds.push_back({a.Cell(asset::Description, r), CellCents(a.Cell(asset::Amount, r))});
        fundsTotal += funds.back().cents;
    }
    const long long onHand =
        store.PgCt(kSummaryPage) > 0 ? std::llround(TextToNumber(CleanNumberText(store.Get(kSummaryPage, 0, 6))) * 100.0) : 0;
    // The transactions of the period the user chose to leave out, which may be the difference.
    auto leftOut = [&](const std::string* account, bool onlyUnticked) {
        std::string list;
        for (const auto& e : memory.leftOut) {
            // The first check lists only rows whose reason is "unticked". The per-account checks
            // list every left-out row of that account.
            if ((account && e.account != *account) || (onlyUnticked && e.reason != "unticked")) continue;
            list += (list.empty() ? "" : "; ") + Mdy(e.date) + " " + Dollars(e.cents) + " " + e.payee + " (" + e.reason + ")";
        }
        return list.empty() ? list : " Left unticked in the period: " + list + ".";
    };
    if (fundsTotal != onHand)
        problems.push_back("The funds and assets listed on the second sheet (" + Dollars(fundsTotal) +
                           ") do not add up to the balance on hand (" + Dollars(onHand) + "): a difference of " +
                           Dollars(fundsTotal - onHand) + "." + leftOut(nullptr, true));

    for (const auto& [account, note] : memory.accounts) {
        if (!note.closing) continue;
        std::string digits;
        for (char c : account)
            if (c >= '0' && c <= '9') digits += c;
        // The row is found by the name remembered for the account, if one was set. Otherwise it is
        // the first row whose description holds the last four digits. For example, account
        // "12-3456789" is matched by "6789".
        const std::string last = digits.size() > 4 ? digits.substr(digits.size() - 4) : digits;
        const Fund* match = nullptr;
        for (const auto& f : funds) {
            if (!note.row.empty() ? f.description == note.row : (!last.empty() && f.description.find(last) != std::string::npos)) {
                match = &f;
                break;
            }
        }
        const std::string name = "account " + (last.empty() ? account : "..." + last);
        const std::string closes = "The statement of " + name + " closes at " + Dollars(note.closing->cents) +
                                   (note.closing->date ? " on " + Mdy(*note.closing->date) : std::string());
        std::string text;
        // A statement closing early is reported before any matching, since its balance cannot be
        // the period's closing balance.
        if (period.to && note.closing->date && DaysBetween(*note.closing->date, *period.to) > kClosingDaysBeforeEnd) {
            text = closes + ", before the period ends on " + Mdy(*period.to) +
                   ": import the statements up to the period's end to reconcile the account.";
        } else if (!match) {
            text = closes + ", but no funds-and-assets row of 15.8 names the account" +
                   (note.row.empty() ? (last.empty() ? std::string() : " (by its last digits " + last + ")")
                                     : " (the row \"" + note.row + "\" is gone)") + ".";
        } else if (match->cents != note.closing->cents) {
            text = closes + ", but the funds-and-assets row \"" + match->description + "\" holds " +
                   Dollars(match->cents) + ": a difference of " + Dollars(match->cents - note.closing->cents) + ".";
        } else {
            continue;
        }
        problems.push_back(text + leftOut(&account, false));
    }
    return problems;
}

std::string ReconciliationLine(const std::vector<std::string>& problems) {
    if (problems.empty()) return "After import the account balances with the statements";
    std::string line = "After import the account does not balance: ";
    // Problems are joined with single spaces after the opening phrase.
    for (size_t i = 0; i < problems.size(); ++i) line += (i ? " " : "") + problems[i];
    return line;
}

} // namespace tlw
