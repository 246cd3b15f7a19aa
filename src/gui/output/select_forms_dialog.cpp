/*
 * Builds the form-selection dialog by creating six tabs and placing a check box on each tab for
 * every JobOrder() row whose tab matches it. Each row's box and its hidden blank-count label are
 * stored in maps keyed by the row number, and callers read and set the checks through those maps.
 * Each action button records a Choice and then accepts the dialog, so the caller reads Chosen()
 * after exec returns Accepted; Close rejects and leaves the choice unchanged. Blank counts arrive
 * through SetBlankCounts, and each label shows only while its form is checked.
 */
#include "output/select_forms_dialog.h"

#include "answers/page_tables.h"

#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace tlw::gui {

TfrmSelectedForms::TfrmSelectedForms(bool wordInstalled, bool forceWord, QWidget* parent) : QDialog(parent) {
    setObjectName("frmSelectedForms");
    setWindowTitle("Print Selected Forms");
    auto* layout = new QVBoxLayout(this);
    tbctrlMain = new QTabWidget(this);
    tbctrlMain->setObjectName("tbctrlMain");
    layout->addWidget(tbctrlMain);

    struct Tab {
        PrintTab tab;
        const char* name;
        const char* caption;
    };
    // Widget names are set as object names, so lookups by name find them; the caption is what the
    // user sees.
    const Tab tabs[] = {{PrintTab::Forms15, "tabshtBasic", "Forms 15.X"},
                        {PrintTab::Forms16, "tabshtMinors", "Forms 16.X"},
                        {PrintTab::Forms17, "tabshtIncompetents", "Forms 17.X"},
                        {PrintTab::Forms20, "tabshtConservatorships", "Forms 20.X"},
                        {PrintTab::Forms27, "TabItem1", "Forms 27.X"},
                        {PrintTab::Miscellaneous, "tabshtMiscellaneous", "Miscellaneous"}};
    for (const Tab& t : tabs) {
        auto* page = new QWidget;
        page->setObjectName(t.name);
        auto* column = new QVBoxLayout(page);
        column->setSpacing(6);
        // Every row whose tab is not this one is skipped, so each row ends up on exactly the tab
        // it names.
        for (const JobRow& row : JobOrder()) {
            if (row.tab != t.tab) continue;
            QString caption = QString::fromUtf8(row.caption.data(), static_cast<int>(row.caption.size()));
            auto* box = new QCheckBox(caption, page);  // "&&" shows one ampersand
            box->setObjectName(QString::fromUtf8(row.checkBox.data(), static_cast<int>(row.checkBox.size())));
            // Beside the box: how many blanks the form would print empty, while it is checked.
            auto* line = new QHBoxLayout;
            line->setContentsMargins(0, 0, 0, 0);
            line->addWidget(box);
            line->addStretch(1);
            auto* count = new QLabel(page);
            count->setObjectName(QString("lblBlanks%1").arg(row.row));
            count->hide();
            line->addWidget(count);
            column->addLayout(line);
            // If two rows share a number, the later box and label replace the earlier ones in the
            // maps, and the earlier box is no longer reported by CheckedRows.
            boxes[row.row] = box;
            countLabels_[row.row] = count;
            const int number = row.row;
            // The row number is copied into the lambda so that each box refreshes only its own
            // count label when toggled.
            connect(box, &QCheckBox::toggled, this, [this, number] { ShowBlankCount(number); });
        }
        // The note, the preview information and the Force Word box are created only on the Forms15
        // tab. The mode branches below and CheckAll use them without a null check, so that tab
        // must stay in the list.
        if (t.tab == PrintTab::Forms15) {
            column->addSpacing(12);
            lblImportantNote = new QLabel("Important Note:", page);
            lblImportantNote->setObjectName("lblImportantNote");
            QFont bold = lblImportantNote->font();
            bold.setBold(true);
            lblImportantNote->setFont(bold);
            lblImportantNote->hide();
            lblPreviewInformation = new QLabel(page);
            lblPreviewInformation->setObjectName("lblPreviewInformation");
            lblPreviewInformation->setWordWrap(true);
            lblPreviewInformation->hide();
            cbxForceWord = new QCheckBox("Force Word", page);
            cbxForceWord->setObjectName("cbxForceWord");
            cbxForceWord->hide();
            column->addWidget(lblImportantNote);
            column->addWidget(lblPreviewInformation);
            column->addWidget(cbxForceWord);
        }
        column->addStretch(1);
        tbctrlMain->addTab(page, t.caption);
    }
    // Ctrl+A checks everything, through the tab control's context menu.
    auto* checkAll = new QAction("Test - Check All", tbctrlMain);
    checkAll->setObjectName("popCheckAll");
    checkAll->setShortcut(QKeySequence("Ctrl+A"));
    // With a window shortcut context, Ctrl+A works anywhere in the dialog, not only while the tab
    // control has focus.
    checkAll->setShortcutContext(Qt::WindowShortcut);
    connect(checkAll, &QAction::triggered, this, &TfrmSelectedForms::CheckAll);
    tbctrlMain->addAction(checkAll);
    tbctrlMain->setContextMenuPolicy(Qt::ActionsContextMenu);

    auto* buttons = new QHBoxLayout;
    cbxPdfA = new QCheckBox("PDF/A for e-filing", this);
    cbxPdfA->setObjectName("cbxPdfA");
    cbxPdfA->setToolTip("Save as PDF and the preview make an archival PDF (PDF/A-2b), as courts' e-filing often asks");
    buttons->addWidget(cbxPdfA);
    cbxPerForm = new QCheckBox("One file per &form", this);
    cbxPerForm->setObjectName("cbxPerForm");
    cbxPerForm->setToolTip("Save as PDF writes each checked form into a PDF of its own, named after the case number "
                           "and the form, in a folder you pick");
    buttons->addWidget(cbxPerForm);
    buttons->addStretch(1);
    cbtnPreview = new QPushButton("Print Pre&view", this);
    cbtnPreview->setObjectName("cbtnPreview");
    cbtnSavePdf = new QPushButton("Save as P&DF…", this);
    cbtnSavePdf->setObjectName("cbtnSavePdf");
    buttons->addWidget(cbtnPreview);
    buttons->addWidget(cbtnSavePdf);
    connect(cbtnPreview, &QPushButton::clicked, this, &TfrmSelectedForms::cbtnPreviewClick);
    connect(cbtnSavePdf, &QPushButton::clicked, this, &TfrmSelectedForms::cbtnSavePdfClick);
    cbtnCheckForms = new QPushButton("Chec&k Forms…", this);
    cbtnCheckForms->setObjectName("cbtnCheckForms");
    cbtnCheckForms->setToolTip("List the blanks the checked forms would print empty, beside the pages that answer them");
    buttons->addWidget(cbtnCheckForms);
    connect(cbtnCheckForms, &QPushButton::clicked, this, &TfrmSelectedForms::cbtnCheckFormsClick);
    cbtnOk = new QPushButton("Print/Preview", this);
    cbtnOk->setObjectName("cbtnOk");
    cbtnOk->setDefault(true);
    Cancelbtn1 = new QPushButton("Close", this);
    Cancelbtn1->setObjectName("Cancelbtn1");
    buttons->addWidget(cbtnOk);
    buttons->addWidget(Cancelbtn1);
    layout->addLayout(buttons);
    connect(cbtnOk, &QPushButton::clicked, this, &TfrmSelectedForms::cbtnOkClick);
    connect(Cancelbtn1, &QPushButton::clicked, this, &QDialog::reject);

    tbctrlMain->setCurrentIndex(0);
    // There are three modes. With Word installed, no note is shown. With Force Word on, the Word
    // notice is shown and the box starts checked. Otherwise the WordPad notice is shown with the
    // box unchecked.
    if (wordInstalled) {
        setWindowTitle("Preview and Print");
        cbtnOk->setText("Preview/Print");
    } else if (forceWord) {
        setWindowTitle("Preview and Print");
        cbtnOk->setText("Preview/Print");
        lblImportantNote->show();
        lblPreviewInformation->setText("Previewing is done via MS Word. You must own MS Word to use this command. "
                                       "See the Send help topic for more info.");
        lblPreviewInformation->show();
        cbxForceWord->setChecked(true);
        cbxForceWord->show();
    } else {
        setWindowTitle("Preview Selected Forms");
        lblImportantNote->show();
        lblPreviewInformation->setText("Printing and previewing are done via WordPad. ");
        lblPreviewInformation->show();
        cbxForceWord->show();
    }
    resize(780, 620);
}

// The rows come out in ascending order, because both the map and the set are sorted.
std::set<int> TfrmSelectedForms::CheckedRows() const {
    std::set<int> rows;
    for (const auto& [row, box] : boxes)
        if (box->isChecked()) rows.insert(row);
    return rows;
}

// A row with no box is ignored.
void TfrmSelectedForms::SetChecked(int row, bool on) {
    auto it = boxes.find(row);
    if (it != boxes.end()) it->second->setChecked(on);
}

// This also checks the Force Word box, even when that box is hidden.
void TfrmSelectedForms::CheckAll() {
    for (auto& [row, box] : boxes) box->setChecked(true);
    cbxForceWord->setChecked(true);
}

bool TfrmSelectedForms::ForceWordChecked() const { return cbxForceWord->isChecked(); }

void TfrmSelectedForms::cbtnOkClick() {
    chosen_ = Choice::PrintPreview;
    accept();
}

void TfrmSelectedForms::cbtnSavePdfClick() {
    chosen_ = Choice::SavePdf;
    accept();
}

void TfrmSelectedForms::cbtnPreviewClick() {
    chosen_ = Choice::Preview;
    accept();
}

void TfrmSelectedForms::cbtnCheckFormsClick() {
    chosen_ = Choice::CheckForms;
    accept();
}

// The map is replaced rather than merged, so rows missing from the new counts hide their labels.
void TfrmSelectedForms::SetBlankCounts(std::map<int, int> counts) {
    blankCounts_ = std::move(counts);
    for (const auto& [row, label] : countLabels_) ShowBlankCount(row);
}

QLabel* TfrmSelectedForms::BlankCountLabel(int row) const {
    auto it = countLabels_.find(row);
    return it == countLabels_.end() ? nullptr : it->second;
}

void TfrmSelectedForms::ShowBlankCount(int row) {
    QLabel* label = BlankCountLabel(row);
    if (!label) return;
    auto count = blankCounts_.find(row);
    const auto box = boxes.find(row);
    // The label is hidden when the row has no count or its box is unchecked, so unchecking a form
    // clears its badge.
    if (count == blankCounts_.end() || box == boxes.end() || !box->second->isChecked()) {
        label->hide();
        return;
    }
    const int n = count->second;
    // For example, 0 shows "no blanks" in green, 1 shows "1 blank", and 3 shows "3 blanks" in bold
    // red.
    label->setText(n == 0 ? QString("no blanks") : n == 1 ? QString("1 blank") : QString("%1 blanks").arg(n));
    label->setStyleSheet(n == 0 ? "color: #2e7d32;" : "color: #b3261e; font-weight: bold;");
    label->setToolTip(n == 0 ? QString("Every blank of this form is answered")
                             : QString("Blanks this form would print empty: Check Forms lists them"));
    label->show();
}

bool TfrmSelectedForms::PdfAChecked() const { return cbxPdfA->isChecked(); }
void TfrmSelectedForms::SetPdfA(bool on) { cbxPdfA->setChecked(on); }
bool TfrmSelectedForms::PerFormChecked() const { return cbxPerForm->isChecked(); }
void TfrmSelectedForms::SetPerForm(bool on) { cbxPerForm->setChecked(on); }

// Only Print/Preview, Save PDF and Preview can become the default; passing CheckForms leaves no
// button as the default.
void TfrmSelectedForms::SetDefaultChoice(Choice choice) {
    cbtnOk->setDefault(choice == Choice::PrintPreview);
    cbtnSavePdf->setDefault(choice == Choice::SavePdf);
    cbtnPreview->setDefault(choice == Choice::Preview);
}

} // namespace tlw::gui
