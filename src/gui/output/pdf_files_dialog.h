// The end of Save as PDF one file per form: the files written, and a button that opens their
// folder.
#pragma once

#include <QDialog>
#include <QStringList>

class QListWidget;
class QPushButton;

namespace tlw::gui {

class TfrmPdfFilesWritten : public QDialog {
    Q_OBJECT
public:
    TfrmPdfFilesWritten(const QString& folder, const QStringList& files, QWidget* parent = nullptr);
    QListWidget* lstFiles = nullptr;
    QPushButton* btnOpenFolder = nullptr;

private:
    QString folder_;
};

} // namespace tlw::gui
