/*
 * A modal dialog that edits one asset, expense or time worksheet through a WorksheetEditor: a
 * command bar, then a panel of fields for the selected row, then a read-only table of all rows.
 * PanelToEditor copies the widgets into editor.panel, EditorToPanel copies them back, and
 * RefreshGrid redraws the table from editor.grid. The filling_ flag marks changes the window makes
 * itself, so change signals, row changes and focus handling ignore them. A command first saves a
 * focused panel field into its row (SaveOnExit), then runs the editor operation, refreshes the
 * panel and grid and, when data changed, records a history step. Leaving a field, choosing another
 * row and closing the dialog save the panel the same way.
 */
#include "worksheets/worksheet_window.h"

#include "display/page_colours.h"
#include "display/safe_paste.h"
#include "calc/numeric.h"
#include "util/decimal.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QTextDocument>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tlw::gui {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }

// Stored text uses CRLF line ends; the text widget gets plain LF.
QString PanelText(const std::string& crlf) { return Q(crlf).replace("\r\n", "\n"); }
// CRLF is folded to LF first so that the second replace cannot produce CR CR LF: both "a\r\nb" and
// "a\nb" become "a\r\nb".
std::string StoredText(const QString& plain) {
    QString t = plain;
    t.replace("\r\n", "\n").replace("\n", "\r\n");
    return S(t);
}

// Asset: date and send-to are centred, amount is right-aligned, the rest left. Expense:
// description left, amount right, others centred. Time: description left, rate right, others
// centred. An unlisted kind falls back to left.
Qt::Alignment AlignmentOf(WorksheetKind kind, int column) {
    const Qt::Alignment centre = Qt::AlignCenter, right = Qt::AlignRight | Qt::AlignVCenter,
                        left = Qt::AlignLeft | Qt::AlignVCenter;
    switch (kind) {
    case WorksheetKind::Asset:
        return column == asset::Date || column == asset::SendTo ? centre : column == asset::Amount ? right : left;
    case WorksheetKind::Expense:
        return column == expense::Description ? left : column == expense::Amount ? right : centre;
    case WorksheetKind::Time:
        return column == timesheet::Description ? left : column == timesheet::Rate ? right : centre;
    }
    return left;
}

const char* TitleOf(WorksheetKind kind) {
    switch (kind) {
    case WorksheetKind::Asset: return "Asset Worksheet";
    case WorksheetKind::Expense: return "Expense Worksheet";
    case WorksheetKind::Time: return "Time Worksheet";
    }
    return "";
}

} // namespace

TWorksheetWindow::TWorksheetWindow(WorksheetKind kind, WorksheetGrid& hidden, double defaultRate, UserPrompts& prompts,
                                   std::function<void()> markModified, QWidget* mainWindow)
    : QDialog(mainWindow), editor(kind, hidden, defaultRate, std::move(markModified)), prompts_(prompts) {
    setObjectName(kind == WorksheetKind::Asset     ? "frmAssetWorksheet"
                  : kind == WorksheetKind::Expense ? "frmExpenseWorksheet"
                                                   : "frmTimeWorksheet");
    setWindowTitle(TitleOf(kind));
    // Without a main window the dialog is 1024 wide. Height is the parent's less 50, capped at 850
    // and raised to 400: a height of 700 gives 650, 1000 gives 850 and 300 gives 400.
    const int width = mainWindow ? mainWindow->width() : 1024;
    const int height = std::min((mainWindow ? mainWindow->height() : 800) - 50, 850);
    resize(width, std::max(height, 400));

    auto* column = new QVBoxLayout(this);

    // The command bar.
    auto* bar = new QHBoxLayout;
    // The buttons take no focus (Tab stays among the row's fields): each has a function key,
    // told in its tip and to a screen reader, or a mnemonic.
    auto button = [this](QLayout* into, const QString& caption, void (TWorksheetWindow::*run)(), const char* key = "") {
        auto* b = new QPushButton(caption, this);
        // A given key goes into the tip with the caption's "&" removed, as "First (Shift+F1)". The
        // button sets no shortcut itself; the keys work through the window actions made below.
        if (*key) {
            const QString told = QString("%1 (%2)").arg(QString(caption).remove('&'), key);
            b->setToolTip(told);
            b->setAccessibleDescription(QString("key %1").arg(key));
        }
        // The object name drops spaces, slashes and ampersands, so "Paste Replace" becomes
        // cbtnPasteReplace.
        b->setObjectName("cbtn" + QString(caption).remove(' ').remove('/').remove('&'));
        // With auto-default off, Enter in a field does not press the button.
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::NoFocus);
        connect(b, &QPushButton::clicked, this, run);
        into->addWidget(b);
        return b;
    };
    auto* nav = new QGroupBox(" Navigator ", this);
    auto* navRow = new QHBoxLayout(nav);
    button(navRow, "First", &TWorksheetWindow::FirstRow, "Shift+F1");
    button(navRow, "Prior", &TWorksheetWindow::PriorRow, "Shift+F2");
    button(navRow, "Next", &TWorksheetWindow::NextRow, "Shift+F3");
    button(navRow, "Last", &TWorksheetWindow::LastRow, "Shift+F4");
    bar->addWidget(nav);
    auto* rows = new QGroupBox(" Rows ", this);
    auto* rowsRow = new QHBoxLayout(rows);
    button(rowsRow, "Insert", &TWorksheetWindow::InsertRow, "Shift+F5");
    button(rowsRow, "Delete", &TWorksheetWindow::DeleteRow, "Shift+F6");
    button(rowsRow, "Add", &TWorksheetWindow::AddRow, "Shift+F7");
    bar->addWidget(rows);
    auto* paste = new QGroupBox(kind == WorksheetKind::Time ? " Copy/Paste Row " : "Copy/Paste Row", this);
    auto* pasteRow = new QHBoxLayout(paste);
    button(pasteRow, "Copy", &TWorksheetWindow::CopyClick, "Shift+F8");
    button(pasteRow, kind == WorksheetKind::Asset ? "Paste Copy" : "Paste Insert", &TWorksheetWindow::PasteInsertClick, "Shift+F10");
    button(pasteRow, "Paste Replace", &TWorksheetWindow::PasteReplaceClick, "Shift+F11");
    bar->addWidget(paste);
    bar->addStretch(1);
    auto* other = new QVBoxLayout;
    // The two commands without a function key have mnemonics (Alt+L, Alt+K).
    button(other, "C&lear Worksheet", &TWorksheetWindow::ClearWorksheet);
    auto* closeButton = new QPushButton("Close Wor&ksheet", this);
    closeButton->setObjectName("cbtnCloseWorksheet");
    closeButton->setAutoDefault(false);
    closeButton->setFocusPolicy(Qt::NoFocus);
    // QDialog::accept ends in done(), so the panel and rows are saved as on any other close.
    connect(closeButton, &QPushButton::clicked, this, &QDialog::accept);
    other->addWidget(closeButton);
    bar->addLayout(other);
    column->addLayout(bar);

    // Undo uses the platform's standard key; Redo is bound to both Ctrl+Shift+Z and Ctrl+Y. Each
    // action captures its own direction.
    for (const auto& [keys, back] : {std::pair{QList<QKeySequence>{QKeySequence::Undo}, true},
                                     std::pair{QList<QKeySequence>{QKeySequence("Ctrl+Shift+Z"), QKeySequence("Ctrl+Y")}, false}}) {
        auto* action = new QAction(back ? "Undo" : "Redo", this);
        action->setObjectName(back ? "actUndo" : "actRedo");
        action->setShortcuts(keys);
        // A window shortcut fires from any child of the dialog; eventFilter lets a field with its
        // own undo or redo keep the key.
        action->setShortcutContext(Qt::WindowShortcut);
        connect(action, &QAction::triggered, this, [this, back = back] { StepHistory(back); });
        addAction(action);
    }

    auto* panel = new QWidget(this);
    panel->setObjectName("pnlEdit");
    BuildPanel(panel);
    column->addWidget(panel);

    StringGrid = new QTableWidget(this);
    StringGrid->setObjectName("StringGrid1");
    StringGrid->setAccessibleName("Rows of the worksheet");
    // The rows are chosen with the arrow keys; Tab leaves the list for the row's fields.
    StringGrid->setTabKeyNavigation(false);
    StringGrid->setColumnCount(editor.grid.ColumnCount());
    StringGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    StringGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    StringGrid->verticalHeader()->setDefaultSectionSize(32);
    StringGrid->verticalHeader()->hide();
    QFont body("Arial");
    body.setPixelSize(16);
    StringGrid->setFont(body);
    QFont header = body;
    header.setBold(true);
    StringGrid->horizontalHeader()->setFont(header);
    StringGrid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    StringGrid->setWordWrap(false);
    // Every column of the grid model exists, but only those listed by VisibleColumns are shown.
    for (int c = 0; c < editor.grid.ColumnCount(); ++c) StringGrid->setColumnHidden(c, true);
    // With width 1024, cw is 246: ordinary columns get 123, column 1 gets 492 (615 for Time), and
    // the asset send-to column gets 246.
    const int cw = width / 4 - 10;
    for (const auto& [col, title] : WorksheetEditor::VisibleColumns(kind)) {
        StringGrid->setHorizontalHeaderItem(col, new QTableWidgetItem(Q(title)));
        StringGrid->setColumnHidden(col, false);
        int w = cw / 2;
        if (col == 1) w = kind == WorksheetKind::Time ? cw * 5 / 2 : 2 * cw;
        if (kind == WorksheetKind::Asset && col == asset::SendTo) w = cw;
        StringGrid->setColumnWidth(col, w);
    }
    StringGrid->horizontalHeader()->setStretchLastSection(true);
    column->addWidget(StringGrid, 1);
    connect(StringGrid->horizontalHeader(), &QHeaderView::sectionClicked, this, &TWorksheetWindow::HeaderClick);
    // Ignored during a fill (RefreshGrid's own setCurrentCell), for moves within the same row, and
    // for row -1 when the table empties.
    connect(StringGrid, &QTableWidget::currentCellChanged, this, [this](int row, int, int previous, int) {
        if (filling_ || row == previous || row < 0) return;
        // The panel is saved into the row it was showing before the new row fills it.
        if (QWidget* f = focusWidget(); f && f->property("panelControl").toBool()) SaveOnExit(f);
        editor.Select(row);
        EditorToPanel();
        ShowNumberMarks();  // the panel's marks are the new row's
    });

    // The context menu of the panel, the description and the grid, with its shortcuts.
    struct Cmd {
        const char* caption;
        const char* key;
        void (TWorksheetWindow::*run)();
    };
    // Cut Row (Shift+F9) exists only here and has no button. The actions are added to the window
    // as well as to the menu, so their keys work while the menu is closed.
    const Cmd cmds[] = {{"First", "Shift+F1", &TWorksheetWindow::FirstRow},
                        {"Prior", "Shift+F2", &TWorksheetWindow::PriorRow},
                        {"Next", "Shift+F3", &TWorksheetWindow::NextRow},
                        {"Last", "Shift+F4", &TWorksheetWindow::LastRow},
                        {"Insert Row", "Shift+F5", &TWorksheetWindow::InsertRow},
                        {"Delete Row", "Shift+F6", &TWorksheetWindow::DeleteRow},
                        {"Add Row At End", "Shift+F7", &TWorksheetWindow::AddRow},
                        {"Copy Row", "Shift+F8", &TWorksheetWindow::CopyClick},
                        {"Cut Row", "Shift+F9", &TWorksheetWindow::CutClick},
                        {"Paste/Insert Row", "Shift+F10", &TWorksheetWindow::PasteInsertClick},
                        {"Paste/Replace Row", "Shift+F11", &TWorksheetWindow::PasteReplaceClick},
                        {"Clear Worksheet", "", &TWorksheetWindow::ClearWorksheet}};
    auto* menu = new QMenu(this);
    menu->setObjectName("popWorksheet");
    for (const Cmd& c : cmds) {
        auto* a = new QAction(c.caption, this);
        if (*c.key) a->setShortcut(QKeySequence(c.key));
        a->setShortcutContext(Qt::WindowShortcut);
        connect(a, &QAction::triggered, this, c.run);
        addAction(a);
        menu->addAction(a);
    }
    // Each of the three widgets opens the same menu at the clicked point.
    for (QWidget* w : {static_cast<QWidget*>(panel), static_cast<QWidget*>(memDescription), static_cast<QWidget*>(StringGrid)}) {
        w->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(w, &QWidget::customContextMenuRequested, this, [menu, w](const QPoint& pos) { menu->popup(w->mapToGlobal(pos)); });
    }
    // Fills the table once before the first show; showEvent fills again after FormShow.
    RefreshGrid();
}

void TWorksheetWindow::BuildPanel(QWidget* panel) {
    const WorksheetKind kind = editor.Kind();
    auto* grid = new QGridLayout(panel);
    auto label = [panel](const QString& text) { return new QLabel(text, panel); };
    // A label with a mnemonic moves to its field (Alt+letter) and names it for a screen reader.
    auto labelFor = [panel](const QString& text, QWidget* field) {
        // The buddy makes Alt plus the underlined letter focus the field.
        auto* l = new QLabel(text, panel);
        l->setBuddy(field);
        field->setAccessibleName(QString(text).remove('&'));
        return l;
    };
    // textEdited fires only on user edits, not on setText; the filling_ check still guards any
    // edit that arrives during a fill.
    auto edit = [this, panel](const char* name, bool right = false) {
        auto* e = new QLineEdit(panel);
        e->setObjectName(name);
        if (right) e->setAlignment(Qt::AlignRight);
        connect(e, &QLineEdit::textEdited, this, [this] {
            if (filling_) return;
            MarkChanged();
        });
        return e;
    };
    memDescription = new QPlainTextEdit(panel);
    memDescription->setObjectName("memDescription");
    memDescription->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Tab leaves the description instead of inserting a tab, keeping Tab among the row's fields.
    memDescription->setTabChangesFocus(true);
    GuardPaste(memDescription);
    memDescription->setMinimumHeight(90);
    // Unlike textEdited, textChanged also fires on setPlainText, so the filling_ check is what
    // keeps EditorToPanel from marking the row changed.
    connect(memDescription, &QPlainTextEdit::textChanged, this, [this] {
        if (!filling_) MarkChanged();
    });
    grid->addWidget(labelFor(kind == WorksheetKind::Time ? "&Description of services" : "&Description", memDescription), 0, 0);
    grid->addWidget(memDescription, 1, 0, 4, 1);
    grid->setColumnStretch(0, 3);
    edtDate = edit("edtDate");
    edtDate->setPlaceholderText("MM/DD/YY");
    grid->addWidget(labelFor("Da&te (MM/DD/YY)", edtDate), 0, 1);
    grid->addWidget(edtDate, 1, 1);
    // Time rows have time spent and hourly rate; asset and expense rows have an amount. The
    // pointers of fields not made here stay null, and every method that uses them tests for that.
    if (kind == WorksheetKind::Time) {
        edtTimeSpent = edit("edtTimeSpent", true);
        edtHourlyRate = edit("edtHourlyRate", true);
        grid->addWidget(labelFor("Time &spent", edtTimeSpent), 2, 1);
        grid->addWidget(edtTimeSpent, 3, 1);
        grid->addWidget(labelFor("Hourly &rate", edtHourlyRate), 2, 2);
        grid->addWidget(edtHourlyRate, 3, 2);
        auto* hint = label("Enter time spent as a decimal number, i.e., 15 minutes equals 0.25 hours");
        hint->setObjectName("lblHint");
        hint->setWordWrap(true);
        grid->addWidget(hint, 4, 1, 1, 2);
    } else {
        edtAmount = edit("edtAmount", true);
        grid->addWidget(labelFor("&Value or amount", edtAmount), 2, 1);
        grid->addWidget(edtAmount, 3, 1);
    }
    if (kind == WorksheetKind::Expense) {
        edtVoucher = edit("edtVoucher");
        grid->addWidget(labelFor("V&oucher", edtVoucher), 0, 2);
        grid->addWidget(edtVoucher, 1, 2);
        auto* group = new QGroupBox("Destination forms", panel);
        auto* g = new QVBoxLayout(group);
        cbxForm15_8 = new QCheckBox("Send to Form 15.8", group);
        cbxForm15_8->setObjectName("cbxForm15_8");
        connect(cbxForm15_8, &QCheckBox::clicked, this, [this] { MarkChanged(); });
        g->addWidget(cbxForm15_8);
        grid->addWidget(group, 0, 3, 5, 1);
    }
    if (kind == WorksheetKind::Asset) {
        auto* group = new QGroupBox("Destination forms && categories", panel);  // "&&" shows one ampersand
        auto* g = new QGridLayout(group);
        const char* names[5] = {"15_5", "15_8", "16_0", "17_0", "20_0"};
        const char* captions[5] = {"Send to Form 15.5 as", "Send to Form 15.8 as", "Send to Form 16.0 as",
                                   "Send to Form 17.0 as", "Send to Form 20.0 as"};
        for (int i = 0; i < 5; ++i) {
            auto* box = new QCheckBox(captions[i], group);
            box->setObjectName(QString("cbxForm") + names[i]);
            auto* choice = new QComboBox(group);
            choice->setObjectName(QString("combxForm") + names[i]);
            // A choice box is read by its value and its label (the way of this desktop's screen
            // readers): the check box beside it says what it is for the eye, a label kept out of
            // sight says it to a screen reader.
            const QString what = QString("Category on Form ") + QString(names[i]).replace('_', '.');
            choice->setAccessibleName(what);
            choice->setAccessibleDescription(what);
            auto* spoken = new QLabel(what, group);
            spoken->setObjectName(QString("lblCategory") + names[i]);
            spoken->setBuddy(choice);
            spoken->hide();
            // Form 15.8 (index 1) has its own three-item list; the other forms share five items.
            // The chosen index is what gets stored.
            if (i == 1) choice->addItems({"Not applicable", "Receipts", "Funds & assets"});
            else choice->addItems({"Not applicable", "Personal property", "Real estate", "Annual rent", "Other income"});
            connect(box, &QCheckBox::clicked, this, [this] { MarkChanged(); });
            connect(choice, &QComboBox::activated, this, [this] { MarkChanged(); });
            g->addWidget(box, i, 0);
            g->addWidget(choice, i, 1);
            // Only asset worksheets fill these arrays; for other kinds they stay null and are
            // skipped in PanelToEditor and EditorToPanel.
            sendTo[static_cast<size_t>(i)] = box;
            categories[static_cast<size_t>(i)] = choice;
        }
        grid->addWidget(group, 0, 3, 5, 1);
    }
    lblNumberNotice = new QLabel(panel);
    lblNumberNotice->setObjectName("lblNumberNotice");
    lblNumberNotice->setStyleSheet(QString("color: %1; font-weight: bold;").arg(Readable(QColor(0xb0, 0x3a, 0x2e), palette().color(QPalette::Window)).name()));
    lblNumberNotice->setWordWrap(true);
    lblNumberNotice->hide();
    grid->addWidget(lblNumberNotice, 5, 0, 1, 4);
    // Every panel control saves the panel when it is left.
    for (QWidget* w : panel->findChildren<QWidget*>()) {
        if (qobject_cast<QLineEdit*>(w) || qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QCheckBox*>(w) ||
            qobject_cast<QComboBox*>(w)) {
            // A line edit whose parent is a combo box is that combo's own editor, so only the
            // combo itself is watched.
            if (qobject_cast<QLineEdit*>(w) && qobject_cast<QComboBox*>(w->parent())) continue;
            w->setProperty("panelControl", true);
            w->installEventFilter(this);
        }
    }
}

// panelDirty_ tells StepHistory and done whether unsaved typing needs committing.
void TWorksheetWindow::MarkChanged() {
    if (filling_) return;
    panelDirty_ = true;
    editor.PanelChanged();
}

// Copies every field this kind has into editor.panel. The description is stored with CRLF, and a
// combo with no current item (-1) is stored as category 0.
void TWorksheetWindow::PanelToEditor() {
    WorksheetPanel& p = editor.panel;
    p.description = StoredText(memDescription->toPlainText());
    p.date = S(edtDate->text());
    if (edtAmount) p.amount = S(edtAmount->text());
    if (edtVoucher) p.voucher = S(edtVoucher->text());
    if (edtTimeSpent) p.timeSpent = S(edtTimeSpent->text());
    if (edtHourlyRate) p.rate = S(edtHourlyRate->text());
    if (cbxForm15_8) p.form15_8 = cbxForm15_8->isChecked();
    for (size_t i = 0; i < 5; ++i) {
        if (!sendTo[i]) continue;
        p.sendTo[i] = sendTo[i]->isChecked();
        p.categories[i] = std::max(0, categories[i]->currentIndex());
    }
}

// Maps a number field to its grid column; the amount column depends on the kind. Null or any other
// field gives -1.
int TWorksheetWindow::ColumnOf(const QLineEdit* e) const {
    if (!e) return -1;
    if (e == edtAmount) return editor.Kind() == WorksheetKind::Asset ? int(asset::Amount) : int(expense::Amount);
    if (e == edtTimeSpent) return timesheet::Time;
    if (e == edtHourlyRate) return timesheet::Rate;
    return -1;
}

namespace {
// A number cell holding text that is no number (the rules count it as 0).
bool NotANumber(const QString& text) {
    // Empty or spaces-only text is never flagged; other text must parse with ParseDecimal once
    // CleanNumberText has cleaned it.
    const QString typed = text.trimmed();
    return !typed.isEmpty() && !ParseDecimal(CleanNumberText(S(typed)));
}
} // namespace

// Marks the panel's number fields first, then the number cells of every row in the table.
void TWorksheetWindow::ShowNumberMarks() {
    // The marks follow from what the cells hold, whatever happened in the window before.
    QStringList notices;
    for (QLineEdit* e : {edtAmount, edtTimeSpent, edtHourlyRate}) {
        if (!e) continue;
        const bool bad = NotANumber(e->text());
        const QString note = bad ? "not a number: " + e->text().trimmed() : QString();
        if (bad) notices << note;
        // The conversionError property remembers the current mark, so the style sheet is rewritten
        // only when the state flips.
        if (e->property("conversionError").toBool() != bad) {
            e->setProperty("conversionError", bad);
            e->setStyleSheet(bad ? QString("QLineEdit { border: 2px solid %1; background: %2; }")
                                       .arg(CurrentPageColours().errorBorder.name(), CurrentPageColours().errorBase.name())
                                 : QString());
        }
        e->setToolTip(note);
    }
    // For example "not a number: abc; not a number: x (counted as 0)"; the label is hidden when
    // nothing is flagged.
    lblNumberNotice->setText(notices.join("; ") + (notices.isEmpty() ? "" : " (counted as 0)"));
    lblNumberNotice->setVisible(!notices.isEmpty());
    const WorksheetGrid& g = editor.grid;
    // Columns come from the fields this kind has, so asset and expense check only the amount and
    // time checks time spent and rate; ColumnOf's -1 for a null field skips the rest.
    for (int r = 0; r < StringGrid->rowCount() && r < g.RowCount(); ++r) {
        for (int c : {ColumnOf(edtAmount), ColumnOf(edtTimeSpent), ColumnOf(edtHourlyRate)}) {
            if (c < 0) continue;
            QTableWidgetItem* item = StringGrid->item(r, c);
            if (!item) continue;
            const QString text = Q(g.Cell(c, r));
            const bool bad = NotANumber(text);
            item->setBackground(bad ? QBrush(QColor(0xfd, 0xec, 0xea)) : QBrush());
            item->setForeground(bad ? QBrush(QColor(0xb0, 0x3a, 0x2e)) : QBrush(Qt::black));
            item->setToolTip(bad ? "not a number: " + text.trimmed() : QString());
        }
    }
}

// filling_ stops the setText calls from marking the row changed; panelDirty_ is cleared because
// the panel now matches the editor.
void TWorksheetWindow::EditorToPanel() {
    filling_ = true;
    panelDirty_ = false;
    const WorksheetPanel& p = editor.panel;
    // The description is rewritten only when it differs, since setPlainText resets the cursor and
    // the widget's undo history.
    if (memDescription->toPlainText() != PanelText(p.description)) memDescription->setPlainText(PanelText(p.description));
    edtDate->setText(Q(p.date));
    if (edtAmount) edtAmount->setText(Q(p.amount));
    if (edtVoucher) edtVoucher->setText(Q(p.voucher));
    if (edtTimeSpent) edtTimeSpent->setText(Q(p.timeSpent));
    if (edtHourlyRate) edtHourlyRate->setText(Q(p.rate));
    if (cbxForm15_8) cbxForm15_8->setChecked(p.form15_8);
    for (size_t i = 0; i < 5; ++i) {
        if (!sendTo[i]) continue;
        sendTo[i]->setChecked(p.sendTo[i]);
        const int index = p.categories[i];
        // A stored category outside the list shows as the first item.
        categories[i]->setCurrentIndex(index >= 0 && index < categories[i]->count() ? index : 0);
    }
    filling_ = false;
}

// Items are created once, with the kind's alignment and black text, and their text is set only
// when it differs. The whole fill runs under filling_.
void TWorksheetWindow::RefreshGrid() {
    filling_ = true;
    const WorksheetGrid& g = editor.grid;
    StringGrid->setRowCount(g.RowCount());
    for (int r = 0; r < g.RowCount(); ++r) {
        for (const auto& [col, title] : WorksheetEditor::VisibleColumns(editor.Kind())) {
            QTableWidgetItem* item = StringGrid->item(r, col);
            if (!item) {
                item = new QTableWidgetItem;
                item->setTextAlignment(AlignmentOf(editor.Kind(), col));
                item->setForeground(Qt::black);
                StringGrid->setItem(r, col, item);
            }
            // A description shows on one line, its line breaks as the separator.
            const QString text = Q(g.Cell(col, r));
            if (item->text() != text) item->setText(text);
        }
    }
    // Selecting the row under filling_ keeps the currentCellChanged handler from saving and
    // reloading the panel.
    if (editor.selection >= 0 && editor.selection < g.RowCount()) StringGrid->setCurrentCell(editor.selection, 1);
    filling_ = false;
    ShowNumberMarks();
}

// The argument is unused; the table is redrawn and the current row comes from editor.selection.
void TWorksheetWindow::SelectRowInGrid(int) { RefreshGrid(); }

// The order matters: the widgets go into the editor, the amount or rate is reformatted only when
// that field is the one left, the row is saved, and the reformatted values go back into the panel
// and table. The step is named by the 1-based row, as "Typing in row 3".
void TWorksheetWindow::SaveOnExit(QWidget* control) {
    PanelToEditor();
    if (control == edtAmount) editor.ReformatAmountOnExit();
    if (control == edtHourlyRate) editor.ReformatRateOnExit();
    editor.SaveEntry();
    EditorToPanel();
    RefreshGrid();
    Step(QString("Typing in row %1").arg(editor.selection + 1));
}

// Saves the whole grid into the client first, so the history hook, when set, records the state
// after the change, as "Insert Row of the Expense Worksheet".
void TWorksheetWindow::Step(const QString& what) {
    editor.SaveStringGrid();
    if (history_.record) history_.record(what + " of the " + windowTitle());
}

// Unsaved typing is committed first, so it becomes its own step before undo or redo moves through
// the history.
void TWorksheetWindow::StepHistory(bool back) {
    if (QWidget* f = focusWidget(); panelDirty_ && f && f->property("panelControl").toBool()) SaveOnExit(f);
    if (history_.step) history_.step(back);
}

// Reloads the rows from the client and clamps the selection: with 5 rows a selection of 7 becomes
// 4, and with no rows it becomes 0.
void TWorksheetWindow::ReloadFromClient() {
    editor.LoadStringGrid();
    if (editor.selection >= editor.grid.RowCount()) editor.selection = std::max(0, editor.grid.RowCount() - 1);
    filling_ = true;
    editor.RowToPanel();
    filling_ = false;
    EditorToPanel();
    RefreshGrid();
}

bool TWorksheetWindow::eventFilter(QObject* watched, QEvent* event) {
    auto* w = qobject_cast<QWidget*>(watched);
    // When the focused field has its own undo or redo available, it keeps the key. Otherwise the
    // override is ignored and filtered out, so the window's Undo or Redo action takes it. Check
    // boxes and combos never keep it.
    if (w && w->property("panelControl").toBool() && event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool undo = key->matches(QKeySequence::Undo);
        // Ctrl+Y is compared directly because it is bound to the window's Redo action above.
        if (undo || key->matches(QKeySequence::Redo) || QKeySequence(key->keyCombination()) == QKeySequence("Ctrl+Y")) {
            bool own = false;
            if (auto* e = qobject_cast<QLineEdit*>(w)) own = undo ? e->isUndoAvailable() : e->isRedoAvailable();
            if (auto* m = qobject_cast<QPlainTextEdit*>(w))
                own = undo ? m->document()->isUndoAvailable() : m->document()->isRedoAvailable();
            if (!own) {
                event->ignore();
                return true;
            }
        }
    }
    if (w && w->property("panelControl").toBool() && !filling_) {
        if (event->type() == QEvent::FocusOut) {
            auto* focus = static_cast<QFocusEvent*>(event);
            // Losing focus to another window or to a popup such as the context menu does not count
            // as leaving the field, so nothing is saved.
            if (focus->reason() != Qt::ActiveWindowFocusReason && focus->reason() != Qt::PopupFocusReason)
                SaveOnExit(w);
        } else if (event->type() == QEvent::FocusIn) {
            // On entry the amount and rate show the editor's editing forms. Time spent is cleaned
            // only when it parses, so text that is no number stays as typed and keeps its mark.
            filling_ = true;
            if (w == edtAmount) edtAmount->setText(Q(editor.AmountOnEnter()));
            if (w == edtTimeSpent && !NotANumber(edtTimeSpent->text()))
                edtTimeSpent->setText(Q(CleanNumberText(S(edtTimeSpent->text()))));
            if (w == edtHourlyRate) edtHourlyRate->setText(Q(editor.RateOnEnter()));
            filling_ = false;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// The panel and table are filled only on the first show, after editor.FormShow.
void TWorksheetWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (shown_) return;
    shown_ = true;
    editor.FormShow();
    EditorToPanel();
    RefreshGrid();
    memDescription->setFocus();
}

// The Close button (accept), Esc (reject) and the title-bar close all end here.
void TWorksheetWindow::done(int result) {
    // Closing, however it happens, keeps what was typed into the panel and every row.
    if (QWidget* f = focusWidget(); panelDirty_ && f && f->property("panelControl").toBool()) SaveOnExit(f);
    editor.SaveStringGrid();
    QDialog::done(result);
}

// Routed through done(Accepted), so closing from the title bar saves the same way Close Worksheet
// does.
void TWorksheetWindow::closeEvent(QCloseEvent* event) {
    done(QDialog::Accepted);
    event->accept();
}

// Commands: a panel field being edited is saved into its row first.
#define COMMIT_PANEL()                                                                             \
    if (QWidget* f = focusWidget(); f && f->property("panelControl").toBool()) SaveOnExit(f)

// Moving between rows changes no data, so navigation records no history step.
void TWorksheetWindow::FirstRow() { COMMIT_PANEL(); editor.FirstRow(); EditorToPanel(); RefreshGrid(); }
void TWorksheetWindow::PriorRow() { COMMIT_PANEL(); editor.PriorRow(); EditorToPanel(); RefreshGrid(); }
void TWorksheetWindow::NextRow() { COMMIT_PANEL(); editor.NextRow(); EditorToPanel(); RefreshGrid(); }
void TWorksheetWindow::LastRow() { COMMIT_PANEL(); editor.LastRow(); EditorToPanel(); RefreshGrid(); }
void TWorksheetWindow::InsertRow() {
    COMMIT_PANEL();
    editor.InsertRow();
    EditorToPanel();
    RefreshGrid();
    Step("Insert Row");
}
void TWorksheetWindow::AddRow() {
    COMMIT_PANEL();
    editor.AddRow();
    EditorToPanel();
    RefreshGrid();
    Step("Add Row");
    memDescription->setFocus();
}
void TWorksheetWindow::DeleteRow() {
    COMMIT_PANEL();
    // The panel is committed before the question, so answering No still keeps what was typed.
    if (prompts_.AskYesNo(this, "Do you want to delete/clear the selected row?") != Reply::Yes) return;
    editor.DeleteRow();
    EditorToPanel();
    RefreshGrid();
    Step("Delete Row");
}
// Copy and Cut read the panel as shown through PanelToEditor, without SaveOnExit's reformatting
// and row save.
void TWorksheetWindow::CopyClick() { PanelToEditor(); editor.CopyRow(); }
void TWorksheetWindow::CutClick() {
    PanelToEditor();
    editor.CutRow();
    EditorToPanel();
    RefreshGrid();
    Step("Cut Row");
}
// What was typed in the current row is saved into it before the pasted row goes in.
void TWorksheetWindow::PasteInsertClick() {
    COMMIT_PANEL();
    editor.PasteInsert();
    EditorToPanel();
    RefreshGrid();
    Step("Paste Insert");
}
void TWorksheetWindow::PasteReplaceClick() {
    COMMIT_PANEL();
    editor.PasteReplace();
    EditorToPanel();
    RefreshGrid();
    Step("Paste Replace");
}
void TWorksheetWindow::ClearWorksheet() {
    // A No leaves the table as it is.
    if (prompts_.AskYesNo(this, "Do you want to delete/clear the entire table?") != Reply::Yes) return;
    editor.ClearWorksheet();
    EditorToPanel();
    RefreshGrid();
    Step("Clear");
}
// The focused field is committed first, and the question names the clicked column's header text,
// or nothing when it has no header item.
void TWorksheetWindow::HeaderClick(int column) {
    COMMIT_PANEL();
    const QString title = StringGrid->horizontalHeaderItem(column) ? StringGrid->horizontalHeaderItem(column)->text() : QString();
    if (prompts_.AskYesNo(this, "Are You Sure You Want To Sort based on the " + title +
                                    " column? There is no undo for this command.") != Reply::Yes)
        return;
    // The table stays disabled while the editor sorts, and is enabled again before the panel and
    // rows are refilled.
    StringGrid->setEnabled(false);
    editor.SortByColumn(column);
    StringGrid->setEnabled(true);
    EditorToPanel();
    RefreshGrid();
    // As the question said, the sort cannot be undone: the history is forgotten.
    editor.SaveStringGrid();
    if (history_.clear) history_.clear();
}

} // namespace tlw::gui
