/*
 * Shows one numbered error in a fixed-size modal dialog. The report's message goes in the upper
 * label, its instruction in the lower one, and Ok below them closes the dialog; the code, the
 * detail and the instruction digit are also kept in public fields.
 */
#include "errors/error_dialog.h"

#include <QLabel>
#include <QPushButton>

namespace tlw::gui {

TfrmErrorDlg::TfrmErrorDlg(const ErrorReport& report, QWidget* parent) : QDialog(parent) {
    setObjectName("frmErrorDlg");
    setWindowTitle("Error/Warning/Notice Dialog");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint);
    // Every child below is placed at fixed coordinates inside this 537 by 336 box: each label is
    // 505 wide at x 16, leaving 16 pixels on each side.
    setFixedSize(537, 336);
    setModal(true);
    setStyleSheet("#frmErrorDlg { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #fdfdfd, "
                  "stop:1 #dfe6ee); }");

    TheErrNo = report.code;
    TheErrStr = QString::fromStdString(report.detail);
    AddedInstructCode = report.InstructionDigit();

    QFont body = font();
    body.setPixelSize(16);

    MessageLbl = new QLabel(this);
    MessageLbl->setObjectName("MessageLbl");
    MessageLbl->setGeometry(16, 8, 505, 105);
    MessageLbl->setFont(body);
    MessageLbl->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    MessageLbl->setWordWrap(true);
    // A message that has no place for the detail still shows it, on a line of its own, so
    // that the dialog names the file, form or text it is about.
    std::string message = report.Message();
    // A detail already quoted inside the message is not repeated: with the message "Cannot open
    // a.tlw" and the detail "a.tlw", nothing is added.
    if (!report.detail.empty() && message.find(report.detail) == std::string::npos) message += "\n" + report.detail;
    MessageLbl->setText(QString::fromStdString(message));

    MessageLbl2 = new QLabel(this);
    MessageLbl2->setObjectName("MessageLbl2");
    MessageLbl2->setGeometry(16, 128, 505, 105);
    MessageLbl2->setFont(body);
    MessageLbl2->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    MessageLbl2->setWordWrap(true);
    MessageLbl2->setText(QString::fromStdString(report.Instruction()));

    cbtnOk = new QPushButton("Ok", this);
    cbtnOk->setObjectName("cbtnOk");
    // At x 207 and 127 wide, the button sits near the middle of the 537-pixel width, below both
    // labels.
    cbtnOk->setGeometry(207, 285, 127, 30);
    QFont bold = body;
    bold.setBold(true);
    cbtnOk->setFont(bold);
    // As the default button, Ok is pressed by Enter; accept closes the modal dialog with the
    // Accepted result.
    cbtnOk->setDefault(true);
    connect(cbtnOk, &QPushButton::clicked, this, &QDialog::accept);
}

} // namespace tlw::gui
