// Shared pieces of the GUI tests: scripted answers to every question, a temporary home
// and program folder with small page layouts, and a main window built on them (WindowTest,
// the frame every window test stands on).
#pragma once

#include "app/main_window.h"
#include "prompts/user_prompts.h"
#include "calc/recalc.h"
#include "files/client_file.h"
#include "output/select_forms_dialog.h"

#include <functional>
#include <memory>

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QObject>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <deque>

namespace tlw::gui::testing {

class ScriptedPrompts : public UserPrompts {
public:
    std::deque<Reply> replies;                      // for AskYesNoCancel / AskYesNo
    std::deque<std::optional<QString>> fileNames;   // for the file dialogs
    std::deque<std::optional<QString>> inputs;
    std::vector<QString> questions;
    std::vector<FileDialogRequest> dialogs;
    std::vector<ErrorReport> errors;
    std::vector<QString> notices;
    // Fills in the print selection; no script means Close.
    std::function<bool(TfrmSelectedForms&)> printSelection;

    Reply AskYesNoCancel(QWidget*, const QString& text) override { return Next(text); }
    Reply AskYesNo(QWidget*, const QString& text) override { return Next(text); }
    // The three-way questions; no script means Cancel, Cancel and Later.
    std::deque<LockedFileChoice> lockChoices;
    std::deque<ChangedFileChoice> changedChoices;
    std::deque<RecoveryChoice> recoveryChoices;
    LockedFileChoice AskLockedFile(QWidget*, const QString& text) override {
        return NextOf(text, lockChoices, LockedFileChoice::Cancel);
    }
    ChangedFileChoice AskChangedFile(QWidget*, const QString& text) override {
        return NextOf(text, changedChoices, ChangedFileChoice::Cancel);
    }
    RecoveryChoice AskRecoveryCopy(QWidget*, const QString& text) override {
        return NextOf(text, recoveryChoices, RecoveryChoice::Later);
    }
    std::optional<QString> OpenFileName(QWidget*, const FileDialogRequest& request) override { return NextFile(request); }
    std::optional<QString> SaveFileName(QWidget*, const FileDialogRequest& request) override { return NextFile(request); }
    // Several files at once; no list scripted means one file as OpenFileName gives it.
    std::deque<QStringList> fileLists;
    std::optional<QStringList> OpenFileNames(QWidget* parent, const FileDialogRequest& request) override {
        if (fileLists.empty()) return UserPrompts::OpenFileNames(parent, request);
        dialogs.push_back(request);
        QStringList list = fileLists.front();
        fileLists.pop_front();
        return list;
    }
    std::optional<QString> InputText(QWidget*, const QString&, const QString& prompt, const QString&) override {
        questions.push_back(prompt);
        if (inputs.empty()) return std::nullopt;
        auto v = inputs.front();
        inputs.pop_front();
        return v;
    }
    std::optional<QString> chosenFolder;  // what a folder chooser returns (none: cancelled)
    std::optional<QString> ChooseFolder(QWidget*, const QString&, const QString&) override { return chosenFolder; }
    void ShowError(QWidget*, const ErrorReport& report) override { errors.push_back(report); }
    void Inform(QWidget*, const QString&, const QString& text) override { notices.push_back(text); }
    std::vector<QString> warnings;
    void Warn(QWidget*, const QString&, const QString& text) override { warnings.push_back(text); }
    bool RunPrintSelection(TfrmSelectedForms& dialog) override {
        return printSelection ? printSelection(dialog) : false;
    }
    // Answers the other modal dialogs; no script means Cancel.
    std::function<int(QDialog&)> exec;
    std::vector<QString> opened;
    bool openSucceeds = true;  // false: no program on the desktop opens anything
    int Exec(QDialog& dialog) override { return exec ? exec(dialog) : 0; }
    bool OpenExternally(const QString& what) override {
        opened.push_back(what);
        return openSucceeds;
    }

    std::vector<int> ErrorCodes() const {
        std::vector<int> codes;
        for (const auto& e : errors) codes.push_back(e.code);
        return codes;
    }

private:
    template <class T>
    T NextOf(const QString& text, std::deque<T>& script, T none) {
        questions.push_back(text);
        if (script.empty()) return none;
        T r = script.front();
        script.pop_front();
        return r;
    }
    Reply Next(const QString& text) {
        questions.push_back(text);
        if (replies.empty()) return Reply::Cancel;
        Reply r = replies.front();
        replies.pop_front();
        return r;
    }
    std::optional<QString> NextFile(const FileDialogRequest& request) {
        dialogs.push_back(request);
        if (fileNames.empty()) return std::nullopt;
        auto v = fileNames.front();
        fileNames.pop_front();
        return v;
    }
};

// A page layout with the given controls, as the layout generator writes them.
struct Control {
    QString cls;      // QLineEdit, QPlainTextEdit, QCheckBox, QComboBox, QLabel
    QString name;
    int tag;
    QString style;    // styleLookup
    int y;
    QString placeholder = {};  // the grey prompt ("M/D/YYYY" marks a date)
};

inline QString LayoutXml(const std::vector<Control>& controls) {
    QString xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ui version=\"4.0\">\n <class>Page</class>\n"
                  " <widget class=\"QWidget\" name=\"Page\">\n"
                  "  <property name=\"geometry\"><rect><x>0</x><y>0</y><width>881</width><height>1400</height></rect></property>\n";
    for (const Control& c : controls) {
        xml += QString("  <widget class=\"%1\" name=\"%2\">\n"
                       "   <property name=\"geometry\"><rect><x>20</x><y>%3</y><width>300</width><height>%4</height></rect></property>\n"
                       "   <property name=\"tag\" stdset=\"0\"><number>%5</number></property>\n")
                   .arg(c.cls, c.name).arg(c.y).arg(c.cls == "QPlainTextEdit" ? 60 : 24).arg(c.tag);
        if (!c.placeholder.isEmpty())
            xml += QString("   <property name=\"placeholderText\"><string>%1</string></property>\n").arg(c.placeholder);
        if (!c.style.isEmpty())
            xml += QString("   <property name=\"styleLookup\" stdset=\"0\"><string>%1</string></property>\n").arg(c.style);
        if (c.cls == "QComboBox")
            xml += "   <item><property name=\"text\"><string>First</string></property></item>\n"
                   "   <item><property name=\"text\"><string>Second</string></property></item>\n";
        xml += "  </widget>\n";
    }
    xml += " </widget>\n</ui>\n";
    return xml;
}

class Sandbox {
public:
    Sandbox() {
        home = dir.path() + "/home";
        program = dir.path() + "/bin/";
        QDir().mkpath(home);
        QDir().mkpath(program + "PSF");
        // Page 1: text, money, percentage, whole number, memo, check box, combo.
        WriteLayout(1, {{"QLineEdit", "edtCounty", 1000, "", 10},
                        {"QLineEdit", "edtMoney", 2005, "", 50},
                        {"QLineEdit", "edtPercent", 3006, "", 90},
                        {"QLineEdit", "edtWhole", 5007, "", 130},
                        {"QPlainTextEdit", "memNotes", 8, "", 170},
                        {"QCheckBox", "cbxLimited", 36, "", 250},
                        {"QComboBox", "combxChoice", 9, "", 290},
                        {"QLineEdit", "edtLast", 1010, "", 1300},
                        {"QLabel", "lblCaption", 0, "", 330}});
        // Every other page: a header field and one overrideable calculated field.
        for (int p = 2; p <= 70; ++p)
            WriteLayout(p, {{"QLineEdit", "edtHeader", 1000, "EDITREADONLY", 10},
                            {"QLineEdit", "edtField4", 1004, "", 50},
                            {"QLineEdit", "edtCalc", 1005, "EDITOVERRIDEABLE", 90}});
    }
    void WriteLayout(int page, const std::vector<Control>& controls) {
        QFile f(program + QString("PSF/page%1.ui").arg(page));
        f.open(QIODevice::WriteOnly);
        f.write(LayoutXml(controls).toUtf8());
    }
    QString ClientFolder() const { return home + "/Merrowdale/TLW6/Files"; }
    MainWindowOptions Options(ScriptedPrompts* prompts) const {
        MainWindowOptions o;
        o.home = home;
        o.programFolder = program;
        o.prompts = prompts;
        o.fadeIn = false;
        o.screenSize = [] { return QSizeF(1920, 1080); };
        // A small pass: page 3's header is the county upper-cased.
        o.recalc = [](TAnswer& store, const Worksheets&) {
            QString county = QString::fromStdString(store.Get(1, 0, 0)).toUpper();
            store.Set(3, 0, 0, county.toStdString());
            if (!store.OvRide(3, 0, 5)) store.Set(3, 0, 5, "computed");
        };
        return o;
    }
    QTemporaryDir dir;
    QString home;
    QString program;
};

// The frame of a window test: before each test function a fresh sandbox and scripted prompts
// (init), the window started on them by the test (Start, StartWith), and after it the window
// closed with its client released (cleanup). A test class derives from it and adds its private
// slots; one that prepares more before each test defines init() and calls WindowTest::init().
class WindowTest : public QObject {
    Q_OBJECT
protected:
    std::unique_ptr<Sandbox> box;
    std::unique_ptr<ScriptedPrompts> prompts;
    std::unique_ptr<TfrmMain> win;

    // The sandbox's small layouts, its small pass, no fade and a 1920x1080 screen.
    MainWindowOptions Options() const { return box->Options(prompts.get()); }
    // The installed layouts and templates with the real pass.
    MainWindowOptions InstalledOptions() const {
        MainWindowOptions o = Options();
        o.programFolder = TLW_BIN_DIR "/";
        o.recalc = [](TAnswer& s, const Worksheets& w) { Calculate(s, w); };
        return o;
    }
    // As above, with a full word processor installed that starts on anything.
    MainWindowOptions InstalledWithWordProcessor() const {
        MainWindowOptions o = InstalledOptions();
        o.wordInstalled = [] { return true; };
        o.startProgram = [](const QString&, const QString&, const QString&) { return true; };
        return o;
    }
    // A window built on `options`, shown and exposed (a window test's start).
    std::unique_ptr<TfrmMain> ShownWindow(const MainWindowOptions& options) const {
        auto w = std::make_unique<TfrmMain>(options);
        w->show();
        if (!QTest::qWaitForWindowExposed(w.get())) qWarning("window not exposed");
        return w;
    }
    void StartWith(const MainWindowOptions& options) {
        win = std::make_unique<TfrmMain>(options);
        win->show();
        QVERIFY(QTest::qWaitForWindowExposed(win.get()));
    }
    void Start() { StartWith(Options()); }

    // The sample client copied into the client folder as `name`; its path.
    QString CopyOfDemo(const QString& name) const {
        QDir().mkpath(box->ClientFolder());
        const QString path = box->ClientFolder() + "/" + name;
        if (!QFile::copy(TLW_BIN_DIR "/demo.gd6", path)) qWarning("the sample client was not copied");
        return path;
    }

    QString InFolder(const QString& name) const { return box->ClientFolder() + "/" + name; }
    // A client file in the client folder whose county is `county`, one row in each worksheet.
    QString WriteClient(const QString& name, const std::string& county) const {
        QDir().mkpath(box->ClientFolder());
        TAnswer store;
        Worksheets sheets;
        sheets.ASchedList.SetRowCount(1);
        sheets.ESchedList.SetRowCount(1);
        sheets.TSchedList.SetRowCount(1);
        store.Set(1, 0, 0, county);
        const QString path = InFolder(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(QByteArray::fromStdString(WriteClientFile(store, sheets))) < 0)
            qWarning("the client file was not written");
        return path;
    }

    // Typing over what a field holds, as the user does; the field keeps the focus.
    static void Type(QLineEdit* e, const QString& text) {
        e->setFocus();
        e->selectAll();
        QTest::keyClicks(e, text);
    }
    // The field with the focus left, as the window's commands leave it.
    void Leave() { win->CommitFocusedField(); }

    // A control of the page on screen by its name.
    template <class W> W* Field(const char* name) const { return win->pnlMainForm()->findChild<W*>(name); }

protected slots:
    void init() {
        box = std::make_unique<Sandbox>();
        prompts = std::make_unique<ScriptedPrompts>();
    }
    void cleanup() {
        if (win) {
            win->Document().Close();
            win->close();
        }
        win.reset();
    }
};

} // namespace tlw::gui::testing
