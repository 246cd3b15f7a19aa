// The columns of a bank's CSV statement, mapped once: which column holds the date, the
// description, the amount (or withdrawals and deposits), the check number and the balance; how
// dates and amounts are written. A preview shows the first rows as the layout reads them.
// OK saves the layout under its name for every file with the same heading line.
#pragma once

#include "statements/csv_layout.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace tlw::gui {

class TfrmCsvLayout : public QDialog {
    Q_OBJECT
public:
    // `text` is the file's text (UTF-8); `start` the layout to begin from (a guess).
    TfrmCsvLayout(QWidget* parent, const QString& fileName, std::string text, const CsvLayout& start);

    // The layout as the dialog shows it now.
    CsvLayout Layout() const;

    QLineEdit* edtName = nullptr;
    QComboBox* cmbSeparator = nullptr;
    QCheckBox* cbxHeader = nullptr;
    QComboBox* cmbDate = nullptr;
    QComboBox* cmbDescription = nullptr;
    QComboBox* cmbMemo = nullptr;
    QComboBox* cmbAmount = nullptr;
    QComboBox* cmbWithdrawal = nullptr;
    QComboBox* cmbDeposit = nullptr;
    QComboBox* cmbDebitFlag = nullptr;
    QComboBox* cmbCheck = nullptr;
    QComboBox* cmbBalance = nullptr;
    QComboBox* cmbDateOrder = nullptr;
    QComboBox* cmbDecimal = nullptr;
    QComboBox* cmbDebit = nullptr;
    QTableWidget* tblPreview = nullptr;
    QLabel* lblProblem = nullptr;
    QPushButton* btnOk = nullptr;

private:
    void FillColumns();
    void Preview();
    std::string text_;
    QString fileName_;
    bool filling_ = false;
};

} // namespace tlw::gui
