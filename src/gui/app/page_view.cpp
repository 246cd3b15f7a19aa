// Showing a page copy: its layout read into the page panel, its controls hooked and
// filled, the recalculation after each field, Next and Prior, and the menus' visibility.
#include "app/main_window.h"

#include "app/busy_cursor.h"

#include "answers/continuation.h"
#include "answers/page_tables.h"
#include "calc/numeric.h"
#include "display/box_frame_style.h"
#include "display/page_transfer.h"
#include "display/safe_paste.h"
#include "errors/report_error.h"
#include "output/text_render.h"

#include <QAction>
#include <QApplication>
#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSequentialAnimationGroup>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidget>
#include <QUiLoader>

namespace tlw::gui {

// Runs the field-exit handling only when the focus is on a tagged control inside the page panel;
// focus held by menus, the tree or any other widget leaves the answers untouched.
void TfrmMain::CommitFocusedField() {
    QWidget* focus = QApplication::focusWidget();
    if (focus && pnlMainForm_->isAncestorOf(focus) && focus->property("tag").isValid()) CalcOnExit(focus);
}

// The controls still show the old page, so they are stored into the answers before the panel is
// rebuilt; page -1 means no page has been shown yet. The tag saved in mnuInvisible_ is the default
// target that NextClick and PriorClick fall back on.
void TfrmMain::DisplayAPage(int tag) {
    if (page_.page != -1) Components2Answers(pnlMainForm_, Answers(), page_.page, page_.copy);
    mnuInvisible_->setData(tag);
    ShowPage(tag);
    UpdateMenuItems();
}

// Deleting the direct children also deletes their descendants, which Qt's parent ownership
// guarantees; building_ stays raised meanwhile, as it does while a page is loaded and filled.
void TfrmMain::ClearPage() {
    building_ = true;
    const auto children = pnlMainForm_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* child : children) delete child;
    building_ = false;
}

// The tag packs page and copy as page * 100 + copy, so 1203 is page 12, copy 3. The result says
// whether the layout loaded; with a non-null failure the reason is written there instead of being
// shown in a dialog.
bool TfrmMain::ShowPage(int tag, QString* failure) {
    BusyCursor busy;
    // Any fade still running on the previous page is ended before its panel's children are
    // deleted.
    StopFade();
    page_.page = tag / 100;
    page_.copy = tag % 100;
    pnlToolBar_->setVisible(page_.showIconToolbar);
    pnlCaptionButtonBar_->setVisible(page_.showLabelToolbar);
    // The first field's tag is read before the panel is cleared.
    const int firstField = FirstFieldTag(page_.page);
    ClearPage();
    VertScrollBox1_->verticalScrollBar()->setValue(0);

    // The layout is found by number, so layout 7 is read from page7.ui in the psf folder.
    const int layout = LayoutPageOf(page_.page, page_.copy);
    const QString path = QString::fromStdString(AddPathDelimiter(settings_->Get().psfFolder)) + QString("page%1.ui").arg(layout);
    QFile file(path);
    // Raised while the loader creates the widgets and DisplayControls hooks them, and dropped
    // before RecalculatePage, whose own filling raises it again.
    building_ = true;
    QWidget* root = nullptr;
    if (file.open(QIODevice::ReadOnly)) {
        QUiLoader loader;
        root = loader.load(&file, pnlMainForm_);
    }
    if (root) {
        root->move(0, 0);
        // Scaled before the panel is resized, so the panel takes the scaled size.
        ApplyPageScale(root);
        pnlMainForm_->resize(root->size());
        root->show();
        DisplayControls(pnlMainForm_);
        building_ = false;
        // false: the freshly loaded controls hold no answers yet, so nothing is stored from them;
        // the pass then fills them from the answers.
        RecalculatePage(false);
        DescribePage(root);
        FocusFieldTag(firstField);
    } else {
        building_ = false;
        if (failure) *failure = "the page layout " + path + " could not be read";
        else prompts_->Inform(this, "Tallowby", "The page layout " + path + " could not be read. Reinstalling the program should restore it.");
    }
    // The tree, caption and copy counter are updated whether or not the layout loaded.
    SelectTreeItemOfPage();
    ShowCaption();
    UpdatePageOfCopies();
    // Reset again because filling the page and focusing its first field may have moved the scroll
    // position.
    VertScrollBox1_->verticalScrollBar()->setValue(0);

    // The panel stays hidden for a 250 ms pause, then its opacity rises from 0 to 1 over 1750 ms,
    // so the page is fully shown 2 s after it loads.
    if (root && fadePages()) {
        fade_ = new QGraphicsOpacityEffect(pnlMainForm_);
        fade_->setOpacity(0.0);
        pnlMainForm_->setGraphicsEffect(fade_);
        auto* group = new QSequentialAnimationGroup(this);
        group->addPause(250);
        // The animation is made with its target, before it can change state.
        auto* anim = new QPropertyAnimation(fade_, "opacity", group);
        anim->setStartValue(0.0);
        anim->setEndValue(1.0);
        anim->setDuration(1750);
        group->addAnimation(anim);
        // Kept so that StopFade can reach the running fade from the next ShowPage or from the
        // finished signal.
        fadeAnimation_ = anim;
        fadeGroup_ = group;
        // Once faded in, the panel paints directly again (the effect would slow typing).
        connect(group, &QAbstractAnimation::finished, this, [this] { StopFade(); });
        group->start();
    }
    return root != nullptr;
}

// fadeGroup_ is cleared before the group is stopped, so a nested call finds nothing to stop.
// deleteLater is used because this can run inside the group's own finished signal, where an
// immediate delete would destroy the sender during its emission.
void TfrmMain::StopFade() {
    // The running fade goes before its effect: an animation whose target is gone must not
    // change state again.
    if (QSequentialAnimationGroup* group = fadeGroup_) {
        fadeGroup_ = nullptr;
        group->disconnect(this);
        group->stop();
        group->deleteLater();
    }
    fadeAnimation_ = nullptr;
    if (fade_) {
        fade_ = nullptr;
        pnlMainForm_->setGraphicsEffect(nullptr);  // deletes the effect
    }
}

// A paired second page shows the copy numbers of its first page. Page 22, copy 2, with PgCt(21) =
// 5 reads "Page 3 of 5". The max keeps a copy past the count consistent: copy 6 with 5 counted
// reads "Page 7 of 7". The label is cleared when the page has no copies or the count is below 1.
void TfrmMain::UpdatePageOfCopies() {
    if (!lblPageOfCopies_) return;
    const int page = page_.page;
    // The paired second pages count the copies of their first page.
    int counted = page;
    if (page == 22 || page == 24 || page == 34) counted = page - 1;
    if (page == 9) counted = 8;
    if (page == 14) counted = 13;
    const bool copies = page >= 0 &&
                        (IsContinuationForm(counted) || counted == 8 || counted == 12 || counted == 13);
    const int n = copies ? Answers().PgCt(counted) : 0;
    if (!copies || n < 1) {
        lblPageOfCopies_->clear();
        return;
    }
    lblPageOfCopies_->setText(QString("Page %1 of %2").arg(page_.copy + 1).arg(std::max(n, page_.copy + 1)));
}

// Only tagged widgets, push buttons and labels pass the filter, so radio buttons, check boxes,
// edits, memos and combo boxes are hooked only when they carry a tag. A help button toggles its
// own direct child panels, raising them as they appear; any other button runs a pass.
void TfrmMain::DisplayControls(QWidget* container) {
    const double reduction = page_.labelFontReduction;
    for (QWidget* w : container->findChildren<QWidget*>()) {
        if (!w->property("tag").isValid() && !qobject_cast<QPushButton*>(w) && !qobject_cast<QLabel*>(w)) continue;
        if (auto* b = qobject_cast<QPushButton*>(w)) {
            const bool help = b->objectName().contains("HELP", Qt::CaseInsensitive);
            connect(b, &QPushButton::clicked, this, [this, b, help] {
                if (help) {
                    for (QWidget* panel : b->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                        panel->setVisible(!panel->isVisible());
                        if (panel->isVisible()) panel->raise();
                    }
                } else {
                    RecalculatePage(false);  // the pass fills the page, its reports in the bar
                }
            });
        } else if (auto* r = qobject_cast<QRadioButton*>(w)) {
            r->setStyle(FramedBoxStyle());  // the empty box shows on every page colour
        } else if (auto* c = qobject_cast<QCheckBox*>(w)) {
            c->setStyle(FramedBoxStyle());
            c->setFocusPolicy(Qt::StrongFocus);
            connect(c, &QCheckBox::clicked, this, [this] { MarkModified(); });
        } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
            connect(e, &QLineEdit::textEdited, this, [this] { MarkModified(); });
            e->setContextMenuPolicy(Qt::CustomContextMenu);
            connect(e, &QWidget::customContextMenuRequested, this,
                    [this, e](const QPoint& pos) { popMain_->popup(e->mapToGlobal(pos)); });
            // A field whose prompt is the date's pattern holds a date, which the page checks.
            if (e->placeholderText() == "M/D/YYYY") e->setProperty("dateField", true);
            // The date field is recognised from its placeholder first, because this step may blank
            // the placeholder.
            if (!page_.ghostPrompts) e->setPlaceholderText(QString());
            const QString style = StyleOf(e);
            // A read-only edit takes focus only by click, so Tab skips it; an overrideable edit
            // stays read-only but keeps its focus policy.
            if (style == "EDITREADONLY") {
                e->setFocusPolicy(Qt::ClickFocus);
                e->setReadOnly(true);
            } else if (style == "EDITOVERRIDEABLE") {
                e->setReadOnly(true);
            }
        } else if (auto* l = qobject_cast<QLabel*>(w)) {
            QFont f = l->font();
            // The reduction applies to whichever unit the font uses and never goes below 1. A 9 pt
            // label with a reduction of 1.5 becomes 7.5 pt; a 2 pt label with a reduction of 3
            // becomes 1 pt.
            if (reduction > 0 && f.pointSizeF() > 0) f.setPointSizeF(std::max(1.0, f.pointSizeF() - reduction));
            else if (reduction > 0 && f.pixelSize() > 0) f.setPixelSize(std::max(1, static_cast<int>(f.pixelSize() - reduction)));
            l->setFont(f);
        } else if (auto* m = qobject_cast<QPlainTextEdit*>(w)) {
            m->setLineWrapMode(QPlainTextEdit::WidgetWidth);
            QFont f = m->font();
            // Families are listed in order of preference, so the first one installed is used.
            f.setFamilies({"Segoe UI", "Liberation Sans", "DejaVu Sans"});
            m->setFont(f);
            m->setTabChangesFocus(true);
            GuardPaste(m);
            m->setContextMenuPolicy(Qt::CustomContextMenu);
            connect(m, &QWidget::customContextMenuRequested, this,
                    [this, m](const QPoint& pos) { popMain_->popup(m->mapToGlobal(pos)); });
            connect(m, &QPlainTextEdit::textChanged, this, [this] {
                MarkModified();
            });
            const QString style = StyleOf(m);
            // Both memo styles are tested, and whichever the memo carries decides whether it is
            // editable.
            if (style == "MEMOOVERRIDEABLE") m->setReadOnly(true);
            if (style == "MEMOOVERRIDDEN") m->setReadOnly(false);
        } else if (auto* cb = qobject_cast<QComboBox*>(w)) {
            // activated is emitted only for a choice made by the user, not for a programmatic
            // change of index.
            connect(cb, &QComboBox::activated, this, [this] { MarkModified(); });
        }
    }
}

// -1 means the page names no first field. The first matching control in findChildren order takes
// the focus, and building_ is raised around the move so that it counts as part of building the
// page.
void TfrmMain::FocusFieldTag(int tag) {
    if (tag == -1) return;
    for (QWidget* w : pnlMainForm_->findChildren<QWidget*>()) {
        const bool focusable = qobject_cast<QLineEdit*>(w) || qobject_cast<QCheckBox*>(w) ||
                               qobject_cast<QPushButton*>(w) || qobject_cast<QPlainTextEdit*>(w);
        if (focusable && w->property("tag").isValid() && TagOf(w) == tag) {
            building_ = true;
            w->setFocus(Qt::OtherFocusReason);
            building_ = false;
            return;
        }
    }
}

// With storeFirst the controls are copied into the answers before the pass; the pass always
// refills the page afterwards.
void TfrmMain::RecalculatePage(bool storeFirst) {
    if (storeFirst) Components2Answers(pnlMainForm_, Answers(), page_.page, page_.copy);
    RunPass(true);
}

// While run executes, every report raised goes into the local vector through the gathering_
// pointer; a nested call adds to the outer vector instead.
void TfrmMain::Gathered(const std::function<void()>& run) {
    if (gathering_) {  // an outer step shows what this one raises
        run();
        return;
    }
    std::vector<GatheredReport> gathered;
    gathering_ = &gathered;
    const long passesBefore = passesRun_;
    // Restore clears gathering_ even if run throws, so the pointer never outlives the local
    // vector.
    struct Restore {
        std::vector<GatheredReport>*& slot;
        ~Restore() { slot = nullptr; }
    };
    {
        Restore restore{gathering_};
        run();
    }
    std::vector<ErrorReport> fromPasses;
    for (const GatheredReport& g : gathered)
        if (g.fromPass) fromPasses.push_back(g.report);
    // Fields are marked only when a pass ran inside this step, so a command that runs no pass
    // leaves the marks as they were.
    if (passesRun_ != passesBefore) MarkReportedFields(fromPasses);
    // A report of the pass is shown the first time a text raises it, and not again while the
    // client is open (every pass rereads its sources and would raise it again); one about no
    // text in particular may come back once a pass has gone without it. A command's own
    // reports are always shown.
    std::set<std::pair<int, std::string>> raised;
    const GatheredReport* show = nullptr;
    // Only the first fresh report is kept. If a pass raises code 5 with detail "abc" twice, the
    // first is fresh only if that key is not already in shownReports_, and the second never is,
    // because raised already holds it.
    for (const GatheredReport& g : gathered) {
        const auto key = std::make_pair(g.report.code, g.report.detail);
        const bool fresh = !g.fromPass || (!shownReports_.count(key) && !raised.count(key));
        if (fresh && !show) show = &g;
        if (g.fromPass) raised.insert(key);
    }
    if (passesRun_ != passesBefore) {
        // Entries with a detail stay in shownReports_; only those without one are dropped after a
        // pass that did not raise them, so they can be shown again.
        for (auto it = shownReports_.begin(); it != shownReports_.end();) {
            if (it->second.empty() && !raised.count(*it)) it = shownReports_.erase(it);
            else ++it;
        }
        // The text the bar speaks of has been mended (or removed): the bar goes.
        if (barReport_ && !raised.count(*barReport_)) CloseReportBar();
    }
    // Every key this step raised counts as shown from now on, whether or not it was the one
    // displayed.
    shownReports_.insert(raised.begin(), raised.end());
    // One user action says at most one report; the other fields are marked on the page. What
    // the recalculation raises goes to the bar below the page, for the user may be typing
    // ahead; a command's own report is a box.
    if (!show) return;
    if (show->fromPass) ShowInReportBar(show->report);
    else prompts_->ShowError(this, show->report);
}

namespace {

// The report's message with the text it quotes cut to a length a bar or a tip can show.
QString QuotedShort(const ErrorReport& report) {
    // A detail of 100 characters is cut to 79 plus an ellipsis, giving 80; shorter details are
    // left as they are.
    constexpr qsizetype kLongest = 80;
    ErrorReport shortened = report;
    const QString detail = QString::fromStdString(report.detail);
    if (detail.size() > kLongest) shortened.detail = (detail.left(kLongest - 1) + QChar(0x2026)).toStdString();
    return QString::fromStdString(shortened.Message());
}

} // namespace

// The key stored in barReport_ lets Gathered close the bar once a later pass no longer raises that
// report.
void TfrmMain::ShowInReportBar(const ErrorReport& report) {
    barReports_.push_back(report);
    barReport_ = std::make_pair(report.code, report.detail);
    QString text = QuotedShort(report);
    const std::string instruction = report.Instruction();
    // The instruction, when there is one, goes on a second line below the message.
    if (!instruction.empty()) text += "\n" + QString::fromStdString(instruction);
    ReportBarText_->setText(text.trimmed());
    ReportBar_->show();
    // A screen reader says the report as it appears, without taking the focus from the typing.
    ReportBar_->setAccessibleName("Report");
    ReportBar_->setAccessibleDescription(text.trimmed());
    QAccessibleEvent alert(ReportBar_, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
}

// The key is cleared even when no bar widget exists.
void TfrmMain::CloseReportBar() {
    barReport_.reset();
    if (ReportBar_) ReportBar_->hide();
}

// After this, each report of the next pass counts as fresh and can be shown again.
void TfrmMain::ForgetShownReports() {
    shownReports_.clear();
    CloseReportBar();
}

// InPass keeps inPass_ raised for the whole pass and lowers it even on an exception. The increment
// of passesRun_ is how Gathered learns that a pass ran, even when no recalc callback is set.
void TfrmMain::RunPass(bool fillPage) {
    Gathered([&] {
        struct InPass {
            bool& flag;
            InPass(bool& f) : flag(f) { flag = true; }
            ~InPass() { flag = false; }
        } inPass{inPass_};
        ++passesRun_;
        {
            BusyCursor busy;
            if (options_.recalc) options_.recalc(Answers(), Sheets());
        }
        if (!fillPage) return;
        // Filling the page is not a change by the user.
        building_ = true;
        Answer2Components(pnlMainForm_, Answers(), page_.page, page_.copy);
        building_ = false;
    });
    // These run after Gathered has shown its report.
    UpdateCheckForms();  // the list of blanks follows every pass, without taking the focus
    // What the user changed, with what the pass made of it, is one step of the history.
    RecordPendingStep();
    PaperFollow();       // and so does the paper beside the page
}

// A field is matched to a report when its trimmed text equals the report's detail, either as typed
// or after CleanNumberText. Empty fields and reports without a detail never match, so such a field
// loses any mark it had.
void TfrmMain::MarkReportedFields(const std::vector<ErrorReport>& reports) {
    if (!pnlMainForm_) return;
    for (QWidget* w : pnlMainForm_->findChildren<QWidget*>()) {
        if (!w->property("tag").isValid()) continue;
        QString text;
        if (auto* e = qobject_cast<QLineEdit*>(w)) text = e->text();
        else if (auto* m = qobject_cast<QPlainTextEdit*>(w)) text = m->toPlainText();
        else continue;
        const std::string typed = text.trimmed().toStdString();
        const ErrorReport* found = nullptr;
        if (!typed.empty()) {
            for (const ErrorReport& r : reports) {
                if (r.detail.empty()) continue;
                if (r.detail == typed || r.detail == CleanNumberText(typed)) {
                    found = &r;
                    break;
                }
            }
        }
        const bool was = w->property("conversionError").toBool();
        if (!found && !was) continue;
        if (found) {
            // The plain tooltip is saved only when a field is first marked, so a second marking
            // does not overwrite it with the report text.
            if (!was) w->setProperty("plainToolTip", w->toolTip());
            w->setToolTip(QuotedShort(*found));
        } else {
            w->setToolTip(w->property("plainToolTip").toString());
        }
        w->setProperty("conversionError", found != nullptr);
        // Unpolishing and polishing again makes style rules that depend on conversionError take
        // effect.
        w->style()->unpolish(w);
        w->style()->polish(w);
    }
}

// The controls are stored before the pass, then the menus follow the new counts.
void TfrmMain::CompleteCalc() {
    RecalculatePage(true);
    UpdateMenuItems();
}

// calcInProgress_ blocks re-entry while the pass refills the page, and Clear lowers it on every
// way out of the method.
void TfrmMain::CalcOnExit(QWidget* sender) {
    if (calcInProgress_) return;
    calcInProgress_ = true;
    struct Clear {
        bool& flag;
        ~Clear() { flag = false; }
    } clear{calcInProgress_};
    // A field only visited (nothing typed in it) is stored again in the page's format: that
    // is no step of the history.
    bool typed = !pendingStep_.isEmpty();
    // A check box counts as changed when its checked state disagrees with whether the stored
    // answer is empty: checked over an empty answer, or unchecked over a non-empty one. Widgets of
    // any other type always count as typed.
    if (auto* e = qobject_cast<QLineEdit*>(sender)) typed = typed || e->isModified();
    else if (auto* m = qobject_cast<QPlainTextEdit*>(sender)) typed = typed || m->document()->isModified();
    else if (auto* box = qobject_cast<QCheckBox*>(sender); box && TAnswer::IsField(page_.page, TagOf(box) % 1000))
        typed = typed || box->isChecked() == Answers().Get(page_.page, page_.copy, TagOf(box) % 1000).empty();
    else typed = true;
    struct Visit {
        bool& flag;
        Visit(bool& f, bool on) : flag(f) { flag = on; }
        ~Visit() { flag = false; }
    } visit{visitOnly_, !typed};
    Gathered([&] {
        if (auto* e = qobject_cast<QLineEdit*>(sender)) {
            // The thousands digit of the tag is the field's kind, so tag 3045 is kind 3, field 45;
            // editable fields of kinds 2 to 5 are reformatted on exit.
            const int kind = TagOf(e) / 1000;
            if (!e->isReadOnly() && kind >= 2 && kind <= 5) {
                const QString formatted = ReformatOnExit(kind, e->text());
                if (formatted != e->text()) e->setText(formatted);
            }
        }
        Components2Answers(pnlMainForm_, Answers(), page_.page, page_.copy);
        // The step is named once, by the first field left while no step is pending: "Change of"
        // for a check box and "Typing in" for anything else, with the field number taken as tag %
        // 1000.
        if (pendingStep_.isEmpty() && sender->property("tag").isValid())
            NameNextStep((qobject_cast<QCheckBox*>(sender) ? "Change of " : "Typing in ") + LabelOfField(sender),
                         HistoryFocus{page_.page, page_.copy, sender->property("tag").toInt() % 1000});
        RunPass(true);
    });
}

// The field is centred when it lies partly outside the visible range. With v = 0 and h = 400, a
// field of height 20 at y = 900 passes 900 > 380, so the bar moves to 700.
void TfrmMain::ScrollOnEnter(QWidget* sender) {
    SetOverride(sender);
    const int v = VertScrollBox1_->verticalScrollBar()->value();
    const int h = VertScrollBox1_->viewport()->height();
    const int e = sender->mapTo(pnlMainForm_, QPoint(0, 0)).y();
    if (e > v + h - sender->height() || e < v) VertScrollBox1_->verticalScrollBar()->setValue(e - h / 2);
    UpdateMenuItems();
}

// Without a matching case, the target is the tag last displayed, which shows the same page again.
// The copy is capped at 99 because it fills the tag's last two digits, so page 8, copy 2 goes to
// 803. On page 12 with five copies, copy 3 goes to 1204 and copy 4 to 1300. The count is not
// checked for the other copied pages, since UpdateMenuItems hides Next on their last copy.
void TfrmMain::NextClick() {
    const int p = page_.page, c = page_.copy;
    auto count = [this](int page) { return Answers().PgCt(page); };
    int target = mnuInvisible_->data().toInt();
    switch (p) {
    case 4: case 8: case 10: case 11: case 15: case 13:
        if (c >= 99) return;
        target = p * 100 + c + 1;
        break;
    case 12: target = c < count(12) - 1 && c < 99 ? 1200 + c + 1 : 1300; break;
    case 21: case 23: case 33: target = (p + 1) * 100 + c; break;
    case 22: case 24: case 34:
        if (c >= 99) return;
        target = (p - 1) * 100 + c + 1;
        break;
    case 61: target = 6101; break;
    case 17: case 26: case 28: case 31: case 36: case 38: case 40: case 43: case 63: case 66: target = (p + 1) * 100; break;
    case 29: target = 4800; break;
    case 48: target = 4900; break;
    case 39: target = 5100; break;
    case 51: case 52: case 53: case 54: target = (p + 1) * 100; break;
    default: break;
    }
    DisplayAPage(target);
}

// Copy 0 stays where it is. From page 13, copy 0 goes back to page 12's last copy: with five
// copies that is 1204, and with none it is 1200.
void TfrmMain::PriorClick() {
    const int p = page_.page, c = page_.copy;
    int target = mnuInvisible_->data().toInt();
    switch (p) {
    case 4: case 8: case 10: case 11: case 15: case 12: case 21: case 23: case 33:
        if (c == 0) return;
        target = p * 100 + c - 1;
        break;
    case 13: target = c > 0 ? 1300 + c - 1 : 1200 + std::max(0, Answers().PgCt(12) - 1); break;
    case 22: case 24: case 34: target = (p - 1) * 100 + c; break;
    case 61: target = 6100; break;
    case 29: target = 2800; break;
    case 48: target = 2900; break;
    case 39: target = 3800; break;
    case 51: target = 3900; break;
    case 52: case 53: case 54: case 55: target = (p - 1) * 100; break;
    case 49: target = 4800; break;
    case 18: case 27: case 32: case 37: case 41: case 44: case 64: case 67: target = (p - 1) * 100; break;
    default: break;
    }
    DisplayAPage(target);
}

// CompleteCalc stores and recalculates; DisplayAPage then replaces the 100 in mnuInvisible_ with
// the current tag and reloads the layout.
void TfrmMain::RefreshClick() {
    mnuInvisible_->setData(100);
    CompleteCalc();
    DisplayAPage(page_.page * 100 + page_.copy);
}

// The name's file part is compared in upper case with UNTITLED.GD6; recent entries are compared
// case-insensitively with the whole name.
bool TfrmMain::IsRecentOrUntitled(const QString& name) const {
    if (FileNamePart(name).toUpper() == "UNTITLED.GD6") return true;
    for (const std::string& entry : settings_->Get().recentFiles)
        if (QString::fromStdString(entry).compare(name, Qt::CaseInsensitive) == 0) return true;
    return false;
}

// Every recent action is hidden first, then at most the first five entries are shown, in list
// order.
void TfrmMain::UpdateRecentFilesMenu() {
    recentSeparator_->setVisible(true);
    for (QAction* a : recentActions_) a->setVisible(false);
    if (settings_->Get().recentFiles.empty()) {
        recentSeparator_->setVisible(false);
        return;
    }
    for (size_t n = 0; n < 5 && n < settings_->Get().recentFiles.size(); ++n) {
        SetMenuText(recentActions_[n], FileNamePart(QString::fromStdString(settings_->Get().recentFiles[n])));
        recentActions_[n]->setVisible(true);
    }
    // Settings are reported as changed only after the first show.
    if (firstShowDone_) SettingsChanged();
}

// Items tied to the page are set only while a page is shown; a continuation form's tree items and
// menu actions are hidden when it has no copies.
void TfrmMain::UpdateMenuItems() {
    if (page_.page != -1) {
        if (QWidget* focus = focusWidget(); focus && pnlMainForm_->isAncestorOf(focus)) SetOverride(focus);
        Action("mnuForceWord")->setChecked(settings_->Get().forceWord);
        Action("mnuForceWordPad")->setChecked(settings_->Get().forceWordPad);
        SetMenuText(Action("mnuFindWord"), settings_->Get().wordPathFound.empty() ? "Find Word" : "Find Word: FOUND");
        Action("mnuGhostPrompts")->setChecked(page_.ghostPrompts);
        Button("cbtnRefresh")->setVisible(true);
        Button("cbtnSmlRefresh")->setVisible(true);
        for (int p : kContinuationForms) {
            const bool show = Answers().PgCt(p) > 0;
            for (QTreeWidgetItem* it : contItems_[p]) it->setHidden(!show);
            for (QAction* a : contActions_[p]) a->setVisible(show);
        }
    }
    const int p = page_.page, c = page_.copy;
    auto count = [this](int page) { return Answers().PgCt(page); };
    bool prior = false, next = false;
    // These cases follow NextClick and PriorClick. Page 8, copy 0, with three copies shows Next
    // only; page 61 shows Next on copy 0 and Prior on any other copy.
    switch (p) {
    case 4: case 8: case 10: case 11: case 15: prior = c > 0; next = c < count(p) - 1; break;
    case 12: prior = c > 0; next = true; break;
    case 13: prior = true; next = c < count(13) - 1; break;
    case 21: case 23: case 33: prior = c > 0; next = true; break;
    case 22: case 24: case 34: prior = true; next = c < count(p - 1) - 1; break;
    case 61: prior = c != 0; next = c == 0; break;
    case 17: case 26: case 28: case 31: case 36: case 38: case 40: case 43: case 63: case 66: next = true; break;
    case 29: case 39: case 48: case 51: case 52: case 53: case 54: prior = next = true; break;
    case 18: case 27: case 32: case 37: case 41: case 44: case 49: case 55: case 64: case 67: prior = true; break;
    default: break;
    }
    SetPriorNextVisible(prior, next);
    ShowCaption();
    UpdatePageOfCopies();
    if (firstShowDone_) SettingsChanged();
}

} // namespace tlw::gui
