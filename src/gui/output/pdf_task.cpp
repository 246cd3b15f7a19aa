#include "output/pdf_task.h"

#include "output/pdf_export.h"
#include "run_process.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>

namespace tlw::gui {

PdfTask::PdfTask(const QString& document, const QString& pdf, bool pdfa, QObject* parent,
                 std::chrono::milliseconds limit)
    : QObject(parent), pdf_(pdf) {
    PdfOptions options;
    options.pdfa = pdfa;
    options.limit = limit;
    const std::vector<PdfJob> jobs = {{document.toStdString(), pdf.toStdString()}};
    worker_ = std::thread([this, jobs, options] {
        std::vector<ErrorReport> failures;
        const auto written = ConvertToPdf(jobs, options, process::Runner(&cancel_), &failures);
        const bool ok = !written.empty() && written[0];
        // Hand the result to the user-interface thread.
        QMetaObject::invokeMethod(
            this,
            [this, ok, failures] {
                succeeded_ = ok;
                failures_ = failures;
                running_ = false;
                emit finished();
            },
            Qt::QueuedConnection);
    });
}

PdfTask::~PdfTask() {
    cancel_ = true;
    if (worker_.joinable()) worker_.join();
}

void PdfTask::Cancel() { cancel_ = true; }

void PdfTask::Wait() {
    while (running_) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(10);
    }
}

} // namespace tlw::gui
