#include "output/paper_pane.h"

#include "output/pdf_task.h"
#include "output/print_job.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPdfDocument>
#include <QPdfPageNavigator>
#include <QPdfSelection>
#include <QPdfView>
#include <QTime>
#include <QVBoxLayout>
#include <cerrno>
#include <csignal>

namespace tlw::gui {

namespace {

// The scratch folder of a program that ended without removing it (killed): removed by the next
// program that shows the paper. Its name carries the process id of its program.
QString ScratchPattern() {
    const QDir temp(QDir::tempPath());
    for (const QString& name : temp.entryList({"tallowby-paper-*-*"}, QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const qint64 pid = name.section('-', 2, 2).toLongLong(&number);
        if (number && pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
            QDir(temp.filePath(name)).removeRecursively();
    }
    return temp.filePath(QString("tallowby-paper-%1-XXXXXX").arg(QCoreApplication::applicationPid()));
}

} // namespace

PaperPane::PaperPane(QWidget* parent) : QWidget(parent), scratch_(ScratchPattern()) {
    setObjectName("pnlPaper");
    setMinimumWidth(320);  // the paper stays readable; the page scrolls instead
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(2, 2, 2, 2);
    column->setSpacing(2);
    auto* top = new QHBoxLayout;
    auto* title = new QLabel("<b>Paper</b>", this);
    cmbForm = new QComboBox(this);
    cmbForm->setObjectName("cmbPaperForm");
    cmbForm->setToolTip("The form to watch while General Information is shown");
    cmbForm->setVisible(false);
    lblStatus = new QLabel(this);
    lblStatus->setObjectName("lblPaperStatus");
    lblStatus->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    top->addWidget(title);
    top->addWidget(cmbForm, 1);
    column->addLayout(top);
    // The state of the paper on a line of its own: the chooser keeps the whole row, so the
    // form's name is not cut in a narrow pane or with larger desktop text.
    lblStatus->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    column->addWidget(lblStatus);

    document = new QPdfDocument(this);
    view = new QPdfView(this);
    view->setObjectName("pdfPaper");
    view->setDocument(document);
    view->setPageMode(QPdfView::PageMode::MultiPage);
    view->setZoomMode(QPdfView::ZoomMode::FitToWidth);
    // The page keeps the keyboard: neither a click nor Tab moves into the paper; F6 does (the
    // arrow keys then scroll it).
    view->setFocusPolicy(Qt::NoFocus);
    view->setAccessibleName("Paper");
    view->setAccessibleDescription("the form on screen as it prints");
    title->setBuddy(cmbForm);
    cmbForm->setAccessibleDescription("The form to watch while General Information is shown");
    column->addWidget(view, 1);

    connect(cmbForm, &QComboBox::activated, this, [this](int index) {
        emit formChosen(cmbForm->itemData(index).toInt());
    });
}

PaperPane::~PaperPane() {
    if (task_) {
        task_->Cancel();
        delete task_;  // waits for its worker
    }
}

void PaperPane::Follow(const std::string& rtf, int page, const QString& focusText) {
    pendingRtf_ = rtf;
    pendingPage_ = page;
    pendingFocus_ = focusText;
    havePending_ = true;
    if (!task_) StartNext();
    else lblStatus->setText("Updating…");
}

void PaperPane::ShowMessage(const QString& text) {
    havePending_ = false;
    lblStatus->setText(text);
}

void PaperPane::SetFormChoices(const std::vector<std::pair<QString, int>>& forms, int chosen) {
    cmbForm->clear();
    for (const auto& [caption, page] : forms) {
        cmbForm->addItem(caption, page);
        if (page == chosen) cmbForm->setCurrentIndex(cmbForm->count() - 1);
    }
    cmbForm->setVisible(!forms.empty());
}

bool PaperPane::Busy() const { return task_ || havePending_; }

int PaperPane::ShownPage() const { return view->pageNavigator()->currentPage(); }

void PaperPane::StartNext() {
    if (!havePending_) return;
    havePending_ = false;
    const int n = ++serial_;
    const QString rtf = scratch_.filePath(QString("paper-%1.rtf").arg(n));
    std::string error;
    if (!scratch_.isValid() || !WritePrintDocument(rtf.toStdString(), pendingRtf_, &error)) {
        lblStatus->setText("The paper cannot be made: " + QString::fromStdString(error.empty() ? "no scratch folder" : error));
        return;
    }
    runningPage_ = pendingPage_;
    runningFocus_ = pendingFocus_;
    runningPdf_ = scratch_.filePath(QString("paper-%1.pdf").arg(n));
    ++started_;
    lblStatus->setText("Updating…");
    task_ = new PdfTask(rtf, runningPdf_, false, this, std::chrono::seconds(60));
    connect(task_, &PdfTask::finished, this, &PaperPane::Done);
}

void PaperPane::Done() {
    PdfTask* task = task_;
    task_ = nullptr;
    QFile::remove(scratch_.filePath(QFileInfo(runningPdf_).completeBaseName() + ".rtf"));
    if (task && task->Succeeded()) {
        const QString old = drawnPdf_;
        document->load(runningPdf_);
        drawnPdf_ = runningPdf_;
        if (!old.isEmpty()) QFile::remove(old);
        ++drawn_;
        ScrollTo(runningPage_, runningFocus_);
        lblStatus->setText(havePending_ ? "Updating…" : "As printed, " + QTime::currentTime().toString("h:mm:ss AP"));
        emit drawn();
    } else if (task && !task->Cancelled()) {
        QString why = "The paper could not be made";
        if (!task->Failures().empty()) why += " (" + QString::number(task->Failures().front().code) + ")";
        lblStatus->setText(why);
        QFile::remove(runningPdf_);
    }
    if (task) task->deleteLater();
    StartNext();
}

void PaperPane::ScrollTo(int page, const QString& text) {
    const int pages = document->pageCount();
    if (pages <= 0) return;
    page = std::clamp(page, 0, pages - 1);
    const QString wanted = text.simplified();
    if (!wanted.isEmpty()) {
        // The field's text on its page first, then anywhere in the form.
        for (int i = 0; i < pages; ++i) {
            const int p = (page + i) % pages;
            const QString all = document->getAllText(p).text();
            const int at = static_cast<int>(all.indexOf(wanted));
            if (at < 0) continue;
            const QPdfSelection found = document->getSelectionAtIndex(p, at, static_cast<int>(wanted.size()));
            const QRectF box = found.boundingRectangle();
            // A little of what is above it shows too.
            view->pageNavigator()->jump(p, QPointF(0, std::max<qreal>(0, box.top() - 72)), view->zoomFactor());
            return;
        }
    }
    view->pageNavigator()->jump(page, QPointF(0, 0), view->zoomFactor());
}

} // namespace tlw::gui
