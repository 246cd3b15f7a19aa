// The main window's creation, layout, menus, toolbars, first show, keys and close.
#include "app/main_window.h"

#include "app/qt_user_prompts.h"

#include "display/page_colours.h"

#include "output/pdf_task.h"

#include <QTemporaryDir>

#include "display/page_transfer.h"
#include "errors/report_error.h"
#include "files/client_file.h"
#include "output/text_render.h"
#include "platform/word_processor.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStyle>
#include <QToolButton>
#include <QTextDocument>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cmath>

namespace tlw::gui {

TfrmMain::TfrmMain(MainWindowOptions options)
    : folders_(DefaultFolders(options.home.toStdString(), options.programFolder.toStdString())),
      settings_(std::make_unique<WindowSettings>(folders_, QString::fromStdString(folders_.configFolder))),
      options_(std::move(options)) {
    setObjectName("frmMain");
    setWindowTitle("Tallowby");
    if (options_.prompts) {
        prompts_ = options_.prompts;
    } else {
        ownPrompts_ = std::make_unique<QtUserPrompts>();
        prompts_ = ownPrompts_.get();
    }
    if (!options_.screenSize) options_.screenSize = PrimaryScreenSize;
    InstallErrorHandler();
    ApplyColourScheme();
    // An empty client until the settings name the template client file (FormCreate).
    DocumentSettings document;
    document.recoveryFolder = RecoveryFolder(options_.home.toStdString());
    doc_ = std::make_unique<ClientDocument>(std::move(document));
    FormCreate();
    qApp->installEventFilter(this);
}

TfrmMain::~TfrmMain() {
    if (dueReader_.joinable()) dueReader_.join();
    // A window gone without closing (the program stopped) leaves its recovery copy for the
    // next start; the document releases the lock.
    doc_->WaitForRecoveryWriter();
    delete pdfTask_.data();  // a conversion still running is cancelled before its scratch goes
    qApp->removeEventFilter(this);
    SetErrorHandler(std::move(previousHandler_));
}

void TfrmMain::InstallErrorHandler() {
    previousHandler_ = SetErrorHandler([this](const ErrorReport& r) {
        // During a recalculation the reports are gathered and shown once the pass is over.
        if (gathering_) gathering_->push_back({r, inPass_});
        else prompts_->ShowError(this, r);
    });
}

QString TfrmMain::ConfigFolder() const { return QString::fromStdString(folders_.configFolder); }
QString TfrmMain::IniPath() const { return settings_->IniPath(); }
QString TfrmMain::ProgramSettingsPath() const {
    return settings_->ProgramSettingsPath();
}
bool TfrmMain::fadePages() const { return options_.fadeIn && settings_->Program().pageFade; }

QString TfrmMain::CaptionText() const {
    const QString name = FileNamePart(ClientFileName());
    if (!doc_->RecoveredFrom().empty())
        return name + " (recovered from " + FileNamePart(QString::fromStdString(doc_->RecoveredFrom())) + ")";
    if (doc_->ReadOnly()) return name + " (read-only)";
    return name;
}

void TfrmMain::ShowCaption() {
    // "[*]" is where the desktop shows its mark of unsaved changes.
    setWindowTitle(CaptionText() + "[*]");
    setWindowModified(Modified());
}

void TfrmMain::MarkModified() {
    if (building_) return;
    doc_->MarkModified();
    if (!isWindowModified()) ShowCaption();
}
QString TfrmMain::FileNamePart(const QString& path) const { return QFileInfo(path).fileName(); }

QAction* TfrmMain::Action(const QString& name) const {
    auto it = actions_.find(name);
    return it == actions_.end() ? nullptr : it->second;
}
QToolButton* TfrmMain::Button(const QString& name) const {
    auto it = buttons_.find(name);
    return it == buttons_.end() ? nullptr : it->second;
}

void TfrmMain::FormCreate() {
    BuildLayout();
    BuildMenus();
    BuildTree();
    NameWindowParts();
    wordInstalled_ = options_.wordInstalled ? options_.wordInstalled() : WordInstalled();
    page_ = PageOnScreen{};
    SetUpPaperPane();
    StartRecoveryTimer();
    doc_->SetTemplateFile(InstallClientFiles().toStdString());
    if (!doc_->New()) ReportError(11340);
}

// The two toolbars on top, the tree on the left, the page in a scroll box with the message
// bar below it.
void TfrmMain::BuildLayout() {
    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    BuildToolbars();
    column->addWidget(pnlToolBar_);
    column->addWidget(pnlCaptionButtonBar_);
    auto* splitter = new QSplitter(Qt::Horizontal, central);
    splitter->setObjectName("splitMain");
    TreeView1_ = new QTreeWidget(splitter);
    TreeView1_->setObjectName("TreeView1");
    TreeView1_->setHeaderHidden(true);
    TreeView1_->setColumnCount(1);
    auto* pageColumn = new QWidget(splitter);
    pageColumn->setObjectName("pageColumn");
    auto* pageLayout = new QVBoxLayout(pageColumn);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->setSpacing(0);
    BuildReportBar(pageColumn);
    VertScrollBox1_ = new QScrollArea(pageColumn);
    pageLayout->addWidget(VertScrollBox1_, 1);
    // The bar stands below the page: when it comes, the page's view ends higher, and nothing
    // the user is aiming at moves.
    pageLayout->addWidget(ReportBar_);
    VertScrollBox1_->setObjectName("VertScrollBox1");
    VertScrollBox1_->setWidgetResizable(false);
    VertScrollBox1_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    VertScrollBox1_->setBackgroundRole(QPalette::Dark);
    pnlMainForm_ = new QWidget;
    pnlMainForm_->setObjectName("pnlMainForm");
    pnlMainForm_->setAttribute(Qt::WA_StyledBackground, true);
    // The page has a background of its own, or its labels would take the light text
    // meant for the scroll box's dark surround.
    pnlMainForm_->setBackgroundRole(QPalette::Window);
    pnlMainForm_->setForegroundRole(QPalette::WindowText);
    pnlMainForm_->resize(881, 540);
    VertScrollBox1_->setWidget(pnlMainForm_);
    splitter->setStretchFactor(0, 0);
    // The tree is never squeezed away (with larger text the page would take the whole width).
    splitter->setCollapsible(0, false);
    splitter->setStretchFactor(1, 1);
    column->addWidget(splitter, 1);
    setCentralWidget(central);
    resize(1024, 597);

}

// The message bar below the page: its icon, its text and its close button.
void TfrmMain::BuildReportBar(QWidget* pageColumn) {
    ReportBar_ = new QFrame(pageColumn);
    ReportBar_->setObjectName("ReportBar");
    ReportBar_->setAttribute(Qt::WA_StyledBackground, true);
    auto* barRow = new QHBoxLayout(ReportBar_);
    barRow->setContentsMargins(8, 4, 4, 4);
    auto* barIcon = new QLabel(ReportBar_);
    barIcon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(20, 20));
    barIcon->setAlignment(Qt::AlignTop);
    ReportBarText_ = new QLabel(ReportBar_);
    ReportBarText_->setObjectName("ReportBarText");
    ReportBarText_->setWordWrap(true);
    ReportBarText_->setTextFormat(Qt::PlainText);
    ReportBarText_->setTextInteractionFlags(Qt::NoTextInteraction);
    auto* barClose = new QToolButton(ReportBar_);
    barClose->setObjectName("ReportBarClose");
    barClose->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    barClose->setToolTip("Close this message");
    barClose->setAccessibleName("Close message");
    barClose->setAutoRaise(true);
    barClose->setFocusPolicy(Qt::NoFocus);  // the keys stay in the field being typed in
    connect(barClose, &QToolButton::clicked, this, [this] { CloseReportBar(); });
    // The report never widens the window: the text wraps in the width it is given.
    ReportBarText_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    barRow->addWidget(barIcon, 0, Qt::AlignTop);
    barRow->addWidget(ReportBarText_, 1);
    barRow->addWidget(barClose, 0, Qt::AlignTop);
    ReportBar_->hide();
}

// A recovery copy is due the set minutes after the first change since the last copy; the
// timer only looks whether one is due, which costs nothing while the client is unchanged.
void TfrmMain::StartRecoveryTimer() {
    if (settings_->Program().recoveryMinutes <= 0) return;
    const std::chrono::minutes interval(settings_->Program().recoveryMinutes);
    doc_->SetRecoveryInterval(interval);
    recoveryTimer_ = new QTimer(this);
    recoveryTimer_->setInterval(std::min<std::chrono::milliseconds>(interval, std::chrono::seconds(5)));
    connect(recoveryTimer_, &QTimer::timeout, this, [this] {
        if (doc_->RecoveryCopyDue()) WriteRecoveryCopy();
    });
    recoveryTimer_->start();
}

// The program keeps its folders; the template client file and the sample client are
// installed into the client folder on first start. The template's path.
QString TfrmMain::InstallClientFiles() {
    QDir().mkpath(QString::fromStdString(settings_->Get().clientFolder));
    QDir().mkpath(ConfigFolder());
    const QString clientDefault = QString::fromStdString(AddPathDelimiter(settings_->Get().clientFolder)) + "default.gd6";
    const QString installed = QString::fromStdString(folders_.programFolder) + "default.gd6";
    if (!QFile::exists(clientDefault) && QFile::exists(installed)) QFile::copy(installed, clientDefault);
    for (const char* sample : {"demo.gd6"}) {
        const QString from = QString::fromStdString(folders_.programFolder) + sample;
        const QString to = QString::fromStdString(AddPathDelimiter(settings_->Get().clientFolder)) + sample;
        if (!QFile::exists(to) && QFile::exists(from)) QFile::copy(from, to);
    }
    return clientDefault;
}

void TfrmMain::BuildToolbars() {
    struct Def {
        const char* icon;
        const char* label;
        const char* caption;
        QStyle::StandardPixmap pixmap;
        const char* theme;
        std::function<void()> run;
    };
    const std::vector<Def> defs = {
        {"cbtnNew", "cbtnSmlNew", "New", QStyle::SP_FileIcon, "document-new", [this] { NewClick(); }},
        {"cbtnOpen", "CornerButton2", "Open", QStyle::SP_DialogOpenButton, "document-open", [this] { OpenClick(); }},
        {"cbtnSave", "CornerButton3", "Save", QStyle::SP_DialogSaveButton, "document-save", [this] { SaveFile(); }},
        {"cbtnPrint", "CornerButton4", "Print", QStyle::SP_FileDialogDetailedView, "document-print", [this] { SendToWordProcessor(); }},
        {"cbtnWorksheet", "cbtnSmlWorksheet", "Assets", QStyle::SP_FileDialogListView, "x-office-spreadsheet", [this] { AssetWorksheetClick(); }},
        {"CornerButton1", "CornerButton6", "Expenses", QStyle::SP_FileDialogContentsView, "accessories-calculator", [this] { ExpenseWorksheetClick(); }},
        {"CornerButton5", "CornerButton7", "Time", QStyle::SP_BrowserReload, "appointment-new", [this] { TimeWorksheetClick(); }},
        {"cbtnPrior", "cbtnSmlPrior", "Prior", QStyle::SP_ArrowBack, "go-previous", [this] { PriorClick(); }},
        {"cbtnNext", "cbtnSmlNext", "Next", QStyle::SP_ArrowForward, "go-next", [this] { NextClick(); }},
        {"cbtnOverride", "cbtnSmlOverride", "Override", QStyle::SP_DialogApplyButton, "edit-undo", [this] { OverrideClick(false); }},
        {"cbtnCancelOverride", "cbtnSmlCancelOverride", "Cancel Override", QStyle::SP_DialogCancelButton, "edit-redo", [this] { OverrideClick(false); }},
        {"cbtnRefresh", "cbtnSmlRefresh", "Refresh", QStyle::SP_BrowserReload, "view-refresh", [this] { RefreshClick(); }},
        {"cbtnPaper", "cbtnSmlPaper", "Paper", QStyle::SP_FileDialogInfoView, "document-print-preview", [this] { TogglePaperPane(); }},
        {"cbtnExit", "CornerButton12", "Exit", QStyle::SP_DialogCloseButton, "application-exit", [this] { ExitClick(); }},
    };
    pnlToolBar_ = new QWidget;
    pnlToolBar_->setObjectName("pnlToolBar");
    pnlToolBar_->setAttribute(Qt::WA_StyledBackground, true);
    pnlToolBar_->setFixedHeight(39);
    pnlCaptionButtonBar_ = new QWidget;
    pnlCaptionButtonBar_->setObjectName("pnlCaptionButtonBar");
    pnlCaptionButtonBar_->setAttribute(Qt::WA_StyledBackground, true);
    pnlCaptionButtonBar_->setFixedHeight(19);
    auto* iconRow = new QHBoxLayout(pnlToolBar_);
    iconRow->setContentsMargins(4, 2, 4, 2);
    iconRow->setSpacing(2);
    auto* labelRow = new QHBoxLayout(pnlCaptionButtonBar_);
    labelRow->setContentsMargins(4, 0, 4, 0);
    labelRow->setSpacing(2);
    for (const Def& d : defs) {
        auto* icon = new QToolButton(pnlToolBar_);
        icon->setObjectName(d.icon);
        const QIcon plain = QIcon::fromTheme(d.theme, style()->standardIcon(d.pixmap));
        icon->setProperty("plainIcon", plain);
        icon->setIcon(ReadableIcon(plain, QApplication::palette().color(QPalette::Window), CurrentPageColours().icon));
        icon->setIconSize(QSize(26, 26));
        icon->setToolTip(d.caption);
        icon->setAutoRaise(true);
        icon->setFocusPolicy(Qt::NoFocus);
        auto* label = new QToolButton(pnlCaptionButtonBar_);
        label->setObjectName(d.label);
        label->setText(d.caption);
        label->setAutoRaise(true);
        label->setFocusPolicy(Qt::NoFocus);
        // Both buttons of one command share a slot of the same width.
        const int width = std::max(label->sizeHint().width(), 40);
        icon->setFixedWidth(width);
        label->setFixedWidth(width);
        // A hidden button keeps its place, so the others do not move as Prior, Next and
        // Override come and go.
        for (QToolButton* b : {icon, label}) {
            QSizePolicy policy = b->sizePolicy();
            policy.setRetainSizeWhenHidden(true);
            b->setSizePolicy(policy);
        }
        const auto run = [this, f = d.run] {
            CommitTyping();
            f();
        };
        connect(icon, &QToolButton::clicked, this, run);
        connect(label, &QToolButton::clicked, this, run);
        iconRow->addWidget(icon);
        labelRow->addWidget(label);
        buttons_[d.icon] = icon;
        buttons_[d.label] = label;
    }
    iconRow->addStretch(1);
    lblPageOfCopies_ = new QLabel(pnlToolBar_);
    lblPageOfCopies_->setObjectName("lblPageOfCopies");
    iconRow->addWidget(lblPageOfCopies_);
    labelRow->addStretch(1);
}

void TfrmMain::NotYetAvailable(const QString& what) {
    prompts_->Inform(this, "Tallowby", what + " is not yet available in this version.");
}

bool TfrmMain::PriorVisible() const { return !Button("cbtnPrior")->isHidden(); }
bool TfrmMain::NextVisible() const { return !Button("cbtnNext")->isHidden(); }

void TfrmMain::SetPriorNextVisible(bool prior, bool next) {
    for (const char* n : {"cbtnPrior", "cbtnSmlPrior"}) Button(n)->setVisible(prior);
    for (const char* n : {"cbtnNext", "cbtnSmlNext"}) Button(n)->setVisible(next);
}

void TfrmMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!firstShowDone_) {
        firstShowDone_ = true;
        FormShow();
    }
}

void TfrmMain::FormShow() {
    firstShowDone_ = true;
    const QSizeF screen = options_.screenSize();
    const double W = screen.width(), H = screen.height();
    const int height = static_cast<int>(std::trunc(H - std::trunc(H * 0.075)));
    int treeWidth = 0, width = 800;
    const long w = std::lrint(W);  // halves to even
    bool narrow = false;
    if (w < 1024) {
        narrow = true;
    } else if (w < 1152) {
        width = 1024;
    } else if (w < 1176) {
        treeWidth = 116, width = 1100;
    } else if (w < 1280) {
        treeWidth = 140, width = 1100;
    } else if (w < 1366) {
        treeWidth = 244, width = 1280;
    } else if (w < 1400) {
        treeWidth = 330, width = 1366;
    } else if (w < 1920) {
        treeWidth = 364, width = 1400;
    } else if (w < 10000) {
        treeWidth = 388, width = 1435;
    }
    treeWidth_ = std::max(0, treeWidth - 16);
    const int left = static_cast<int>(std::trunc(W - width)) / 2;
    resize(width, height);
    normalWidth_ = width;
    move(left, std::max(0, static_cast<int>(H - height) / 2));
    if (auto* splitter = findChild<QSplitter*>("splitMain")) splitter->setSizes({treeWidth_, width - treeWidth_});
    if (narrow) {
        ReportError(11080);
        showMinimized();
        page_.scale = 0.9;
    }

    for (const char* caption : {"Follow These Steps", "6. Display/Edit Guardianship Forms", "Forms 15.X", "Forms 16.X"})
        if (QTreeWidgetItem* item = TreeItemByCaption(caption)) item->setExpanded(true);
    if (QTreeWidgetItem* gi = TreeItemByCaption("1. General Information")) TreeView1_->setCurrentItem(gi);
    UpdateRecentFilesMenu();
    DisplayAPage(100);
    page_.baseWidth = pnlMainForm_->width();
    page_.showIconToolbar = true;
    page_.showLabelToolbar = true;
    UpdateMenuItems();
}

void TfrmMain::ExitClick() { close(); }

// Ctrl+E overrides and Ctrl+U cancels the override of the focused page field; neither
// ever reaches the field's text.
bool TfrmMain::HandleOverrideKey(QWidget* w, QKeyEvent* key) {
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::ControlModifier) return false;
    if (key->key() != Qt::Key_E && key->key() != Qt::Key_U) return false;
    QWidget* field = w;
    if (!field->property("tag").isValid() && field->parentWidget() && qobject_cast<QPlainTextEdit*>(field->parentWidget()))
        field = field->parentWidget();
    const QString style = StyleOf(field);
    const bool overridden = style.endsWith("OVERRIDDEN");
    const bool calculated = style.endsWith("OVERRIDEABLE");
    if ((key->key() == Qt::Key_E && calculated) || (key->key() == Qt::Key_U && overridden)) {
        CommitTyping();
        OverrideClick(true);
    }
    return true;
}

void TfrmMain::WriteSettingsFiles() {
    if (settings_->Write()) UpdateRecentFilesMenu();
}

void TfrmMain::SettingsChanged() { settings_->WriteChanges(); }

void TfrmMain::EndOnRequest() {
    // Nobody can be asked now: changes not yet in the recovery copy go into it, and the copy
    // stays for the next start, which offers it back. The lock goes with the document.
    WriteRecoveryCopy();
    WaitForRecoveryWriter();
    if (recoveryTimer_) recoveryTimer_->stop();
    WriteSettingsFiles();
    // Every event loop ends, a question still open included (it answers as if cancelled).
    QCoreApplication::exit(0);
}

void TfrmMain::closeEvent(QCloseEvent* event) {
    CommitFocusedField();
    if (Modified()) {
        const Reply reply = prompts_->AskYesNoCancel(this, "Do You Want To Save Your Changes");
        if (reply == Reply::Cancel) {
            event->ignore();
            return;
        }
        // A save that did not happen (cancelled or failed) keeps the window open with the
        // client as it is, rather than losing the changes the user asked to keep.
        if (reply == Reply::Yes && !SaveFile()) {
            event->ignore();
            return;
        }
    }
    WriteSettingsFiles();
    // Closed with the changes saved or given up: neither the copy nor the lock is needed.
    if (recoveryTimer_) recoveryTimer_->stop();
    doc_->Close();
    event->accept();
}

// A key pressed in the window: F6 between the panes, the override keys of the page, Enter on
// a tree item or in a field, Page Up and Down over the page. True when it was taken.
bool TfrmMain::KeyPressed(QWidget* w, QKeyEvent* key, bool onPage) {
    // F6 moves between the tree, the page, the paper and the Check Forms list, as in
    // desktop programs.
    if (w && key->key() == Qt::Key_F6 && (w->window() == this || (checkForms_ && w->window() == checkForms_))) {
        CycleFocusPane(!(key->modifiers() & Qt::ShiftModifier));
        return true;
    }
    if (!w || w->window() != this) return false;
    if (onPage && HandleOverrideKey(w, key)) return true;
    // Enter on a tree item runs it once (a click runs it through itemClicked).
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && w == TreeView1_) {
        if (QTreeWidgetItem* it = TreeView1_->currentItem()) RunTreeItem(it);
        return true;
    }
    // Enter in a field (a memo takes it as a new line) moves to the next one.
    if (onPage && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !qobject_cast<QPlainTextEdit*>(w)) {
        focusNextChild();
        return true;
    }
    if (key->key() == Qt::Key_PageUp || key->key() == Qt::Key_PageDown) {
        if (onPage || w == VertScrollBox1_ || w == pnlMainForm_) {
            QScrollBar* bar = VertScrollBox1_->verticalScrollBar();
            const int half = VertScrollBox1_->viewport()->height() / 2;
            bar->setValue(bar->value() + (key->key() == Qt::Key_PageUp ? -half : half));
            return true;
        }
    }
    return false;
}

// A shortcut over a field of the page: the override shortcuts of the popup menu come before
// the edits' own keys (Ctrl+U would delete to the start of the line, Ctrl+E move to its end).
// True when the filter decided it.
bool TfrmMain::PageShortcut(QWidget* w, QKeyEvent* key) {
    // Undo and Redo: a field with typing of its own to take back keeps the keys; otherwise
    // they go to the client's history.
    if (w->window() == this && (key->matches(QKeySequence::Undo) || key->matches(QKeySequence::Redo) ||
                                QKeySequence(key->keyCombination()) == QKeySequence("Ctrl+Y"))) {
        const bool undo = key->matches(QKeySequence::Undo);
        bool own = false;
        if (auto* e = qobject_cast<QLineEdit*>(w)) own = !e->isReadOnly() && (undo ? e->isUndoAvailable() : e->isRedoAvailable());
        if (auto* m = qobject_cast<QPlainTextEdit*>(w))
            own = !m->isReadOnly() && (undo ? m->document()->isUndoAvailable() : m->document()->isRedoAvailable());
        if (!own) {
            key->ignore();
            return true;
        }
        return false;
    }
    if ((key->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier &&
        (key->key() == Qt::Key_E || key->key() == Qt::Key_U)) {
        key->accept();
        return true;
    }
    return false;
}

// A double click on an overrideable field of the page overrides it. True when it did.
bool TfrmMain::DoubleClickedOnPage(QWidget* w) {
    // A memo takes its clicks in its viewport.
    QWidget* field = w;
    if (!qobject_cast<QLineEdit*>(field) && qobject_cast<QPlainTextEdit*>(field->parentWidget())) field = field->parentWidget();
    const QString style = StyleOf(field);
    const bool overrideable = (qobject_cast<QLineEdit*>(field) && (style == "EDITOVERRIDEABLE" || style == "EDITOVERRIDDEN")) ||
                              (qobject_cast<QPlainTextEdit*>(field) && (style == "MEMOOVERRIDEABLE" || style == "MEMOOVERRIDDEN"));
    if (overrideable) {
        field->setFocus(Qt::MouseFocusReason);
        OverrideClick(false);
        return true;
    }
    return false;
}

bool TfrmMain::eventFilter(QObject* watched, QEvent* event) {
    auto* w = qobject_cast<QWidget*>(watched);
    const bool onPage = w && pnlMainForm_ && pnlMainForm_->isAncestorOf(w);
    switch (event->type()) {
    case QEvent::Show:
        // A window or dialog shows its focus from the start, before the first Tab (the style
        // frames the focused check box, button or tab only after a keyboard focus change).
        if (w && w->isWindow()) w->setAttribute(Qt::WA_KeyboardFocusChange, true);
        break;
    case QEvent::ApplicationPaletteChange:
        // The desktop's colour scheme changed: the page's colours follow.
        if (watched == qApp && !applyingColours_) ApplyColourScheme();
        break;
    case QEvent::KeyPress:
        if (KeyPressed(w, static_cast<QKeyEvent*>(event), onPage)) return true;
        break;
    case QEvent::ShortcutOverride:
        if (onPage && PageShortcut(w, static_cast<QKeyEvent*>(event))) return true;
        break;
    case QEvent::FocusIn:
        if (onPage) lastPageFocus_ = w;
        if (onPage && !building_) ScrollOnEnter(w);
        break;
    case QEvent::FocusOut: {
        if (!onPage || building_) break;
        auto* focus = static_cast<QFocusEvent*>(event);
        // Leaving the window or opening a menu is not leaving the field.
        if (focus->reason() == Qt::ActiveWindowFocusReason || focus->reason() == Qt::PopupFocusReason) break;
        if (w->property("tag").isValid()) CalcOnExit(w);
        break;
    }
    case QEvent::MouseButtonDblClick:
        if (onPage && DoubleClickedOnPage(w)) return true;
        break;
    default:
        break;
    }
    return QMainWindow::eventFilter(watched, event);
}

} // namespace tlw::gui
