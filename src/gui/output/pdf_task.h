// A print document converted to PDF in the background: the office program runs on a worker
// thread while the window stays responsive, and the conversion can be cancelled. Reports are
// collected and shown by the caller on the user-interface thread.
#pragma once

#include "errors/report_error.h"

#include <QObject>
#include <QString>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace tlw::gui {

class PdfTask : public QObject {
    Q_OBJECT
public:
    // Starts converting the RTF document into the PDF file (PDF/A-2b when pdfa).
    PdfTask(const QString& document, const QString& pdf, bool pdfa, QObject* parent = nullptr,
            std::chrono::milliseconds limit = std::chrono::seconds(120));
    ~PdfTask() override;  // cancels a conversion still running and waits for it

    void Cancel();
    bool Running() const { return running_; }
    bool Succeeded() const { return succeeded_; }
    bool Cancelled() const { return cancel_; }
    const std::vector<ErrorReport>& Failures() const { return failures_; }
    const QString& Pdf() const { return pdf_; }
    // Waits, handling events, until the conversion ends (tests and closing).
    void Wait();

signals:
    void finished();

private:
    QString pdf_;
    std::atomic<bool> cancel_{false};
    std::atomic<bool> running_{true};
    bool succeeded_ = false;
    std::vector<ErrorReport> failures_;
    std::thread worker_;
};

} // namespace tlw::gui
