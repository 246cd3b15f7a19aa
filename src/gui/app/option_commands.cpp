// Continuation copies, override mode, and the commands of the Options, Window and Help
// menus.
#include "app/main_window.h"
#include "display/field_labels.h"

#include "app/busy_cursor.h"

#include "answers/continuation.h"
#include "app/small_dialogs.h"
#include "calc/numeric.h"
#include "config/settings_dialogs.h"
#include "display/page_transfer.h"
#include "errors/report_error.h"
#include "output/text_render.h"
#include "util/clock.h"

#include <QSpinBox>
#include <QComboBox>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScreen>
#include <QStyle>
#include <QToolButton>
#include <algorithm>
#include <cmath>

namespace tlw::gui {

// ---- Continuation copies ----------------------------------------------------------------

namespace {

// The name a form goes by in messages, also for the pages offered with View only.
std::string FormNameOf(int page) {
    // ContinuationFormName gives an empty name for pages that are not continuation forms, so those
    // fall back to fixed names (page 8 gives "Form 15.5", pages 12 and 13 give "Form 15.8") and
    // any other page is named by its number, e.g. "page 7".
    const std::string name = ContinuationFormName(page);
    if (!name.empty()) return name;
    if (page == 8) return "Form 15.5";
    if (page == 12 || page == 13) return "Form 15.8";
    return "page " + std::to_string(page);
}

} // namespace

// A failure while adding, viewing or deleting a copy is reported with the command's code and
// the form's name (and what went wrong), and the window goes on.
void TfrmMain::NewForm(int page) {
    // Pages that take no extra copies are ignored without a message.
    if (!IsContinuationForm(page)) return;
    // The field being typed in is committed before the copy is added, so its value is not lost
    // when the page is rebuilt.
    CommitFocusedField();
    const std::string name = FormNameOf(page);
    try {
        Gathered([&] {
            // A refused addition is reported with its own code and nothing else happens: no
            // history step, no modified mark, no page change.
            if (!AddContinuationCopy(Answers(), page)) {
                ReportError(11860);
                return;
            }
            // Copies are numbered from zero and the new one is the last: after the addition, a
            // form with three copies gives n = 2.
            const int n = Answers().PgCt(page) - 1;
            // What is on screen is written back into the answers before the pass, so the pass
            // works on current values.
            if (page_.page != -1) Components2Answers(pnlMainForm_, Answers(), page_.page, page_.copy);
            NameNextStep("New " + PageName(page, n), HistoryFocus{page, n, -1});
            MarkModified();
            RunPass(false);
            QString failure;
            // A page is addressed as page * 100 + copy; page 12, copy 2 is shown as 1202.
            if (!ShowPage(page * 100 + n, &failure)) ReportError(11070, name + ": " + failure.toStdString());
        });
    } catch (const AbortOperation&) {
    } catch (const std::exception& e) {
        ReportError(11070, name + ": " + e.what());
    }
    // Runs on every path, the aborted and failed ones included, so the menus match the answers as
    // they now stand.
    UpdateMenuItems();
}

bool TfrmMain::PresentContinuationDlg(int page, int& copy) {
    try {
        // The copy on screen is offered first.
        const int second = SecondPageOf(page);
        // The chooser starts at the copy on screen when that copy belongs to this form: the form's
        // own page, its second page, or the pairs 8/9 and 13/14. Otherwise it starts at copy 0.
        const bool showing = page_.page == page || (second > 0 && page_.page == second) ||
                             (page == 8 && page_.page == 9) || (page == 13 && page_.page == 14);
        TfrmMultiple chooser(Answers(), page, this, showing ? page_.copy : 0);
        const bool ok = prompts_->Exec(chooser) == QDialog::Accepted;
        // The OK handler runs only when the dialog was accepted.
        if (ok) chooser.cbtnOkClick();
        // The selection is stored and handed back even when the dialog was cancelled; only the
        // return value tells the caller whether to use it.
        copyChooserSelection_ = chooser.Selection;
        copy = copyChooserSelection_;
        // True only when the dialog was accepted and a real copy (index 0 or more) was chosen.
        return ok && copy >= 0;
    } catch (const std::exception& e) {
        // A failure here counts as a cancel for the caller, after it has been reported.
        ReportError(11453, FormNameOf(page) + ": " + e.what());
        return false;
    }
}

void TfrmMain::ContinuationDlg(int page) {
    const std::string name = FormNameOf(page);
    try {
        int copy = 0;
        // Only these forms offer a choice of copy, and only once they have at least two copies;
        // every other case shows copy 0.
        const bool chooser = page == 4 || page == 8 || page == 10 || page == 11 || page == 12 || page == 13 ||
                             page == 15 || page == 21 || page == 23 || page == 33 || page == 61;
        if (chooser && Answers().PgCt(page) >= 2) {
            // A cancelled choice leaves at once, before the menus are updated.
            if (!PresentContinuationDlg(page, copy)) return;
        }
        Gathered([&] {
            if (page_.page != -1) Components2Answers(pnlMainForm_, Answers(), page_.page, page_.copy);
            RunPass(false);
            QString failure;
            // The failure text from ShowPage is added after the form's name, e.g. "Form 15.8: "
            // followed by the reason.
            if (!ShowPage(page * 100 + copy, &failure)) ReportError(11063, name + ": " + failure.toStdString());
        });
    } catch (const AbortOperation&) {
    } catch (const std::exception& e) {
        ReportError(11063, name + ": " + e.what());
    }
    UpdateMenuItems();
}

void TfrmMain::DeleteForm(int page) {
    // Unlike FormNameOf, this takes the continuation name directly, so a page with no copies to
    // delete is rejected with code 11280.
    const std::string name = ContinuationFormName(page);
    if (name.empty()) {
        ReportError(11280);
        return;
    }
    CommitFocusedField();
    try {
        const int n = Answers().PgCt(page);
        // A form with no copies returns quietly.
        if (n <= 0) return;  // nothing to delete
        int k = 0;
        // With a single copy there is nothing to choose, so copy 0 is deleted without the chooser.
        if (n >= 2 && !PresentContinuationDlg(page, k)) return;
        if (prompts_->AskYesNo(this, "Are You Sure You Want To Delete a " + QString::fromStdString(name) + " Page?") != Reply::Yes)
            return;
        Gathered([&] {
            // The screen is saved into the answers before the deletion, while its copy number
            // still names the right copy.
            if (page_.page != -1) Components2Answers(pnlMainForm_, Answers(), page_.page, page_.copy);
            DeleteContinuationCopy(Answers(), page, k);
            MarkModified();
            NameNextStep("Delete of " + PageName(page, k), HistoryFocus{page, k, -1});
            RunPass(false);
            // The copies behind the deleted one moved: the page on screen is built again, the
            // same copy when it still exists, else the form's first copy, so that no control
            // built before the deletion writes into a copy that has moved.
            const int second = SecondPageOf(page);
            const bool showingForm = page_.page == page || (second > 0 && page_.page == second);
            QString failure;
            bool shown = true;
            if (showingForm) {
                // For example, if copy 2 of three is on screen and a copy is deleted, two remain;
                // 2 is not below 2, so copy 0 is shown.
                const int copy = page_.copy < Answers().PgCt(page) ? page_.copy : 0;
                // When the last copy is gone, page 1, copy 0 (key 100) is shown instead.
                shown = Answers().PgCt(page) > 0 ? ShowPage(page_.page * 100 + copy, &failure) : ShowPage(100, &failure);
            } else if (page_.page != -1) {
                // Another page on screen is rebuilt at its own copy, so its controls are bound to
                // the answers as they stand after the pass.
                shown = ShowPage(page_.page * 100 + page_.copy, &failure);
            }
            if (!shown) ReportError(11260, name + ": " + failure.toStdString());
        });
    } catch (const AbortOperation&) {
    } catch (const std::exception& e) {
        ReportError(11260, name + ": " + e.what());
    }
    UpdateMenuItems();
}

// ---- Override mode ----------------------------------------------------------------------

void TfrmMain::OverrideClick(bool fromMenu) {
    QWidget* focused = QApplication::focusWidget();
    // Only controls inside the page panel count; focus in the toolbar or the tree selects no
    // field.
    const bool onPage = focused && pnlMainForm_->isAncestorOf(focused);
    auto* edit = onPage ? qobject_cast<QLineEdit*>(focused) : nullptr;
    auto* memo = onPage ? qobject_cast<QPlainTextEdit*>(focused) : nullptr;
    auto* box = onPage ? qobject_cast<QCheckBox*>(focused) : nullptr;
    // With no edit, memo or check box in focus there is no field to override (from a menu
    // too: answer 0 of the page is left alone).
    if (!edit && !memo && !box) {
        (void)fromMenu;
        return;
    }
    int field = 0;
    if (edit) {
        const QString style = StyleOf(edit);
        if (style != "EDITOVERRIDEABLE" && style != "EDITOVERRIDDEN") return;
        // Edits and memos carry the page in their tag above the last three digits, so tag % 1000
        // is the field number; a check box's tag is used whole.
        field = TagOf(edit) % 1000;
    } else if (memo) {
        const QString style = StyleOf(memo);
        if (style != "MEMOOVERRIDEABLE" && style != "MEMOOVERRIDDEN") return;
        // Only memos switch style and read-only state here: an overridden memo becomes
        // overrideable and read-only again, and an overrideable one becomes editable.
        SetStyle(memo, style == "MEMOOVERRIDDEN" ? "MEMOOVERRIDEABLE" : "MEMOOVERRIDDEN");
        memo->setReadOnly(style == "MEMOOVERRIDDEN");
        field = TagOf(memo) % 1000;
    } else {
        const QString style = StyleOf(box);
        if (style != "CHECKBOXOVERRIDEABLE" && style != "CHECKBOXOVERRIDDEN") return;
        field = TagOf(box);
    }
    // A tag that is not a field of the page on screen changes nothing.
    if (!TAnswer::IsField(page_.page, field)) return;
    // The stored flag is flipped, so the same command both overrides and cancels an override.
    const bool overriding = !Answers().OvRide(page_.page, page_.copy, field);
    Answers().SetOvRide(page_.page, page_.copy, field, overriding);
    NameNextStep((overriding ? "Override of " : "Cancel Override of ") + LabelOfField(focused),
                 HistoryFocus{page_.page, page_.copy, field});
    MarkModified();
    // The calculations run again, so a field whose override was cancelled gets its calculated
    // value back.
    CompleteCalc();
    UpdateMenuItems();
    focused->setFocus();
    // Focus returns to the field and the override buttons are set for its new state.
    SetOverride(focused);
    DescribeField(focused);  // a screen reader hears whether it is typed over now
}

void TfrmMain::SetOverride(QWidget* sender) {
    auto show = [this](bool override, bool cancel) {
        // The first flag shows the Override button, menu item and small button; the second shows
        // the matching Cancel Override controls.
        for (const char* n : {"cbtnOverride", "cbtnSmlOverride"}) Button(n)->setVisible(override);
        for (const char* n : {"cbtnCancelOverride", "cbtnSmlCancelOverride"}) Button(n)->setVisible(cancel);
        Action("popOverride")->setVisible(override);
        Action("popDontOverride")->setVisible(cancel);
    };
    if (auto* e = qobject_cast<QLineEdit*>(sender)) {
        const QString style = StyleOf(e);
        // A read-only overrideable edit can be overridden; an editable one is already overridden,
        // so only Cancel is offered. Other edits hide both.
        if (style == "EDITOVERRIDEABLE" || style == "EDITOVERRIDDEN") show(e->isReadOnly(), !e->isReadOnly());
        else show(false, false);
    } else if (auto* m = qobject_cast<QPlainTextEdit*>(sender)) {
        const QString style = StyleOf(m);
        if (style == "MEMOOVERRIDEABLE" || style == "MEMOOVERRIDDEN") show(m->isReadOnly(), !m->isReadOnly());
        else show(false, false);
    } else if (auto* c = qobject_cast<QCheckBox*>(sender)) {
        const QString style = StyleOf(c);
        // A check box's state is read from its style alone, because check boxes are not made
        // read-only.
        show(style == "CHECKBOXOVERRIDEABLE", style == "CHECKBOXOVERRIDDEN");
    }
}

// ---- Options ------------------------------------------------------------------------------

void TfrmMain::ForceWordClick() {
    settings_->Change([](Settings& s) {
        // Turning this on also selects the WINWORD.EXE program and turns WordPad off. Turning it
        // off leaves the program name as it was.
        s.forceWord = !s.forceWord;
        if (s.forceWord) {
            s.wordProgram = "WINWORD.EXE";
            s.forceWordPad = false;
        }
    }, false);
    UpdateMenuItems();  // written there
}

void TfrmMain::ForceWordPadClick() {
    settings_->Change([](Settings& s) {
        // Turning WordPad off sets the program back to WINWORD.EXE; turning it on turns the Word
        // option off.
        s.forceWordPad = !s.forceWordPad;
        if (s.forceWordPad) {
            s.wordProgram = "WORDPAD.EXE";
            s.forceWord = false;
        } else {
            s.wordProgram = "WINWORD.EXE";
        }
    }, false);
    UpdateMenuItems();  // written there
}

namespace {
// Depth first, the first match wins; entries in the order the folder lists them.
bool SearchForFile(const QString& folder, const QString& name, QString& path, int depth = 0) {
    // The search goes at most 12 folders below the starting folder.
    if (depth > 12) return false;
    QDir dir(folder);
    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Unsorted);
    for (const QFileInfo& e : entries) {
        // Linked folders are not followed, so a link pointing back up the tree cannot loop.
        if (e.isDir() && !e.isSymLink()) {
            if (SearchForFile(e.absoluteFilePath(), name, path, depth + 1)) return true;
        } else if (e.fileName().compare(name, Qt::CaseInsensitive) == 0) {
            // Names are compared without regard to case; the path is the folder, a delimiter, and
            // the name as the folder spells it.
            path = AddPathDelimiter(folder.toStdString()).c_str() + e.fileName();
            return true;
        }
    }
    return false;
}
} // namespace

void TfrmMain::FindWordClick() {
    TfrmProgress progress(this);
    progress.lblProgress->setText("Looking for the word processor");
    progress.show();
    progress.pbrProgressBar->setValue(0);
    // Events are processed after each progress change so the dialog is drawn while the search
    // blocks the thread.
    QApplication::processEvents();
    {
        BusyCursor busy;
        progress.pbrProgressBar->setValue(5);
        QApplication::processEvents();
        // The old result is cleared first, so a search that finds nothing leaves the setting
        // empty.
        settings_->Change([](Settings& s) { s.wordPathFound.clear(); }, false);
        QString found;
        const int folders = static_cast<int>(findWordFolders_.size());
        for (int i = 0; i < folders && found.isEmpty(); ++i) {
            // Progress goes from 5 to 95 across the folders. With four folders it reads 5, 27, 50
            // and 72, because 90 * i / 4 is an integer division.
            progress.pbrProgressBar->setValue(5 + 90 * i / std::max(1, folders));
            QApplication::processEvents();
            // The loop stops at the first folder in which the program turns up.
            SearchForFile(findWordFolders_[i], "soffice", found);
        }
        settings_->Change([&found](Settings& s) { s.wordPathFound = found.toStdString(); }, false);
        progress.pbrProgressBar->setValue(100);
        QApplication::processEvents();
        Beep();
    }
    UpdateMenuItems();
}

void TfrmMain::SetHourlyRate() {
    TfrmHourlyRate dialog(settings_->Get().hourlyRate, this);
    if (prompts_->Exec(dialog) != QDialog::Accepted) return;
    // The rate changes only when the dialog is accepted.
    settings_->Change([&dialog](Settings& s) { s.hourlyRate = dialog.Rate; });
}

void TfrmMain::Inserttoday() {
    if (auto* e = qobject_cast<QLineEdit*>(QApplication::focusWidget())) {
        // Only an editable line edit takes the date; any other focused control is left alone.
        if (e->isReadOnly()) return;
        e->setText(QString::fromStdString(FormatShortDate(Today())));
        // A date typed into an edit outside the page panel changes no answers, so it does not mark
        // the file modified.
        if (pnlMainForm_->isAncestorOf(e)) {
            MarkModified();
            // The date is a step of its own, as if the field had been left.
            if (e->property("tag").isValid()) {
                // The field number is tag % 1000, the same as for overrides.
                NameNextStep("Insert Today in " + LabelOfField(e),
                             HistoryFocus{page_.page, page_.copy, e->property("tag").toInt() % 1000});
                CalcOnExit(e);
            }
        }
    }
}

void TfrmMain::GhostPromptsClick() {
    page_.ghostPrompts = !page_.ghostPrompts;
    // The page is refreshed so the prompts are drawn in their new state.
    RefreshClick();
}

void TfrmMain::DefaultFileLocation(int tag) {
    if (tag < 0 || tag > 2) return;
    // One lambda gives a reference into the settings, so the same tag picks the folder that is
    // shown and the folder that is written.
    auto setting = [tag](Settings& s) -> std::string& {
        return tag == 0 ? s.clientFolder : tag == 1 ? s.gd5Folder : s.tempFolder;
    };
    const char* titles[] = {"Select client file folder (gd6)", "Select client file folder (gd5)",
                            "Select temporary send to word processor folder (RTF)"};
    Settings current = settings_->Get();
    std::optional<QString> folder = prompts_->ChooseFolder(this, titles[tag], QString::fromStdString(setting(current)));
    settings_->Change([&](Settings& s) {
        // A cancelled folder choice leaves the setting unchanged.
        if (folder) setting(s) = folder->toStdString();
    });
}

// ---- Help ---------------------------------------------------------------------------------

// A local document handed to the desktop's opener; when nothing opens it the user learns
// where the file is, so it can be opened by hand.
void TfrmMain::OpenOrSayWhere(const QString& file, const QString& what) {
    // A missing file and a file that nothing opens get different messages, both naming the full
    // path.
    if (!QFileInfo::exists(file)) {
        prompts_->Warn(this, "Tallowby", "The " + what + " was not found. It should be at:\n\n" + file);
        return;
    }
    if (!prompts_->OpenExternally(file))
        prompts_->Warn(this, "Tallowby",
                       "No program on this computer opened the " + what + ". The file is at:\n\n" + file +
                           "\n\nOpen it with a viewer of your choice.");
}

// programFolder is joined to the file name without a separator, so it has to end with one.
void TfrmMain::ManualClick() { OpenOrSayWhere(QString::fromStdString(folders_.programFolder) + "tlw6.pdf", "manual"); }

void TfrmMain::TableofContentsClick() {
    OpenOrSayWhere(QString::fromStdString(folders_.programFolder) + "help/tlw6/default.htm", "help page");
}
void TfrmMain::TutorialClick() {
    OpenOrSayWhere(QString::fromStdString(folders_.programFolder) + "help/tlw6/tutorial.htm", "tutorial");
}
void TfrmMain::ShrinkFontHelpClick() {
    OpenOrSayWhere(QString::fromStdString(folders_.programFolder) + "help/tlw6/shrinkfont.htm", "help page");
}

void TfrmMain::AboutBoxClick() {
    TfrmAboutDlg about(this);
    prompts_->Exec(about);
}

// ---- Settings dialogs ---------------------------------------------------------------------

void TfrmMain::PreferencesClick() {
    // The dialog is given the toolbar panels themselves, so it can show or hide them directly.
    TfrmPreferenceDlg dlg(QString::fromStdString(settings_->Get().clientFolder), QString::fromStdString(settings_->Get().gd5Folder),
                          QString::fromStdString(settings_->Get().tempFolder), pnlToolBar_, pnlCaptionButtonBar_, this,
                          settings_->Program().pageFade);
    const char* titles[] = {"Select client file folder (gd6)", "Select client file folder (gd5)",
                            "Select temporary send to word processor folder (RTF)"};
    dlg.chooseFolder = [this, &dlg, &titles](int tag, const QString& current) {
        return prompts_->ChooseFolder(&dlg, titles[tag], current);
    };
    dlg.spnDueDays->setValue(settings_->Program().accountDueDays);
    dlg.cbxDueReminder->setChecked(settings_->Program().dueReminder);
    dlg.spnAlarmDays->setValue(settings_->Program().calendarAlarmDays);
    dlg.cboPdfAuthor->setCurrentIndex(settings_->Program().pdfAuthorAttorney ? 1 : 0);
    // The dialog's result is not checked: every value is read back after it closes.
    prompts_->Exec(dlg);
    // A folder chosen with Change is taken however the dialog is closed (it has no Cancel).
    settings_->ChangeProgram(
        [&dlg](ProgramSettings& p) {
            p.pageFade = dlg.cbxPageFade->isChecked();
            p.accountDueDays = dlg.spnDueDays->value();
            p.dueReminder = dlg.cbxDueReminder->isChecked();
            p.calendarAlarmDays = dlg.spnAlarmDays->value();
            p.pdfAuthorAttorney = dlg.cboPdfAuthor->currentIndex() == 1;
        },
        false);
    // The caseload view, when there is one, is given the new due and alarm days straight away.
    if (caseload_) caseload_->SetDueDays(settings_->Program().accountDueDays, settings_->Program().calendarAlarmDays);
    settings_->Change([&dlg](Settings& s) {
        // The folders are taken from the dialog's labels, which show the folders chosen in it.
        s.clientFolder = dlg.lblClientFiles->text().toStdString();
        s.gd5Folder = dlg.lblGD5Files->text().toStdString();
        s.tempFolder = dlg.lblRTFWorkPath->text().toStdString();
    });
    // The toolbar flags are read back from the panels, which the dialog may have shown or hidden.
    page_.showIconToolbar = !pnlToolBar_->isHidden();
    page_.showLabelToolbar = !pnlCaptionButtonBar_->isHidden();
}

TextScale DesktopTextScale(double desktopPointSize, double logicalDpi) {
    // The pages are laid out for 10-point text at 96 dots an inch; a desktop set to larger
    // text (a larger font, or a higher font resolution) gets pages as much larger, never smaller.
    TextScale t;
    // For example, 12-point text at 120 dpi gives a font scale of 1.2 and a dpi factor of 1.25, so
    // the geometry scale is 1.5. Text at 9 points and 96 dpi gives 1 for both.
    t.font = desktopPointSize > 10.0 ? desktopPointSize / 10.0 : 1.0;
    const double dpi = logicalDpi > 96.0 ? logicalDpi / 96.0 : 1.0;
    t.geometry = t.font * dpi;
    return t;
}

void TfrmMain::ApplyPageScale(QWidget* root) {
    const TextScale desktop = DesktopTextScale(QApplication::font().pointSizeF(), root->logicalDpiY());
    // At 100 % on a standard desktop the page is left exactly as it was built.
    if (std::abs(page_.scale - 1.0) < 1e-9 && std::abs(desktop.geometry - 1.0) < 1e-9) return;
    // A page is scaled by its controls' geometry and fonts; the controls stay real
    // widgets, so typing and tabbing work at every scale.
    const double s = page_.scale * desktop.geometry;
    const double fontScale = page_.scale * desktop.font;
    auto scaleRect = [s](const QRect& r) {
        const auto scaled = [s](int v) { return static_cast<int>(std::lround(v * s)); };
        // Positions and sizes are rounded to whole pixels, and a width or height is never less
        // than 1 pixel.
        return QRect(scaled(r.x()), scaled(r.y()), std::max(1, scaled(r.width())), std::max(1, scaled(r.height())));
    };
    for (QWidget* w : root->findChildren<QWidget*>()) {
        // Tagged field controls, labels, group boxes, buttons and frames are scaled; other
        // children, such as the inner parts of composite widgets, are left alone.
        if (!w->property("tag").isValid() && !qobject_cast<QLabel*>(w) && !w->inherits("QGroupBox") &&
            !w->inherits("QAbstractButton") && !w->inherits("QFrame"))
            continue;
        if (w->parentWidget() && w->parentWidget()->layout()) continue;  // laid out by its parent
        w->setGeometry(scaleRect(w->geometry()));
        QFont f = w->font();
        // Point sizes follow the font scale, pixel sizes follow the geometry scale, and neither
        // goes below 1.
        if (f.pointSizeF() > 0) f.setPointSizeF(std::max(1.0, f.pointSizeF() * fontScale));
        else if (f.pixelSize() > 0) f.setPixelSize(std::max(1, static_cast<int>(std::lround(f.pixelSize() * s))));
        w->setFont(f);
        // A check box's square is drawn at the style's size whatever its font: it is scaled too.
        if (qobject_cast<QCheckBox*>(w) || w->inherits("QRadioButton")) {
            // For example, a 13-pixel indicator at scale 1.5 becomes lround(19.5) = 20 pixels; it
            // is never smaller than 6.
            const int side = std::max(6, static_cast<int>(std::lround(w->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, w) * s)));
            const char* cls = qobject_cast<QCheckBox*>(w) ? "QCheckBox" : "QRadioButton";
            w->setStyleSheet(QString("%1::indicator { width: %2px; height: %2px; }").arg(cls).arg(side));
            // The side is stored on the widget as well as in its style sheet.
            w->setProperty("indicatorSide", side);
        }
    }
    root->resize(scaleRect(root->geometry()).size());
}

void TfrmMain::ZoomClick() {
    TfrmWindowScale dlg(page_.scale, this);
    if (prompts_->Exec(dlg) != QDialog::Accepted) return;
    // The width the window has at 100 % is kept, to come back to it.
    if (std::abs(page_.scale - 1.0) < 1e-9 || normalWidth_ <= 0) normalWidth_ = width();
    // The chosen scale is kept between kLeastScalePercent % and 200 %.
    page_.scale = std::clamp(dlg.Value(), kLeastScalePercent / 100.0, 2.0);
    const QSizeF screen = options_.screenSize();
    int width = std::abs(page_.scale - 1.0) < 1e-9 ? normalWidth_
                                                  : static_cast<int>(std::trunc(treeWidth_ + page_.baseWidth * page_.scale)) + 24;
    // The width is capped at the screen width, unless the width at 100 % was already wider.
    width = std::min(width, std::max(normalWidth_, static_cast<int>(screen.width())));
    resize(width, height());
    if (page_.page != -1) DisplayAPage(page_.page * 100 + page_.copy);
    pnlMainForm_->resize(pnlMainForm_->width(),
                        std::max(pnlMainForm_->height(), static_cast<int>(PageHeightAtScale1(page_.page) * page_.scale * 1.1)));
    // The window is centred across the screen but never placed left of 0; its vertical position is
    // kept.
    move(std::max(0, static_cast<int>(screen.width() - this->width()) / 2), y());
}

void TfrmMain::ShrinkFontOnClick() {
    TfrmShrinkFont dlg(page_.labelFontReduction, this);
    // The dialog's Help opens the local page about shrinking label fonts.
    dlg.help = [this] { ShrinkFontHelpClick(); };
    if (prompts_->Exec(dlg) != QDialog::Accepted) return;
    page_.labelFontReduction = dlg.Reduction();
    // Page 1, copy 0 is shown again so its labels are built with the new reduction.
    DisplayAPage(100);
}

// ---- Quotes -----------------------------------------------------------------------------

// An address typed without a scheme ("www.example.com/q?s=") is a web address.
QString WithScheme(const QString& address) {
    // An empty address stays empty, and one that already has a scheme is kept as it is.
    if (address.isEmpty() || address.contains("://")) return address;
    return "https://" + address;
}

void TfrmMain::OpenQuote(const QString& prefix, const QString& symbol) {
    // The symbol is appended to the prefix exactly as typed.
    const QString url = WithScheme(prefix) + symbol;
    if (!prompts_->OpenExternally(url))
        ReportError(11550, "no web browser is installed for xdg-open to open " + url.toStdString());
}

void TfrmMain::GetStockQuote() {
    std::optional<QString> symbol = prompts_->InputText(this, "Stock Quote Dialog", "Enter the stock symbol.", QString());
    // A cancelled input opens nothing.
    if (symbol) OpenQuote(QString::fromStdString(settings_->Get().stockQuotePrefix), *symbol);
}

void TfrmMain::GetFundQuote() {
    std::optional<QString> symbol = prompts_->InputText(this, "Fund Quote Dialog", "Enter the mutual fund symbol.", QString());
    if (symbol) OpenQuote(QString::fromStdString(settings_->Get().fundQuotePrefix), *symbol);
}

void TfrmMain::DefaultInternetLocations(int tag) {
    // Only tag 1 (stocks) and tag 2 (funds) are handled.
    if (tag != 1 && tag != 2) return;
    auto prefix = [tag](Settings& s) -> std::string& { return tag == 1 ? s.stockQuotePrefix : s.fundQuotePrefix; };
    Settings current = settings_->Get();
    std::optional<QString> text = prompts_->InputText(this, tag == 1 ? "Enter the Internet stock site" : "Enter the Internet fund site",
                                                      "Enter site here.", QString::fromStdString(prefix(current)));
    settings_->Change([&](Settings& s) {
        // The text is trimmed and given a scheme before it is stored, so OpenQuote receives a full
        // address. A cancelled input changes nothing.
        if (text) prefix(s) = WithScheme(text->trimmed()).toStdString();
    });
}

} // namespace tlw::gui
