// Save as PDF and Print Preview: the print job converted to PDF in the background (the window
// stays usable, a busy bar and Cancel in the status bar), then saved where the user chose or
// shown in the preview window.
#include "app/main_window.h"

#include "errors/report_error.h"
#include "output/pdf_files_dialog.h"
#include "output/pdf_filing.h"
#include "output/pdf_task.h"
#include "output/print_forms.h"
#include "output/print_job.h"
#include "output/print_preview.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>

namespace tlw::gui {

namespace {

// Where a PDF of the client is proposed: beside the client file, under its name.
QString ProposedPdf(const QString& clientFile, const std::string& clientFolder) {
    const QFileInfo info(clientFile);
    QString folder = info.isAbsolute() ? info.absolutePath() : QString::fromStdString(clientFolder);
    if (folder.isEmpty()) folder = QDir::homePath();
    QString base = info.completeBaseName();
    if (base.isEmpty()) base = "Untitled";
    return QDir(folder).filePath(base + ".pdf");
}

// Whose name a PDF gives as its author, as Preferences chose.
PdfAuthor PdfAuthorChoice(const ProgramSettings& s) {
    return s.pdfAuthorAttorney ? PdfAuthor::Attorney : PdfAuthor::Guardian;
}

} // namespace

void TfrmMain::StartPdfTask(const QString& pdf, bool pdfa, std::function<void(PdfTask&)> done) {
    // The job as the word processor would get it, in a scratch folder of its own.
    pdfScratch_ = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/tallowby-pdf-XXXXXX");
    const QString rtf = pdfScratch_->filePath(QFileInfo(pdf).completeBaseName() + ".rtf");
    // A PDF for filing: the document's properties and an outline of its forms and sheets.
    std::string document = printDocument_;
    std::vector<std::string> captions;
    for (const PrintedForm& f : printedForms_) captions.push_back(f.caption);
    InsertRtfInfo(document, PropertiesOfForms(Answers(), captions, PdfAuthorChoice(settings_->Program())));
    std::string error;
    if (!pdfScratch_->isValid() || !WritePrintDocument(rtf.toStdString(), document, &error)) {
        ReportError(21235, rtf.toStdString() + " (" + (error.empty() ? "no scratch folder" : error) + ")");
        return;
    }
    RunPdfJobs({{rtf.toStdString(), pdf.toStdString(), true, OutlineOfForms(printedForms_)}}, pdfa, std::move(done));
}

void TfrmMain::RunPdfJobs(std::vector<PdfJob> jobs, bool pdfa, std::function<void(PdfTask&)> done) {
    const QString pdf = jobs.empty() ? QString() : QString::fromStdString(jobs.front().pdf);
    const size_t count = jobs.size();
    auto* task = new PdfTask(std::move(jobs), pdfa, this);
    pdfTask_ = task;
    statusBar()->clearMessage();  // the word of the last hand-off is not this work's

    // The status bar shows the work and offers Cancel; the window stays usable.
    pdfProgress_ = new QWidget(statusBar());
    pdfProgress_->setObjectName("pdfProgress");
    auto* row = new QHBoxLayout(pdfProgress_);
    row->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(count == 1 ? "Making " + QFileInfo(pdf).fileName() + "…"
                                        : QString("Making %1 PDF files…").arg(count),
                             pdfProgress_);
    auto* bar = new QProgressBar(pdfProgress_);
    bar->setRange(0, 0);  // busy: the office program tells nothing of its progress
    bar->setMaximumWidth(160);
    bar->setMaximumHeight(14);
    auto* cancel = new QPushButton("Cancel", pdfProgress_);
    cancel->setObjectName("btnCancelPdf");
    row->addWidget(label);
    row->addWidget(bar);
    row->addWidget(cancel);
    statusBar()->addPermanentWidget(pdfProgress_);
    statusBar()->show();
    connect(cancel, &QPushButton::clicked, task, &PdfTask::Cancel);

    connect(task, &PdfTask::finished, this, [this, task, done = std::move(done)] {
        statusBar()->removeWidget(pdfProgress_);
        delete pdfProgress_;  // not inside its own signal: the end comes from the task
        pdfProgress_ = nullptr;
        if (task->Cancelled()) {
            statusBar()->showMessage("The PDF was cancelled.", 8000);
        } else {
            for (const ErrorReport& r : task->Failures()) ReportError(r.code, r.detail);
            if (task->Succeeded() || !task->Written().empty()) done(*task);
        }
        task->deleteLater();
        pdfTask_ = nullptr;
    });
}

void TfrmMain::TellUnfinished(const PdfTask& task) {
    if (task.Unfinished().empty()) return;
    QString list;
    for (const QString& pdf : task.Unfinished()) list += "\n" + QDir::toNativeSeparators(pdf);
    prompts_->Inform(this, "Save as PDF",
                     "These PDF files have all their pages, but their bookmarks could not be added:" + list);
}

void TfrmMain::SaveJobAsPdf(bool pdfa) {
    if (pdfTask_) {
        prompts_->Inform(this, "Save as PDF", "A PDF is still being made. Wait for it, or cancel it in the status bar.");
        return;
    }
    const QFileInfo proposed(ProposedPdf(ClientFileName(), settings_->Get().clientFolder));
    const auto chosen = prompts_->SaveFileName(
        this, FileDialogRequest{"Save as PDF", proposed.absolutePath(), proposed.fileName(), "PDF Files (*.pdf)", "pdf"});
    if (!chosen || chosen->isEmpty()) return;
    QString pdf = *chosen;
    if (QFileInfo(pdf).suffix().compare("pdf", Qt::CaseInsensitive) != 0) pdf += ".pdf";
    StartPdfTask(pdf, pdfa, [this](PdfTask& task) {
        if (!task.Succeeded()) return;
        lastPdfFile_ = task.Pdf();
        statusBar()->showMessage("Saved " + QDir::toNativeSeparators(task.Pdf()));
        TellUnfinished(task);
    });
}

void TfrmMain::SaveFormsAsPdfs(const std::set<int>& rows, bool pdfa) {
    if (pdfTask_) {
        prompts_->Inform(this, "Save as PDF", "A PDF is still being made. Wait for it, or cancel it in the status bar.");
        return;
    }
    const QFileInfo proposed(ProposedPdf(ClientFileName(), settings_->Get().clientFolder));
    const auto folder = prompts_->ChooseFolder(this, "Save as PDF: a folder for one file per form", proposed.absolutePath());
    if (!folder || folder->isEmpty()) return;
    // The forms as the print job merges them: the whole, and each form as a document of its own.
    pdfScratch_ = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/tallowby-pdf-XXXXXX");
    if (!pdfScratch_->isValid()) {
        ReportError(21235, pdfScratch_->path().toStdString() + " (no scratch folder)");
        return;
    }
    RecalculatePage(true);
    const PrintFolders printFolders{settings_->Get().rtfFolder, folders_.datFolder};
    std::vector<PdfJob> jobs;
    std::string error;
    const bool printed = PrintFormsForFiling(Answers(), Sheets(), mergeState_, printFolders, rows,
                                             FileNamePart(ClientFileName()).toStdString(),
                                             PdfAuthorChoice(settings_->Program()), pdfScratch_->path().toStdString(),
                                             folder->toStdString(), jobs, &error);
    RecalculatePage(false);
    if (!printed) {
        if (!error.empty()) ReportError(21235, error);  // else reported
        return;
    }
    const QString chosen = *folder;
    RunPdfJobs(std::move(jobs), pdfa, [this, chosen](PdfTask& task) {
        QStringList files;
        for (const QString& f : task.Written()) files << f;
        if (!files.isEmpty()) lastPdfFile_ = files.front();
        statusBar()->showMessage(QString("Saved %1 PDF files in %2").arg(files.size()).arg(QDir::toNativeSeparators(chosen)));
        TfrmPdfFilesWritten written(chosen, files, this);
        prompts_->Exec(written);
        TellUnfinished(task);
    });
}

void TfrmMain::PreviewJob(bool pdfa) {
    if (pdfTask_) {
        prompts_->Inform(this, "Print Preview", "A PDF is still being made. Wait for it, or cancel it in the status bar.");
        return;
    }
    if (preview_) preview_->close();
    const QString proposed = ProposedPdf(ClientFileName(), settings_->Get().clientFolder);
    // The preview's PDF lives in its own scratch folder as long as the preview is open.
    auto scratch = std::make_shared<QTemporaryDir>(QDir::tempPath() + "/tallowby-preview-XXXXXX");
    const QString pdf = scratch->filePath(QFileInfo(proposed).completeBaseName() + ".pdf");
    const std::string document = printDocument_;
    StartPdfTask(pdf, pdfa, [this, scratch, proposed, document](PdfTask& task) {
        if (!task.Succeeded()) return;
        auto* preview = new TfrmPrintPreview(
            task.Pdf(), proposed, *prompts_,
            [this, document] {
                printDocument_ = document;  // the job shown, even if another was made since
                HandOffPrintDocument();
            },
            this);
        preview->setAttribute(Qt::WA_DeleteOnClose);
        connect(preview, &TfrmPrintPreview::pdfSaved, this, [this](const QString& file) {
            lastPdfFile_ = file;
            statusBar()->showMessage("Saved " + QDir::toNativeSeparators(file));
        });
        connect(preview, &QObject::destroyed, this, [scratch] {});  // keeps the PDF while it is shown
        preview_ = preview;
        preview->show();
        statusBar()->showMessage(QString("Preview: %1 pages").arg(preview->PageCount()), 8000);
    });
}

} // namespace tlw::gui
