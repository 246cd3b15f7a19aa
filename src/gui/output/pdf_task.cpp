#include "output/pdf_task.h"

#include "output/pdf_export.h"
#include "output/warm_office_service.h"
#include "run_process.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

namespace tlw::gui {

PdfTask::PdfTask(const QString& document, const QString& pdf, bool pdfa, QObject* parent,
                 std::chrono::milliseconds limit)
    : QObject(parent), pdf_(pdf) {
    PdfOptions options;
    options.pdfa = pdfa;
    options.limit = limit;
    options.warm = WarmConversion(limit, &cancel_);  // the warm office first, when it runs
    const std::vector<PdfJob> jobs = {{document.toStdString(), pdf.toStdString()}};
    worker_ = std::thread([this, jobs, options] {
        std::vector<ErrorReport> failures;
        const auto written = ConvertToPdf(jobs, options, process::Runner(&cancel_), &failures);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            workerSucceeded_ = !written.empty() && written[0];
            workerFailures_ = std::move(failures);
        }
        workerDone_ = true;
    });
    // The window thread looks for the end of the work itself: nothing is handed across threads
    // but the result, under the lock.
    poll_ = new QTimer(this);
    poll_->setInterval(50);
    connect(poll_, &QTimer::timeout, this, [this] {
        if (workerDone_) Deliver();
    });
    poll_->start();
}

PdfTask::~PdfTask() {
    cancel_ = true;
    if (worker_.joinable()) worker_.join();
}

void PdfTask::Cancel() { cancel_ = true; }

void PdfTask::Deliver() {
    if (!running_) return;
    poll_->stop();
    if (worker_.joinable()) worker_.join();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        succeeded_ = workerSucceeded_;
        failures_ = workerFailures_;
    }
    running_ = false;
    emit finished();
}

void PdfTask::Wait() {
    while (!workerDone_) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(10);
    }
    Deliver();
}

} // namespace tlw::gui
