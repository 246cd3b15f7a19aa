/*
 * Implements the prompts with Qt's stock message boxes, file dialogs and input dialog, and with
 * the program's error and print-selection dialogs. Each method turns its dialog's result into a
 * Reply or an optional value, with cancelling mapped to Cancel, No or nullopt. Exec and
 * RunPrintSelection run the given dialog modally and return or test its result, so callers never
 * call exec directly.
 */
#include "app/user_prompts.h"

#include "errors/error_dialog.h"
#include "output/select_forms_dialog.h"
#include "platform/platform.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

namespace tlw::gui {

Reply QtUserPrompts::AskYesNoCancel(QWidget* parent, const QString& text) {
    const auto b = QMessageBox::warning(parent, QApplication::applicationName(), text,
                                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                                        QMessageBox::Yes);
    // Yes and No map directly; any other button, such as Cancel, is Cancel.
    return b == QMessageBox::Yes ? Reply::Yes : b == QMessageBox::No ? Reply::No : Reply::Cancel;
}

Reply QtUserPrompts::AskYesNo(QWidget* parent, const QString& text) {
    // No is the default button, so pressing Enter alone does not confirm.
    const auto b = QMessageBox::warning(parent, QApplication::applicationName(), text,
                                        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    return b == QMessageBox::Yes ? Reply::Yes : Reply::No;
}

std::optional<QString> QtUserPrompts::OpenFileName(QWidget* parent, const FileDialogRequest& request) {
    QFileDialog dlg(parent, request.title, request.folder, request.filter);
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    // ExistingFile allows only a file that already exists to be picked.
    dlg.setFileMode(QFileDialog::ExistingFile);
    dlg.setDefaultSuffix(request.defaultSuffix);
    // Cancelling, or accepting with nothing selected, gives nullopt; otherwise the first selected
    // file is returned.
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return std::nullopt;
    return dlg.selectedFiles().first();
}

std::optional<QString> QtUserPrompts::SaveFileName(QWidget* parent, const FileDialogRequest& request) {
    QFileDialog dlg(parent, request.title, request.folder, request.filter);
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setDefaultSuffix(request.defaultSuffix);
    // Preselects the proposed file name in the save dialog.
    dlg.selectFile(request.fileName);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return std::nullopt;
    return dlg.selectedFiles().first();
}

std::optional<QString> QtUserPrompts::InputText(QWidget* parent, const QString& title, const QString& prompt,
                                                const QString& value) {
    bool ok = false;
    // The prompt is the line edit's buddy label: a single "&" would turn into a shortcut mark.
    QString shown = prompt;
    // For example, "A & B" becomes "A && B", which the label then shows as "A & B".
    shown.replace("&", "&&");
    QString text = QInputDialog::getText(parent, title, shown, QLineEdit::Normal, value, &ok);
    // Cancel gives nullopt; OK with an empty field gives an empty string.
    if (!ok) return std::nullopt;
    return text;
}

std::optional<QString> QtUserPrompts::ChooseFolder(QWidget* parent, const QString& title, const QString& start) {
    // The folder dialog returns an empty string when cancelled, so an empty result is treated as
    // no choice.
    QString dir = QFileDialog::getExistingDirectory(parent, title, start);
    if (dir.isEmpty()) return std::nullopt;
    return dir;
}

void QtUserPrompts::ShowError(QWidget* parent, const ErrorReport& report) {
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

bool QtUserPrompts::RunPrintSelection(TfrmSelectedForms& dialog) { return dialog.exec() == QDialog::Accepted; }

int QtUserPrompts::Exec(QDialog& dialog) { return dialog.exec(); }

bool QtUserPrompts::OpenExternally(const QString& fileOrUrl) { return OpenWithDesktop(fileOrUrl); }

} // namespace tlw::gui
