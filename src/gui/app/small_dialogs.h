// The copy chooser, the hourly rate, the progress window and the about box.
#pragma once

#include "answers/answer_store.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace tlw::gui {

// Asks which copy of a form is meant.
class TfrmMultiple : public QDialog {
    Q_OBJECT
public:
    TfrmMultiple(const TAnswer& store, int page, QWidget* parent = nullptr, int preselect = 0);
    int MaxForms = -1;
    int TheTag = 0;
    int Selection = -1;  // the chosen copy, -1 until OK
    QLabel* Label1 = nullptr;
    QComboBox* cmbPage = nullptr;
    QPushButton* cbtnOk = nullptr;
    QPushButton* cbtnCancel = nullptr;
    void cbtnOkClick();
};

// The hourly rate of the time worksheet. A text that is no amount is said under the field
// and the dialog stays open with the text selected, so it can be typed again.
class TfrmHourlyRate : public QDialog {
    Q_OBJECT
public:
    TfrmHourlyRate(double rate, QWidget* parent = nullptr);
    QLineEdit* edtRate = nullptr;
    QLabel* lblProblem = nullptr;
    double Rate = 0;  // the rate read from the text once OK is accepted
    void accept() override;
};

class TfrmProgress : public QDialog {
    Q_OBJECT
public:
    explicit TfrmProgress(QWidget* parent = nullptr);
    QLabel* lblProgress = nullptr;
    QProgressBar* pbrProgressBar = nullptr;
};

class TfrmAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAboutDlg(QWidget* parent = nullptr);
};

} // namespace tlw::gui
