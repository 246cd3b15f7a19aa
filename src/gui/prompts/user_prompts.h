// Every question the program asks the user goes through this one interface, owned by the
// main window, so tests can answer by script. Every window below the main window asks
// through it too; the real dialogs are app/qt_user_prompts.h.
#pragma once

#include "errors/report_error.h"

#include <QString>
#include <QStringList>
#include <optional>

class QDialog;
class QWidget;

namespace tlw::gui {

class TfrmSelectedForms;

enum class Reply { Yes, No, Cancel, Ok };

// The answers to a client file that another program holds open.
enum class LockedFileChoice { OpenReadOnly, OpenCopy, Cancel };
// The answers to a client file that somebody else saved since it was read.
enum class ChangedFileChoice { Overwrite, SaveAs, Cancel };
// The answers to a recovery copy left by a program that stopped.
enum class RecoveryChoice { Restore, Discard, Later };

struct FileDialogRequest {
    QString title;
    QString folder;         // initial folder
    QString fileName;       // proposed name
    QString filter;         // "TLW6 Files (*.gd6)"
    QString defaultSuffix;  // "gd6"
};

class UserPrompts {
public:
    virtual ~UserPrompts() = default;
    // A warning box with Yes, No and Cancel.
    virtual Reply AskYesNoCancel(QWidget* parent, const QString& text) = 0;
    // A confirmation with Yes and No.
    virtual Reply AskYesNo(QWidget* parent, const QString& text) = 0;
    // "<file> is open by <user> on <host> since <time>.": Open Read-Only, Open a Copy, Cancel.
    virtual LockedFileChoice AskLockedFile(QWidget* parent, const QString& text) = 0;
    // A save over a file that changed on disk: Overwrite, Save As..., Cancel.
    virtual ChangedFileChoice AskChangedFile(QWidget* parent, const QString& text) = 0;
    // A recovery copy found at start: Restore, Discard, Later.
    virtual RecoveryChoice AskRecoveryCopy(QWidget* parent, const QString& text) = 0;
    virtual std::optional<QString> OpenFileName(QWidget* parent, const FileDialogRequest& request) = 0;
    virtual std::optional<QString> SaveFileName(QWidget* parent, const FileDialogRequest& request) = 0;
    // Several existing files at once (the statements of an import); by default one, as
    // OpenFileName chooses it.
    virtual std::optional<QStringList> OpenFileNames(QWidget* parent, const FileDialogRequest& request) {
        auto one = OpenFileName(parent, request);
        if (!one) return std::nullopt;
        return QStringList{*one};
    }
    virtual std::optional<QString> InputText(QWidget* parent, const QString& title, const QString& prompt,
                                             const QString& value) = 0;
    virtual std::optional<QString> ChooseFolder(QWidget* parent, const QString& title, const QString& start) = 0;
    // The numbered error dialog.
    virtual void ShowError(QWidget* parent, const ErrorReport& report) = 0;
    // A plain notice with an OK button.
    virtual void Inform(QWidget* parent, const QString& title, const QString& text) = 0;
    // A warning with an OK button: something did not go as the user asked.
    virtual void Warn(QWidget* parent, const QString& title, const QString& text) = 0;
    // The print selection; true when confirmed with Print/Preview.
    virtual bool RunPrintSelection(TfrmSelectedForms& dialog) = 0;
    // Any other modal dialog (the copy chooser, the settings dialogs, the about box);
    // returns its result (QDialog::Accepted or Rejected).
    virtual int Exec(QDialog& dialog) = 0;
    // Hands a file or address to the desktop; false when nothing could open it.
    virtual bool OpenExternally(const QString& fileOrUrl) = 0;
};


} // namespace tlw::gui
