// Printing: the selection dialog, the job through the core, the document written into the
// configuration folder and handed to the word processor.
#include "app/main_window.h"

#include "errors/report_error.h"
#include "output/print_forms.h"
#include "output/select_forms_dialog.h"
#include "output/check_forms_window.h"
#include "platform/word_processor.h"
#include "display/page_transfer.h"

#include <QDir>
#include <algorithm>
#include <memory>
#include <QTimer>
#include <QStatusBar>
#include <QFile>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QTreeWidget>
#include <QWidget>

namespace tlw::gui {

void TfrmMain::SendToWordProcessor(TfrmSelectedForms::Choice preferred) {
    TfrmSelectedForms dialog(wordInstalled_, settings_->Get().forceWord, this);
    dialog.SetDefaultChoice(preferred);
    // Beside each checked form, the blanks it would print empty as the answers stand after
    // the last pass (nothing is recalculated until the user confirms).
    if (const BlankCatalogue* catalogue = Catalogue(false); catalogue) {
        std::set<int> all;
        for (int r = 1; r <= 51; ++r) all.insert(r);
        std::map<int, int> counts;
        for (int r = 1; r <= 51; ++r) counts[r] = 0;
        for (const Blank& b : FindBlanks(Answers(), *catalogue, all)) ++counts[b.row];
        for (int r = 48; r <= 51; ++r) counts.erase(r);  // the print-outs print the worksheets
        dialog.SetBlankCounts(std::move(counts));
    }
    for (int row : lastCheckedRows_) dialog.SetChecked(row, true);
    dialog.SetPdfA(settings_->Program().pdfA);
    const bool run = prompts_->RunPrintSelection(dialog);
    // The PDF/A choice is remembered from run to run, as the user left it.
    if (dialog.PdfAChecked() != settings_->Program().pdfA)
        settings_->ChangeProgram([&dialog](ProgramSettings& p) { p.pdfA = dialog.PdfAChecked(); });
    if (!run) return;
    settings_->Change([&dialog](Settings& s) { s.forceWord = dialog.ForceWordChecked(); }, false);
    lastCheckedRows_ = dialog.CheckedRows();
    if (dialog.Chosen() == TfrmSelectedForms::Choice::CheckForms) {
        OpenCheckForms(lastCheckedRows_);
        return;
    }
    if (dialog.Chosen() == TfrmSelectedForms::Choice::SavePdf && dialog.PerFormChecked()) {
        SaveFormsAsPdfs(lastCheckedRows_, dialog.PdfAChecked());
        return;
    }
    if (!AssemblePrintJob(dialog.CheckedRows())) return;
    switch (dialog.Chosen()) {
    case TfrmSelectedForms::Choice::CheckForms: break;
    case TfrmSelectedForms::Choice::PrintPreview: HandOffPrintDocument(); break;
    case TfrmSelectedForms::Choice::SavePdf: SaveJobAsPdf(dialog.PdfAChecked()); break;
    case TfrmSelectedForms::Choice::Preview: PreviewJob(dialog.PdfAChecked()); break;
    }
}

bool TfrmMain::AssemblePrintJob(const std::set<int>& rows) {
    RecalculatePage(true);
    const PrintFolders printFolders{settings_->Get().rtfFolder, folders_.datFolder};
    if (!PrintSelectedForms(Answers(), Sheets(), mergeState_, printFolders, rows,
                            FileNamePart(ClientFileName()).toStdString(), printDocument_, nullptr, &printedForms_))
        return false;  // reported; nothing is written and no word processor starts
    // The print-outs were rebuilt; what is shown stays as the user left it.
    RecalculatePage(false);
    return true;
}

void TfrmMain::HandOffPrintDocument() {
    QDir().mkpath(ConfigFolder());
    const QString path = QString::fromStdString(ChooseSendTempName(ConfigFolder().toStdString()));
    std::string error;
    if (!WritePrintDocument(path.toStdString(), printDocument_, &error)) {
        ReportError(21235, path.toStdString() + " (" + error + ")");
        return;
    }
    lastPrintFile_ = path;
    StartWordProcessor(path, ConfigFolder() + "/");
}

void TfrmMain::StartWordProcessor(const QString& file, const QString& folder) {
    const bool word = wordInstalled_ || settings_->Get().forceWord;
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

const BlankCatalogue* TfrmMain::Catalogue(bool report) {
    if (!catalogueRead_) {
        std::string error;
        catalogue_ = BlankCatalogue::Load({settings_->Get().rtfFolder, folders_.datFolder}, &error);
        catalogueRead_ = true;
        if (!catalogue_) catalogueError_ = QString::fromStdString(error);
    }
    if (!catalogue_ && report)
        prompts_->Warn(this, "Check Forms",
                       "The forms cannot be checked: " + catalogueError_ +
                           "\nReinstalling the program should restore the forms' files.");
    return catalogue_ ? &*catalogue_ : nullptr;
}

void TfrmMain::CheckFormsClick() { OpenCheckForms(lastCheckedRows_); }

void TfrmMain::OpenCheckForms(const std::set<int>& chosen) {
    if (!Catalogue(true)) return;
    std::set<int> rows = chosen;
    if (rows.empty())
        for (int r = 1; r <= 51; ++r) rows.insert(r);
    const bool opening = !checkForms_;
    if (opening) {
        checkForms_ = new TfrmCheckForms(this);
        checkForms_->setAttribute(Qt::WA_DeleteOnClose);
        connect(checkForms_, &TfrmCheckForms::JumpRequested, this, [this](FieldRef source) { JumpToAnswer(source); });
    }
    checkForms_->SetRows(rows);
    // The list shows the answers as they stand: the field being edited is committed first.
    RecalculatePage(true);
    tooLong_ = TooLongOf(rows);
    checkForms_->SetBlanks(ChecklistOf(rows));
    if (opening) {
        // Beside the page: against the right edge of the window, on the screen.
        const QRect frame = frameGeometry();
        const QScreen* primary = QGuiApplication::primaryScreen();
        const QRect screen = primary ? primary->availableGeometry() : QRect(0, 0, 1920, 1080);
        // The width it will have once laid out (its texts may ask for more than it was given).
        const int width = std::max(checkForms_->width(), checkForms_->sizeHint().width());
        checkForms_->resize(width, checkForms_->height());
        int x = frame.right() + 1;
        if (x + width > screen.right()) x = std::max(screen.left(), screen.right() - width);
        checkForms_->move(x, std::max(screen.top(), frame.top()));
    }
    checkForms_->show();
    checkForms_->raise();
    checkForms_->activateWindow();
    checkForms_->tvwBlanks->setFocus();
}

void TfrmMain::UpdateCheckForms() {
    if (!checkForms_ || !checkForms_->isVisible()) return;
    const BlankCatalogue* catalogue = Catalogue(false);
    if (!catalogue) return;
    checkForms_->SetBlanks(ChecklistOf(checkForms_->Rows()));
    // The merge that finds answers too long for their blanks waits until typing pauses.
    if (!tooLongTimer_) {
        tooLongTimer_ = new QTimer(this);
        tooLongTimer_->setSingleShot(true);
        tooLongTimer_->setInterval(700);
        connect(tooLongTimer_, &QTimer::timeout, this, [this] {
            if (!checkForms_ || !checkForms_->isVisible() || !Catalogue(false)) return;
            tooLong_ = TooLongOf(checkForms_->Rows());
            checkForms_->SetBlanks(ChecklistOf(checkForms_->Rows()));
        });
    }
    tooLongTimer_->start();
}

std::vector<Blank> TfrmMain::ChecklistOf(const std::set<int>& rows) {
    const BlankCatalogue* catalogue = Catalogue(false);
    if (!catalogue) return {};
    std::vector<Blank> list = FindBlanks(Answers(), *catalogue, rows);
    for (const Blank& b : tooLong_)
        if (rows.count(b.row)) list.push_back(b);
    // The account that does not balance, with its funds and assets or with its statements.
    constexpr int kAccountRow = 11;
    if (rows.count(kAccountRow)) {
        for (const std::string& text : ReconcileAccount(Answers(), Sheets(), doc_->Statements())) {
            Blank b;
            b.row = kAccountRow;
            b.form = "15.8 Guardian's Account";
            b.where = {13, 0, 6};
            b.source = b.where;
            b.label = "Does not balance: " + text;
            b.sourceLabel = "Balance on hand";
            list.push_back(std::move(b));
        }
    }
    std::stable_sort(list.begin(), list.end(), [](const Blank& a, const Blank& b) { return a.row < b.row; });
    return list;
}

std::vector<Blank> TfrmMain::TooLongOf(const std::set<int>& rows) {
    const BlankCatalogue* catalogue = Catalogue(false);
    if (!catalogue) return {};
    // Only the merge knows which answers do not fit their blanks. Its pass raised nothing new
    // (the pass has just run): its reports are kept back, and so are the print-outs it rebuilds.
    MergeState state;
    std::string document;
    bool merged = false;
    {
        ErrorRecorder quiet;
        const PrintFolders printFolders{settings_->Get().rtfFolder, folders_.datFolder};
        try {
            merged = PrintSelectedForms(Answers(), Sheets(), state, printFolders, rows,
                                        FileNamePart(ClientFileName()).toStdString(), document);
        } catch (const std::exception&) {
            merged = false;
        }
    }
    std::vector<Blank> found;
    if (!merged) return found;
    for (Blank b : TooLongAnswers(Answers(), state, rows, catalogue)) {
        b.label = "Too long, prints REDUCE TEXT: " + (b.label.empty() ? "field " + std::to_string(b.where.field) : b.label);
        found.push_back(std::move(b));
    }
    return found;
}

void TfrmMain::JumpToAnswer(const FieldRef& source) {
    if (source.page < 0 || source.page >= kPageCount) return;
    if (source.page != 1 && source.copy >= Answers().PgCt(source.page)) return;
    if (source.page != page_.page || source.copy != page_.copy) DisplayAPage(source.page * 100 + source.copy);
    activateWindow();
    raise();
    for (QWidget* w : pnlMainForm_->findChildren<QWidget*>()) {
        if (!w->property("tag").isValid() || !w->isEnabled() || w->focusPolicy() == Qt::NoFocus) continue;
        if (TagOf(w) % 1000 != source.field) continue;
        w->setFocus(Qt::OtherFocusReason);
        VertScrollBox1_->ensureWidgetVisible(w);
        break;
    }
}

} // namespace tlw::gui
