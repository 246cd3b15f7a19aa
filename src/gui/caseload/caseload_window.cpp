/*
 * Shows every client file of a folder in a sortable, filterable table. The files are read on a
 * worker thread that hands its entries back to the GUI thread through a queued call to Show. Show
 * rebuilds the item model, keeps the selection, sizes the columns, re-arms the watcher, and starts
 * one more Reload if a change came in meanwhile. CaseloadProxy sits between the model and the
 * table, filtering on plain text and keeping unreadable files last. A shared alive flag lets the
 * thread stop early and drop its result once the window is destroyed.
 */
#include "caseload/caseload_window.h"

#include "prompts/user_prompts.h"
#include "caseload/calendar.h"
#include "display/page_colours.h"
#include "files/atomic_file.h"

#include <QApplication>
#include <QDir>
#include <QFontMetrics>
#include <QFileSystemWatcher>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QMetaObject>
#include <QPointer>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <ctime>

namespace tlw::gui {
namespace {

// Every cell of a row carries the file's full path under this role, so an index of any column, in
// the model or the proxy, leads back to its file.
constexpr int kPathRole = Qt::UserRole + 1;
// The value the proxy sorts by (set with setSortRole), so dates and statuses need not sort by
// their displayed text.
constexpr int kSortRole = Qt::UserRole + 2;
constexpr int kDamagedRole = Qt::UserRole + 3;  // a file that could not be read
// The column of the due date, used for the opening sort and by SortByDueDate.
constexpr int kDueColumn = static_cast<int>(CaseloadColumn::AccountDue);

// How a due date sorts: by the date, the clients without one after every date.
qlonglong DueKey(const CaseloadEntry& e) { return e.due.due ? e.due.due->Serial() : 10'000'000; }

// The list's filter and order: the filter is plain text found in any column (never a
// pattern), and the files that could not be read stand last in either order, by file name.
class CaseloadProxy : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    // Re-runs filterAcceptsRow over every row at once, so the table follows each keystroke.
    void SetFilterText(const QString& text) {
        text_ = text;
        invalidateFilter();
    }

protected:
    // Accepts a row when the display text of any of its cells contains the filter, ignoring case;
    // an empty filter accepts every row.
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
        if (text_.isEmpty()) return true;
        for (int c = 0; c < sourceModel()->columnCount(parent); ++c)
            if (sourceModel()->index(row, c, parent).data().toString().contains(text_, Qt::CaseInsensitive)) return true;
        return false;
    }
    // Qt runs a descending sort by calling this with the arguments swapped. The result is
    // therefore flipped here for descending order, so a damaged row lands last either way. For
    // example, descending with the left row damaged and the right one readable: (false == false)
    // is true, and the swapped use puts the damaged row after the readable one.
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override {
        const bool leftDamaged = left.data(kDamagedRole).toBool(), rightDamaged = right.data(kDamagedRole).toBool();
        if (leftDamaged != rightDamaged) return (sortOrder() == Qt::AscendingOrder) == rightDamaged;
        // Two damaged rows compare by path, again flipped for descending, so they stand in
        // ascending file order in both sort orders.
        if (leftDamaged) {
            const QString a = left.data(kPathRole).toString(), b = right.data(kPathRole).toString();
            const int byName = a.compare(b, Qt::CaseInsensitive);
            return sortOrder() == Qt::AscendingOrder ? byName < 0 : byName > 0;
        }
        // Readable rows compare by their kSortRole data, case-insensitively where it is text.
        return QSortFilterProxyModel::lessThan(left, right);
    }

private:
    QString text_;
};

} // namespace

// Builds the filter box, the table over the proxy, the status line and the export buttons, then
// the watcher and the settle timer, and starts the first read. WA_DeleteOnClose makes closing the
// window destroy it, which runs the destructor that waits for the worker.
TfrmCaseload::TfrmCaseload(QWidget* parent, QString folder, std::function<void(const QString&)> open)
    : QWidget(parent, Qt::Window), folder_(std::move(folder)), open_(std::move(open)),
      alive_(std::make_shared<std::atomic<bool>>(true)) {
    setObjectName("frmCaseload");
    setWindowTitle("Clients - " + QDir::toNativeSeparators(folder_));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);

    auto* filterLabel = new QLabel("&Filter:", this);
    edtFilter = new QLineEdit(this);
    edtFilter->setObjectName("edtFilter");
    edtFilter->setPlaceholderText("type part of a ward's name, a case number, a county…");
    edtFilter->setClearButtonEnabled(true);
    filterLabel->setBuddy(edtFilter);
    auto* top = new QHBoxLayout;
    top->addWidget(filterLabel);
    top->addWidget(edtFilter, 1);
    layout->addLayout(top);

    model_ = new QStandardItemModel(this);
    QStringList headings;
    for (const std::string& h : CaseloadHeadings()) headings << QString::fromStdString(h);
    model_->setHorizontalHeaderLabels(headings);
    proxy_ = new CaseloadProxy(this);
    proxy_->setSourceModel(model_);
    proxy_->setSortRole(kSortRole);
    proxy_->setSortCaseSensitivity(Qt::CaseInsensitive);

    grdClients = new QTableView(this);
    // The arrow keys choose a client; Tab leaves the list for the filter and the buttons.
    grdClients->setTabKeyNavigation(false);
    grdClients->setObjectName("grdClients");
    grdClients->setAccessibleName("Client files");
    grdClients->setModel(proxy_);
    grdClients->setSortingEnabled(true);
    // The accounts due soonest first.
    grdClients->sortByColumn(kDueColumn, Qt::AscendingOrder);
    grdClients->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdClients->setSelectionMode(QAbstractItemView::SingleSelection);
    grdClients->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdClients->setAlternatingRowColors(true);
    grdClients->setWordWrap(false);
    grdClients->verticalHeader()->hide();
    grdClients->horizontalHeader()->setStretchLastSection(true);
    // Both widgets pass their key presses through eventFilter, for Enter, Escape and the arrow
    // keys.
    grdClients->installEventFilter(this);
    edtFilter->installEventFilter(this);
    layout->addWidget(grdClients, 1);
    filterLabel->setBuddy(edtFilter);

    auto* bottom = new QHBoxLayout;
    lblStatus = new QLabel(this);
    lblStatus->setObjectName("lblStatus");
    lblStatus->setWordWrap(true);
    bottom->addWidget(lblStatus, 1);
    btnExportCalendar = new QPushButton("Export &Calendar…", this);
    btnExportCalendar->setObjectName("btnExportCalendar");
    btnExportCalendar->setToolTip("Save the accounts due as a calendar file (iCalendar) for your calendar program");
    btnExportList = new QPushButton("Export Li&st…", this);
    btnExportList->setObjectName("btnExportList");
    btnExportList->setToolTip("Save the list as a CSV file for a spreadsheet");
    bottom->addWidget(btnExportCalendar);
    bottom->addWidget(btnExportList);
    layout->addLayout(bottom);
    connect(btnExportCalendar, &QPushButton::clicked, this, [this] { AskAndExport(true); });
    connect(btnExportList, &QPushButton::clicked, this, [this] { AskAndExport(false); });

    connect(edtFilter, &QLineEdit::textChanged, this, [this](const QString& text) {
        // The proxy created above is always a CaseloadProxy, which makes this cast hold.
        static_cast<CaseloadProxy*>(proxy_)->SetFilterText(text);
        // The selection follows the filter: the top match is the one Enter opens.
        if (proxy_->rowCount() > 0) grdClients->selectRow(0);
        else grdClients->setCurrentIndex({});
        UpdateStatus();
    });
    connect(grdClients, &QTableView::doubleClicked, this, [this] { OpenCurrent(); });

    watcher_ = new QFileSystemWatcher(this);
    settle_ = new QTimer(this);
    settle_->setSingleShot(true);
    settle_->setInterval(400);  // a save writes a temporary file and renames it: wait for it to settle
    connect(settle_, &QTimer::timeout, this, [this] { Reload(); });
    // Each change restarts the single-shot timer, so a burst of changes yields one Reload 400 ms
    // after the last of them.
    connect(watcher_, &QFileSystemWatcher::directoryChanged, this, [this] { settle_->start(); });
    connect(watcher_, &QFileSystemWatcher::fileChanged, this, [this] { settle_->start(); });

    resize(1100, 520);
    Reload();
}

// The flag is cleared first so the worker stops at its next file and drops its result; the join
// then keeps the thread from running on after the window's members are gone.
TfrmCaseload::~TfrmCaseload() {
    *alive_ = false;
    if (worker_.joinable()) worker_.join();
}

// Only one read runs at a time. A Reload during a read just sets again_, and Show starts the next
// read when the current one lands.
void TfrmCaseload::Reload() {
    if (loading_) {
        again_ = true;
        return;
    }
    loading_ = true;
    again_ = false;
    // With rows already shown, the current status text is kept, so a refresh does not blank the
    // line.
    lblStatus->setText(model_->rowCount() ? lblStatus->text() : "Reading the client files…");
    // The previous thread is joined before a new one is assigned, because assigning to a joinable
    // std::thread terminates the program.
    if (worker_.joinable()) worker_.join();
    const std::string folder = folder_.toStdString();
    // The QPointer is checked on the GUI thread and becomes null if the window was deleted; the
    // copied flag covers the thread's own checks.
    QPointer<TfrmCaseload> self(this);
    auto alive = alive_;
    worker_ = std::thread([self, alive, folder] {
        std::vector<CaseloadEntry> entries;
        for (const std::string& path : ListClientFiles(folder)) {
            // The flag is checked before each file, so a closing window does not wait for the
            // whole folder to be read.
            if (!*alive) return;
            entries.push_back(ReadCaseloadEntry(path));
        }
        if (!*alive) return;
        // The entries move into a call queued to qApp's thread (the GUI thread). That call reaches
        // Show only if the window still exists and has not started closing.
        QMetaObject::invokeMethod(
            qApp, [self, alive, entries = std::move(entries)]() mutable {
                if (*alive && self) self->Show(std::move(entries));
            },
            Qt::QueuedConnection);
    });
}

// The alarm days only matter at export, so they are stored without a redisplay. A change of due
// days recomputes from the last entries through Show; during a read, the pending Show picks up the
// new value itself.
void TfrmCaseload::SetDueDays(int days, int alarmDays) {
    alarmDays_ = alarmDays;
    if (days == dueDays_) return;
    dueDays_ = days;
    if (!loading_ && !entries_.empty()) Show(entries_);
}

// Makes the due-date column the sort column again, ascending, whatever the user clicked.
void TfrmCaseload::SortByDueDate() { grdClients->sortByColumn(kDueColumn, Qt::AscendingOrder); }

// Does nothing without prompts. A cancelled save dialog gives an empty optional and nothing is
// written. After a successful write the status line names the file until the next UpdateStatus.
void TfrmCaseload::AskAndExport(bool calendar) {
    if (!prompts_) return;
    FileDialogRequest request;
    request.title = calendar ? "Export Calendar" : "Export List";
    request.folder = folder_;
    request.fileName = calendar ? "Accounts due.ics" : "Clients.csv";
    request.filter = calendar ? "Calendar files (*.ics)" : "CSV files (*.csv)";
    request.defaultSuffix = calendar ? "ics" : "csv";
    const std::optional<QString> path = prompts_->SaveFileName(this, request);
    if (!path) return;
    if (calendar ? ExportCalendar(*path) : ExportList(*path))
        lblStatus->setText(QString("Saved %1.").arg(QDir::toNativeSeparators(*path)));
}

// Only readable entries go into the calendar, with the due dates Show last computed, and the
// current time is passed to DueCalendar. The file is written through WriteFileAtomically, and a
// failure is reported through the prompts when they are set.
bool TfrmCaseload::ExportCalendar(const QString& path) {
    std::vector<DueAccount> due;
    for (const CaseloadEntry& e : entries_)
        if (e.problem.empty()) due.push_back(DueAccountOf(e));
    std::string error;
    if (WriteFileAtomically(path.toStdString(), DueCalendar(due, alarmDays_, std::time(nullptr)), &error)) return true;
    if (prompts_) prompts_->Warn(this, "Export Calendar", QString::fromStdString(error));
    return false;
}

// Exports only the rows the filter shows, in the table's current order, by matching each shown
// path back to its entry in entries_.
bool TfrmCaseload::ExportList(const QString& path) {
    std::vector<CaseloadEntry> shown;
    for (const QString& file : ShownFiles())
        for (const CaseloadEntry& e : entries_)
            if (QString::fromStdString(e.path) == file) shown.push_back(e);
    std::string error;
    if (WriteFileAtomically(path.toStdString(), CaseloadCsv(shown), &error)) return true;
    if (prompts_) prompts_->Warn(this, "Export List", QString::fromStdString(error));
    return false;
}

// Runs on the GUI thread with a finished read, either from the worker's queued call or from
// SetDueDays.
void TfrmCaseload::Show(std::vector<CaseloadEntry> entries) {
    loading_ = false;
    // Due dates are computed here, from today and dueDays_, rather than on the worker, so
    // SetDueDays can redo them from entries_ without reading any file.
    SetDueDates(entries, dueDays_, Today());
    entries_ = entries;
    // The selection is kept across a refresh.
    QString selected;
    // The selection is remembered by path, because the rows are about to be rebuilt.
    const QModelIndex current = grdClients->currentIndex();
    if (current.isValid()) selected = current.data(kPathRole).toString();

    // Emptying the model also drops the view's selection and current index.
    model_->removeRows(0, model_->rowCount());
    for (const CaseloadEntry& e : entries) {
        QList<QStandardItem*> row;
        for (int c = 0; c < static_cast<int>(CaseloadColumn::kCount); ++c) {
            const auto column = static_cast<CaseloadColumn>(c);
            QString text = QString::fromStdString(CaseloadCell(e, column));
            // The file, as found under the client folder; its full path in the tip.
            if (column == CaseloadColumn::File) text = QDir(folder_).relativeFilePath(text);
            auto* item = new QStandardItem(text);
            if (column == CaseloadColumn::File) item->setToolTip(QString::fromStdString(e.path));
            // Every column gets the path, so any selected cell identifies its file.
            item->setData(QString::fromStdString(e.path), kPathRole);
            // Dates sort by time, not by their text; a status by how soon it is due.
            if (column == CaseloadColumn::Saved) item->setData(static_cast<qlonglong>(e.saved), kSortRole);
            else if (column == CaseloadColumn::AccountDue || column == CaseloadColumn::Status)
                item->setData(DueKey(e), kSortRole);
            else item->setData(item->text(), kSortRole);
            // The status is said in words; overdue and soon are also bold, overdue in the
            // colour the list gives a warning (readable in the dark and high-contrast schemes).
            if (column == CaseloadColumn::Status && e.problem.empty()) {
                if (e.due.status == DueStatus::Overdue || e.due.status == DueStatus::Soon) {
                    QFont bold = grdClients->font();
                    bold.setBold(true);
                    item->setFont(bold);
                }
                if (e.due.status == DueStatus::Overdue) item->setForeground(CurrentPageColours().damagedText);
                if (e.due.due)
                    item->setToolTip(QString("Due %1, %2 days after the period's end").arg(
                        QString::fromStdString(CaseloadCell(e, CaseloadColumn::AccountDue))).arg(dueDays_));
            }
            // Every cell of an unreadable row is drawn in the warning colour and flagged, which
            // lets lessThan keep the row last.
            if (!e.problem.empty()) {
                item->setForeground(CurrentPageColours().damagedText);
                item->setData(true, kDamagedRole);
            }
            if (!e.problem.empty() && column == CaseloadColumn::Ward) item->setToolTip(QString::fromStdString(e.problem));
            row << item;
        }
        model_->appendRow(row);
    }
    // The columns are as wide as the widest text of every client (not only those the filter
    // shows), at most 320 pixels, and never narrower than before: filtering and refreshing
    // leave them where the user's eye is.
    const QFontMetrics metrics(grdClients->font());
    for (int c = 0; c < model_->columnCount(); ++c) {
        // The header is measured with the header's own font and the cells with the table's font.
        // For example, a heading of 80 px gives 104; a longest cell of 400 px gives 416, capped at
        // 320; a column already 350 px wide from an earlier pass stays at 350.
        int width = QFontMetrics(grdClients->horizontalHeader()->font()).horizontalAdvance(model_->headerData(c, Qt::Horizontal).toString()) + 24;
        for (int r = 0; r < model_->rowCount(); ++r) width = std::max(width, metrics.horizontalAdvance(model_->item(r, c)->text()) + 16);
        grdClients->setColumnWidth(c, std::max(std::min(width, 320), columnsSized_ ? grdClients->columnWidth(c) : 0));
    }
    // After the first pass, widths only grow, as the max above shows.
    columnsSized_ = true;
    // If the remembered file is gone or filtered out, nothing is selected; only a window that had
    // no current row selects the top row.
    if (!selected.isEmpty()) {
        for (int r = 0; r < proxy_->rowCount(); ++r) {
            if (proxy_->index(r, 0).data(kPathRole).toString() == selected) {
                grdClients->selectRow(r);
                break;
            }
        }
    } else if (proxy_->rowCount() > 0) {
        grdClients->selectRow(0);
    }
    // Called after the model is filled, since the watched files are taken from its rows.
    WatchFolders();
    UpdateStatus();
    emit Loaded();
    // A change that arrived during the read is read now, after this result is shown.
    if (again_) Reload();
}

// Every watched path is replaced each time, so files gone from the list stop being watched and new
// ones start.
void TfrmCaseload::WatchFolders() {
    // The folders the list is read from and the files listed: a file replaced by a save is a
    // new file.
    QStringList paths;
    for (const std::string& f : ListCaseloadFolders(folder_.toStdString())) paths << QString::fromStdString(f);
    // Column 0's path stands for the row; every cell of the row carries the same one.
    for (int r = 0; r < model_->rowCount(); ++r) paths << model_->item(r, 0)->data(kPathRole).toString();
    // Every path is removed first, because adding a path that is already watched would fail
    // silently and leave stale entries otherwise mixed in.
    const QStringList old = watcher_->directories() + watcher_->files();
    if (!old.isEmpty()) watcher_->removePaths(old);
    watcher_->addPaths(paths);
}

// With 12 files and 3 matching "smith", the line reads: 3 of 12 client files match "smith" in the
// folder. When the model holds exactly one file, the text is "1 client file" even while filtered.
void TfrmCaseload::UpdateStatus() {
    const int all = model_->rowCount();
    const int shown = proxy_->rowCount();
    QString text = all == shown ? QString("%1 client files").arg(all)
                                : QString("%1 of %2 client files match \"%3\"").arg(shown).arg(all).arg(edtFilter->text());
    if (all == 1) text = "1 client file";
    // The overdue and soon counts cover every readable entry, not only the rows the filter shows.
    int overdue = 0, soon = 0;
    for (const CaseloadEntry& e : entries_) {
        overdue += e.problem.empty() && e.due.status == DueStatus::Overdue;
        soon += e.problem.empty() && e.due.status == DueStatus::Soon;
    }
    const std::string due = DueReminderText(overdue, soon);
    lblStatus->setText(text + " in " + QDir::toNativeSeparators(folder_) + "." +
                       (due.empty() ? QString() : " " + QString::fromStdString(due) + ".") +
                       " Enter or a double-click opens a client.");
}

QStringList TfrmCaseload::ShownFiles() const {
    QStringList files;
    for (int r = 0; r < proxy_->rowCount(); ++r) files << proxy_->index(r, 0).data(kPathRole).toString();
    return files;
}

int TfrmCaseload::ShownCount() const { return proxy_->rowCount(); }

// With no current row, a filter that leaves exactly one row opens that row; otherwise nothing
// happens without a current row.
void TfrmCaseload::OpenCurrent() {
    QModelIndex index = grdClients->currentIndex();
    if (!index.isValid() && proxy_->rowCount() == 1) index = proxy_->index(0, 0);
    if (!index.isValid()) return;
    const QString path = index.data(kPathRole).toString();
    if (open_) open_(path);
}

// Enter opens the current client from both the list and the filter box. Escape closes the window,
// which also deletes it.
bool TfrmCaseload::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            OpenCurrent();
            return true;
        }
        // From the filter, the arrows move through the list.
        if (watched == edtFilter && (key->key() == Qt::Key_Down || key->key() == Qt::Key_Up)) {
            grdClients->setFocus();
            const int row = grdClients->currentIndex().isValid() ? grdClients->currentIndex().row() : -1;
            // Up and Down move one row from the current one and are clamped to the list. For
            // example, from no current row (-1), Down picks row 0 and Up also clamps to 0; on the
            // last row, Down stays there.
            const int next = std::clamp(row + (key->key() == Qt::Key_Down ? 1 : -1), 0, std::max(0, proxy_->rowCount() - 1));
            if (proxy_->rowCount() > 0) grdClients->selectRow(next);
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            close();
            return true;
        }
    }
    // Every other event goes on as usual.
    return QWidget::eventFilter(watched, event);
}

} // namespace tlw::gui
