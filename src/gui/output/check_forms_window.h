// The list of blanks the chosen forms would print empty, grouped by form, open beside the
// page while the user answers them: Enter or a double-click on a line shows the answer that
// fills it. It is refreshed after every field exit and never takes the focus.
#pragma once

#include "output/blank_check.h"

#include <QDialog>
#include <set>
#include <vector>

class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace tlw::gui {

class TfrmCheckForms : public QDialog {
    Q_OBJECT
public:
    explicit TfrmCheckForms(QWidget* parent = nullptr);

    // The forms the list checks (job-order rows) and what it shows.
    void SetRows(const std::set<int>& rows) { rows_ = rows; }
    const std::set<int>& Rows() const { return rows_; }
    void SetBlanks(const std::vector<Blank>& blanks);
    const std::vector<Blank>& Blanks() const { return blanks_; }
    // The item of a blank (a second-level item), for tests and keyboard use.
    QTreeWidgetItem* ItemOf(const FieldRef& where) const;
    // Shows the answer of a line: emits JumpRequested with its source.
    void Activate(QTreeWidgetItem* item);

    QLabel* lblSummary = nullptr;
    QTreeWidget* tvwBlanks = nullptr;
    QPushButton* cbtnGoTo = nullptr;
    QPushButton* cbtnClose = nullptr;

signals:
    void JumpRequested(tlw::FieldRef source);

private:
    std::set<int> rows_;
    std::vector<Blank> blanks_;
    QString lastSummary_;  // said to assistive technology when it changes
};

} // namespace tlw::gui
