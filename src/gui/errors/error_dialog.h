// The numbered error dialog: the catalogue message and, below it, the added instruction.
#pragma once

#include "errors/report_error.h"

#include <QDialog>

class QLabel;
class QPushButton;

namespace tlw::gui {

class TfrmErrorDlg : public QDialog {
    Q_OBJECT
public:
    TfrmErrorDlg(const ErrorReport& report, QWidget* parent = nullptr);

    int TheErrNo = 0;
    QString TheErrStr;
    int AddedInstructCode = 0;
    QLabel* MessageLbl = nullptr;
    QLabel* MessageLbl2 = nullptr;
    QPushButton* cbtnOk = nullptr;
};

} // namespace tlw::gui
