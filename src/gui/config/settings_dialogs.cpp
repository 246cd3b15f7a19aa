/*
 * Builds three small dialogs and holds a table of page heights at scale 1. The preferences dialog
 * shows folder labels whose Change buttons ask through the chooseFolder callback, toolbar boxes
 * that show or hide their toolbar at once, and the due-day, reminder and PDF-author settings. The
 * page-scale dialog is a slider in percent that it reports as a factor. The shrink-font dialog is
 * a list of half-point steps. Every dialog leaves its other values in its public widgets for
 * whoever opened it to read.
 */
#include "config/settings_dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QSlider>
#include <QVBoxLayout>
#include <cmath>

namespace tlw::gui {

// Pages share heights by case; any page number not listed, negatives included, gets 2500.
int PageHeightAtScale1(int page) {
    switch (page) {
    case 0: case 4: return 2350;
    case 1: case 12: return 1650;
    case 2: case 3: return 2200;
    case 5: case 31: case 32: return 1200;
    case 6: case 7: case 13: case 14: return 3200;
    case 8: return 1300;
    case 9: return 1900;
    case 11: return 2400;
    case 15: case 16: return 2100;
    case 30: case 34: return 1800;
    case 33: return 850;
    case 36: return 1000;
    case 37: case 41: return 1500;
    case 39: return 1100;
    case 40: return 2000;
    case 54: return 8450;
    case 55: return 9600;
    default: return 2500;
    }
}

namespace {
// Adds right-aligned Ok and Cancel buttons wired to accept and reject. Ok is the default button,
// so Enter accepts. The caller adds the returned row to its own layout.
QHBoxLayout* OkCancel(QDialog* d, const char* ok = "Ok") {
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    auto* okButton = new QPushButton(ok, d);
    okButton->setObjectName("cbtnOk");
    okButton->setDefault(true);
    auto* cancel = new QPushButton("Cancel", d);
    cancel->setObjectName("cbtnCancel");
    QObject::connect(okButton, &QPushButton::clicked, d, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, d, &QDialog::reject);
    row->addWidget(okButton);
    row->addWidget(cancel);
    return row;
}
} // namespace

TfrmPreferenceDlg::TfrmPreferenceDlg(const QString& clientFolder, const QString& gd5Folder, const QString& tempFolder,
                                     QWidget* iconToolbar, QWidget* labelToolbar, QWidget* parent, bool pageFade)
    : QDialog(parent) {
    setObjectName("frmPreferenceDlg");
    setWindowTitle("TLW6 Preferences");
    setFixedSize(519, 411);
    auto* grid = new QGridLayout(this);
    auto* heading = new QLabel("Set default file locations:", this);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    grid->addWidget(heading, 0, 0, 1, 3);
    // Each row ties a caption, an object name and a starting folder to the member label it
    // creates, so the three folder rows share one loop.
    struct Row {
        const char* caption;
        const char* name;
        QString folder;
        QLabel** label;
    };
    Row rows[] = {{"Client GD6 files:", "lblClientFiles", clientFolder, &lblClientFiles},
                  {"Client GD5 files:", "lblGD5Files", gd5Folder, &lblGD5Files},
                  {"Temporary files:", "lblRTFWorkPath", tempFolder, &lblRTFWorkPath}};
    int r = 1;
    for (Row& row : rows) {
        grid->addWidget(new QLabel(row.caption, this), r, 0);
        *row.label = new QLabel(row.folder, this);
        (*row.label)->setObjectName(row.name);
        (*row.label)->setTextInteractionFlags(Qt::TextSelectableByMouse);
        grid->addWidget(*row.label, r, 1);
        auto* change = new QPushButton("Change", this);
        // Buttons are numbered from 0 in row order, matching the tags FolderLabel and chooseFolder
        // use: 0 for client files, 1 for GD5 files, 2 for temporary files.
        change->setObjectName(QString("btnChange%1").arg(r - 1));
        change->setProperty("tag", r - 1);
        // From "Client GD6 files:", the tip ends in "client gd6 files": the colon is chopped off
        // and the rest lowercased.
        change->setToolTip(QString("Choose another folder for the ") + QString(row.caption).chopped(1).toLower());
        // The tag is copied for the lambda, since r keeps changing after this pass of the loop.
        const int tag = r - 1;
        connect(change, &QPushButton::clicked, this, [this, tag] { ChangeClick(tag); });
        grid->addWidget(change, r, 2);
        ++r;
    }
    cbxShowIconToolBar = new QCheckBox("Show Merrowdale icon toolbar", this);
    cbxShowIconToolBar->setObjectName("cbxShowIconToolBar");
    // Checked only when the toolbar exists and is visible; with a null toolbar the box starts
    // unchecked and toggling it does nothing.
    cbxShowIconToolBar->setChecked(iconToolbar && iconToolbar->isVisible());
    cbxShowLabelToolbar = new QCheckBox("Show Merrowdale label toolbar", this);
    cbxShowLabelToolbar->setObjectName("cbxShowLabelToolbar");
    cbxShowLabelToolbar->setChecked(labelToolbar && labelToolbar->isVisible());
    connect(cbxShowIconToolBar, &QCheckBox::toggled, this, [iconToolbar](bool on) {
        if (iconToolbar) iconToolbar->setVisible(on);
    });
    connect(cbxShowLabelToolbar, &QCheckBox::toggled, this, [labelToolbar](bool on) {
        if (labelToolbar) labelToolbar->setVisible(on);
    });
    grid->addWidget(cbxShowIconToolBar, r++, 0, 1, 3);
    grid->addWidget(cbxShowLabelToolbar, r++, 0, 1, 3);
    cbxPageFade = new QCheckBox("Fade each page in as it is shown", this);
    cbxPageFade->setObjectName("cbxPageFade");
    cbxPageFade->setChecked(pageFade);
    grid->addWidget(cbxPageFade, r++, 0, 1, 3);
    // When the accounts of the caseload are due: courts differ in the days they allow.
    auto* dueRow = new QHBoxLayout;
    auto* dueLabel = new QLabel("&Accounts are due", this);
    spnDueDays = new QSpinBox(this);
    spnDueDays->setObjectName("spnDueDays");
    spnDueDays->setRange(0, 3650);
    // Starts at 60 days, the same value the caseload window starts with, as the alarm days below
    // start at that window's 14.
    spnDueDays->setValue(60);
    spnDueDays->setAccessibleName("Accounts are due this many days after their period ends");
    dueLabel->setBuddy(spnDueDays);
    dueRow->addWidget(dueLabel);
    dueRow->addWidget(spnDueDays);
    dueRow->addWidget(new QLabel("days after their period ends", this));
    dueRow->addStretch(1);
    grid->addLayout(dueRow, r++, 0, 1, 3);
    cbxDueReminder = new QCheckBox("At start, &say which accounts are overdue or due within 30 days", this);
    cbxDueReminder->setObjectName("cbxDueReminder");
    cbxDueReminder->setChecked(true);
    grid->addWidget(cbxDueReminder, r++, 0, 1, 3);
    auto* alarmRow = new QHBoxLayout;
    auto* alarmLabel = new QLabel("The exported calendar &reminds", this);
    spnAlarmDays = new QSpinBox(this);
    spnAlarmDays->setObjectName("spnAlarmDays");
    spnAlarmDays->setRange(0, 365);
    spnAlarmDays->setValue(14);
    spnAlarmDays->setAccessibleName("The exported calendar reminds this many days before an account is due");
    alarmLabel->setBuddy(spnAlarmDays);
    alarmRow->addWidget(alarmLabel);
    alarmRow->addWidget(spnAlarmDays);
    alarmRow->addWidget(new QLabel("days before (0: no reminder)", this));
    alarmRow->addStretch(1);
    grid->addLayout(alarmRow, r++, 0, 1, 3);
    auto* authorLabel = new QLabel("Author of &PDFs:", this);
    cboPdfAuthor = new QComboBox(this);
    cboPdfAuthor->setObjectName("cboPdfAuthor");
    cboPdfAuthor->addItems({"The guardian", "The attorney"});
    cboPdfAuthor->setToolTip("The name a saved PDF gives as its author, from General Information");
    authorLabel->setBuddy(cboPdfAuthor);
    grid->addWidget(authorLabel, r, 0);
    grid->addWidget(cboPdfAuthor, r++, 1);
    auto* close = new QPushButton("Close", this);
    // Close accepts and there is no Cancel: the toolbar toggles have already taken effect, and the
    // other values stay in the widgets.
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    grid->addWidget(close, r, 2);
    grid->setColumnStretch(1, 1);
}

TfrmWindowScale::TfrmWindowScale(double scale, QWidget* parent) : QDialog(parent) {
    setObjectName("frmWindowScale");
    setWindowTitle("Page Scale");
    setFixedSize(411, 235);
    auto* column = new QVBoxLayout(this);
    auto* text = new QLabel(QString("Drag the sliding cursor toward %1% to shrink form, toward 200% to enlarge. Try to stay near 100%.").arg(kLeastScalePercent), this);
    text->setWordWrap(true);
    column->addWidget(text);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QString("%1%").arg(kLeastScalePercent), this));
    TrackBar1 = new QSlider(Qt::Horizontal, this);
    TrackBar1->setObjectName("TrackBar1");
    TrackBar1->setAccessibleName("Page scale, in percent");
    // Below half size a page can no longer be read or typed into.
    TrackBar1->setRange(kLeastScalePercent, 200);
    row->addWidget(TrackBar1, 1);
    row->addWidget(new QLabel("200%", this));
    column->addLayout(row);
    lblValue = new QLabel(this);
    lblValue->setObjectName("lblValue");
    lblValue->setAlignment(Qt::AlignCenter);
    column->addWidget(lblValue);
    connect(TrackBar1, &QSlider::valueChanged, this,
            [this] { lblValue->setText(QString::number(std::lround(Value() * 100)) + "%"); });
    // Rounds to a whole percent, so 1.234 becomes 123; QSlider clamps a value outside 50..200 to
    // the nearer end.
    SetValue(scale);
    // Set again because valueChanged does not fire when the scale equals the slider's starting
    // value, the bottom of its range.
    lblValue->setText(QString::number(std::lround(Value() * 100)) + "%");
    column->addStretch(1);
    column->addLayout(OkCancel(this));
}

double TfrmWindowScale::Value() const { return TrackBar1->value() / 100.0; }
void TfrmWindowScale::SetValue(double scale) { TrackBar1->setValue(static_cast<int>(std::lround(scale * 100))); }

TfrmShrinkFont::TfrmShrinkFont(double reduction, QWidget* parent) : QDialog(parent) {
    setObjectName("frmShrinkFont");
    setWindowTitle("Shrink Font Amount");
    setFixedSize(434, 159);
    auto* grid = new QGridLayout(this);
    auto* text = new QLabel("Use the list box below to set the amount by which fonts will be reduced The choices are "
                            "available in half-point increments. ", this);
    text->setWordWrap(true);
    grid->addWidget(text, 0, 0, 1, 2);
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName("ListBox1");
    ListBox1->setAccessibleName("Reduce fonts by, in points");
    ListBox1->addItems({"0.0", "0.5", "1.0", "1.5", "2.0", "2.5", "3.0"});
    // Picks the entry for the reduction rounded down to a half point. For example, 1.2 / 0.5 is
    // 2.4, truncated to row 2, "1.0". Negative values give row 0, and anything over 3.0 gives row
    // 6.
    ListBox1->setCurrentRow(std::clamp(static_cast<int>(std::trunc(reduction / 0.5)), 0, 6));
    grid->addWidget(ListBox1, 1, 0, 2, 1);
    auto* buttons = new QVBoxLayout;
    auto* ok = new QPushButton("Ok", this);
    ok->setDefault(true);
    auto* cancel = new QPushButton("Cancel", this);
    auto* question = new QPushButton("?", this);
    question->setObjectName("cbtnHelp");
    question->setAccessibleName("Help");
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The help button does nothing unless help was set.
    connect(question, &QPushButton::clicked, this, [this] {
        if (help) help();
    });
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(question);
    grid->addLayout(buttons, 1, 1);
}

// With no row selected, currentRow is -1 and counts as row 0; row 3 gives 1.5.
double TfrmShrinkFont::Reduction() const { return 0.5 * std::max(0, ListBox1->currentRow()); }

// Any other tag gives null, which ChangeClick ignores.
QLabel* TfrmPreferenceDlg::FolderLabel(int tag) const {
    return tag == 0 ? lblClientFiles : tag == 1 ? lblGD5Files : tag == 2 ? lblRTFWorkPath : nullptr;
}

void TfrmPreferenceDlg::ChangeClick(int tag) {
    QLabel* label = FolderLabel(tag);
    if (!label || !chooseFolder) return;
    // A cancelled choice, an empty optional, leaves the label as it was.
    if (const std::optional<QString> folder = chooseFolder(tag, label->text())) label->setText(*folder);
}

} // namespace tlw::gui
