// Moving answers between a page's controls and the answer store. Controls carry the field
// they show in the dynamic property "tag" (edits: kind x 1000 + field) and their style in
// "styleLookup".
#pragma once

#include "answers/answer_store.h"

#include <QString>

class QWidget;

namespace tlw::gui {

int TagOf(const QWidget* w);
QString StyleOf(const QWidget* w);  // upper-cased
void SetStyle(QWidget* w, const QString& style);

// Pages whose money and percentage edits show nothing for a value of 0.
bool BlankZeroPage(int page);

// Fills every bound control inside the container from the page copy. Reports 14010
// ("Answer2Components") and stops at a control whose tag names no field of the page.
void Answer2Components(QWidget* container, const TAnswer& store, int page, int copy);
// Stores every bound control into the page copy; 14020 ("Components2Answers") likewise.
void Components2Answers(QWidget* container, TAnswer& store, int page, int copy);

// True for an empty text and for one the number fields read ("$1,200.00", "(5)", "7%").
bool ReadsAsNumber(const QString& text);

// The text an edit shows after leaving it, by its kind (money, percentage, whole number).
QString ReformatOnExit(int kind, const QString& text);

// Memo text <-> stored answer (line breaks <-> " | ").
QString AnswerToMemo(const std::string& answer);
std::string MemoToAnswer(const QString& text);

} // namespace tlw::gui
