/*
 * Runs ConvertToPdf on a worker thread, sharing only the atomic cancel_ flag, the done flag and
 * the result fields guarded by mutex_. A timer on the window thread checks every 50 ms whether the
 * worker is done. Deliver then joins the worker, copies the results into the public fields and
 * emits finished a single time. The destructor cancels and joins, so destroying the task blocks
 * until the worker ends.
 */
#include "output/pdf_task.h"

#include "output/pdf_export.h"
#include "output/warm_office_service.h"
#include "run_process.h"

#include <QCoreApplication>
#include <algorithm>
#include <QThread>
#include <QTimer>

namespace tlw::gui {

PdfTask::PdfTask(const QString& document, const QString& pdf, bool pdfa, QObject* parent,
                 std::chrono::milliseconds limit)
    : PdfTask(std::vector<PdfJob>{{document.toStdString(), pdf.toStdString()}}, pdfa, parent, limit) {}

PdfTask::PdfTask(std::vector<PdfJob> jobs, bool pdfa, QObject* parent, std::chrono::milliseconds limit)
    : QObject(parent), pdf_(jobs.empty() ? QString() : QString::fromStdString(jobs.front().pdf)) {
    PdfOptions options;
    options.pdfa = pdfa;
    options.limit = limit;
    // The warm conversions and the process runner all receive &cancel_, so Cancel reaches
    // whichever step is running.
    options.warm = WarmConversion(limit, &cancel_);  // the warm office first, when it runs
    options.warmParts = WarmPartsConversion(limit, &cancel_);
    // A PDF written without its bookmarks is still the document; the window says so.
    options.unfinished = [this](const std::string& pdf, const std::string& why) {
        // Guarded by the lock because it writes the same list that Deliver copies on the window
        // thread.
        std::lock_guard<std::mutex> lock(mutex_);
        workerUnfinished_.push_back(QString::fromStdString(pdf + " (" + why + ")"));
    };
    worker_ = std::thread([this, jobs = std::move(jobs), options] {
        std::vector<ErrorReport> failures;
        const auto written = ConvertToPdf(jobs, options, process::Runner(&cancel_), &failures);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // An empty jobs list never counts as success; one failed job out of three makes the
            // whole task fail.
            workerSucceeded_ = !written.empty() && std::all_of(written.begin(), written.end(), [](bool w) { return w; });
            for (size_t i = 0; i < written.size(); ++i)
                if (written[i]) workerWritten_.push_back(QString::fromStdString(jobs[i].pdf));
            workerFailures_ = std::move(failures);
        }
        // Set after the lock is released, so a poll that sees it finds every result field already
        // filled.
        workerDone_ = true;
    });
    // The window thread looks for the end of the work itself: nothing is handed across threads
    // but the result, under the lock.
    poll_ = new QTimer(this);
    // finished is therefore emitted up to about 50 ms after the worker ends.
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
    // running_ makes Deliver run once: when Wait's event loop lets the timer deliver first, Wait's
    // own call returns here.
    if (!running_) return;
    poll_->stop();
    // workerDone_ is already true here, so the join only waits for the thread to return from its
    // lambda.
    if (worker_.joinable()) worker_.join();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        succeeded_ = workerSucceeded_;
        failures_ = workerFailures_;
        written_ = workerWritten_;
        unfinished_ = workerUnfinished_;
    }
    running_ = false;
    emit finished();
}

void PdfTask::Wait() {
    // Handling events during the wait keeps the window painting and lets the poll timer fire, so
    // Deliver may already have run by the time the loop ends.
    while (!workerDone_) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(10);
    }
    Deliver();
}

} // namespace tlw::gui
