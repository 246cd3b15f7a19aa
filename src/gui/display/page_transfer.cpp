/*
 * Copies answers between the controls of a page and the answer store, in both directions, guided
 * by each control's tag and styleLookup properties. Answer2Components and Components2Answers walk
 * every descendant widget and hand each one to FillOne or StoreOne, which dispatch on the
 * control's class. A tag naming no field of the page throws BadTag, which ends the walk at that
 * control and is reported once. The other helpers reformat number text and convert memo line
 * breaks to the stored form and back.
 */
#include "display/page_transfer.h"

#include "display/page_colours.h"

#include "calc/numeric.h"
#include "errors/report_error.h"
#include "output/text_render.h"
#include "util/decimal.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QStyle>
#include <QVariant>

namespace tlw::gui {

int TagOf(const QWidget* w) { return w->property("tag").toInt(); }
QString StyleOf(const QWidget* w) { return w->property("styleLookup").toString().toUpper(); }
// Compares the raw property value, so an unchanged value skips the repolish. The repolish is what
// makes the style sheet's styleLookup selectors see a new value.
void SetStyle(QWidget* w, const QString& style) {
    if (w->property("styleLookup").toString() == style) return;
    w->setProperty("styleLookup", style);
    w->style()->unpolish(w);
    w->style()->polish(w);
}

bool BlankZeroPage(int page) {
    switch (page) {
    case 8: case 9: case 12: case 13: case 14: case 62: case 75: case 76: case 77: case 78:
        return true;
    default:
        return false;
    }
}

QString AnswerToMemo(const std::string& answer) {
    return QString::fromStdString(Bar2CRLF(answer)).replace("\r\n", "\n");
}

std::string MemoToAnswer(const QString& text) {
    QString t = text;
    // Normalising to LF first keeps an existing CRLF from becoming CR CR LF before CRLF2Bar runs.
    t.replace("\r\n", "\n").replace("\n", "\r\n");
    return CRLF2Bar(t.toStdString());
}

bool ReadsAsNumber(const QString& text) {
    const std::string t = text.trimmed().toStdString();
    // An empty text counts as a number, so clearing a number field is never treated as bad text.
    return t.empty() || ParseDecimal(CleanNumberText(t)).has_value();
}

QString ReformatOnExit(int kind, const QString& text) {
    // Text that is no number is kept as typed: the pass reports it in the bar and frames the
    // field, and the user mends it there.
    if (kind >= 2 && kind <= 5 && !ReadsAsNumber(text)) return text;
    const std::string t = text.toStdString();
    switch (kind) {
    case 2:
    case 4:
        return QString::fromStdString(FormatMoney(Str2Float_2(t)));
    case 3:
        return QString::fromStdString(FormatPercentDisplay(Str2Float_P(t)));
    case 5:
        return QString::fromStdString(FormatWhole(Str2Float_0(t)));
    default:
        return text;
    }
}

namespace {

struct BadTag {};

// The widget is not used. Only the tag's last three digits matter, so tag 2015 gives field 15.
int FieldOf(const QWidget*, int page, int tag) {
    const int field = tag % 1000;
    if (!TAnswer::IsField(page, field)) throw BadTag{};
    return field;
}

void ApplyOverrideLook(QLineEdit* e, bool overridden) {
    SetStyle(e, overridden ? "EDITOVERRIDDEN" : "EDITOVERRIDEABLE");
    e->setReadOnly(!overridden);
    QPalette pal = e->palette();
    pal.setColor(QPalette::Text, overridden ? CurrentPageColours().overriddenText : CurrentPageColours().calculatedText);
    e->setPalette(pal);
}

void FillOne(QWidget* w, const TAnswer& store, int page, int copy) {
    const int tag = TagOf(w);
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        const int kind = tag / 1000;
        // Edits tagged under 1000, or with a kind above 5, are left alone: neither filled here nor
        // stored by StoreOne.
        if (tag < 1000 || kind > 5) return;
        const int field = FieldOf(w, page, tag);
        const std::string& answer = store.Get(page, copy, field);
        QString shown;
        if (kind >= 2 && kind <= 5 && !ReadsAsNumber(QString::fromStdString(answer))) {
            // Text that is no number is shown as it was typed; the conversion reports it (in
            // the bar, the field framed) and the pass counts it as 0.
            Str2Float_2(answer);
            shown = QString::fromStdString(answer);
        } else if (kind == 2 || kind == 4) {
            const double v = Str2Float_2(answer);
            // On the pages BlankZeroPage lists, a zero shows as an empty field instead of a
            // formatted zero.
            shown = (v == 0 && BlankZeroPage(page)) ? QString() : QString::fromStdString(FormatMoney(v));
        } else if (kind == 3) {
            const bool zero = Str2Float_2(answer) == 0;
            // Zero is tested with the money parser, but the shown figure is the percentage
            // parser's value times 100. StoreOne divides by 100 again when storing.
            shown = (zero && BlankZeroPage(page)) ? QString()
                                                   : QString::fromStdString(FormatPercentDisplay(Str2Float_P(answer) * 100));
        } else {
            shown = QString::fromStdString(answer);
            // A date of the page that is no date is kept as typed and reported as General
            // Information's dates are: in the bar, the field framed.
            if (e->property("dateField").toBool() && !answer.empty() && !ParseShortDate(answer)) ReportError(21220, answer);
        }
        // Setting the text only when it differs spares the cursor, the undo history and a
        // textChanged signal in an unchanged field.
        if (e->text() != shown) e->setText(shown);
        // A text longer than its box shows its start, as the printed form does, except in
        // the field being typed in.
        if (!e->hasFocus() && e->cursorPosition() != 0) e->setCursorPosition(0);
        const QString style = StyleOf(e);
        // Only edits already styled as overrideable or overridden switch look with the flag;
        // others keep the style they were given.
        if (style == "EDITOVERRIDEABLE" || style == "EDITOVERRIDDEN") ApplyOverrideLook(e, store.OvRide(page, copy, field));
    } else if (auto* m = qobject_cast<QPlainTextEdit*>(w)) {
        const int field = FieldOf(w, page, tag);
        const QString shown = AnswerToMemo(store.Get(page, copy, field));
        if (m->toPlainText() != shown) m->setPlainText(shown);
        // An overrideable memo takes its look from the flag, as an edit does.
        const QString style = StyleOf(m);
        if (style == "MEMOOVERRIDEABLE" || style == "MEMOOVERRIDDEN") {
            const bool overridden = store.OvRide(page, copy, field);
            SetStyle(m, overridden ? "MEMOOVERRIDDEN" : "MEMOOVERRIDEABLE");
            m->setReadOnly(!overridden);
            QPalette pal = m->palette();
            pal.setColor(QPalette::Text, overridden ? CurrentPageColours().overriddenText : CurrentPageColours().calculatedText);
            m->setPalette(pal);
        }
    } else if (auto* c = qobject_cast<QCheckBox*>(w)) {
        const int field = FieldOf(w, page, tag);
        const bool ticked = store.Get(page, copy, field) == "X";
        c->setChecked(ticked);
        // Check boxes tagged 1000 and up show "EST" as their text when ticked. The caption of
        // those tagged under 1000 is left alone.
        if (tag >= 1000) c->setText(ticked ? "EST" : "");
        const QString style = StyleOf(c);
        if (style == "CHECKBOXOVERRIDEABLE" || style == "CHECKBOXOVERRIDDEN")
            SetStyle(c, store.OvRide(page, copy, field) ? "CHECKBOXOVERRIDDEN" : "CHECKBOXOVERRIDEABLE");
    } else if (auto* r = qobject_cast<QRadioButton*>(w)) {
        // A radio button tagged 0 binds nothing, while a check box tagged 0 is bound to field 0.
        if (tag == 0) return;
        const int field = FieldOf(w, page, tag);
        const bool ticked = store.Get(page, copy, field) == "X";
        if (r->isChecked() != ticked) {
            // Radio buttons of one group would untick each other; set without exclusivity.
            const bool exclusive = r->autoExclusive();
            r->setAutoExclusive(false);
            r->setChecked(ticked);
            r->setAutoExclusive(exclusive);
        }
    } else if (auto* cb = qobject_cast<QComboBox*>(w)) {
        const int field = FieldOf(w, page, tag);
        const int index = Str2Int(store.Get(page, copy, field));
        // An index outside the box's items leaves the box with no selection.
        cb->setCurrentIndex(index >= 0 && index < cb->count() ? index : -1);
    } else if (auto* l = qobject_cast<QLabel*>(w)) {
        // A label tagged 0 keeps its fixed text.
        if (tag == 0) return;
        const int field = FieldOf(w, page, tag);
        l->setText(QString::fromStdString(store.Get(page, copy, field)));
    }
}

void StoreOne(QWidget* w, TAnswer& store, int page, int copy) {
    const int tag = TagOf(w);
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        const int kind = tag / 1000;
        if (tag < 1000 || kind > 5) return;
        const int field = FieldOf(w, page, tag);
        if (kind == 3) {
            QString t = e->text().trimmed();
            if (t.endsWith('%')) t.chop(1);
            // A percentage that is no number is stored as typed, never as 0.
            if (!ReadsAsNumber(t)) store.Set(page, copy, field, e->text().toStdString());
            else store.Set(page, copy, field, t.isEmpty() ? std::string() : ShortestText(Str2Float_P(t.toStdString()) / 100));
        } else {
            // Money and whole-number edits store the text as shown, formatting included.
            store.Set(page, copy, field, e->text().toStdString());
        }
    } else if (auto* m = qobject_cast<QPlainTextEdit*>(w)) {
        store.Set(page, copy, FieldOf(w, page, tag), MemoToAnswer(m->toPlainText()));
    } else if (auto* c = qobject_cast<QCheckBox*>(w)) {
        store.Set(page, copy, FieldOf(w, page, tag), c->isChecked() ? "X" : "");
    } else if (auto* r = qobject_cast<QRadioButton*>(w)) {
        store.Set(page, copy, FieldOf(w, page, tag), r->isChecked() ? "X" : "");
    } else if (auto* cb = qobject_cast<QComboBox*>(w)) {
        // The index is stored as text, -1 when nothing is chosen. FillOne turns an index outside
        // the items back into no selection.
        store.Set(page, copy, FieldOf(w, page, tag), std::to_string(cb->currentIndex()));
    }
}

} // namespace

void Answer2Components(QWidget* container, const TAnswer& store, int page, int copy) {
    // A negative page fills nothing.
    if (page < 0) return;
    try {
        // findChildren lists nested descendants too. After a bad tag the remaining controls keep
        // their old content.
        for (QWidget* w : container->findChildren<QWidget*>()) FillOne(w, store, page, copy);
    } catch (const BadTag&) {
        ReportError(14010, "Answer2Components");
    }
}

void Components2Answers(QWidget* container, TAnswer& store, int page, int copy) {
    if (page < 0) return;
    try {
        for (QWidget* w : container->findChildren<QWidget*>()) StoreOne(w, store, page, copy);
    } catch (const BadTag&) {
        ReportError(14020, "Components2Answers");
    }
}

} // namespace tlw::gui
