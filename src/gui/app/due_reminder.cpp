// The start-up reminder of the accounts due: the client folder's caseload read in the
// background, and when accounts are overdue or due within 30 days, a bar below the page says
// how many ("2 accounts overdue, 3 due within 30 days") with a button that opens the Clients
// list sorted by due date. It never blocks the window, shows at most once a day, and can be
// turned off in Preferences.
#include "app/main_window.h"

#include "caseload/caseload.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstdio>

namespace tlw::gui {

namespace {

std::string DayStamp(const Date& d) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d.year, d.month, d.day);
    return buf;
}

} // namespace

void TfrmMain::StartDueReminder() {
    const ProgramSettings& program = settings_->Program();
    if (!program.dueReminder) return;
    const Date today = Today();
    if (program.dueReminderShown == DayStamp(today)) return;
    if (dueReader_.joinable()) return;
    const std::string folder = settings_->Get().clientFolder;
    const int days = program.accountDueDays;
    QPointer<TfrmMain> self(this);
    dueReader_ = std::thread([self, folder, days, today] {
        int overdue = 0, soon = 0;
        for (const CaseloadEntry& e : ReadCaseload(folder, days, today)) {
            overdue += e.problem.empty() && e.due.status == DueStatus::Overdue;
            soon += e.problem.empty() && e.due.status == DueStatus::Soon;
        }
        QMetaObject::invokeMethod(
            qApp, [self, overdue, soon, today] {
                if (self) self->ShowDueReminder(overdue, soon, today);
            },
            Qt::QueuedConnection);
    });
}

void TfrmMain::ShowDueReminder(int overdue, int soon, const Date& today) {
    if (dueReader_.joinable()) dueReader_.join();
    const std::string text = DueReminderText(overdue, soon);
    if (text.empty()) return;
    if (!dueBar_) {
        dueBar_ = new QFrame(ReportBar()->parentWidget());
        dueBar_->setObjectName("DueBar");
        dueBar_->setFrameShape(QFrame::StyledPanel);
        auto* row = new QHBoxLayout(dueBar_);
        row->setContentsMargins(8, 4, 4, 4);
        dueBarText_ = new QLabel(dueBar_);
        dueBarText_->setObjectName("DueBarText");
        dueBarText_->setWordWrap(true);
        // No letter of its own: the page's labels own the Alt letters; Ctrl+L opens the same list.
        auto* show = new QPushButton("Show Due Accounts", dueBar_);
        show->setObjectName("DueBarShow");
        show->setToolTip("Open the Clients list sorted by the date each account is due (Ctrl+L)");
        connect(show, &QPushButton::clicked, this, [this] {
            dueBar_->hide();
            ClientsClick();
            if (caseload_) caseload_->SortByDueDate();
        });
        auto* close = new QToolButton(dueBar_);
        close->setObjectName("DueBarClose");
        close->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
        close->setToolTip("Close this message");
        close->setAccessibleName("Close message");
        close->setAutoRaise(true);
        connect(close, &QToolButton::clicked, this, [this] { dueBar_->hide(); });
        row->addWidget(dueBarText_, 1);
        row->addWidget(show);
        row->addWidget(close);
        // Below the page, beside the report bar: nothing moves under the pointer.
        if (auto* box = qobject_cast<QBoxLayout*>(ReportBar()->parentWidget()->layout()))
            box->insertWidget(box->indexOf(ReportBar()) + 1, dueBar_);
    }
    const QString said = QString::fromStdString(text) + ". Clients (Ctrl+L) lists them by due date.";
    dueBarText_->setText(said);
    dueBar_->setAccessibleName(said);
    dueBar_->show();
    settings_->ChangeProgram([&](ProgramSettings& p) { p.dueReminderShown = DayStamp(today); });
}

} // namespace tlw::gui
