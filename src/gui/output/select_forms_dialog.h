// The print selection: one check box per printable item on six tabs.
#pragma once

#include <QDialog>
#include <map>
#include <set>

class QCheckBox;
class QLabel;
class QPushButton;
class QTabWidget;

namespace tlw::gui {

class TfrmSelectedForms : public QDialog {
    Q_OBJECT
public:
    // How the dialog opens depends on whether the full word processor was found and on the
    // Force Word switch.
    TfrmSelectedForms(bool wordInstalled, bool forceWord, QWidget* parent = nullptr);

    // The checked job-order rows (1..51; 0 for the exhibit for the application).
    std::set<int> CheckedRows() const;
    // What the user asked for: the specified Print/Preview, a PDF saved, or the preview.
    // Check Forms closes the dialog to open the list of blanks of the checked forms.
    enum class Choice { PrintPreview, SavePdf, Preview, CheckForms };
    Choice Chosen() const { return chosen_; }
    bool PdfAChecked() const;
    void SetPdfA(bool on);
    // Save as PDF writes one file per checked form into a folder the user picks.
    bool PerFormChecked() const;
    void SetPerForm(bool on);
    // Makes a command's button the default one (the File menu's Save as PDF opens the dialog
    // with its button ready).
    void SetDefaultChoice(Choice choice);
    void cbtnSavePdfClick();
    void cbtnPreviewClick();
    void cbtnCheckFormsClick();
    // How many blanks each form would print empty (by job-order row), shown beside each
    // checked form; rows missing from the map show nothing.
    void SetBlankCounts(std::map<int, int> counts);
    QLabel* BlankCountLabel(int row) const;
    void SetChecked(int row, bool on);
    void CheckAll();
    void cbtnOkClick();
    bool ForceWordChecked() const;

    QTabWidget* tbctrlMain = nullptr;
    QLabel* lblImportantNote = nullptr;
    QLabel* lblPreviewInformation = nullptr;
    QCheckBox* cbxForceWord = nullptr;
    QPushButton* cbtnOk = nullptr;
    QPushButton* Cancelbtn1 = nullptr;
    QPushButton* cbtnSavePdf = nullptr;
    QPushButton* cbtnPreview = nullptr;
    QCheckBox* cbxPdfA = nullptr;
    QCheckBox* cbxPerForm = nullptr;
    QPushButton* cbtnCheckForms = nullptr;
    std::map<int, QCheckBox*> boxes;  // by job-order row

private:
    void ShowBlankCount(int row);
    std::map<int, int> blankCounts_;
    std::map<int, QLabel*> countLabels_;
    bool forceWordResult_ = false;
    Choice chosen_ = Choice::PrintPreview;
};

} // namespace tlw::gui
