// Clients: the office's caseload, every client file of the client folder (and its subfolders
// one level down) with its ward, case, county, kind, account and period, when it was saved
// and who has it open. The files are read on a worker thread so that the window opens at
// once; the list follows the folder (a file saved by another program appears or updates
// within a few seconds). Sort by any column, filter as you type, open with Enter or a
// double-click.
#pragma once

#include "caseload/caseload.h"

#include <QWidget>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

class QFileSystemWatcher;
class QPushButton;
class QLabel;
class QLineEdit;
class QSortFilterProxyModel;
class QStandardItemModel;
class QTableView;
class QTimer;

namespace tlw::gui {

class UserPrompts;

class TfrmCaseload : public QWidget {
    Q_OBJECT
public:
    // `open` is called with the path the user chose (the main window's Open, with its
    // questions).
    TfrmCaseload(QWidget* parent, QString folder, std::function<void(const QString&)> open);
    ~TfrmCaseload() override;

    // Reads the folder again (in the background).
    void Reload();
    // Accounts are due this many days after their period ends (the program's setting); the
    // list's due dates follow at once. The calendar's reminder comes `alarmDays` before.
    void SetDueDays(int days, int alarmDays);
    // The questions of Export Calendar and Export List (where to save; what failed).
    void SetPrompts(UserPrompts* prompts) { prompts_ = prompts; }
    // Writes the calendar of the accounts due (iCalendar) or the list (CSV) of the clients the
    // list holds; false, after saying why, when it cannot.
    bool ExportCalendar(const QString& path);
    bool ExportList(const QString& path);
    // The list sorted by due date, as it opens (the start-up reminder's button).
    void SortByDueDate();
    const QString& Folder() const { return folder_; }
    // The paths in the order the list shows them now (filtered and sorted).
    QStringList ShownFiles() const;
    // The entry shown on a row, for tests.
    int ShownCount() const;
    bool Loading() const { return loading_; }

    QLineEdit* edtFilter = nullptr;
    QTableView* grdClients = nullptr;
    QLabel* lblStatus = nullptr;
    QPushButton* btnExportCalendar = nullptr;
    QPushButton* btnExportList = nullptr;

signals:
    // The list has been read and shown.
    void Loaded();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Show(std::vector<CaseloadEntry> entries);
    void OpenCurrent();
    void WatchFolders();
    void UpdateStatus();
    void AskAndExport(bool calendar);

    QString folder_;
    std::function<void(const QString&)> open_;
    QStandardItemModel* model_ = nullptr;
    QSortFilterProxyModel* proxy_ = nullptr;
    QFileSystemWatcher* watcher_ = nullptr;
    QTimer* settle_ = nullptr;
    std::thread worker_;
    std::shared_ptr<std::atomic<bool>> alive_;
    bool loading_ = false;
    bool again_ = false;  // the folder changed while it was being read
    int generation_ = 0;
    bool columnsSized_ = false;  // the columns have had their widths once
    std::vector<CaseloadEntry> entries_;  // as last read
    int dueDays_ = 60;
    int alarmDays_ = 14;
    UserPrompts* prompts_ = nullptr;
};

} // namespace tlw::gui
