// The preferences, window-scale and shrink-font dialogs.
#pragma once

#include <QDialog>
#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QSlider;
class QSpinBox;

namespace tlw::gui {

// The page height at scale 1.0 by page, for the window-scale dialog.
int PageHeightAtScale1(int page);

class TfrmPreferenceDlg : public QDialog {
    Q_OBJECT
public:
    TfrmPreferenceDlg(const QString& clientFolder, const QString& gd5Folder, const QString& tempFolder,
                      QWidget* iconToolbar, QWidget* labelToolbar, QWidget* parent = nullptr, bool pageFade = true);
    QLabel* lblClientFiles = nullptr;
    QLabel* lblGD5Files = nullptr;
    QLabel* lblRTFWorkPath = nullptr;
    QCheckBox* cbxShowIconToolBar = nullptr;
    QCheckBox* cbxShowLabelToolbar = nullptr;
    QCheckBox* cbxPageFade = nullptr;  // the program's own setting: pages fade in
    // The program's own settings of the accounts due (the caseload, its calendar, the reminder).
    QSpinBox* spnDueDays = nullptr;
    QCheckBox* cbxDueReminder = nullptr;
    QSpinBox* spnAlarmDays = nullptr;
    // Whose name a PDF gives as its author: 0 the guardian, 1 the attorney.
    QComboBox* cboPdfAuthor = nullptr;
    // Change beside a folder asks for another through this (tag 0 client files, 1 previous-
    // version files, 2 temporary files); the label then shows the folder chosen.
    std::function<std::optional<QString>(int tag, const QString& current)> chooseFolder;
    void ChangeClick(int tag);
    QLabel* FolderLabel(int tag) const;
};

// The least page scale the window-scale dialog offers, in percent.
inline constexpr int kLeastScalePercent = 50;

class TfrmWindowScale : public QDialog {
    Q_OBJECT
public:
    TfrmWindowScale(double scale, QWidget* parent = nullptr);
    double Value() const;
    void SetValue(double scale);
    QSlider* TrackBar1 = nullptr;  // 0..200 stands for 0.0..2.0
    QLabel* lblValue = nullptr;
};

class TfrmShrinkFont : public QDialog {
    Q_OBJECT
public:
    TfrmShrinkFont(double reduction, QWidget* parent = nullptr);
    double Reduction() const;  // 0.5 x the selected entry
    QListWidget* ListBox1 = nullptr;
    std::function<void()> help;
};

} // namespace tlw::gui
