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
    if (!programSettings.dueReminder) return;
    const Date today = Today();
    if (programSettings.dueReminderShown == DayStamp(today)) return;
    if (dueReader_.joinable()) return;
    const std::string folder = settings.clientFolder;
    const int days = programSettings.accountDueDays;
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
    if (!DueBar) {
        DueBar = new QFrame(ReportBar->parentWidget());
        DueBar->setObjectName("DueBar");
        DueBar->setFrameShape(QFrame::StyledPanel);
        auto* row = new QHBoxLayout(DueBar);
        row->setContentsMargins(8, 4, 4, 4);
        DueBarText = new QLabel(DueBar);
        DueBarText->setObjectName("DueBarText");
        DueBarText->setWordWrap(true);
        // No letter of its own: the page's labels own the Alt letters; Ctrl+L opens the same list.
        auto* show = new QPushButton("Show Due Accounts", DueBar);
        show->setObjectName("DueBarShow");
        show->setToolTip("Open the Clients list sorted by the date each account is due (Ctrl+L)");
        connect(show, &QPushButton::clicked, this, [this] {
            DueBar->hide();
            ClientsClick();
            if (caseload_) caseload_->SortByDueDate();
        });
        auto* close = new QToolButton(DueBar);
        close->setObjectName("DueBarClose");
        close->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
        close->setToolTip("Close this message");
        close->setAccessibleName("Close message");
        close->setAutoRaise(true);
        connect(close, &QToolButton::clicked, this, [this] { DueBar->hide(); });
        row->addWidget(DueBarText, 1);
        row->addWidget(show);
        row->addWidget(close);
        // Below the page, beside the report bar: nothing moves under the pointer.
        if (auto* box = qobject_cast<QBoxLayout*>(ReportBar->parentWidget()->layout()))
            box->insertWidget(box->indexOf(ReportBar) + 1, DueBar);
    }
    const QString said = QString::fromStdString(text) + ". Clients (Ctrl+L) lists them by due date.";
    DueBarText->setText(said);
    DueBar->setAccessibleName(said);
    DueBar->show();
    programSettings.dueReminderShown = DayStamp(today);
    SettingsChanged();
}

} // namespace tlw::gui
