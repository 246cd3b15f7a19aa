/*
 * Shows a converted PDF job in a dialog that loads the file into a multi-page QPdfView, with a
 * toolbar for zoom, a page label, and buttons to print, save or hand off to the word processor.
 * The view's page navigator and the document's page count both refresh the label, so it stays
 * right while the file loads and while the user scrolls. Saving copies the preview's own PDF bytes
 * to a file the user picks, written atomically, and emits pdfSaved only on success. Printing
 * renders each chosen page to an image sized to the printer's viewport.
 */
#include "output/print_preview.h"

#include "prompts/user_prompts.h"
#include "errors/report_error.h"
#include "files/atomic_file.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfPageNavigator>
#include <QPdfView>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

namespace tlw::gui {

namespace {
// Each zoom press multiplies or divides the factor by this step, clamped between the two limits
// below.
constexpr qreal kZoomStep = 1.25;
constexpr qreal kLeastZoom = 0.25;
constexpr qreal kMostZoom = 4.0;
} // namespace

TfrmPrintPreview::TfrmPrintPreview(const QString& pdf, const QString& proposedPdf, UserPrompts& prompts,
                                   std::function<void()> openInWordProcessor, QWidget* parent)
    : QDialog(parent), pdf_(pdf), proposedPdf_(proposedPdf), prompts_(prompts),
      openInWordProcessor_(std::move(openInWordProcessor)) {
    setObjectName("frmPrintPreview");
    setWindowTitle("Print Preview - " + QFileInfo(proposedPdf).completeBaseName());
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    resize(900, 1000);

    document_ = new QPdfDocument(this);
    document_->load(pdf);

    auto* bar = new QHBoxLayout;
    // Builds a tool button whose tooltip shows the shortcut in the platform's own notation and
    // adds it to the toolbar; the shortcut is bound to the button itself.
    auto makeTool = [&](const QString& name, const QString& text, const QString& tip, QKeySequence key) {
        auto* b = new QToolButton(this);
        b->setObjectName(name);
        b->setText(text);
        b->setToolTip(tip + " (" + key.toString(QKeySequence::NativeText) + ")");
        b->setShortcut(key);
        bar->addWidget(b);
        return b;
    };
    connect(makeTool("btnZoomOut", "−", "Zoom out", QKeySequence::ZoomOut), &QToolButton::clicked, this,
            &TfrmPrintPreview::ZoomOut);
    connect(makeTool("btnZoomIn", "+", "Zoom in", QKeySequence::ZoomIn), &QToolButton::clicked, this,
            &TfrmPrintPreview::ZoomIn);
    connect(makeTool("btnFitWidth", "Fit Width", "Fit the page to the window's width", QKeySequence("Ctrl+0")),
            &QToolButton::clicked, this, &TfrmPrintPreview::FitWidth);
    lblPages = new QLabel(this);
    lblPages->setObjectName("lblPages");
    bar->addSpacing(12);
    bar->addWidget(lblPages);
    bar->addStretch(1);
    btnPrint = new QPushButton("&Print…", this);
    btnPrint->setObjectName("btnPrint");
    btnSavePdf = new QPushButton("&Save PDF…", this);
    btnSavePdf->setObjectName("btnSavePdf");
    btnOpenWordProcessor = new QPushButton("&Open in Word Processor", this);
    btnOpenWordProcessor->setObjectName("btnOpenWordProcessor");
    auto* close = new QPushButton("Close", this);
    close->setObjectName("btnClose");
    // Auto-default is turned off on every button so that Enter inside the view does not trigger
    // Print or Close.
    for (QPushButton* b : {btnPrint, btnSavePdf, btnOpenWordProcessor, close}) {
        b->setAutoDefault(false);
        bar->addWidget(b);
    }
    connect(btnPrint, &QPushButton::clicked, this, &TfrmPrintPreview::Print);
    connect(btnSavePdf, &QPushButton::clicked, this, &TfrmPrintPreview::SavePdf);
    connect(btnOpenWordProcessor, &QPushButton::clicked, this, [this] {
        if (openInWordProcessor_) openInWordProcessor_();
    });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    view = new QPdfView(this);
    view->setObjectName("pdfView");
    view->setPageMode(QPdfView::PageMode::MultiPage);
    view->setDocument(document_);
    view->setZoomMode(QPdfView::ZoomMode::FitToWidth);
    view->setPageSpacing(12);
    view->setBackgroundRole(QPalette::Dark);
    view->setFocusPolicy(Qt::StrongFocus);
    // Either a page turn or a change in page count refreshes the label.
    connect(view->pageNavigator(), &QPdfPageNavigator::currentPageChanged, this, &TfrmPrintPreview::UpdatePageLabel);
    connect(document_, &QPdfDocument::pageCountChanged, this, &TfrmPrintPreview::UpdatePageLabel);
    new QShortcut(QKeySequence::Print, this, [this] { Print(); });
    new QShortcut(QKeySequence::Save, this, [this] { SavePdf(); });

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(view, 1);
    // Called once here so the label is filled even if neither signal fires after the load.
    UpdatePageLabel();
}

int TfrmPrintPreview::PageCount() const { return document_->pageCount(); }
int TfrmPrintPreview::CurrentPage() const { return view->pageNavigator()->currentPage(); }
qreal TfrmPrintPreview::Zoom() const { return view->zoomFactor(); }

void TfrmPrintPreview::UpdatePageLabel() {
    const int count = PageCount();
    // An unreadable PDF takes priority over the counts, which would otherwise read "Page 0 of 0".
    if (document_->status() == QPdfDocument::Status::Error) {
        lblPages->setText("The preview cannot be shown");
        return;
    }
    // The navigator counts from 0, so the label adds 1; with no pages it shows "Page 0 of 0"
    // rather than "Page 1 of 0".
    lblPages->setText(QString("Page %1 of %2").arg(count ? CurrentPage() + 1 : 0).arg(count));
}

void TfrmPrintPreview::ZoomIn() {
    // Fit Width has no fixed factor to step from, so zooming out of any non-custom mode starts
    // from 1.0: after Fit Width, Zoom In gives 1.25, while from a custom 3.5 it would give 4.375,
    // which is clamped to 4.0.
    const qreal from = view->zoomMode() == QPdfView::ZoomMode::Custom ? view->zoomFactor() : 1.0;
    view->setZoomMode(QPdfView::ZoomMode::Custom);
    view->setZoomFactor(std::min(kMostZoom, from * kZoomStep));
}

void TfrmPrintPreview::ZoomOut() {
    const qreal from = view->zoomMode() == QPdfView::ZoomMode::Custom ? view->zoomFactor() : 1.0;
    view->setZoomMode(QPdfView::ZoomMode::Custom);
    // Dividing from 0.3 gives 0.24, which is raised to the floor of 0.25.
    view->setZoomFactor(std::max(kLeastZoom, from / kZoomStep));
}

void TfrmPrintPreview::FitWidth() { view->setZoomMode(QPdfView::ZoomMode::FitToWidth); }

bool TfrmPrintPreview::SavePdf() {
    const QFileInfo proposed(proposedPdf_);
    const auto chosen = prompts_.SaveFileName(
        this, FileDialogRequest{"Save as PDF", proposed.absolutePath(), proposed.fileName(), "PDF Files (*.pdf)", "pdf"});
    // Both a cancelled dialog and an empty name count as not saved.
    if (!chosen || chosen->isEmpty()) return false;
    const auto bytes = ReadWholeFile(pdf_.toStdString());
    std::string error;
    if (!bytes || !WriteFileAtomically(chosen->toStdString(), *bytes, &error)) {
        // The message names the chosen file, then either the write's own error text or the reason
        // that the source PDF could not be read.
        ReportError(21530, chosen->toStdString() + " (" + (bytes ? error : "the preview's PDF cannot be read") + ")");
        return false;
    }
    emit pdfSaved(*chosen);
    return true;
}

void TfrmPrintPreview::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    view->setFocus(Qt::OtherFocusReason);
}

void TfrmPrintPreview::Print() {
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QFileInfo(proposedPdf_).completeBaseName());
    printer.setFromTo(1, PageCount());
    QPrintDialog dialog(&printer, this);
    dialog.setMinMax(1, PageCount());
    if (prompts_.Exec(dialog) != QDialog::Accepted) return;
    // Pages here are 0-based while the printer's range is 1-based; all pages is the default.
    int first = 0, last = PageCount() - 1;
    // A page range with fromPage 0 is treated as all pages. With fromPage 3, toPage 10 and 5
    // pages, first becomes 2 and last becomes 4, because toPage is capped at the page count.
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        first = printer.fromPage() - 1;
        last = std::min(printer.toPage(), PageCount()) - 1;
    } else if (printer.printRange() == QPrinter::CurrentPage) {
        first = last = CurrentPage();
    }
    QPainter painter;
    // begin fails when the printer or output file cannot be opened; the message names the file if
    // one was set, otherwise the printer.
    if (!painter.begin(&printer)) {
        ReportError(21545, printer.outputFileName().isEmpty() ? printer.printerName().toStdString()
                                                              : printer.outputFileName().toStdString());
        return;
    }
    for (int page = first; page <= last; ++page) {
        // A new sheet is started before every page except the first, so no blank sheet is left at
        // the end.
        if (page > first) printer.newPage();
        const QRect target = painter.viewport();
        const QSizeF points = document_->pagePointSize(page);
        // The page's point size is scaled to fit the viewport with its aspect ratio kept: a
        // 612×792 page in a 4800×6600 viewport becomes 4800×6212, drawn from the viewport's
        // top-left corner.
        QSize size = points.scaled(target.size(), Qt::KeepAspectRatio).toSize();
        const QImage image = document_->render(page, size);
        painter.drawImage(QRect(target.topLeft(), size), image);
    }
    painter.end();
}

} // namespace tlw::gui
