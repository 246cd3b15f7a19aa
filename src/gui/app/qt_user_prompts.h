// The questions of the program asked with the desktop's own dialogs.
#pragma once

#include "prompts/user_prompts.h"

namespace tlw::gui {

// The real dialogs.
class QtUserPrompts : public UserPrompts {
public:
    Reply AskYesNoCancel(QWidget* parent, const QString& text) override;
    Reply AskYesNo(QWidget* parent, const QString& text) override;
    LockedFileChoice AskLockedFile(QWidget* parent, const QString& text) override;
    ChangedFileChoice AskChangedFile(QWidget* parent, const QString& text) override;
    RecoveryChoice AskRecoveryCopy(QWidget* parent, const QString& text) override;
    std::optional<QString> OpenFileName(QWidget* parent, const FileDialogRequest& request) override;
    std::optional<QString> SaveFileName(QWidget* parent, const FileDialogRequest& request) override;
    std::optional<QStringList> OpenFileNames(QWidget* parent, const FileDialogRequest& request) override;
    std::optional<QString> InputText(QWidget* parent, const QString& title, const QString& prompt,
                                     const QString& value) override;
    std::optional<QString> ChooseFolder(QWidget* parent, const QString& title, const QString& start) override;
    void ShowError(QWidget* parent, const ErrorReport& report) override;
    void Inform(QWidget* parent, const QString& title, const QString& text) override;
    void Warn(QWidget* parent, const QString& title, const QString& text) override;
    bool RunPrintSelection(TfrmSelectedForms& dialog) override;
    int Exec(QDialog& dialog) override;
    bool OpenExternally(const QString& fileOrUrl) override;
};

} // namespace tlw::gui
