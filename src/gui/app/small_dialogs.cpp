/*
 * Builds four small dialogs: a chooser for which copy of a multi-page form to show, a progress
 * window, an about box with a painted emblem, and an hourly-rate entry that checks its text. The
 * chooser reads the number of copies from the answer store, and for some pages each copy's name.
 * It leaves the picked index in Selection once OK is clicked. The rate dialog overrides accept:
 * empty or valid text closes it with Rate set, and any other text keeps it open with a message
 * under the field. The progress window only lays out a label and a 0 to 100 bar for its caller to
 * update.
 */
#include "app/small_dialogs.h"

#include "calc/numeric.h"
#include "util/decimal.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

namespace tlw::gui {

namespace {
// Maps a page number to the message shown above the chooser. Any other page gives an empty string,
// which the constructor reads as a page with no copies to list.
QString ChooserMessage(int page) {
    switch (page) {
    case 4: return "There is more than one page of Form 15.1. Please make your selection in the drop-down box below";
    case 8: return "There is more than one page of Form 15.5. Please make your selection in the drop-down box below";
    case 10: return "There is more than one page of Form 15.6. Please make your selection in the drop-down box below";
    case 11: return "There is more than one page of Form 15.7. Please make your selection in the drop-down box below";
    case 12: return "There is more than one page of Form 15.8 (Receipts and Disbursements). Please make your selection in the drop-down box below";
    case 13: return "There is more than one page of Form 15.8 (Funds, Assets and Investments). Please make your selection in the drop-down box below";
    case 15: return "There is more than one page of Form 15.81. Please make your selection in the drop-down box below";
    case 21: return "There is more than one page of Form 16.3. Please make your selection in the drop-down box below";
    case 23: return "There is more than one page of Form 16.4. Please make your selection in the drop-down box below";
    case 33: return "There is more than one page of Form 17.4. Please make your selection in the drop-down box below";
    case 61: return "There is more than one page of Form 27.5. Please make your selection in the drop-down box below";
    default: return {};
    }
}
} // namespace

TfrmMultiple::TfrmMultiple(const TAnswer& store, int page, QWidget* parent, int preselect) : QDialog(parent) {
    setObjectName("frmMultiple");
    setWindowTitle("Multiple Page Dialog");
    setFixedSize(299, 192);
    // The page is kept in TheTag, and Selection starts at -1 so that a cancelled dialog reports no
    // choice.
    TheTag = page;
    Selection = -1;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 8, 8);
    Label1 = new QLabel(ChooserMessage(page), this);
    Label1->setObjectName("Label1");
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QFont f = Label1->font();
    f.setPixelSize(14);
    Label1->setFont(f);
    column->addWidget(Label1, 1);
    cmbPage = new QComboBox(this);
    cmbPage->setObjectName("cmbPage");
    // The message above the choice is its label for a screen reader.
    Label1->setBuddy(cmbPage);
    cmbPage->setAccessibleDescription("The copy to show");
    cmbPage->setFixedWidth(282);
    column->addWidget(cmbPage);
    // MaxForms stays -1 for a page without a message, so the loop below adds nothing. Otherwise it
    // is the last copy's index, capped by kCopyCount: with PgCt 3 and a larger kCopyCount,
    // MaxForms is 2 and three items are listed. A PgCt of 0 also gives -1 and an empty list.
    if (!ChooserMessage(page).isEmpty()) MaxForms = std::min(store.PgCt(page), kCopyCount) - 1;
    // These pages list each copy by the text in its field 4, and a copy with that field empty
    // shows as Extra Blank. Every other page lists Page 1, Page 2 and so on.
    const bool byName = page == 15 || page == 21 || page == 23 || page == 33 || page == 61;
    for (int i = 0; i <= MaxForms; ++i) {
        if (byName) {
            const std::string& name = store.Get(page, i, 4);
            cmbPage->addItem(name.empty() ? QString("Extra Blank") : QString::fromStdString(name));
        } else {
            cmbPage->addItem(QString("Page %1").arg(i + 1));
        }
    }
    // The copy on screen is offered first; else the first copy.
    cmbPage->setCurrentIndex(cmbPage->count() == 0 ? -1 : preselect >= 0 && preselect < cmbPage->count() ? preselect : 0);
    auto* buttons = new QHBoxLayout;
    cbtnOk = new QPushButton("Ok", this);
    cbtnOk->setObjectName("cbtnOk");
    cbtnOk->setDefault(true);
    cbtnCancel = new QPushButton("Cancel", this);
    cbtnCancel->setObjectName("cbtnCancel");
    buttons->addStretch(1);
    buttons->addWidget(cbtnOk);
    buttons->addWidget(cbtnCancel);
    column->addLayout(buttons);
    // The selection is copied before accept, so Selection is already set when exec returns
    // Accepted. Cancel leaves it at -1.
    connect(cbtnOk, &QPushButton::clicked, this, [this] {
        cbtnOkClick();
        accept();
    });
    connect(cbtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    cmbPage->setFocus();
}

// Reads the combo's current index, which is -1 when the list is empty.
void TfrmMultiple::cbtnOkClick() { Selection = cmbPage->currentIndex(); }

// CustomizeWindowHint with only WindowTitleHint asks for a title bar without the usual window
// buttons.
TfrmProgress::TfrmProgress(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName("frmProgress");
    setWindowTitle("Progress Bar");
    setFixedSize(396, 124);
    lblProgress = new QLabel(this);
    lblProgress->setObjectName("lblProgress");
    lblProgress->setGeometry(48, 8, 305, 41);
    lblProgress->setAlignment(Qt::AlignCenter);
    QFont f = lblProgress->font();
    f.setPixelSize(15);
    lblProgress->setFont(f);
    pbrProgressBar = new QProgressBar(this);
    pbrProgressBar->setObjectName("pbrProgressBar");
    pbrProgressBar->setGeometry(47, 56, 305, 41);
    // With the range 0 to 100, the value set on the bar is a percentage.
    pbrProgressBar->setRange(0, 100);
}

namespace {
// The product picture: a drawn emblem, a folded form with a seal.
class Emblem : public QWidget {
public:
    explicit Emblem(QWidget* parent) : QWidget(parent) { setFixedSize(174, 116); }

protected:
    // Draws a rounded page with six ruled lines, at y 26 to 76 in steps of 10, and a ring-shaped
    // seal: a filled circle with a smaller circle in the page colour painted over it.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor("#2a4d69"), 2));
        p.setBrush(QColor("#fdfcf7"));
        p.drawRoundedRect(QRectF(40, 6, 80, 104), 4, 4);
        p.setPen(QPen(QColor("#9aa9b8"), 1.5));
        for (int y = 26; y < 86; y += 10) p.drawLine(QPointF(52, y), QPointF(108, y));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor("#2a9d8f"));
        p.drawEllipse(QPointF(112, 92), 16, 16);
        p.setBrush(QColor("#fdfcf7"));
        p.drawEllipse(QPointF(112, 92), 7, 7);
    }
};
} // namespace

TfrmAboutDlg::TfrmAboutDlg(QWidget* parent) : QDialog(parent) {
    setObjectName("frmAboutDlg");
    setFixedSize(500, 400);
    setWindowTitle(" TLW6 - Version " + QString::fromStdString(FormatHours(6.13)));
    // The object-name selector applies the gradient to the dialog itself only, not to its child
    // widgets.
    setStyleSheet("#frmAboutDlg { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffffff, stop:1 #d7e3ee); }");
    auto* column = new QVBoxLayout(this);
    auto* heading = new QLabel("Tallowby", this);
    heading->setObjectName("lblTallowby");
    heading->setAlignment(Qt::AlignCenter);
    QFont f = heading->font();
    f.setPointSize(36);
    f.setBold(true);
    heading->setFont(f);
    column->addWidget(heading);
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setLineWidth(3);
    column->addWidget(line);
    auto* picture = new Emblem(this);
    column->addWidget(picture, 0, Qt::AlignHCenter);
    auto* text = new QLabel("A forms assistant for probate-court guardianship forms.", this);
    text->setAlignment(Qt::AlignCenter);
    column->addWidget(text);
    auto* ok = new QPushButton("Ok", this);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    column->addWidget(ok, 0, Qt::AlignHCenter);
}

TfrmHourlyRate::TfrmHourlyRate(double rate, QWidget* parent) : QDialog(parent), Rate(rate) {
    setObjectName("frmHourlyRate");
    setWindowTitle("Hourly Rate Dialog");
    auto* column = new QVBoxLayout(this);
    auto* prompt = new QLabel(this);
    prompt->setTextFormat(Qt::PlainText);
    prompt->setText("Enter the hourly rate to be used in the Time && Services Worksheet.");  // "&&": one "&" beside a buddy
    prompt->setWordWrap(true);
    column->addWidget(prompt);
    // The field starts with the current rate formatted as money. selectAll further down lets the
    // first keystroke replace it.
    edtRate = new QLineEdit(QString::fromStdString(FormatMoney(rate)), this);
    edtRate->setObjectName("edtRate");
    edtRate->setAlignment(Qt::AlignRight);
    prompt->setBuddy(edtRate);
    column->addWidget(edtRate);
    lblProblem = new QLabel(this);
    lblProblem->setObjectName("lblProblem");
    lblProblem->setTextFormat(Qt::PlainText);
    lblProblem->setWordWrap(true);
    lblProblem->setStyleSheet("color: #b03a2e;");
    lblProblem->hide();
    column->addWidget(lblProblem);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // OK goes through the overridden accept, which may keep the dialog open. Cancel closes it and
    // leaves Rate at the value passed in.
    connect(buttons, &QDialogButtonBox::accepted, this, &TfrmHourlyRate::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    column->addWidget(buttons);
    // The problem is gone as soon as the text is changed.
    connect(edtRate, &QLineEdit::textEdited, lblProblem, &QWidget::hide);
    edtRate->selectAll();
    column->setSizeConstraint(QLayout::SetMinimumSize);  // the problem's lines always fit
    setMinimumWidth(440);
}

// Empty text means no rate: Rate becomes 0 and the dialog closes. Other text is cleaned and parsed
// as a decimal. Text that does not parse, or that parses to infinity or NaN, shows the problem and
// keeps the dialog open. A valid value is rounded to two decimals before closing.
void TfrmHourlyRate::accept() {
    const QString typed = edtRate->text().trimmed();
    if (typed.isEmpty()) {
        Rate = 0;  // no rate
        QDialog::accept();
        return;
    }
    const std::optional<double> value = ParseDecimal(CleanNumberText(typed.toStdString()));
    if (!value || !std::isfinite(*value)) {
        // The message quotes the trimmed text as typed, not the cleaned form that was parsed.
        lblProblem->setText("\u201c" + typed + "\u201d is not an amount. Type the rate in dollars and cents, for example 75.00.");
        lblProblem->show();
        // adjustSize grows the dialog so that the label, which was hidden until now, fits.
        adjustSize();
        edtRate->setFocus(Qt::OtherFocusReason);
        edtRate->selectAll();
        return;  // the dialog stays open with the text as typed
    }
    Rate = RoundDecimal(*value, 2);
    QDialog::accept();
}

} // namespace tlw::gui
