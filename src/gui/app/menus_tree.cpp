// The menu bar, the popup menu and the navigation tree.
#include "app/main_window.h"
#include "output/select_forms_dialog.h"

#include "answers/page_tables.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QScrollArea>
#include <QTreeWidget>

namespace tlw::gui {

namespace {

// Each tree item keeps its tag in kTagRole and its ItemCommand, as an int, in kCommandRole;
// RunTreeItem reads both back, and AddFormItems tests them on a parent to find a continuation
// form's node.
constexpr int kTagRole = Qt::UserRole;
constexpr int kCommandRole = Qt::UserRole + 1;

// Example: a stored "Time && Services" becomes "Time & Services" for the tree, which takes no
// mnemonics.
QString Caption(std::string_view s) {
    // Captions are stored with "&&" for a shown ampersand; a tree shows them as typed.
    return QString::fromUtf8(s.data(), static_cast<int>(s.size())).replace("&&", "&");
}

// Menu captions keep "&&" as stored, because a menu shows "&&" as one '&' and would take a single
// '&' as a mnemonic.
QString MenuCaption(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<int>(s.size())); }

} // namespace

// Builds the menu bar and the popup menu. Every action is recorded in actions_ under its object
// name, so each Action(name) lookup here (Preferences, New, Open, Save, Save As, the popup's
// overrides) has to come after the add that made that action.
void TfrmMain::BuildMenus() {
    QMenuBar* bar = menuBar();
    // A null `run` leaves the action with no handler (Duplicate, Invisible), and an empty key sets
    // no shortcut. Each action is parented to the window, so it lives as long as the window does.
    auto add = [this](QMenu* menu, const QString& name, const QString& caption, const QKeySequence& key,
                      std::function<void()> run) {
        auto* a = new QAction(caption, this);
        a->setObjectName(name);
        if (!key.isEmpty()) a->setShortcut(key);
        // Typing still in a field is a step of its own before the command acts.
        if (run) connect(a, &QAction::triggered, this, [this, run] {
            CommitTyping();
            run();
        });
        if (menu) menu->addAction(a);
        actions_[name] = a;
        return a;
    };

    QMenu* app = bar->addMenu("Application");
    app->setObjectName("mnuApplication");
    add(app, "mnuAbout1", "About", {}, [this] { AboutBoxClick(); });
    add(app, "mnuPreferences", "Preferences...", {}, [this] { PreferencesClick(); });
    add(app, "mnuQuit", "Quit TLW5", {}, [this] { ExitClick(); });
    // The hidden Application menu's actions still exist and can still be looked up by name. Its
    // Preferences item is added again under Options.
    app->menuAction()->setVisible(false);

    QMenu* file = bar->addMenu("&File");
    file->setObjectName("mnuFile");
    add(file, "mnuNew", "&New", QKeySequence("Ctrl+N"), [this] { NewClick(); });
    add(file, "mnuOpen", "&Open...", QKeySequence("Ctrl+O"), [this] { OpenClick(); });
    QMenu* openRecent = file->addMenu("Open Recent");
    openRecent->setObjectName("mnuOpenRecent");
    // Recent files are not listed in this hidden submenu. They appear as the HX items at the end
    // of File instead.
    openRecent->menuAction()->setVisible(false);
    // Close runs the same NewClick as New.
    add(file, "mnuClose", "&Close", QKeySequence("Ctrl+W"), [this] { NewClick(); });
    add(file, "mnuSave", "&Save", QKeySequence("Ctrl+S"), [this] { SaveFile(); });
    add(file, "mnuSaveAs", "Save &As...", {}, [this] { SaveAsClick(); });
    add(file, "mnuDuplicate", "Duplicate", {}, nullptr)->setVisible(false);
    add(file, "mnuOpenGD4File", "Import GD5 File...", {}, [this] { OpenGD5File(); });
    add(file, "mnuClients", "C&lients…", QKeySequence("Ctrl+L"), [this] { ClientsClick(); });
    add(file, "mnuStartNextAccount", "S&tart Next Account…", {}, [this] { StartNextAccountClick(); });
    add(file, "mnuImportStatements", "Import State&ments…", {}, [this] { ImportStatementsClick(); });
    add(file, "mnuPrint", "&Print...", QKeySequence("Ctrl+P"), [this] { SendToWordProcessor(); });
    add(file, "mnuSaveAsPdf", "Save as P&DF…", QKeySequence("Ctrl+Shift+S"),
        [this] { SendToWordProcessor(TfrmSelectedForms::Choice::SavePdf); });
    add(file, "mnuPrintPreview", "Print Pre&view", QKeySequence("Ctrl+Shift+P"),
        [this] { SendToWordProcessor(TfrmSelectedForms::Choice::Preview); });
    add(file, "mnuCheckForms", "Chec&k Forms…", QKeySequence("Ctrl+Shift+K"), [this] { CheckFormsClick(); });
    add(file, "mnuExit", "E&xit", {}, [this] { ExitClick(); });
    // Five hidden recent-file items, HX0 to HX4, with empty text. Each one passes its own index, 0
    // to 4, to ReOpenClick.
    recentSeparator_ = file->addSeparator();
    recentSeparator_->setObjectName("HX_Line");
    for (int i = 0; i < 5; ++i) {
        QAction* a = add(file, QString("HX%1").arg(i), QString(), {}, [this, i] { ReOpenClick(i); });
        a->setVisible(false);
        recentActions_.push_back(a);
    }

    QMenu* edit = bar->addMenu("&Edit");
    edit->setObjectName("mnuEdit");
    // Undo and Redo start disabled; UpdateUndoActions enables them when there is a step to take
    // back or do again.
    add(edit, "mnuUndo", "&Undo", QKeySequence::Undo, [this] { UndoClick(); })->setEnabled(false);
    QAction* redo = add(edit, "mnuRedo", "&Redo", {}, [this] { RedoClick(); });
    // setShortcuts replaces any key already set, so Redo answers to both Ctrl+Shift+Z and Ctrl+Y.
    redo->setShortcuts({QKeySequence("Ctrl+Shift+Z"), QKeySequence("Ctrl+Y")});
    redo->setEnabled(false);

    QMenu* display = bar->addMenu("&Display");
    display->setObjectName("mnuDisplay");
    // Tag 100 is page 1 times 100, the same tag the tree's "1. General Information" item carries.
    add(display, "mnuGeneralInformation", "General Information", {}, [this] { DisplayAPage(100); });
    struct Group {
        const char* caption;
        FormGroup group;
    };
    // Each group gets a Display submenu filled by AddFormItems with no tree group, so only menu
    // items are made here.
    for (const Group& g : {Group{"Forms 15.X - Basic Guardianship", FormGroup::Forms15},
                           Group{"Forms 16.X - Minors", FormGroup::Forms16},
                           Group{"Forms 17.X - Incompetents", FormGroup::Forms17},
                           Group{"Form 20.X - Conservertorships", FormGroup::Forms20},
                           Group{"Form 27.X - Miscellaneous", FormGroup::Forms27},
                           Group{"Miscellaneous", FormGroup::Miscellaneous}}) {
        QMenu* sub = display->addMenu(g.caption);
        AddFormItems(sub, nullptr, g.group);
    }
    add(display, "mnuAssetWorksheet", "Asset Worksheet", {}, [this] { AssetWorksheetClick(); });
    add(display, "mnuExpenseWorksheet", "Expense Worksheet", {}, [this] { ExpenseWorksheetClick(); });
    // "&&" shows as a single '&' in the menu.
    add(display, "mnuTimeWorksheet", "Time && Services Worksheet", {}, [this] { TimeWorksheetClick(); });

    QMenu* tools = bar->addMenu("&Options");
    tools->setObjectName("mnuTools");
    add(tools, "mnuOverride", "&Override", QKeySequence("Ctrl+Alt+V"), [this] { OverrideClick(true); });
    add(tools, "mnuCancelOverride", "&Cancel Override", QKeySequence("Ctrl+Alt+U"), [this] { OverrideClick(true); });
    tools->addSeparator();
    add(tools, "mnuGetStockQuote", "Get Stock Quote", {}, [this] { GetStockQuote(); });
    add(tools, "mnuGetFundQuote", "Get Fund Quote", {}, [this] { GetFundQuote(); });
    tools->addSeparator();
    // Force Word and ForceWordPad are checkable, and so is Ghost Prompts.
    add(tools, "mnuForceWord", "&Force Word", {}, [this] { ForceWordClick(); })->setCheckable(true);
    add(tools, "mnuForceWordPad", "ForceWordPad", {}, [this] { ForceWordPadClick(); })->setCheckable(true);
    add(tools, "mnuFindWord", "Find Word", {}, [this] { FindWordClick(); });
    tools->addSeparator();
    add(tools, "mnuSetHourlyRate", "Set Hourly Rate", {}, [this] { SetHourlyRate(); });
    add(tools, "mnuShrinkFont", "ShrinkFont", {}, [this] { ShrinkFontOnClick(); });
    add(tools, "mnuInsertToday", "Insert Today", QKeySequence("Ctrl+T"), [this] { Inserttoday(); });
    add(tools, "mnuGhostPrompts", "Ghost Prompts", {}, [this] { GhostPromptsClick(); })->setCheckable(true);
    // The Application menu is not shown on this platform: its Preferences (folders, toolbars,
    // the page fade) are reached from here.
    tools->addAction(Action("mnuPreferences"));
    // DefaultFileLocation receives 0, 1 or 2, and DefaultInternetLocations receives 1 or 2, each
    // identifying which location is set.
    QMenu* locations = tools->addMenu("&Default File Locations");
    add(locations, "mnuClientGD6Files", "Client GD6 Files...", QKeySequence("Ctrl+Shift+F1"), [this] { DefaultFileLocation(0); });
    add(locations, "mnuClientGD5Files", "Client GD5 Files", {}, [this] { DefaultFileLocation(1); });
    add(locations, "mnuTemporaryRTFFiles", "&Temporary RTF Files...", QKeySequence("Ctrl+Shift+F3"), [this] { DefaultFileLocation(2); });
    QMenu* internet = tools->addMenu("Set Internet Locations");
    add(internet, "mnuStocks", "Stocks", {}, [this] { DefaultInternetLocations(1); });
    add(internet, "mnuMutualFunds", "Mutual Funds", {}, [this] { DefaultInternetLocations(2); });

    QMenu* window = bar->addMenu("&Window");
    add(window, "mnuMinimize", "&Minimize", QKeySequence("Ctrl+M"), [this] { showMinimized(); });
    add(window, "mnuZoom", "&Zoom...", {}, [this] { ZoomClick(); });

    QMenu* help = bar->addMenu("&Help");
    add(help, "mnuTableOfContents", "&Table of Contents", QKeySequence("F1"), [this] { TableofContentsClick(); });
    add(help, "mnuManual", "&Manual", {}, [this] { ManualClick(); });
    add(help, "mnuTutorial", "T&utorial", {}, [this] { TutorialClick(); });
    add(help, "mnuAbout", "&About", {}, [this] { AboutBoxClick(); });
    // Hidden and without a handler; it only carries data, the tag of the page shown last.
    mnuInvisible_ = add(help, "mnuInvisible", "Invisible", {}, nullptr);
    mnuInvisible_->setVisible(false);

    // The popup is built last. It shares the File menu's New, Open, Save and Save As actions, so
    // choosing them here runs the same CommitTyping and handler.
    popMain_ = new QMenu(this);
    popMain_->setObjectName("popMain");
    add(popMain_, "popOverride", "Override", QKeySequence("Ctrl+E"), [this] { OverrideClick(true); });
    add(popMain_, "popDontOverride", "Cancel Override", QKeySequence("Ctrl+U"), [this] { OverrideClick(true); });
    popMain_->addSeparator();
    popMain_->addAction(Action("mnuNew"));
    popMain_->addAction(Action("mnuOpen"));
    popMain_->addAction(Action("mnuSave"));
    popMain_->addAction(Action("mnuSaveAs"));
    popMain_->addSeparator();
    add(popMain_, "popPrintSelected", "Print Selected", {}, [this] { SendToWordProcessor(); });
    // The popup's own shortcuts work while the window has the focus.
    addAction(Action("popOverride"));
    addAction(Action("popDontOverride"));
}

namespace {
// The tree is sorted by caption, except a continuation form's commands, which keep the order
// New, View, Delete.
constexpr int kOrderRole = Qt::UserRole + 7;
// Compares by kOrderRole when both items have it. Otherwise it compares as a plain item does, by
// caption. Example: New (1), View (2), Delete (3) keep that order, although by caption it would be
// Delete, New, View.
class TreeItem : public QTreeWidgetItem {
public:
    TreeItem(QTreeWidgetItem* parent, const QStringList& texts) : QTreeWidgetItem(parent, texts) {}
    bool operator<(const QTreeWidgetItem& other) const override {
        const QVariant mine = data(0, kOrderRole), theirs = other.data(0, kOrderRole);
        if (mine.isValid() && theirs.isValid()) return mine.toInt() < theirs.toInt();
        return QTreeWidgetItem::operator<(other);
    }
};
// Returns 0 for every other command. The caller then sets no order role, so those items sort by
// caption.
int CommandOrder(ItemCommand command) {
    switch (command) {
    case ItemCommand::New: return 1;
    case ItemCommand::View: return 2;
    case ItemCommand::Delete: return 3;
    default: return 0;
    }
}
} // namespace

// Adds the forms of one group to a Display submenu and/or a tree group.
void TfrmMain::AddFormItems(QMenu* menu, QTreeWidgetItem* group, FormGroup g) {
    // The order role is set only when the parent is an Expand item with a tag above 0. That is a
    // continuation form's node; plain group nodes carry tag 0.
    auto treeItem = [this](QTreeWidgetItem* parent, const QString& caption, ItemCommand command, int tag) {
        QTreeWidgetItem* item = new TreeItem(parent, {caption});
        // Under a continuation form: its commands in their order.
        if (parent && parent->data(0, kCommandRole).toInt() == static_cast<int>(ItemCommand::Expand) &&
            parent->data(0, kTagRole).toInt() > 0)
            if (const int order = CommandOrder(command)) item->setData(0, kOrderRole, order);
        item->setData(0, kTagRole, tag);
        item->setData(0, kCommandRole, static_cast<int>(command));
        return item;
    };
    // The action's data holds the tag. Triggering it commits pending typing first and then runs
    // the item, just as the menu bar's actions do.
    auto menuItem = [this](QMenu* m, const QString& caption, ItemCommand command, int tag) {
        auto* a = m->addAction(caption);
        a->setData(tag);
        connect(a, &QAction::triggered, this, [this, command, tag] {
            CommitTyping();
            RunItem(command, tag);
        });
        return a;
    };
    // The first page of a tree group creates its node and submenu, and later pages of the same
    // group join them through these maps. The submenu is named by the menuCaption of that first
    // page.
    std::map<QString, QTreeWidgetItem*> treeGroups;
    std::map<QString, QMenu*> menuGroups;
    // Scans catalogue pages 1 to 70. It skips pages of other groups, the second page of a pair,
    // and pages 9 and 14.
    for (int p = 1; p <= 70; ++p) {
        const PageInfo& info = PageCatalogue(p);
        if (info.group != g || info.kind == CopyKind::PairedSecond || p == 9 || p == 14) continue;
        const bool continuation = info.kind == CopyKind::Continuation;
        // A continuation form becomes one Expand node, tagged with its page, holding New, View and
        // Delete. contItems_ and contActions_ keep only View and Delete for the page, in that
        // order; New is not kept.
        if (continuation) {
            const QString caption = Caption(info.treeGroup);
            if (group) {
                QTreeWidgetItem* form = treeItem(group, caption, ItemCommand::Expand, p);
                pageTreeItems_[p] = form;
                treeItem(form, "New", ItemCommand::New, p);
                contItems_[p].push_back(treeItem(form, "View", ItemCommand::View, p));
                contItems_[p].push_back(treeItem(form, "Delete", ItemCommand::Delete, p));
            }
            if (menu) {
                QMenu* sub = menu->addMenu(MenuCaption(info.menuCaption));
                menuItem(sub, "New", ItemCommand::New, p);
                contActions_[p].push_back(menuItem(sub, "View", ItemCommand::View, p));
                contActions_[p].push_back(menuItem(sub, "Delete", ItemCommand::Delete, p));
            }
            continue;
        }
        // Pages 8, 12 and 13 open through the copy dialog, with the page itself as tag. Every
        // other page is displayed with tag page times 100. Example: page 5 gets Display with tag
        // 500, while page 12 gets View with tag 12, so RunItem calls ContinuationDlg(12).
        const bool copies = p == 8 || p == 12 || p == 13;
        const ItemCommand command = copies ? ItemCommand::View : ItemCommand::Display;
        const int tag = copies ? p : p * 100;
        // A page with no tree group sits directly under the form group and directly in the menu.
        if (info.treeGroup.empty()) {
            if (group) pageTreeItems_[p] = treeItem(group, Caption(info.treeCaption), command, tag);
            if (menu) menuItem(menu, MenuCaption(info.menuCaption), command, tag);
        } else {
            const QString groupCaption = Caption(info.treeGroup);
            if (group) {
                // A reference into the map, so a node created on first use is stored there for the
                // group's later pages.
                QTreeWidgetItem*& parent = treeGroups[groupCaption];
                if (!parent) parent = treeItem(group, groupCaption, ItemCommand::Expand, 0);
                pageTreeItems_[p] = treeItem(parent, Caption(info.treeCaption), command, tag);
            }
            if (menu) {
                QMenu*& sub = menuGroups[groupCaption];
                if (!sub) sub = menu->addMenu(MenuCaption(info.menuCaption));
                menuItem(sub, Caption(info.treeCaption), command, tag);
            }
        }
    }
}

// Builds the fixed steps and the form groups. Only the items made by AddFormItems are TreeItems
// with an order role; the rest sort by caption.
void TfrmMain::BuildTree() {
    auto item = [](QTreeWidgetItem* parent, QTreeWidget* tree, const QString& caption, ItemCommand command, int tag) {
        auto* it = parent ? new QTreeWidgetItem(parent, {caption}) : new QTreeWidgetItem(tree, {caption});
        it->setData(0, kTagRole, tag);
        it->setData(0, kCommandRole, static_cast<int>(command));
        return it;
    };
    // The root "Follow These Steps" and the group nodes are Expand items with tag 0.
    QTreeWidgetItem* steps = item(nullptr, TreeView1_, "Follow These Steps", ItemCommand::Expand, 0);
    pageTreeItems_[1] = item(steps, TreeView1_, "1. General Information", ItemCommand::Display, 100);
    item(steps, TreeView1_, "2. Name and Save File", ItemCommand::SaveAs, 0);
    item(steps, TreeView1_, "3. Asset Worksheet", ItemCommand::AssetWorksheet, 0);
    item(steps, TreeView1_, "4. Expense Worksheet", ItemCommand::ExpenseWorksheet, 0);
    item(steps, TreeView1_, "5. Time & Services Worksheet", ItemCommand::TimeWorksheet, 0);
    QTreeWidgetItem* forms = item(steps, TreeView1_, "6. Display/Edit Guardianship Forms", ItemCommand::Expand, 0);
    item(steps, TreeView1_, "7. Preview/Print Forms", ItemCommand::Print, 0);
    struct Group {
        const char* caption;
        FormGroup group;
    };
    for (const Group& g : {Group{"Forms 15.X", FormGroup::Forms15}, Group{"Forms 16.X", FormGroup::Forms16},
                           Group{"Forms 17.X", FormGroup::Forms17}, Group{"Forms 20.X", FormGroup::Forms20},
                           Group{"Forms 27.X", FormGroup::Forms27}, Group{"Miscellaneous", FormGroup::Miscellaneous}}) {
        AddFormItems(nullptr, item(forms, TreeView1_, g.caption, ItemCommand::Expand, 0), g.group);
    }
    // Sorting by caption keeps the numbered steps "1." to "7." in order, and sorts the form groups
    // and forms alphabetically.
    TreeView1_->setSortingEnabled(true);
    TreeView1_->sortItems(0, Qt::AscendingOrder);
    // One user action runs an item once: a click (the first click of a double-click, and the
    // click of desktops that activate on a single click) or Enter, which the window's key
    // handler takes. Activation is not connected, as it comes on top of the click.
    TreeView1_->setExpandsOnDoubleClick(false);
    connect(TreeView1_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* it) { RunTreeItem(it); });
    // The popup menu also serves the scroll box and the page panel.
    for (QWidget* w : {static_cast<QWidget*>(VertScrollBox1_), pnlMainForm_}) {
        w->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(w, &QWidget::customContextMenuRequested, this, [this, w](const QPoint& pos) { popMain_->popup(w->mapToGlobal(pos)); });
    }
    TreeView1_->setContextMenuPolicy(Qt::CustomContextMenu);
    // The tree's position is mapped from its viewport, the area in whose coordinates a scroll area
    // reports the context-menu request.
    connect(TreeView1_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { popMain_->popup(TreeView1_->viewport()->mapToGlobal(pos)); });
}

// Exact and recursive matching; returns nullptr when nothing matches. Captions such as "New",
// "View" and "Delete" repeat under every continuation form, so they lead to only one of those
// items.
QTreeWidgetItem* TfrmMain::TreeItemByCaption(const QString& caption) const {
    const auto found = TreeView1_->findItems(caption, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

// The fixed steps and the group nodes carry both roles too, so any item of the tree can be run
// this way.
void TfrmMain::RunTreeItem(QTreeWidgetItem* it) {
    RunItem(static_cast<ItemCommand>(it->data(0, kCommandRole).toInt()), it->data(0, kTagRole).toInt());
}

// Expand ignores the tag and toggles the tree's current item, which the click that ran the item
// has just set.
void TfrmMain::RunItem(ItemCommand command, int tag) {
    switch (command) {
    case ItemCommand::Display: DisplayAPage(tag); break;
    case ItemCommand::Expand:
        if (QTreeWidgetItem* it = TreeView1_->currentItem()) it->setExpanded(!it->isExpanded());
        break;
    case ItemCommand::View: ContinuationDlg(tag); break;
    case ItemCommand::New: NewForm(tag); break;
    case ItemCommand::Delete: DeleteForm(tag); break;
    case ItemCommand::SaveAs: SaveAsClick(); break;
    case ItemCommand::AssetWorksheet: AssetWorksheetClick(); break;
    case ItemCommand::ExpenseWorksheet: ExpenseWorksheetClick(); break;
    case ItemCommand::TimeWorksheet: TimeWorksheetClick(); break;
    case ItemCommand::Print: SendToWordProcessor(); break;
    case ItemCommand::None: break;
    }
}

// pageTreeItems_ is keyed by page. With no page shown (-1), or for a page with no item of its own,
// the selection is left unchanged; a continuation page selects its form's node.
void TfrmMain::SelectTreeItemOfPage() {
    auto it = pageTreeItems_.find(page_.page);
    if (it == pageTreeItems_.end()) return;
    TreeView1_->clearSelection();
    TreeView1_->setCurrentItem(it->second);
}

} // namespace tlw::gui
