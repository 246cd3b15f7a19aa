// Undo and Redo across the client: every change of the user is recorded by the document as
// one step after the pass that follows it; Edit > Undo and Redo take steps back and forth,
// run the pass and show where the step was made.
#include "app/main_window.h"

#include "answers/page_tables.h"
#include "display/field_labels.h"
#include "worksheets/worksheet_window.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTextDocument>

namespace tlw::gui {

QString TfrmMain::LabelOfField(QWidget* field) const {
    QString label = field->property("conversionError").toBool() ? field->property("plainToolTip").toString()
                                                                  : field->toolTip();
    if (label.isEmpty() && field->property("tag").isValid() && page_.page >= 0)
        label = FieldLabel(QString::fromStdString(settings_->Get().psfFolder), page_.page, page_.copy, field->property("tag").toInt() % 1000);
    label.remove('&');
    return label.isEmpty() ? field->objectName() : label;
}

void TfrmMain::NameNextStep(const QString& name, HistoryFocus focus) {
    pendingStep_ = name;
    pendingFocus_ = focus;
}

void TfrmMain::RecordPendingStep() {
    const QString name = pendingStep_.isEmpty() ? QString("Change") : pendingStep_;
    const HistoryFocus focus = pendingFocus_;
    pendingStep_.clear();
    pendingFocus_ = {};
    if (steppingHistory_) return;
    if (visitOnly_) {
        doc_->AbsorbIntoHistory();
        return;
    }
    doc_->RecordStep(name.toStdString(), focus);
    UpdateUndoActions();
}

void TfrmMain::RecordStep(const QString& name, HistoryFocus focus) {
    NameNextStep(name, focus);
    RunPass(false);  // records the step
}

void TfrmMain::ClearHistory() {
    doc_->ClearHistory();
    UpdateUndoActions();
}

void TfrmMain::UpdateUndoActions() {
    QAction* undo = Action("mnuUndo");
    QAction* redo = Action("mnuRedo");
    if (!undo || !redo) return;
    undo->setEnabled(doc_->CanUndo());
    undo->setText(doc_->CanUndo() ? "&Undo " + QString::fromStdString(doc_->UndoName()) : QString("&Undo"));
    redo->setEnabled(doc_->CanRedo());
    redo->setText(doc_->CanRedo() ? "&Redo " + QString::fromStdString(doc_->RedoName()) : QString("&Redo"));
    ShowCaption();
}

void TfrmMain::UndoClick() { StepThroughHistory(true); }
void TfrmMain::RedoClick() { StepThroughHistory(false); }

void TfrmMain::CommitTyping() {
    QWidget* focus = QApplication::focusWidget();
    if (!focus || !pnlMainForm_ || !pnlMainForm_->isAncestorOf(focus)) return;
    bool typed = false;
    if (auto* e = qobject_cast<QLineEdit*>(focus)) typed = e->isModified();
    if (auto* m = qobject_cast<QPlainTextEdit*>(focus)) typed = m->document()->isModified();
    if (typed) CommitFocusedField();
}

void TfrmMain::StepThroughHistory(bool back) {
    // Typing still in the field on screen is a step of its own first; a field only visited
    // is not stored again (that would be a step, and the steps to redo would go).
    if (!openWorksheet_) CommitTyping();
    if (back ? !doc_->CanUndo() : !doc_->CanRedo()) return;
    const QString name = QString::fromStdString(back ? doc_->UndoName() : doc_->RedoName());
    const std::optional<HistoryFocus> focus = back ? doc_->Undo() : doc_->Redo();
    if (!focus) return;
    steppingHistory_ = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{steppingHistory_};

    // The page on screen shows the client before the step: it is built again from the
    // answers, never stored over them.
    int page = page_.page, copy = page_.copy;
    if (focus->page > 0 && focus->page < kPageCount) {
        page = focus->page;
        copy = focus->copy;
    }
    if (page > 0 && copy > 0 && PageCatalogue(page).kind != CopyKind::Single) {
        // A copy that is gone (a New undone) shows the form's last copy.
        const int count = Answers().PgCt(page);
        if (count > 0 && copy >= count) copy = count - 1;
    }
    if (page < 0) page = 1;
    page_.page = -1;
    page_.copy = -1;
    RunPass(false);
    // The page is built again from the answers also behind a worksheet window (a step of the
    // page, a new or deleted copy, may be undone from there); the worksheet keeps the focus.
    DisplayAPage(page * 100 + copy);
    if (openWorksheet_) {
        openWorksheet_->ReloadFromClient();
    } else {
        if (focus->field >= 0) {
            for (QWidget* w : pnlMainForm_->findChildren<QWidget*>()) {
                if (!w->property("tag").isValid() || w->focusPolicy() == Qt::NoFocus) continue;
                if (w->property("tag").toInt() % 1000 != focus->field) continue;
                building_ = true;
                w->setFocus(Qt::OtherFocusReason);
                building_ = false;
                break;
            }
        }
    }
    UpdateUndoActions();
    statusBar()->showMessage((back ? "Undone: " : "Redone: ") + name, 5000);
}

} // namespace tlw::gui
