/*
 * Qt versions of the program's prompts: message boxes, file and folder dialogs, a line of text and
 * the error dialog. Each method runs a modal box and turns its result into the program's own reply
 * type, and cancelling a dialog that asks for a value gives std::nullopt. The file dialogs have
 * their labels tied to their fields by a call queued for when the dialog's event loop starts.
 */
#include "app/qt_user_prompts.h"

#include "errors/error_dialog.h"
#include "output/select_forms_dialog.h"
#include "platform/platform.h"

#include <QApplication>
#include <QFileDialog>
#include <QTimer>
#include <QLabel>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

namespace tlw::gui {

Reply QtUserPrompts::AskYesNoCancel(QWidget* parent, const QString& text) {
    const auto b = QMessageBox::warning(parent, QApplication::applicationName(), text,
                                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                                        QMessageBox::Yes);
    // Any answer other than Yes or No, Escape included, counts as Cancel.
    return b == QMessageBox::Yes ? Reply::Yes : b == QMessageBox::No ? Reply::No : Reply::Cancel;
}

Reply QtUserPrompts::AskYesNo(QWidget* parent, const QString& text) {
    const auto b = QMessageBox::warning(parent, QApplication::applicationName(), text,
                                        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    // Anything but an explicit Yes, closing the box included, counts as No.
    return b == QMessageBox::Yes ? Reply::Yes : Reply::No;
}

namespace {

// A question with three named buttons; Escape and closing the box choose the last one.
// Returns the index of the button pressed.
int AskThreeWay(QWidget* parent, QMessageBox::Icon icon, const QString& text, const QString& first,
                const QString& second, const QString& third) {
    // NoButton leaves the box empty, so only the three buttons added below are shown.
    QMessageBox box(icon, QApplication::applicationName(), text, QMessageBox::NoButton, parent);
    QPushButton* a = box.addButton(first, QMessageBox::AcceptRole);
    QPushButton* b = box.addButton(second, QMessageBox::ActionRole);
    QPushButton* c = box.addButton(third, QMessageBox::RejectRole);
    box.setDefaultButton(a);
    box.setEscapeButton(c);
    box.exec();
    // Escape or closing the box clicks c, which matches neither a nor b and so falls through to 2.
    if (box.clickedButton() == a) return 0;
    if (box.clickedButton() == b) return 1;
    return 2;
}

} // namespace

LockedFileChoice QtUserPrompts::AskLockedFile(QWidget* parent, const QString& text) {
    // Index 0 is the first button, 1 the second, and anything else, Escape included, is Cancel.
    switch (AskThreeWay(parent, QMessageBox::Warning, text, "Open &Read-Only", "Open a &Copy", "Cancel")) {
    case 0: return LockedFileChoice::OpenReadOnly;
    case 1: return LockedFileChoice::OpenCopy;
    default: return LockedFileChoice::Cancel;
    }
}

ChangedFileChoice QtUserPrompts::AskChangedFile(QWidget* parent, const QString& text) {
    // Cancel is the default here: replacing somebody else's save must be a deliberate choice.
    QMessageBox box(QMessageBox::Warning, QApplication::applicationName(), text, QMessageBox::NoButton, parent);
    // DestructiveRole lets the platform style set this button apart from the other two.
    QPushButton* overwrite = box.addButton("&Overwrite", QMessageBox::DestructiveRole);
    QPushButton* saveAs = box.addButton("Save &As...", QMessageBox::ActionRole);
    QPushButton* cancel = box.addButton("Cancel", QMessageBox::RejectRole);
    box.setDefaultButton(cancel);
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() == overwrite) return ChangedFileChoice::Overwrite;
    if (box.clickedButton() == saveAs) return ChangedFileChoice::SaveAs;
    return ChangedFileChoice::Cancel;
}

RecoveryChoice QtUserPrompts::AskRecoveryCopy(QWidget* parent, const QString& text) {
    // Later is the escape button, so closing the box only puts the choice off rather than
    // discarding the copy.
    switch (AskThreeWay(parent, QMessageBox::Question, text, "&Restore", "&Discard", "&Later")) {
    case 0: return RecoveryChoice::Restore;
    case 1: return RecoveryChoice::Discard;
    default: return RecoveryChoice::Later;
    }
}

namespace {

// The toolkit's own file dialog labels its choices without tying the labels to them; tied, a
// screen reader says "Look in" and "Files of type" with the choice it reads out. Its widgets
// are made as it shows: the labels are tied once its event loop runs.
void TieFileDialogLabels(QFileDialog& dlg) {
    // With dlg as the context object, the zero-delay call runs once exec() has started the
    // dialog's loop and its child widgets exist. It is dropped if the dialog is destroyed first,
    // so capturing dlg by reference stays within its life.
    QTimer::singleShot(0, &dlg, [&dlg] {
        for (const auto& [label, field] : {std::pair{"lookInLabel", "lookInCombo"}, std::pair{"fileTypeLabel", "fileTypeCombo"},
                                           std::pair{"fileNameLabel", "fileNameEdit"}}) {
            auto* l = dlg.findChild<QLabel*>(label);
            auto* f = dlg.findChild<QWidget*>(field);
            // A label that already has a buddy keeps it, and a missing label or field is skipped.
            if (l && f && !l->buddy()) l->setBuddy(f);
        }
    });
}

} // namespace

std::optional<QString> QtUserPrompts::OpenFileName(QWidget* parent, const FileDialogRequest& request) {
    QFileDialog dlg(parent, request.title, request.folder, request.filter);
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    dlg.setFileMode(QFileDialog::ExistingFile);
    // The suffix is added when the user picks or types a name without one.
    dlg.setDefaultSuffix(request.defaultSuffix);
    TieFileDialogLabels(dlg);
    // A dialog that was accepted with nothing selected is treated the same as Cancel.
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return std::nullopt;
    return dlg.selectedFiles().first();
}

std::optional<QStringList> QtUserPrompts::OpenFileNames(QWidget* parent, const FileDialogRequest& request) {
    QFileDialog dlg(parent, request.title, request.folder, request.filter);
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    // Several files may be picked at once, and no default suffix is set.
    dlg.setFileMode(QFileDialog::ExistingFiles);
    TieFileDialogLabels(dlg);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return std::nullopt;
    return dlg.selectedFiles();
}

std::optional<QString> QtUserPrompts::SaveFileName(QWidget* parent, const FileDialogRequest& request) {
    QFileDialog dlg(parent, request.title, request.folder, request.filter);
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setDefaultSuffix(request.defaultSuffix);
    // The proposed name is filled in inside the folder the request gave.
    dlg.selectFile(request.fileName);
    TieFileDialogLabels(dlg);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return std::nullopt;
    return dlg.selectedFiles().first();
}

std::optional<QString> QtUserPrompts::InputText(QWidget* parent, const QString& title, const QString& prompt,
                                                const QString& value) {
    bool ok = false;
    // The prompt is the line edit's buddy label: a single "&" would turn into a shortcut mark.
    QString shown = prompt;
    // For example, "Save & Close" becomes "Save && Close", which the label shows with a single
    // ampersand.
    shown.replace("&", "&&");
    QString text = QInputDialog::getText(parent, title, shown, QLineEdit::Normal, value, &ok);
    // Only a cancel gives nullopt. Confirming an empty field returns an empty string, so callers
    // can tell the two apart.
    if (!ok) return std::nullopt;
    return text;
}

std::optional<QString> QtUserPrompts::ChooseFolder(QWidget* parent, const QString& title, const QString& start) {
    // The dialog returns an empty path when cancelled, which is mapped to nullopt.
    QString dir = QFileDialog::getExistingDirectory(parent, title, start);
    if (dir.isEmpty()) return std::nullopt;
    return dir;
}

void QtUserPrompts::ShowError(QWidget* parent, const ErrorReport& report) {
    // The beep sounds before the modal error dialog blocks.
    QApplication::beep();
    TfrmErrorDlg dlg(report, parent);
    dlg.exec();
}

void QtUserPrompts::Inform(QWidget* parent, const QString& title, const QString& text) {
    QMessageBox::information(parent, title, text);
}

void QtUserPrompts::Warn(QWidget* parent, const QString& title, const QString& text) {
    QMessageBox::warning(parent, title, text);
}

// Only an accepted dialog runs the print; rejecting or closing it returns false.
bool QtUserPrompts::RunPrintSelection(TfrmSelectedForms& dialog) { return dialog.exec() == QDialog::Accepted; }

int QtUserPrompts::Exec(QDialog& dialog) { return dialog.exec(); }

bool QtUserPrompts::OpenExternally(const QString& fileOrUrl) { return OpenWithDesktop(fileOrUrl); }

} // namespace tlw::gui
