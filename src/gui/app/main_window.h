// The main window: the one long-lived window. It holds the open client as a document (its
// answers and worksheets, its file name and modified flag, its lock and recovery copy), the
// run's settings, the navigation tree, the menus, the two toolbars and the page panel in
// which one page copy at a time is shown. The window runs the commands and asks the user;
// the document keeps the rules of the file.
#pragma once

#include "answers/answer_store.h"
#include "files/client_document.h"
#include "prompts/user_prompts.h"
#include "app/window_settings.h"
#include "config/program_settings.h"
#include "config/settings.h"
#include "output/pdf_filing.h"
#include "output/rtf_merge.h"
#include "platform/platform.h"
#include "output/pdf_task.h"
#include "output/print_preview.h"
#include "output/select_forms_dialog.h"
#include "output/blank_check.h"
#include "output/check_forms_window.h"
#include "caseload/caseload_window.h"
#include "worksheets/worksheet_grid.h"
#include "statements/csv_layout.h"

#include <QFrame>
#include <QMainWindow>
#include <QPointer>
#include <QTemporaryDir>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <thread>
#include <vector>

class QAction;
class QTimer;
class QMenu;
class QScrollArea;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
class QPropertyAnimation;
class QSequentialAnimationGroup;
class QGraphicsOpacityEffect;
class QLabel;

namespace tlw::gui {

// A web address with "https://" put before it when it names no scheme.
QString WithScheme(const QString& address);

// The recalculation pass, handed in by the program (the core's pass).
using RecalcFn = std::function<void(TAnswer&, const Worksheets&)>;

// What a tree or menu item does.
enum class ItemCommand { None, Display, Expand, New, View, Delete, SaveAs, AssetWorksheet, ExpenseWorksheet,
                         TimeWorksheet, Print };

struct MainWindowOptions {
    QString home;           // the user's home folder (the maker folder goes below it)
    QString programFolder;  // where RTF, DAT, PSF and default.gd6 are installed
    UserPrompts* prompts = nullptr;     // nullptr: the real dialogs
    ScreenSizeFn screenSize;            // nullptr: the primary screen
    RecalcFn recalc;                    // nullptr: no recalculation
    bool fadeIn = true;                 // the page panel fades in when a page is shown
    std::function<bool()> wordInstalled;  // nullptr: look for the full word processor
    // Starts "WINWORD.EXE" or "WORDPAD.EXE" on a file in a folder; nullptr: the platform's.
    std::function<bool(const QString& program, const QString& file, const QString& folder)> startProgram;
};

// How much larger than its design a page is drawn on a desktop with larger text: the controls'
// geometry and their fonts' point sizes (a higher font resolution enlarges the points already).
struct TextScale {
    double geometry = 1.0;
    double font = 1.0;
};
TextScale DesktopTextScale(double desktopPointSize, double logicalDpi);

// Sets a menu item's text as it reads (a '&' in it shown as such) with a mnemonic no other
// item of its menu has; the letter it had is kept where the new text has it.
void SetMenuText(QAction* action, const QString& plain);

class TfrmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TfrmMain(MainWindowOptions options);
    ~TfrmMain() override;

    // ---- the open client ----
    ClientDocument& Document() { return *doc_; }
    const ClientDocument& Document() const { return *doc_; }
    TAnswer& Answers() { return doc_->Answers(); }
    Worksheets& Sheets() { return doc_->Sheets(); }
    // The full path of the client file, or "Untitled.gd6".
    QString ClientFileName() const { return QString::fromStdString(doc_->FileName()); }
    bool Modified() const { return doc_->Modified(); }
    // A change made by the user (never the window's own filling of a page).
    void MarkModified();

    // ---- the page on screen, kept by the page view (DisplayAPage, Next, Prior, Zoom, ...) ----
    int CurrentPage() const { return page_.page; }  // -1 while no page is shown
    int CurrentCopy() const { return page_.copy; }
    double PageScale() const { return page_.scale; }                            // Zoom
    double LabelFontReduction() const { return page_.labelFontReduction; }      // Shrink Font
    bool GhostPrompts() const { return page_.ghostPrompts; }                    // Ghost Prompts
    int TreeWidth() const { return treeWidth_; }

    // ---- the settings: tlw6.ini's and the program's own, written as soon as they change ----
    const Settings& CurrentSettings() const { return settings_->Get(); }
    const ProgramSettings& CurrentProgramSettings() const { return settings_->Program(); }
    void ChangeSettings(const std::function<void(Settings&)>& change) { settings_->Change(change); }
    // The folders of the program, the user's files and the configuration, fixed at start.
    const Folders& ProgramFolders() const { return folders_; }

    // ---- recovery copies ----
    // Takes a copy of a client changed since the last copy, as the timer does when one is due;
    // the copy is written in the background. True when a copy was handed to the writer.
    bool WriteRecoveryCopy();
    void WaitForRecoveryWriter() { doc_->WaitForRecoveryWriter(); }
    std::string RecoveryCopyPath() const { return doc_->RecoveryCopyPath(); }
    // At start: the copies left by programs that stopped are offered (Restore, Discard, Later).
    void OfferRecoveryCopies();
    // The desktop asked the program to end (log-out, shut-down): the unsaved changes are kept
    // as a recovery copy without asking, the settings written, and the program ends.
    void EndOnRequest();

    // ---- commands ----
    void FormShow();
    // The window caption: the client's file name, and for a recovered copy where it came from.
    QString CaptionText() const;
    // The caption set as the window's title, with the desktop's mark while changes are unsaved.
    void ShowCaption();
    void NewClick(bool internal = false);
    void OpenClick();
    void OpenPath(const QString& path);    // Open without its dialog
    void ImportPath(const QString& path);  // Import GD5 File without its dialog
    // A file named on the command line: a .gd5 is imported, anything else opened.
    // Asks before replacing unsaved work; the restored client's own file is not read again.
    void OpenFileAtStart(const QString& path);
    // At start, once the window stands: the recovery copies are offered, then `file` (when
    // not empty) is opened as above.
    void StartWith(const QString& file);
    void ReOpenClick(int index);
    bool SaveFile();
    void SaveAsClick(bool internal = false);
    void OpenGD5File();
    void ExitClick();
    void DisplayAPage(int tag);
    // False when the page's layout could not be read (the page panel is then empty).
    // With `failure` given, a layout that cannot be read is described there for the caller to
    // report; without it the window says so itself.
    bool ShowPage(int tag, QString* failure = nullptr);
    void RecalculatePage(bool storeFirst);
    void CompleteCalc();
    // ---- Undo and Redo ----
    // Edit > Undo and Redo: the last step of the client taken back or done again, the pass
    // run, and the page copy of the step shown with its field focused.
    void UndoClick();
    void RedoClick();
    // Names the step the next pass records: the command that is changing the client now.
    void NameNextStep(const QString& name, HistoryFocus focus = {});
    // Records what changed since the last step as one step (the worksheet windows, after each
    // of their commands): the pass runs first, so that the step holds every derived answer.
    // `focus`: where an undo or redo of the step is shown.
    void RecordStep(const QString& name, HistoryFocus focus = {});
    // The worksheet Sort cannot be undone: the history is forgotten.
    void ClearHistory();
    // The Undo and Redo menu items named after their steps, and enabled when there is one.
    void UpdateUndoActions();
    void ClearPage();
    void NextClick();
    void PriorClick();
    void RefreshClick();
    void ContinuationDlg(int page);
    void NewForm(int page);
    void DeleteForm(int page);
    bool PresentContinuationDlg(int page, int& copy);
    void OverrideClick(bool fromMenu);
    void SetOverride(QWidget* sender);
    void ForceWordClick();
    void ForceWordPadClick();
    void FindWordClick();
    void SetHourlyRate();
    void Inserttoday();
    void GhostPromptsClick();
    void DefaultFileLocation(int tag);
    void ManualClick();
    void TableofContentsClick();
    void TutorialClick();
    void ShrinkFontHelpClick();
    void AboutBoxClick();
    void PreferencesClick();
    void ZoomClick();
    void ShrinkFontOnClick();
    void GetStockQuote();
    void GetFundQuote();
    void DefaultInternetLocations(int tag);
    void OpenQuote(const QString& prefix, const QString& symbol);
    void ApplyPageScale(QWidget* root);
    // The folders searched for the full word processor by Find Word, in order.
    void SetFindWordFolders(QStringList folders) { findWordFolders_ = std::move(folders); }
    void UpdateMenuItems();
    // Writes the settings when they differ from the files' (called after every change; a
    // crash then loses nothing of them).
    void SettingsChanged();
    void UpdateRecentFilesMenu();
    bool IsRecentOrUntitled(const QString& name) const;
    void CommitFocusedField();
    void CalcOnExit(QWidget* sender);
    void NotYetAvailable(const QString& what);
    // The print selection, then the chosen way out: the word processor (the specified
    // Print/Preview), a PDF saved in the background, or the preview inside the program.
    void SendToWordProcessor(TfrmSelectedForms::Choice preferred = TfrmSelectedForms::Choice::PrintPreview);
    bool AssemblePrintJob(const std::set<int>& rows);  // the job into PrintDocument; false when reported
    void HandOffPrintDocument();
    // Check Forms: the list of blanks of the forms last chosen in the print selection (every
    // form when none was), open beside the page and refreshed after every pass.
    void CheckFormsClick();
    void OpenCheckForms(const std::set<int>& rows);
    // Shows the page copy of an answer with its field focused; the list stays open.
    void JumpToAnswer(const FieldRef& source);
    TfrmCheckForms* CheckFormsWindow() const { return checkForms_; }
    // The installed templates' blanks, read once; nullptr (reported) when they cannot be read.
    const BlankCatalogue* Catalogue(bool report);
    void SaveJobAsPdf(bool pdfa);
    // PDFs for filing: each checked form into a PDF of its own, in a folder the user picks.
    void SaveFormsAsPdfs(const std::set<int>& rows, bool pdfa);
    void PreviewJob(bool pdfa);
    PdfTask* RunningPdf() const { return pdfTask_; }
    TfrmPrintPreview* Preview() const { return preview_; }
    QString LastPdfFile() const { return lastPdfFile_; }  // the PDF saved last
    // The printed form beside the page: shown or hidden (remembered), and the hook every pass
    // calls so that it follows the answers.
    class PaperPane* paperPane() const { return paperPane_; }
    void SetPaperPaneShown(bool on);
    void PaperFollow();
    bool PaperSettled() const;  // nothing waits to be merged, converted or drawn
    // The guardian's year: a new client for the next account, and the caseload window.
    void StartNextAccountClick();
    // File > Import Statements: bank statements reviewed and added to the worksheets.
    void ImportStatementsClick();
    void ClientsClick();
    // At start: the accounts overdue or due within 30 days, said once a day in a bar with a
    // button that opens the Clients list (read in the background; see due_reminder.cpp).
    void StartDueReminder();
    void ShowDueReminder(int overdue, int soon, const Date& today);
    QFrame* DueReminderBar() const { return dueBar_; }  // null until it has shown once
    TfrmCaseload* CaseloadWindow() const { return caseload_; }
    void AssetWorksheetClick();
    void ExpenseWorksheetClick();
    void TimeWorksheetClick();
    // The worksheet window while it is open (nullptr when none is): undo and redo reload it.
    class TWorksheetWindow* OpenWorksheet() const { return openWorksheet_; }
    void WorksheetOpened(class TWorksheetWindow* window) { openWorksheet_ = window; }
    void StartWordProcessor(const QString& file, const QString& folder);
    void SetWordPadMargins() {}  // no registry on this platform: nothing to set
    QString LastPrintFile() const { return lastPrintFile_; }  // the document handed to the word processor last

    // ---- widgets (named as the design names them) ----
    QWidget* pnlToolBar() const { return pnlToolBar_; }
    QWidget* pnlCaptionButtonBar() const { return pnlCaptionButtonBar_; }
    QTreeWidget* TreeView1() const { return TreeView1_; }
    QScrollArea* VertScrollBox1() const { return VertScrollBox1_; }
    QWidget* pnlMainForm() const { return pnlMainForm_; }
    QLabel* lblPageOfCopies() const { return lblPageOfCopies_; }  // "Page 2 of 3" on pages that hold several copies
    // The message bar below the page (it never moves the page): a report raised by the recalculation (after a field is
    // left, a page shown, ...) is said there, never in a box, so the keys typed ahead go on to
    // the next field. It closes with its button, with a new client, or once the text that
    // raised it is mended.
    QWidget* ReportBar() const { return ReportBar_; }
    QLabel* ReportBarText() const { return ReportBarText_; }
    const std::vector<ErrorReport>& BarReports() const { return barReports_; }  // every report said in the bar, in order
    void ShowInReportBar(const ErrorReport& report);
    void CloseReportBar();
    QMenu* popMain() const { return popMain_; }
    QAction* Action(const QString& name) const;
    QToolButton* Button(const QString& name) const;
    QTreeWidgetItem* TreeItemByCaption(const QString& caption) const;

    bool PriorVisible() const;
    bool NextVisible() const;
    UserPrompts& Prompts() { return *prompts_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();
    void BuildLayout();
    void BuildReportBar(QWidget* pageColumn);
    void StartRecoveryTimer();
    QString InstallClientFiles();
    void BuildToolbars();
    void BuildMenus();
    void BuildTree();
    void AddFormItems(QMenu* menu, QTreeWidgetItem* group, FormGroup g);
    void RunItem(ItemCommand command, int tag);
    void DisplayControls(QWidget* container);
    void FocusFieldTag(int tag);
    void SelectTreeItemOfPage();
    void ScrollOnEnter(QWidget* sender);
    bool AskToSave();   // the save prompt; false when the user cancels
    // Opens a client file through the document: the question when another program has it
    // open, the messages for a folder that takes no lock and a file that ends early. A file
    // the reader refuses leaves the current client as it was (from the recent list 1154 is
    // said too). True when a client was opened.
    bool OpenThroughDocument(const QString& path, bool fromRecentList);
    // The document's answer to an open or a restore, said to the user, and the page shown.
    // False when nothing was opened.
    bool ShowOpened(const OpenResult& result, const QString& path);
    // The user's choice for a file another program has open; nullopt for Cancel.
    std::optional<OpenMode> AskLockedOpen(const QString& path, const LockOwner& owner);
    // Runs an open or a restore of `path`; when another program has the file open, asks the
    // user and runs it again as chosen. nullopt when the user cancelled.
    std::optional<OpenResult> OpenAskingAboutLock(const QString& path,
                                                  const std::function<OpenResult(OpenMode)>& open);
    // The outcome of a save said to the user; asks Overwrite / Save As... / Cancel for a file
    // changed on disk and saves again as chosen. True when the client was saved.
    bool FinishSave(SaveResult result, const QString& path, const std::function<SaveResult(SaveMode)>& again);
    // Commits what is on screen into the store before a save or a recovery copy.
    void StoreScreen();
    void AddRecentFile(const QString& name);
    // The template client file in the client folder, which the user can move.
    void FollowClientFolder();
    // The first page of a client just opened, with the reports of the one before forgotten.
    void ShowNewClient();
    QString ConfigFolder() const;
    QString IniPath() const;
    void InstallErrorHandler();
    void WriteSettingsFiles();  // tlw6.ini (its recent files merged with the file's) and the program's own settings
    // The page on screen and how it is drawn: the page view's own (page_view.cpp).
    struct PageOnScreen {
        int page = -1;
        int copy = -1;
        double scale = 1.0;
        int baseWidth = 0;  // the page panel's width at scale 100 %
        double labelFontReduction = 0.0;
        bool ghostPrompts = true;
        bool showIconToolbar = true;
        bool showLabelToolbar = true;
    };
    PageOnScreen page_;
    // The window's parts, made once in FormCreate.
    QWidget* pnlToolBar_ = nullptr;
    QWidget* pnlCaptionButtonBar_ = nullptr;
    QTreeWidget* TreeView1_ = nullptr;
    QScrollArea* VertScrollBox1_ = nullptr;
    QWidget* pnlMainForm_ = nullptr;
    QLabel* lblPageOfCopies_ = nullptr;
    QWidget* ReportBar_ = nullptr;
    QLabel* ReportBarText_ = nullptr;
    QMenu* popMain_ = nullptr;
    QAction* mnuInvisible_ = nullptr;  // holds the tag of the page shown last
    class PaperPane* paperPane_ = nullptr;
    std::map<QString, QAction*> actions_;      // menu items by object name
    std::map<QString, QToolButton*> buttons_;  // toolbar buttons by object name
    int treeWidth_ = 0;
    const Folders folders_;
    std::unique_ptr<WindowSettings> settings_;
    bool wordInstalled_ = false;  // the full word processor is installed
    int copyChooserSelection_ = 0;
    QStringList findWordFolders_ = {"/usr/bin", "/usr/lib", "/opt", "/snap/bin"};
    std::set<int> lastCheckedRows_;  // the forms checked in the print selection last
    QString lastPdfFile_;
    class TWorksheetWindow* openWorksheet_ = nullptr;
    std::string printDocument_;  // the last assembled document, kept between prints
    std::vector<PrintedForm> printedForms_;  // its forms and their sheets (the PDF's outline)
    MergeState mergeState_;      // the font size carried from page to page and print to print
    QString lastPrintFile_;
    std::vector<ErrorReport> barReports_;
    void SetPriorNextVisible(bool prior, bool next);
    QString FileNamePart(const QString& path) const;
    // Runs the recalculation pass (and, when asked, fills the page from the store). The
    // reports the pass raises are gathered: a report already shown for the same text is
    // not shown again, at most one box is shown, and the fields holding bad text are marked.
    void RunPass(bool fillPage);
    void UpdateCheckForms();
    // ---- what assistive technology reads (accessibility.cpp) ----
    void NameWindowParts();
    // Chooses the page's colours from the desktop's palette (light, dark or high contrast) and
    // sets the style sheet; again whenever the palette changes.
    void ApplyColourScheme();
    void DescribePage(QWidget* root);
    void DescribeField(QWidget* field);
    // F6 / Shift+F6: the focus to the next (previous) of the tree, the page, the paper and the
    // Check Forms list.
    void CycleFocusPane(bool forward);
    QPointer<QWidget> lastPageFocus_;
    bool applyingColours_ = false;
    // What Check Forms lists for the forms of `rows`: the blanks, and the answers too long for
    // their blanks (the forms print "REDUCE TEXT" there), found by a merge that is thrown away.
    std::vector<Blank> ChecklistOf(const std::set<int>& rows);
    // The answers of the listed forms too long for their blanks, found by a merge that is
    // thrown away: at the list's opening, then once typing pauses (tooLongTimer_), not on
    // every pass; between the two the list shows the last ones found.
    std::vector<Blank> TooLongOf(const std::set<int>& rows);
    std::vector<Blank> tooLong_;
    QTimer* tooLongTimer_ = nullptr;
    QPointer<TfrmCheckForms> checkForms_;
    QPointer<TfrmCaseload> caseload_;
    std::optional<BlankCatalogue> catalogue_;
    bool catalogueRead_ = false;
    QString catalogueError_;
    // Runs a step with the reports of every pass in it gathered, then shows them as above.
    void Gathered(const std::function<void()>& run);
    void MarkReportedFields(const std::vector<ErrorReport>& reports);
    void ForgetShownReports();
    bool ConfirmUnencodableAnswers();
    bool HandleOverrideKey(QWidget* w, QKeyEvent* key);
    bool KeyPressed(QWidget* w, QKeyEvent* key, bool onPage);
    bool PageShortcut(QWidget* w, QKeyEvent* key);
    bool DoubleClickedOnPage(QWidget* w);
    void RunTreeItem(QTreeWidgetItem* item);
    void OpenOrSayWhere(const QString& file, const QString& what);
    QString ProgramSettingsPath() const;
    void UpdatePageOfCopies();
    bool fadePages() const;
    void StepThroughHistory(bool back);
    // Typing still in the focused field of the page (a field only visited is left alone) is
    // stored and recorded as its own step: every command runs this before it acts.
    void CommitTyping();
    void RecordPendingStep();
    // The label the user knows a field of the page by ("Ward's full name").
    QString LabelOfField(QWidget* field) const;
    QString pendingStep_;         // the step the next pass records
    HistoryFocus pendingFocus_;
    bool steppingHistory_ = false;  // an undo or redo runs: its pass records nothing
    bool visitOnly_ = false;        // the field being left was not typed in: no step

    MainWindowOptions options_;
    std::unique_ptr<ClientDocument> doc_;
    QTimer* recoveryTimer_ = nullptr;  // looks every few seconds whether a recovery copy is due
    std::unique_ptr<UserPrompts> ownPrompts_;
    UserPrompts* prompts_ = nullptr;
    QString statementFolder_;  // where the last statements were chosen
    std::thread dueReader_;    // the start-up reminder's reading of the caseload
    QFrame* dueBar_ = nullptr;
    QLabel* dueBarText_ = nullptr;
    // A statement file read for an import; a CSV file by its saved layout, or one the user maps
    // (and which is saved). Nothing, with `refusal` naming the file, when it cannot be read.
    std::optional<Statement> ReadStatementForImport(const QString& path, std::vector<CsvLayout>& layouts, QString& refusal);
    bool firstShowDone_ = false;
    bool calcInProgress_ = false;
    bool building_ = false;
    QGraphicsOpacityEffect* fade_ = nullptr;
    QPropertyAnimation* fadeAnimation_ = nullptr;
    QSequentialAnimationGroup* fadeGroup_ = nullptr;
    void StopFade();  // the fade stopped and its effect removed
    std::map<int, QTreeWidgetItem*> pageTreeItems_;          // page -> item that stands for it
    std::map<int, std::vector<QTreeWidgetItem*>> contItems_; // continuation page -> View/Delete items
    std::map<int, std::vector<QAction*>> contActions_;
    std::vector<QAction*> recentActions_;
    QAction* recentSeparator_ = nullptr;
    ErrorHandler previousHandler_;
    struct GatheredReport {
        ErrorReport report;
        bool fromPass = false;  // raised by the recalculation pass or the filling of the page
    };
    std::vector<GatheredReport>* gathering_ = nullptr;    // reports of the running step
    bool inPass_ = false;
    long passesRun_ = 0;
    std::set<std::pair<int, std::string>> shownReports_;  // reports shown for this client
    std::optional<std::pair<int, std::string>> barReport_;  // the report in the bar
    int normalWidth_ = 0;                                 // the window's width at scale 100 %
    // A PDF being made in the background, its place in the status bar, and the preview.
    void StartPdfTask(const QString& pdf, bool pdfa, std::function<void(PdfTask&)> done);
    // Converts the jobs in the background (status bar, Cancel); done gets the task when any
    // PDF was written.
    void RunPdfJobs(std::vector<PdfJob> jobs, bool pdfa, std::function<void(PdfTask&)> done);
    // Names the PDFs written without their bookmarks, when there are any.
    void TellUnfinished(const PdfTask& task);
    // The paper pane beside the page (paper_commands.cpp).
    void SetUpPaperPane();
    void TogglePaperPane();
    void MergePaper();
    QAction* paperAction_ = nullptr;
    QTimer* paperTimer_ = nullptr;
    bool paperMerging_ = false;
    int paperLastForm_ = 0;
    QPointer<PdfTask> pdfTask_;
    int handOffCount_ = 0;  // names the watch file of each hand-off
    QWidget* pdfProgress_ = nullptr;
    QPointer<TfrmPrintPreview> preview_;
    std::unique_ptr<QTemporaryDir> pdfScratch_;
};

} // namespace tlw::gui
