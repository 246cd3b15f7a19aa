// A print document converted to PDF in the background: the office program runs on a worker
// thread while the window stays responsive, and the conversion can be cancelled. Reports are
// collected and shown by the caller on the user-interface thread.
#pragma once

#include "errors/report_error.h"
#include "output/pdf_export.h"

#include <QObject>
#include <QString>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

class QTimer;

namespace tlw::gui {

class PdfTask : public QObject {
    Q_OBJECT
public:
    // Starts converting the RTF document into the PDF file (PDF/A-2b when pdfa).
    PdfTask(const QString& document, const QString& pdf, bool pdfa, QObject* parent = nullptr,
            std::chrono::milliseconds limit = std::chrono::seconds(120));
    // Converts every job (one file per form); Succeeded when every PDF was written, Pdf the first.
    PdfTask(std::vector<PdfJob> jobs, bool pdfa, QObject* parent = nullptr,
            std::chrono::milliseconds limit = std::chrono::seconds(120));
    ~PdfTask() override;  // cancels a conversion still running and waits for it

    void Cancel();
    bool Running() const { return running_; }
    bool Succeeded() const { return succeeded_; }
    bool Cancelled() const { return cancel_; }
    const std::vector<ErrorReport>& Failures() const { return failures_; }
    const QString& Pdf() const { return pdf_; }
    // The PDFs written, in the jobs' order.
    const std::vector<QString>& Written() const { return written_; }
    // The PDFs written without their bookmarks, each with the reason.
    const std::vector<QString>& Unfinished() const { return unfinished_; }
    // Waits, handling events, until the conversion ends (tests and closing).
    void Wait();

signals:
    void finished();

private:
    void Deliver();  // on the window thread, once: the result taken over and finished emitted
    QString pdf_;
    std::vector<QString> written_;
    std::vector<QString> workerWritten_;
    std::vector<QString> unfinished_;
    std::vector<QString> workerUnfinished_;
    std::atomic<bool> cancel_{false};
    std::atomic<bool> running_{true};
    bool succeeded_ = false;
    std::vector<ErrorReport> failures_;
    // Written by the worker, read on the window thread.
    std::mutex mutex_;
    std::atomic<bool> workerDone_{false};
    bool workerSucceeded_ = false;
    std::vector<ErrorReport> workerFailures_;
    QTimer* poll_ = nullptr;
    std::thread worker_;
};

} // namespace tlw::gui
