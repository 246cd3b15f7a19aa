// The print preview: the converted job shown page by page inside the program, with zoom and a
// page count, and three ways on: print it on one of the system's printers, save the PDF, or
// open the document in the word processor as Print/Preview does.
#pragma once

#include <QDialog>
#include <functional>

class QLabel;
class QPdfDocument;
class QPdfView;
class QPushButton;
class QToolButton;

namespace tlw::gui {

class UserPrompts;

class TfrmPrintPreview : public QDialog {
    Q_OBJECT
public:
    // pdf: the converted job (the preview keeps it while it is open); proposedPdf: the name
    // Save PDF proposes; openInWordProcessor: the hand-off of the job's RTF document.
    TfrmPrintPreview(const QString& pdf, const QString& proposedPdf, UserPrompts& prompts,
                     std::function<void()> openInWordProcessor, QWidget* parent = nullptr);

    int PageCount() const;
    int CurrentPage() const;  // from 0
    void ZoomIn();
    void ZoomOut();
    void FitWidth();
    qreal Zoom() const;
    // Save PDF: asks for a file name and copies the PDF there (whole or not at all). True when
    // written.
    bool SavePdf();
    // Print: the system's print dialog, then every chosen page rendered to the printer.
    void Print();

    QPdfView* view = nullptr;
    QLabel* lblPages = nullptr;
    QPushButton* btnPrint = nullptr;
    QPushButton* btnSavePdf = nullptr;
    QPushButton* btnOpenWordProcessor = nullptr;

signals:
    void pdfSaved(const QString& file);  // Save PDF wrote the file

protected:
    // The pages take the keys from the start: Page Down turns a page without a click first.
    void showEvent(QShowEvent* event) override;

private:
    void UpdatePageLabel();
    QString pdf_;
    QString proposedPdf_;
    UserPrompts& prompts_;
    std::function<void()> openInWordProcessor_;
    QPdfDocument* document_ = nullptr;
};

} // namespace tlw::gui
