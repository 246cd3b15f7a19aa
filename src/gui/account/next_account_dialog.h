// Start Next Account: the summary of everything the new client will hold differently from the
// open one, before anything is made. Create accepts, Cancel changes nothing. Unticking
// "Remove time and services of the closed period" plans again.
#pragma once

#include "account/next_account.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;
class QTreeWidget;

namespace tlw::gui {

class TfrmNextAccount : public QDialog {
    Q_OBJECT
public:
    using Planner = std::function<NextAccountPlan(const NextAccountOptions&)>;
    // `ward` describes the old client for the heading; `hasFile`: the open client has a file
    // (an untitled one has none to leave unchanged).
    TfrmNextAccount(QWidget* parent, QString ward, Planner planner, bool hasFile = true);

    const NextAccountPlan& Plan() const { return plan_; }
    NextAccountOptions Options() const;

    QLabel* lblHeading = nullptr;
    QCheckBox* cbxRemoveClosedTime = nullptr;
    QTreeWidget* tvwChanges = nullptr;
    QPushButton* btnCreate = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    void Replan();
    QString ward_;
    Planner planner_;
    bool hasFile_ = true;
    NextAccountPlan plan_;
};

} // namespace tlw::gui
