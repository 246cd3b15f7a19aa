/*
 * Ends a one-file-per-form PDF save. A heading gives the count and the folder in native
 * separators, a list shows each written file by name only, and Open Folder hands the folder to the
 * desktop's file manager through QDesktopServices. Close accepts the dialog.
 */
#include "output/pdf_files_dialog.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace tlw::gui {

TfrmPdfFilesWritten::TfrmPdfFilesWritten(const QString& folder, const QStringList& files, QWidget* parent)
    : QDialog(parent), folder_(folder) {
    setObjectName("frmPdfFilesWritten");
    setWindowTitle("Save as PDF");
    auto* column = new QVBoxLayout(this);
    // One file reads "1 PDF file written in …", and three read "3 PDF files written in …".
    auto* heading = new QLabel(QString("%1 PDF file%2 written in %3:")
                                   .arg(files.size())
                                   .arg(files.size() == 1 ? "" : "s")
                                   .arg(QDir::toNativeSeparators(folder)),
                               this);
    heading->setWordWrap(true);
    // The heading can be selected with the mouse, so the folder path can be copied.
    heading->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(heading);
    lstFiles = new QListWidget(this);
    lstFiles->setObjectName("lstFiles");
    lstFiles->setAccessibleName("PDF files written");
    // The folder is given once, in the heading, so each line shows only the file name.
    for (const QString& f : files) lstFiles->addItem(QFileInfo(f).fileName());
    lstFiles->setMinimumSize(520, 260);
    heading->setBuddy(lstFiles);
    column->addWidget(lstFiles, 1);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    btnOpenFolder = new QPushButton("&Open Folder", this);
    btnOpenFolder->setObjectName("btnOpenFolder");
    connect(btnOpenFolder, &QPushButton::clicked, this,
            [this] { QDesktopServices::openUrl(QUrl::fromLocalFile(folder_)); });
    auto* close = new QPushButton("Close", this);
    close->setObjectName("btnClose");
    // As the default button, Close is what Enter presses.
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    row->addWidget(btnOpenFolder);
    row->addWidget(close);
    column->addLayout(row);
}

} // namespace tlw::gui
