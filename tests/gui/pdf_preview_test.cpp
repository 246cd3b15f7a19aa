// Save as PDF and Print Preview from the window: the job converted in the background, the
// preview's page count and its Save PDF, and a converter that fails or is cancelled.
#include "gui_fixture.h"

#include "calc/recalc.h"
#include "output/pdf_task.h"
#include "output/print_preview.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPdfView>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>

using namespace tlw;
using namespace tlw::gui;
using namespace tlw::gui::testing;

// The tests work in box's folder and answer dialogs through prompts' queued file names. client
// holds the saved client's path, which Start sets.
class PdfPreviewTest : public WindowTest {
    Q_OBJECT

    QString client;

    // The window over the installed layouts and templates, with a saved client.
    void Start() {
        // The queued file name answers the Save As of the untitled client. Clearing dialogs
        // afterwards lets each test count only its own dialogs, such as the single one expected
        // when saving as PDF.
        StartWith(InstalledWithWordProcessor());
        win->Answers().Set(1, 0, 0, "franklin");
        win->Answers().Set(1, 0, 14, "Zoë Müller");
        win->DisplayAPage(100);
        client = box->dir.path() + "/Müller.gd6";
        prompts->fileNames.push_back(client);
        QVERIFY(win->SaveFile());
        prompts->dialogs.clear();  // the Save As of the untitled client
    }
    void Choose(TfrmSelectedForms::Choice choice, bool pdfa = false) {
        // Acts for the user in the form selection dialog: it ticks items 2 and 13, sets PDF/A as
        // asked and presses the button for the choice. Returning true accepts the dialog, and any
        // other choice presses no button.
        prompts->printSelection = [choice, pdfa](TfrmSelectedForms& d) {
            d.SetChecked(2, true);
            d.SetChecked(13, true);
            d.SetPdfA(pdfa);
            if (choice == TfrmSelectedForms::Choice::SavePdf) d.cbtnSavePdfClick();
            if (choice == TfrmSelectedForms::Choice::Preview) d.cbtnPreviewClick();
            return true;
        };
    }
    static int PagesOf(const QString& pdf) {
        QProcess p;
        p.start("pdfinfo", {pdf});
        p.waitForFinished(30000);
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        // Reads pdfinfo's "Pages:" line and gives -1 when that line is missing. A PDF that was
        // never written therefore fails the page comparisons.
        const auto m = QRegularExpression("Pages:\\s+(\\d+)").match(out);
        return m.hasMatch() ? m.captured(1).toInt() : -1;
    }
    static bool HaveLibreOffice() {
        return !QStandardPaths::findExecutable("soffice").isEmpty() && !QStandardPaths::findExecutable("pdfinfo").isEmpty();
    }
    // A stand-in office program that behaves as the script says.
    QString Stub(const QString& body) {
        const QString path = box->dir.path() + "/soffice-stub";
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        // The shebang line lets the system run the script with sh.
        f.write(("#!/bin/sh\n" + body + "\n").toUtf8());
        f.close();
        // Owner-execute permission is needed so the script can be started as a program.
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }

private slots:
    void init() {
        WindowTest::init();
        // TLW_SOFFICE is unset before and after every test, so a script set by one test never
        // reaches the next. In cleanup it is unset before the base cleanup runs.
        qunsetenv("TLW_SOFFICE");
    }
    void cleanup() {
        qunsetenv("TLW_SOFFICE");
        WindowTest::cleanup();
    }

    void saveAsPdfProposesTheClientsNameAndWritesThePdf() {
        if (!HaveLibreOffice()) QSKIP("LibreOffice or poppler missing");
        Start();
        Choose(TfrmSelectedForms::Choice::SavePdf);
        const QString pdf = box->dir.path() + "/out/Müller filing.pdf";
        QDir().mkpath(box->dir.path() + "/out");
        prompts->fileNames.push_back(pdf);
        win->SendToWordProcessor();
        // The only dialog is the PDF's Save As. It opens in the client's folder with the client's
        // base name plus .pdf, even though another name is then chosen.
        QCOMPARE(prompts->dialogs.size(), size_t(1));
        QCOMPARE(prompts->dialogs[0].folder, box->dir.path());
        QCOMPARE(prompts->dialogs[0].fileName, QString("Müller.pdf"));
        // RunningPdf is non-null and the progress widget exists while the background job runs.
        // Wait blocks until the job ends, and processEvents delivers its completion so the status
        // message appears and the progress widget goes.
        QVERIFY(win->RunningPdf());
        QVERIFY(win->findChild<QWidget*>("pdfProgress"));
        win->RunningPdf()->Wait();
        QCoreApplication::processEvents();
        QVERIFY2(prompts->errors.empty(), prompts->errors.empty() ? "" : prompts->errors[0].detail.c_str());
        QVERIFY(QFile::exists(pdf));
        QCOMPARE(win->LastPdfFile(), pdf);
        QVERIFY(win->statusBar()->currentMessage().contains("Müller filing.pdf"));
        QVERIFY(PagesOf(pdf) > 1);
        QVERIFY(!win->findChild<QWidget*>("pdfProgress"));
    }

    void saveAsPdfOneFilePerFormListsTheFilesWritten() {
        if (!HaveLibreOffice()) QSKIP("LibreOffice or poppler missing");
        Start();
        // A case number a file name cannot hold as it is, typed on General Information.
        auto* caseNumber = win->pnlMainForm()->findChild<QLineEdit*>("edtCaseno");
        QVERIFY(caseNumber);
        // The slash cannot appear in a file name. The expected prefix shows it turned into a
        // hyphen, with the space kept.
        caseNumber->setText("2026/GA 7");
        prompts->printSelection = [](TfrmSelectedForms& d) {
            d.SetChecked(2, true);
            d.SetChecked(13, true);
            d.SetPerForm(true);
            d.cbtnSavePdfClick();
            return true;
        };
        const QString folder = box->dir.path() + "/filing";
        QDir().mkpath(folder);
        prompts->chosenFolder = folder;
        QStringList listed;
        // This replaces the run of the dialog that lists the written files: it collects the rows
        // of lstFiles and returns 1 as if accepted.
        prompts->exec = [&listed](QDialog& d) {
            if (auto* list = d.findChild<QListWidget*>("lstFiles"))
                for (int i = 0; i < list->count(); ++i) listed << list->item(i)->text();
            return 1;
        };
        win->SendToWordProcessor();
        QVERIFY(win->RunningPdf());
        win->RunningPdf()->Wait();
        QCoreApplication::processEvents();
        QVERIFY2(prompts->errors.empty(), prompts->errors.empty() ? "" : prompts->errors[0].detail.c_str());
        QStringList names = QDir(folder).entryList(QDir::Files, QDir::Name);
        // Two ticked forms in per-form mode give two files, and the listed rows must match the
        // folder's files in name order.
        QCOMPARE(names.size(), 2);
        for (const QString& n : names) QVERIFY2(n.startsWith("2026-GA 7 "), qPrintable(n));
        QCOMPARE(listed, names);
        // The two files hold the pages of the one-file PDF of the same forms.
        const QString batchPdf = box->dir.path() + "/batch.pdf";
        QProcess batch;
        // The batch program with the same client and items yields the one-file PDF. Its page count
        // must equal the two files' pages added together, with 180 s allowed for the conversion.
        batch.start(TLW_BIN_DIR "/tallowby-batch", {"pdf", client, batchPdf, "--items", "2,13"});
        QVERIFY(batch.waitForFinished(180000));
        QCOMPARE(PagesOf(QDir(folder).filePath(names[0])) + PagesOf(QDir(folder).filePath(names[1])), PagesOf(batchPdf));
    }

    void previewShowsTheJobsPagesAndSavesItsPdf() {
        if (!HaveLibreOffice()) QSKIP("LibreOffice or poppler missing");
        Start();
        Choose(TfrmSelectedForms::Choice::Preview);
        // The message is set beforehand so the check after SendToWordProcessor proves that
        // starting a job clears it.
        win->statusBar()->showMessage("Handed to the word processor: earlier.rtf");
        win->SendToWordProcessor();
        QVERIFY(win->RunningPdf());
        QVERIFY(win->statusBar()->currentMessage().isEmpty());  // not the last hand-off's word
        win->RunningPdf()->Wait();
        QCoreApplication::processEvents();
        QVERIFY2(prompts->errors.empty(), prompts->errors.empty() ? "" : prompts->errors[0].detail.c_str());
        TfrmPrintPreview* preview = win->Preview();
        QVERIFY(preview);
        QVERIFY(preview->isVisible());

        // The same job through the batch program is the oracle for the page count.
        const QString batchPdf = box->dir.path() + "/batch.pdf";
        QProcess batch;
        batch.start(TLW_BIN_DIR "/tallowby-batch", {"pdf", client, batchPdf, "--items", "2,13"});
        QVERIFY(batch.waitForFinished(180000));
        QCOMPARE(batch.exitCode(), 0);
        const int pages = PagesOf(batchPdf);
        QVERIFY(pages > 1);
        QCOMPARE(preview->PageCount(), pages);
        QCOMPARE(preview->lblPages->text(), QString("Page 1 of %1").arg(pages));

        const qreal before = preview->view->zoomFactor();
        preview->ZoomIn();
        // Either a larger zoom factor or a switch to custom zoom mode counts as having zoomed in.
        QVERIFY(preview->view->zoomFactor() > before || preview->view->zoomMode() == QPdfView::ZoomMode::Custom);

        const QString saved = box->dir.path() + "/saved.pdf";
        prompts->fileNames.push_back(saved);
        // Saving from the preview asks for a name again through the queued file name, and still
        // proposes the client's base name.
        QVERIFY(preview->SavePdf());
        QCOMPARE(prompts->dialogs.back().fileName, QString("Müller.pdf"));
        // Said where, in the status bar.
        QVERIFY2(win->statusBar()->currentMessage().contains(saved), qPrintable(win->statusBar()->currentMessage()));
        // The pages have the keys: Page Down turns a page at once.
        QCOMPARE(preview->focusWidget(), static_cast<QWidget*>(preview->view));
        QCOMPARE(PagesOf(saved), pages);

        // Open in Word Processor hands on the job shown.
        QVERIFY(win->LastPrintFile().isEmpty());
        preview->btnOpenWordProcessor->click();
        QVERIFY(QFile::exists(win->LastPrintFile()));
    }

    void aFailingConverterIsReportedAndWritesNothing() {
        Start();
        // TLW_SOFFICE points the window at a script that writes to stderr and exits with 1. The
        // error expected must carry that stderr text in its detail.
        qputenv("TLW_SOFFICE", Stub("echo 'Error: source file could not be loaded' >&2; exit 1").toUtf8());
        Choose(TfrmSelectedForms::Choice::SavePdf);
        const QString pdf = box->dir.path() + "/failed.pdf";
        prompts->fileNames.push_back(pdf);
        win->SendToWordProcessor();
        QVERIFY(win->RunningPdf());
        win->RunningPdf()->Wait();
        QCoreApplication::processEvents();
        QCOMPARE(prompts->ErrorCodes(), std::vector<int>{21510});
        QVERIFY(QString::fromStdString(prompts->errors[0].detail).contains("could not be loaded"));
        QVERIFY(!QFile::exists(pdf));
        // No hidden .tallowby-pdf-* working entries may be left in the client's folder after the
        // failure.
        QCOMPARE(QDir(box->dir.path()).entryList({".tallowby-pdf-*"}, QDir::AllEntries | QDir::Hidden).size(), 0);
    }

    void aPdfWithoutItsBookmarksIsKeptAndNamed() {
        // An office program that writes its PDFs with a cross-reference stream, to which the
        // outline cannot be added.
        Start();
        // The script takes the value after --outdir and the .rtf argument, then writes a tiny PDF
        // under the same base name into that folder. In the printf format, %% prints a single %.
        qputenv("TLW_SOFFICE", Stub(R"(while [ $# -gt 0 ]; do case "$1" in --outdir) out="$2"; shift;; *.rtf) doc="$1";; esac; shift; done
printf '%%PDF-1.7\n1 0 obj\n<</Type/XRef>>\nstream\nendstream\nendobj\nstartxref\n9\n%%%%EOF\n' > "$out/$(basename "$doc" .rtf).pdf")")
                                        .toUtf8());
        Choose(TfrmSelectedForms::Choice::SavePdf);
        const QString pdf = box->dir.path() + "/plain.pdf";
        prompts->fileNames.push_back(pdf);
        win->SendToWordProcessor();
        QVERIFY(win->RunningPdf());
        win->RunningPdf()->Wait();
        QCoreApplication::processEvents();
        QVERIFY2(prompts->errors.empty(), prompts->errors.empty() ? "" : prompts->errors[0].detail.c_str());
        QVERIFY(QFile::exists(pdf));
        // Exactly one notice is expected, and it must name the saved file.
        QCOMPARE(prompts->notices.size(), size_t(1));
        QVERIFY2(prompts->notices[0].contains("bookmarks could not be added") && prompts->notices[0].contains(pdf),
                 qPrintable(prompts->notices[0]));
    }

    void cancelStopsTheConversionAndLeavesNothing() {
        Start();
        // sleep 300 keeps the conversion running far longer than the test, so only the cancel can
        // end it.
        qputenv("TLW_SOFFICE", Stub("sleep 300").toUtf8());
        Choose(TfrmSelectedForms::Choice::SavePdf);
        const QString pdf = box->dir.path() + "/cancelled.pdf";
        prompts->fileNames.push_back(pdf);
        win->SendToWordProcessor();
        QVERIFY(win->RunningPdf());
        // The window still answers while the conversion runs.
        win->DisplayAPage(100);
        auto* cancel = win->findChild<QPushButton*>("btnCancelPdf");
        QVERIFY(cancel);
        cancel->click();
        win->RunningPdf()->Wait();
        QCoreApplication::processEvents();
        // A cancel is not an error: nothing is reported, no PDF is written, the status bar says so
        // and the working entries are removed.
        QVERIFY(prompts->errors.empty());
        QVERIFY(!QFile::exists(pdf));
        QVERIFY(win->statusBar()->currentMessage().contains("cancelled"));
        QCOMPARE(QDir(box->dir.path()).entryList({".tallowby-pdf-*"}, QDir::AllEntries | QDir::Hidden).size(), 0);
    }
};

QTEST_MAIN(PdfPreviewTest)
#include "pdf_preview_test.moc"
