// Printing: the selection dialog, the job through the core, the document written into the
// configuration folder and handed to the word processor.
#include "app/main_window.h"

#include "errors/report_error.h"
#include "output/print_forms.h"
#include "output/select_forms_dialog.h"
#include "platform/word_processor.h"

#include <QDir>
#include <memory>
#include <QTimer>
#include <QStatusBar>
#include <QFile>
#include <QCoreApplication>

namespace tlw::gui {

void TfrmMain::SendToWordProcessor(TfrmSelectedForms::Choice preferred) {
    TfrmSelectedForms dialog(WordInstalledFlag, settings.forceWord, this);
    dialog.SetDefaultChoice(preferred);
    if (!prompts_->RunPrintSelection(dialog)) return;
    settings.forceWord = dialog.ForceWordChecked();
    if (!AssemblePrintJob(dialog.CheckedRows())) return;
    switch (dialog.Chosen()) {
    case TfrmSelectedForms::Choice::PrintPreview: HandOffPrintDocument(); break;
    case TfrmSelectedForms::Choice::SavePdf: SaveJobAsPdf(dialog.PdfAChecked()); break;
    case TfrmSelectedForms::Choice::Preview: PreviewJob(dialog.PdfAChecked()); break;
    }
}

bool TfrmMain::AssemblePrintJob(const std::set<int>& rows) {
    RecalculatePage(true);
    const PrintFolders printFolders{settings.rtfFolder, folders.datFolder};
    if (!PrintSelectedForms(*Answers, Sheets, mergeState, printFolders, rows,
                            FileNamePart(ClientFileName).toStdString(), PrintDocument))
        return false;  // reported; nothing is written and no word processor starts
    // The print-outs were rebuilt; what is shown stays as the user left it.
    RecalculatePage(false);
    return true;
}

void TfrmMain::HandOffPrintDocument() {
    QDir().mkpath(ConfigFolder());
    const QString path = QString::fromStdString(ChooseSendTempName(ConfigFolder().toStdString()));
    std::string error;
    if (!WritePrintDocument(path.toStdString(), PrintDocument, &error)) {
        ReportError(21235, path.toStdString() + " (" + error + ")");
        return;
    }
    LastPrintFile = path;
    StartWordProcessor(path, ConfigFolder() + "/");
}

void TfrmMain::StartWordProcessor(const QString& file, const QString& folder) {
    const bool word = WordInstalledFlag || settings.forceWord;
    const QString program = word ? "WINWORD.EXE" : "WORDPAD.EXE";
    if (!word) SetWordPadMargins();
    // The full word processor is watched for a moment: one that ends at once with an error
    // (a document it cannot open, a broken installation) is reported, not left in silence.
    QString watch;
    if (word && !options_.startProgram) {
        watch = QDir(QDir::tempPath()).filePath(QString("tallowby-handoff-%1-%2").arg(QCoreApplication::applicationPid()).arg(++handOffCount_));
        QFile f(watch);
        if (!f.open(QIODevice::WriteOnly)) watch.clear();
    }
    const bool started = options_.startProgram ? options_.startProgram(program, file, folder)
                                               : StartProgramOnFile(program, file, folder, nullptr, watch);
    if (!started) {
        if (!watch.isEmpty()) QFile::remove(watch);
        // Name what could not be started and on which file.
        const std::string what = word ? "The word processor (soffice) could not be started on "
                                       : "The desktop's opener (xdg-open) found no program to open ";
        ReportError(11550, what + file.toStdString());
        return;
    }
    statusBar()->showMessage("Sent to the word processor: " + QDir::toNativeSeparators(file));
    if (watch.isEmpty()) return;
    const QString writer = FindFullWordProcessor();
    auto* timer = new QTimer(this);
    auto elapsed = std::make_shared<int>(0);
    connect(timer, &QTimer::timeout, this, [timer, elapsed, watch, writer, file] {
        *elapsed += 250;
        QFile f(watch);
        QString status;
        if (f.open(QIODevice::ReadOnly)) status = QString::fromLatin1(f.readAll()).trimmed();
        f.close();
        if (!status.isEmpty() || *elapsed >= 4000) {
            timer->stop();
            timer->deleteLater();
            QFile::remove(watch);
            if (!status.isEmpty() && status != "0")
                ReportError(11550, "The word processor (" + writer.toStdString() + ") ended at once with exit status " +
                                       status.toStdString() + " on " + file.toStdString());
        }
    });
    timer->start(250);
}

} // namespace tlw::gui
