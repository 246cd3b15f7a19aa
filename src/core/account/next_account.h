// The next accounting year of a guardianship: a new client made from the last one. The
// account of form 15.8 advances (First -> Second, the period moves on a year, the balance on
// hand is brought forward), the year's receipts and expenses leave the worksheets, the
// yearly forms (27.5, 27.7, 27.8) move on a year and lose their signatures and the court's
// entries. The old client is never changed: the plan is made from it, and applied to copies.
//
//   PlanNextAccount   everything that would change, for the summary; or why there is no
//                     next account (a Final account, a period end that is empty or no date)
//   ApplyNextAccount  the plan carried out on a store and worksheets (then run the pass)
#pragma once

#include "answers/answer_store.h"
#include "util/clock.h"
#include "worksheets/worksheet_editor.h"
#include "worksheets/worksheet_grid.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tlw {

// The label a user knows a field by (page, copy, field); "" lets the summary say "field N".
using FieldLabeler = std::function<std::string(int page, int copy, int field)>;

struct NextAccountOptions {
    // Time and services rows dated within the closed period leave the worksheet.
    bool removeClosedPeriodTime = true;
};

struct AnswerChange {
    int page = 0, copy = 0, field = 0;
    std::string label;
    std::string before, after;
};

enum class RowFate {
    Removed,         // leaves the worksheet
    Kept,            // stays as it is
    MarkCleared,     // stays, no longer sent to 15.8 (it is sent to another form too)
    KeptUnreadable,  // a time row whose date cannot be read: kept, for the user to look at
};

struct RowChange {
    WorksheetKind worksheet = WorksheetKind::Asset;
    int row = 0;  // in the old worksheet, from 0
    RowFate fate = RowFate::Kept;
    std::string date, description;
};

// Something the user must look at in the new client.
struct LookAt {
    int page = 0, copy = 0, field = -1;  // field -1: the worksheet rows, not an answer
    std::string label;
    std::string reason;
};

struct NextAccountPlan {
    std::string refusal;      // not empty: there is no next account, nothing is made
    std::string accountName;  // the new account's name ("Second")
    std::vector<AnswerChange> answers;
    std::vector<RowChange> rows;  // every row of the three worksheets, in order
    std::vector<LookAt> lookAt;
    Worksheets sheets;  // the new worksheets

    bool Refused() const { return !refusal.empty(); }
    int Count(WorksheetKind sheet, RowFate fate) const;
};

// The plan for the client in `store` (after a pass: the balance on hand is read from the
// account's second sheet as the pass left it) and `sheets`. Changes nothing.
NextAccountPlan PlanNextAccount(const TAnswer& store, const Worksheets& sheets, const NextAccountOptions& options,
                                const FieldLabeler& label = {});

// Writes the plan's answers and worksheets into a copy of the old client. The caller runs
// the pass afterwards.
void ApplyNextAccount(const NextAccountPlan& plan, TAnswer& store, Worksheets& sheets);

// "First" -> "Second" ... "Nineteenth" -> "Twentieth", keeping capitals as typed; nullopt
// for anything else (a "Twentieth" account, free text).
std::optional<std::string> NextAccountName(std::string_view name);
// True when the account's name says it is the final one ("Final", "First and Final").
bool IsFinalAccountName(std::string_view name);

Date DayAfter(const Date& d);
// The same day a year later; 2/29 becomes 2/28.
Date OneYearAfter(const Date& d);
// Every date (M/D/YY or M/D/YYYY) and every year (four digits) in the text a year later:
// "2026" -> "2027", "3/13/2027 to 3/12/2028" -> "3/13/2028 to 3/12/2029".
std::string AdvanceYearsInText(std::string_view text);

// The new client's file name beside the old one: "<ward> <Second> Account.gd6" (without a
// ward's name, the old file's name stands for it) in the old
// file's folder ("" for an untitled old client: the working folder is not guessed).
std::string NextAccountFileName(const std::string& oldPath, std::string_view ward, std::string_view accountName);

// The summary as tab-separated lines, the same in the window and the batch program:
//   answer TAB <page>.<copy>.<field> TAB <form> TAB <label> TAB <before> TAB <after>
//   rows TAB <worksheet> TAB <removed> removed TAB <kept> kept
//   row TAB <worksheet> TAB <row from 1> TAB <fate> TAB <date> TAB <description>
//   look TAB <page>.<copy>.<field> TAB <form> TAB <label> TAB <reason>
// Plainly kept rows are counted only.
std::vector<std::string> NextAccountSummaryLines(const NextAccountPlan& plan);
std::string RowFateText(RowFate fate);
std::string WorksheetName(WorksheetKind sheet);
// "15.8 Guardian's Account, page 1", "copy 2" added for later copies of continued pages.
std::string FormName(int page, int copy);

} // namespace tlw
