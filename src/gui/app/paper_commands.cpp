// The paper pane beside the page: shown from the View menu or the toolbar's Paper button (the
// choice remembered), it follows every pass over the answers. The form of the page on screen
// is merged as the print job merges it and handed to the pane, which converts it in the
// background through the warm office; General Information, which prints on no sheet of its
// own, shows a form of the user's choice (the form shown last unless one was chosen).
#include "app/main_window.h"

#include "answers/page_tables.h"
#include "errors/report_error.h"
#include "output/paper_pane.h"
#include "output/print_forms.h"
#include "output/print_job.h"
#include "output/warm_office_service.h"

#include <QAction>
#include <algorithm>
#include <QApplication>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QSplitter>
#include <QTimer>
#include <QToolButton>

namespace tlw::gui {

namespace {

// General Information: its answers print on many forms; its own worksheet is one choice.
constexpr int kGeneralInformationPage = 1;

// The job-order row whose forms hold the page copy; 0 when it prints in none.
int RowOfPage(const TAnswer& store, int page, int copy) {
    for (int row = 1; row <= 51; ++row)
        for (const PrintedPage& p : PrintJob::PagesOfRow(store, row))
            if (p.page == page && (copy < 1 || p.copy == copy)) return row;
    return 0;
}

QString FormCaption(int page) {
    const PageInfo& info = PageCatalogue(page);
    return QString::fromUtf8(info.formAndPage.data(), static_cast<int>(info.formAndPage.size()));
}

} // namespace

void TfrmMain::SetUpPaperPane() {
    SetWarmOfficeEnabled(settings_->Program().warmOffice);
    // Started a few seconds after the window stands, when nothing else is going on.
    if (settings_->Program().warmOffice) QTimer::singleShot(4000, this, [] { WarmUpOffice(); });

    paperPane_ = new PaperPane;
    auto* splitter = findChild<QSplitter*>("splitMain");
    splitter->addWidget(paperPane_);
    splitter->setStretchFactor(splitter->indexOf(paperPane_), 1);
    splitter->setCollapsible(splitter->indexOf(paperPane_), false);
    paperPane_->hide();
    connect(paperPane_, &PaperPane::formChosen, this, [this](int page) {
        settings_->ChangeProgram([page](ProgramSettings& p) { p.paperForm = page; }, false);
        PaperFollow();
    });

    paperAction_ = new QAction("&Paper Beside the Page", this);
    paperAction_->setObjectName("mnuPaper");
    paperAction_->setCheckable(true);
    paperAction_->setShortcut(QKeySequence("Ctrl+Shift+B"));
    connect(paperAction_, &QAction::triggered, this, [this](bool on) { SetPaperPaneShown(on); });
    QMenu* view = new QMenu("&View", menuBar());
    view->setObjectName("mnuView");
    view->addAction(paperAction_);
    QAction* before = nullptr;
    if (auto* tools = menuBar()->findChild<QMenu*>("mnuTools")) before = tools->menuAction();
    menuBar()->insertMenu(before, view);
    for (const char* name : {"cbtnPaper", "cbtnSmlPaper"}) {
        if (QToolButton* b = buttons_.count(name) ? buttons_[name] : nullptr) {
            b->setCheckable(true);
            b->setToolTip("Show the printed form beside the page");
            // The toggle never makes the window wider than the smallest size it is given.
            b->setMinimumWidth(0);
            QSizePolicy policy = b->sizePolicy();
            policy.setHorizontalPolicy(QSizePolicy::Ignored);
            b->setSizePolicy(policy);
        }
    }
    paperTimer_ = new QTimer(this);
    paperTimer_->setSingleShot(true);
    paperTimer_->setInterval(0);
    connect(paperTimer_, &QTimer::timeout, this, &TfrmMain::MergePaper);
    SetPaperPaneShown(settings_->Program().paperPane);
}

void TfrmMain::TogglePaperPane() { SetPaperPaneShown(!paperPane_->isVisible()); }

void TfrmMain::SetPaperPaneShown(bool on) {
    settings_->ChangeProgram([on](ProgramSettings& p) { p.paperPane = on; }, false);
    paperPane_->setVisible(on);
    if (auto* splitter = findChild<QSplitter*>("splitMain"); on && splitter) {
        // Shown for the first time: it takes about half of the page's room.
        QList<int> sizes = splitter->sizes();
        const int mine = splitter->indexOf(paperPane_);
        if (sizes.size() == 3 && sizes[mine] < 150) {
            const int room = sizes[1] + sizes[mine];
            sizes[1] = room * 11 / 20;
            sizes[mine] = room - sizes[1];
            splitter->setSizes(sizes);
        }
    }
    paperAction_->setChecked(on);
    for (const char* name : {"cbtnPaper", "cbtnSmlPaper"})
        if (buttons_.count(name)) buttons_[name]->setChecked(on);
    if (on) {
        if (settings_->Program().warmOffice) WarmUpOffice();
        PaperFollow();
    }
}

void TfrmMain::PaperFollow() {
    if (!paperPane_ || !paperPane_->isVisible() || paperMerging_) return;
    paperTimer_->start();  // after the field exit has returned: several in a row merge once
}

bool TfrmMain::PaperSettled() const { return !paperTimer_->isActive() && !paperPane_->Busy(); }

void TfrmMain::MergePaper() {
    if (!paperPane_ || !paperPane_->isVisible() || page_.page < 1) return;
    int page = page_.page;
    int copy = page_.copy;
    int row = page == kGeneralInformationPage ? 0 : RowOfPage(Answers(), page, copy);
    std::vector<std::pair<QString, int>> choices;
    if (row == 0) {
        // A page that prints on no sheet of its own: the chosen form, else the one shown last.
        for (int p = 1; p <= 70; ++p)
            if (PageCatalogue(p).shownOnScreen && RowOfPage(Answers(), p, -1)) choices.push_back({FormCaption(p), p});
        page = settings_->Program().paperForm > 0 ? settings_->Program().paperForm : paperLastForm_;
        if (page <= 0 && !choices.empty()) page = choices.front().second;
        copy = -1;
        row = page > 0 ? RowOfPage(Answers(), page, -1) : 0;
    } else {
        paperLastForm_ = page;
    }
    paperPane_->SetFormChoices(choices, page);
    if (row == 0) {
        paperPane_->ShowMessage("This page is not printed");
        return;
    }
    // The form of the page copy: its pages of that copy (both pages of a paired form, every
    // page of a form printed once), not the other copies of the row.
    const std::vector<PrintedPage> rowPages = PrintJob::PagesOfRow(Answers(), row);
    int wantedCopy = copy;
    if (std::none_of(rowPages.begin(), rowPages.end(), [&](const PrintedPage& p) { return p.page == page && p.copy == copy; }))
        for (const PrintedPage& p : rowPages)
            if (p.page == page) {
                wantedCopy = p.copy;
                break;
            }
    std::vector<PrintedPage> pages;
    for (const PrintedPage& p : rowPages)
        if (p.copy == wantedCopy) pages.push_back(p);
    std::string document;
    {
        // The pass has just run; the merge builds the print-outs as printing does. What it reports
        // shows on the pane, not in a dialog on every field exit. Its font carry-over is its own.
        paperMerging_ = true;
        ErrorRecorder quiet;
        MergeState state = mergeState_;
        const PrintFolders printFolders{settings_->Get().rtfFolder, folders_.datFolder};
        const bool ok = PrintPageCopies(Answers(), Sheets(), state, printFolders, pages,
                                        FileNamePart(ClientFileName()).toStdString(), document);
        paperMerging_ = false;
        if (!ok) {
            paperPane_->ShowMessage(quiet.Empty() ? "The form cannot be merged"
                                                 : "The form cannot be merged (" +
                                                       QString::number(quiet.Reports().front().code) + ")");
            return;
        }
    }
    int index = 0;
    for (size_t i = 0; i < pages.size(); ++i)
        if (pages[i].page == page) {
            index = static_cast<int>(i);
            break;
        }
    // The field with the focus is looked for on the paper by its text.
    QString focus;
    if (QWidget* w = QApplication::focusWidget(); w && pnlMainForm_ && pnlMainForm_->isAncestorOf(w)) {
        if (auto* e = qobject_cast<QLineEdit*>(w)) focus = e->text();
        else if (auto* t = qobject_cast<QPlainTextEdit*>(w)) focus = t->toPlainText().section('\n', 0, 0);
    }
    paperPane_->Follow(document, index, focus);
}

} // namespace tlw::gui
