// The window guards its client file: a lock beside it while it is open, a question before a
// save replaces somebody else's save, and a recovery copy of unsaved changes that the next
// start offers back.
#include "gui_fixture.h"

#include "files/client_file.h"
#include "files/lock_file.h"
#include "files/recovery.h"

#include <QDirIterator>
#include <QLineEdit>
#include <QDateTime>
#include <QTest>

#include <sys/wait.h>
#include <unistd.h>

using namespace tlw;
using namespace tlw::gui;
using namespace tlw::gui::testing;

// Registers both choice enums with Qt's meta-type system so QTest::addColumn and QFETCH can carry
// them in the data tables below; without it the data-driven tests do not compile.
Q_DECLARE_METATYPE(tlw::gui::LockedFileChoice)
Q_DECLARE_METATYPE(tlw::gui::ChangedFileChoice)

namespace {

// The id of a process that has ended (and been reaped).
long DeadProcessId() {
    // The child exits at once, and waitpid reaps it, so the returned id belongs to no running
    // process and not even to a zombie.
    const pid_t child = fork();
    if (child == 0) _exit(0);
    int status = 0;
    waitpid(child, &status, 0);
    return static_cast<long>(child);
}

// Returns an empty array when the file cannot be opened, so a missing file compares as empty
// instead of failing the test here.
QByteArray Bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Truncates any existing content. A failed QVERIFY returns only from this helper, not from the
// calling test.
void WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Maps a client path to the path of its lock file through LockFilePath, round-tripping through
// std::string.
QString LockOf(const QString& path) { return QString::fromStdString(LockFilePath(path.toStdString())); }

} // namespace

// Each test starts with an empty window, built in init on the scripted prompts that
// WindowTest::init makes fresh for every test function.
class GuardedFileTest : public WindowTest {
    Q_OBJECT

    std::unique_ptr<TfrmMain> Window(ScriptedPrompts* p) { return ShownWindow(box->Options(p)); }
    // Finds the county field on the shown page, replaces its text by key clicks, and then commits
    // it as the window's commands do, so the typed answer counts as a change.
    void Type(TfrmMain& w, const QString& text) {
        auto* county = w.pnlMainForm()->findChild<QLineEdit*>("edtCounty");
        // On failure this returns from Type only; the calling test then fails at its next check.
        QVERIFY(county);
        county->setFocus();
        county->selectAll();
        QTest::keyClicks(county, text);
        w.CommitFocusedField();
    }
    // Not recursive, so only files directly in the Recovery folder are listed; the .info side
    // files are counted along with the copies.
    QStringList RecoveryFiles() const {
        QStringList files;
        QDirIterator it(box->home + "/Merrowdale/TLW6/Recovery", QDir::Files);
        while (it.hasNext()) files << it.next();
        return files;
    }

private slots:
    // The base init must run first, because the window's options point at its sandbox and prompts.
    void init() {
        WindowTest::init();
        win = Window(prompts.get());
    }
    // Replaces the base cleanup. The window goes first because its options hold a raw pointer to
    // the prompts. The sandbox goes last, and its temporary folder is removed with it.
    void cleanup() {
        win.reset();
        prompts.reset();
        box.reset();
    }

    // ---- locks ----

    void aSecondWindowSeesTheLockAndOpensReadOnlyAndClosingReleasesIt() {
        const QString path = WriteClient("ward.gd6", "Adams");
        win->OpenPath(path);
        // Opening a free file takes its lock and asks nothing.
        QVERIFY(win->Document().HoldsLock());
        QVERIFY(QFile::exists(LockOf(path)));
        QVERIFY(prompts->questions.empty());

        // A second window with its own prompts, scripted to answer the lock question with
        // OpenReadOnly.
        ScriptedPrompts second;
        second.lockChoices = {LockedFileChoice::OpenReadOnly};
        auto other = Window(&second);
        other->OpenPath(path);
        QCOMPARE(second.questions.size(), size_t(1));
        const std::optional<LockOwner> owner = ReadLockFile(LockOf(path).toStdString());
        QVERIFY(owner);
        // The lock's time is written as the program writes dates: M/D/YYYY.
        LockOwner shown = *owner;
        // The lock stores its time as dd.MM.yyyy HH:mm. For example, "01.02.2024 09:30" parses as
        // 1 February and is rewritten as "2/1/2024 9:30 AM", so LockHeldMessage builds the text
        // the window should show.
        const QDateTime since = QDateTime::fromString(QString::fromStdString(owner->time), "dd.MM.yyyy HH:mm");
        QVERIFY(since.isValid());
        shown.time = since.toString("M/d/yyyy h:mm AP").toStdString();
        QVERIFY2(second.questions[0].startsWith(QString::fromStdString(LockHeldMessage(path.toStdString(), shown))),
                 qPrintable(second.questions[0]));
        // Month, day and year are checked without leading zeros, e.g. "since 2/1/2024 ".
        QVERIFY(second.questions[0].contains(QString("since %1/%2/%3 ").arg(since.date().month()).arg(since.date().day()).arg(since.date().year())));
        QVERIFY(second.questions[0].startsWith("ward.gd6 is open by "));
        // Read-only means no lock of its own, but the name and the answers are those of the file.
        QVERIFY(other->Document().ReadOnly());
        QVERIFY(!other->Document().HoldsLock());
        QCOMPARE(other->ClientFileName(), path);
        QCOMPARE(QString::fromStdString(other->Answers().Get(1, 0, 0)), QString("Adams"));
        QVERIFY(other->windowTitle().contains("read-only"));

        // Its Save is Save As; choosing the file the first window holds is refused.
        Type(*other, "Baker");
        // A snapshot proving that the refused save writes nothing.
        const QByteArray before = Bytes(path);
        second.fileNames = {path};
        // In read-only mode Save goes through the Save As dialog. The scripted name is the locked
        // file, so the save ends in a warning and returns false.
        QVERIFY(!other->SaveFile());
        QCOMPARE(second.dialogs.size(), size_t(1));
        QCOMPARE(second.dialogs[0].title, QString("File|Save As Dialog"));
        QCOMPARE(second.warnings.size(), size_t(1));
        QVERIFY(second.warnings[0].contains(" is open by "));
        QCOMPARE(Bytes(path), before);
        QVERIFY(other->Modified());
        QCOMPARE(other->ClientFileName(), path);

        // The first window closes: the lock is gone, and the second may now save over the file.
        QVERIFY(win->close());
        QVERIFY(!QFile::exists(LockOf(path)));
        second.fileNames = {path};
        // The same path is now accepted: the window leaves read-only mode and takes the lock
        // itself.
        QVERIFY(other->SaveFile());
        QVERIFY(!other->Document().ReadOnly());
        QVERIFY(other->Document().HoldsLock());
        QVERIFY(Bytes(path).contains("Baker"));
        QVERIFY(!other->windowTitle().contains("read-only"));
    }

    // "named" means ClientFileName stays the opened path. A copy is untitled but modified and
    // holds the answers; Cancel leaves the empty untitled window.
    void theChoiceForALockedFile_data() {
        QTest::addColumn<LockedFileChoice>("choice");
        QTest::addColumn<bool>("named");     // the client takes the file's name
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<bool>("modified");
        QTest::addColumn<QString>("county");
        QTest::newRow("read-only") << LockedFileChoice::OpenReadOnly << true << true << false << "Adams";
        QTest::newRow("copy") << LockedFileChoice::OpenCopy << false << false << true << "Adams";
        QTest::newRow("cancel") << LockedFileChoice::Cancel << false << false << false << "";
    }
    void theChoiceForALockedFile() {
        QFETCH(LockedFileChoice, choice);
        QFETCH(bool, named);
        QFETCH(bool, readOnly);
        QFETCH(bool, modified);
        QFETCH(QString, county);
        const QString path = WriteClient("held.gd6", "Adams");
        // A live lock from another machine (it cannot be checked from here).
        const QByteArray line = ",clerk,other-host.example,01.02.2024 09:30,4242;";
        WriteBytes(LockOf(path), line);
        prompts->lockChoices = {choice};
        win->OpenPath(path);
        QCOMPARE(prompts->questions.size(), size_t(1));
        // The lock file says 01.02.2024 (1 February): the message writes it as the program writes dates.
        QVERIFY(prompts->questions[0].startsWith("held.gd6 is open by clerk on other-host.example since 2/1/2024 9:30 AM."));
        QCOMPARE(win->ClientFileName(), named ? path : QString("Untitled.gd6"));
        QCOMPARE(win->Document().ReadOnly(), readOnly);
        QCOMPARE(win->Modified(), modified);
        QCOMPARE(QString::fromStdString(win->Answers().Get(1, 0, 0)), county);
        // No choice takes the lock, and the other machine's lock file keeps its exact bytes.
        QVERIFY(!win->Document().HoldsLock());
        QCOMPARE(Bytes(LockOf(path)), line);  // somebody else's lock is left alone
    }

    void aDeadProcessesLockIsTakenOverSilently() {
        const QString path = WriteClient("stale.gd6", "Adams");
        // This machine's host name together with a reaped process id makes the lock stale.
        const long dead = DeadProcessId();
        WriteBytes(LockOf(path), QString(",gone,%1,01.02.2024 09:30,%2;")
                                     .arg(QString::fromStdString(ThisHostName()))
                                     .arg(dead)
                                     .toUtf8());
        win->OpenPath(path);
        QVERIFY(prompts->questions.empty());
        QVERIFY(!win->Document().ReadOnly());
        QVERIFY(win->Document().HoldsLock());
        const std::optional<LockOwner> owner = ReadLockFile(LockOf(path).toStdString());
        QVERIFY(owner);
        // After the takeover, the lock's fifth field holds this process's id.
        QCOMPARE(owner->fifth, std::to_string(ThisProcessId()));
    }

    // Opening another client and New each release the previous lock; a Save As of the untitled
    // client locks the new file.
    void newAndOpeningAnotherClientReleaseTheLock() {
        const QString first = WriteClient("first.gd6", "Adams");
        const QString second = WriteClient("second.gd6", "Baker");
        win->OpenPath(first);
        QVERIFY(QFile::exists(LockOf(first)));
        win->OpenPath(second);
        QVERIFY(!QFile::exists(LockOf(first)));
        QVERIFY(QFile::exists(LockOf(second)));
        win->NewClick();
        QVERIFY(!QFile::exists(LockOf(second)));
        QVERIFY(!win->Document().HoldsLock());
        // Save As locks the new file.
        Type(*win, "Clark");
        prompts->fileNames = {InFolder("third.gd6")};
        QVERIFY(win->SaveFile());
        QVERIFY(QFile::exists(LockOf(InFolder("third.gd6"))));
    }

    // 246 'w' plus ".gd6" is 250 characters. The lock adds ".~lock." (7) and "#" (1), giving 258,
    // which is over the 255-byte name limit of common Linux file systems, while the client file
    // itself can still be written.
    void aFolderThatTakesNoLockOpensReadOnlyAndSaysSo() {
        // A name so long that the lock's name (".~lock." and "#" around it) cannot be made.
        const QString name = QString(246, 'w') + ".gd6";
        const QString path = WriteClient(name, "Adams");
        QVERIFY(QFile::exists(path));
        win->OpenPath(path);
        QVERIFY(win->Document().ReadOnly());
        QCOMPARE(QString::fromStdString(win->Answers().Get(1, 0, 0)), QString("Adams"));
        // The failure is reported once, as a warning that mentions read-only, never as a question.
        QCOMPARE(prompts->warnings.size(), size_t(1));
        QVERIFY(prompts->warnings[0].contains("read-only"));
        QVERIFY(prompts->questions.empty());
    }

    // ---- changed on disk ----

    void aSaveOverAFileChangedOnDiskAsks_data() {
        // In the unchanged row the scripted choice is never asked. The SaveAs row leaves "Theirs"
        // in the original and writes "Mine" to mine.gd6.
        QTest::addColumn<bool>("changedOnDisk");
        QTest::addColumn<ChangedFileChoice>("choice");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<QString>("fileHas");  // the county in the original file afterwards
        QTest::newRow("unchanged: no question") << false << ChangedFileChoice::Cancel << true << "Mine";
        QTest::newRow("cancel") << true << ChangedFileChoice::Cancel << false << "Theirs";
        QTest::newRow("overwrite") << true << ChangedFileChoice::Overwrite << true << "Mine";
        QTest::newRow("save as") << true << ChangedFileChoice::SaveAs << true << "Theirs";
    }
    void aSaveOverAFileChangedOnDiskAsks() {
        QFETCH(bool, changedOnDisk);
        QFETCH(ChangedFileChoice, choice);
        QFETCH(bool, saved);
        QFETCH(QString, fileHas);
        const QString path = WriteClient("shared.gd6", "Adams");
        win->OpenPath(path);
        Type(*win, "Mine");
        QVERIFY(win->Modified());
        if (changedOnDisk) {
            // Another person's save (their program kept no lock, or it was taken over).
            WriteClient("shared.gd6", "Theirs");
        }
        prompts->changedChoices = {choice};
        // Only the SaveAs row consumes this name.
        prompts->fileNames = {InFolder("mine.gd6")};
        QCOMPARE(win->SaveFile(), saved);
        QCOMPARE(prompts->questions.size(), size_t(changedOnDisk ? 1 : 0));
        if (changedOnDisk) QVERIFY(prompts->questions[0].contains("has changed since you opened or last saved it"));
        QVERIFY(Bytes(path).contains(fileHas.toLatin1()));
        // The modified flag clears exactly when the save happened.
        QCOMPARE(win->Modified(), !saved);
        // Saving elsewhere moves the window to the new name and releases the old file's lock.
        if (choice == ChangedFileChoice::SaveAs && changedOnDisk) {
            QCOMPARE(win->ClientFileName(), InFolder("mine.gd6"));
            QVERIFY(Bytes(InFolder("mine.gd6")).contains("Mine"));
            QVERIFY(!QFile::exists(LockOf(path)));
        }
        // Once saved, the next save knows the file as written and does not ask.
        if (saved) {
            // The question count is taken before the second save, so any new question would show
            // up as a difference.
            Type(*win, "Again");
            const size_t asked = prompts->questions.size();
            QVERIFY(win->SaveFile());
            QCOMPARE(prompts->questions.size(), asked);
        }
    }

    // ---- recovery ----

    void theCopyOfAStoppedProgramIsOfferedAndRestoresTheTypedAnswers() {
        const QString path = WriteClient("ward.gd6", "Adams");
        win->OpenPath(path);
        // The return value tells whether a copy was started; false when nothing is unsaved.
        QVERIFY(!win->WriteRecoveryCopy());  // nothing unsaved, no copy
        Type(*win, "Typed county");
        QVERIFY(win->WriteRecoveryCopy());
        // The test waits for the writer to finish before checking for a second copy or reading the
        // file.
        win->WaitForRecoveryWriter();
        QVERIFY(!win->WriteRecoveryCopy());  // nothing changed since
        const QString copy = QString::fromStdString(win->RecoveryCopyPath());
        QVERIFY(QFile::exists(copy));
        QVERIFY(Bytes(copy).contains("Typed county"));

        // The program is stopped: its window is gone without closing, and its process is dead.
        const QString info = copy + ".info";
        // The side file records "pid=<id>\n". Swapping in a reaped id makes the copy look like it
        // was left by a stopped program.
        QByteArray text = Bytes(info);
        const QByteArray ownPid = "pid=" + QByteArray::number(static_cast<qlonglong>(ThisProcessId())) + "\n";
        QVERIFY(text.contains(ownPid));
        text.replace(ownPid, "pid=" + QByteArray::number(static_cast<qlonglong>(DeadProcessId())) + "\n");
        // The window is destroyed without close(), as a crash would leave it. The side file is
        // written only afterwards, so its dead id is the last thing written.
        win.reset();
        WriteBytes(info, text);
        QVERIFY(QFile::exists(copy));

        // Fresh prompts and a fresh window stand in for the next start of the program.
        prompts = std::make_unique<ScriptedPrompts>();
        prompts->recoveryChoices = {RecoveryChoice::Restore};
        win = Window(prompts.get());
        win->OfferRecoveryCopies();
        QCOMPARE(prompts->questions.size(), size_t(1));
        QVERIFY(prompts->questions[0].contains(path));
        // Restoring reopens the copy under the original path: modified, writable and locked, with
        // the page field showing the typed text.
        QCOMPARE(win->ClientFileName(), path);
        QVERIFY(win->Modified());
        QVERIFY(!win->Document().ReadOnly());
        QVERIFY(win->Document().HoldsLock());
        QCOMPARE(QString::fromStdString(win->Answers().Get(1, 0, 0)), QString("Typed county"));
        QCOMPARE(win->pnlMainForm()->findChild<QLineEdit*>("edtCounty")->text(), QString("Typed county"));
        // The old copy is gone; this window keeps its own.
        QVERIFY(!QFile::exists(copy));
        QVERIFY(QFile::exists(QString::fromStdString(win->RecoveryCopyPath())));

        // Saved: the file has the answers and the copy is gone.
        QVERIFY(win->SaveFile());
        QVERIFY(Bytes(path).contains("Typed county"));
        // After a save the Recovery folder is empty, side files included.
        QVERIFY(RecoveryFiles().isEmpty());
    }

    void aCopyTakenWhileTypingLeavesTheFieldAsTyped() {
        const QString path = WriteClient("ward.gd6", "Adams");
        win->OpenPath(path);
        // The money field is typed into but never committed, so the focus stays in it.
        auto* money = win->pnlMainForm()->findChild<QLineEdit*>("edtMoney");
        QVERIFY(money);
        money->setFocus();
        money->selectAll();
        QTest::keyClicks(money, "1234");
        QVERIFY(win->Modified());
        // The timer's copy comes while the user is still in the field.
        QVERIFY(win->WriteRecoveryCopy());
        win->WaitForRecoveryWriter();
        // Writing the copy must read the typed text without leaving the field. The text stays
        // "1234" with the focus in place, no error is raised, and the copy still contains 1234.
        QCOMPARE(money->text(), QString("1234"));  // not reformatted as if the field were left
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(money));
        QVERIFY(prompts->errors.empty());
        QVERIFY(Bytes(QString::fromStdString(win->RecoveryCopyPath())).contains("1234"));
    }

    void aCopyCanBeDiscardedOrKeptForLater() {
        // A copy left by a dead process for an untitled client.
        Type(*win, "Unsaved");
        QVERIFY(win->WriteRecoveryCopy());
        win->WaitForRecoveryWriter();
        const QString copy = QString::fromStdString(win->RecoveryCopyPath());
        QByteArray text = Bytes(copy + ".info");
        // The same pid swap as above, here for an untitled client's copy.
        text.replace("pid=" + QByteArray::number(static_cast<qlonglong>(ThisProcessId())) + "\n",
                     "pid=" + QByteArray::number(static_cast<qlonglong>(DeadProcessId())) + "\n");
        win.reset();
        WriteBytes(copy + ".info", text);

        // Later: nothing changes, and the next start asks again.
        prompts = std::make_unique<ScriptedPrompts>();
        // Later leaves the window untitled and unmodified and keeps the copy on disk.
        prompts->recoveryChoices = {RecoveryChoice::Later};
        win = Window(prompts.get());
        win->OfferRecoveryCopies();
        QCOMPARE(prompts->questions.size(), size_t(1));
        QCOMPARE(win->ClientFileName(), QString("Untitled.gd6"));
        QVERIFY(!win->Modified());
        QVERIFY(QFile::exists(copy));

        // Discard: the copy and its side file are deleted.
        prompts->recoveryChoices = {RecoveryChoice::Discard};
        // The same window is offered the copy again, so the question count reaches two; Discard
        // deletes the copy and its .info file.
        win->OfferRecoveryCopies();
        QCOMPARE(prompts->questions.size(), size_t(2));
        QVERIFY(!QFile::exists(copy));
        QVERIFY(!QFile::exists(copy + ".info"));
        QVERIFY(!win->Modified());
    }

    void closingWithoutKeepingTheChangesDeletesTheCopy() {
        Type(*win, "Unsaved");
        QVERIFY(win->WriteRecoveryCopy());
        win->WaitForRecoveryWriter();
        QVERIFY(!RecoveryFiles().isEmpty());
        // Answering No to the save question on close discards the changes and deletes the recovery
        // files.
        prompts->replies = {Reply::No};
        QVERIFY(win->close());
        QVERIFY(RecoveryFiles().isEmpty());
    }

    // The copy belongs to this still-running process, so a second window does not offer it.
    void theCopiesOfARunningProgramAreNotOffered() {
        Type(*win, "Unsaved");
        QVERIFY(win->WriteRecoveryCopy());
        win->WaitForRecoveryWriter();
        ScriptedPrompts second;
        auto other = Window(&second);
        other->OfferRecoveryCopies();
        QVERIFY(second.questions.empty());
    }
};

// QTEST_MAIN supplies main() with the application object. The .moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(GuardedFileTest)
#include "guarded_file_test.moc"
