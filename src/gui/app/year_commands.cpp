// The guardian's year: Start Next Account (a new client for the next accounting year, made
// from the open one after a summary of every change) and Clients (the caseload of the client
// folder).
#include "account/next_account_dialog.h"
#include "app/main_window.h"
#include "caseload/caseload_window.h"
#include "files/client_file.h"

#include "answers/page_tables.h"

#include <QFileInfo>
#include <QStatusBar>

namespace tlw::gui {

void TfrmMain::StartNextAccountClick() {
    CommitFocusedField();
    StoreScreen();
    RunPass(false);  // the balance on hand as the pass leaves it

    const BlankCatalogue* catalogue = Catalogue(false);
    FieldLabeler label;
    if (catalogue)
        label = [catalogue](int page, int copy, int field) { return catalogue->LabelOf(LayoutPageOf(page, copy), field); };
    const QString ward = QString::fromStdString(Answers().Get(1, 0, 14)).trimmed();
    TfrmNextAccount dialog(this, ward, [this, label](const NextAccountOptions& options) {
        return PlanNextAccount(Answers(), Sheets(), options, label);
    }, !doc_->IsUntitled());
    // A client that has no next account is said so before anything is asked.
    if (dialog.Plan().Refused()) {
        prompts_->Warn(this, "Start Next Account", QString::fromStdString(dialog.Plan().refusal));
        return;
    }
    // The new client is made from what is on screen: unsaved changes are saved first (or
    // the user says to leave them), since the open client is put away afterwards.
    if (!AskToSave()) return;
    if (prompts_->Exec(dialog) != QDialog::Accepted) return;
    const NextAccountPlan plan = dialog.Plan();
    if (plan.Refused()) return;

    // A copy of the open client (its file bytes read back), changed as planned; the open
    // client's file is not touched.
    auto store = std::make_unique<TAnswer>();
    Worksheets sheets;
    const std::string bytes = WriteClientFile(Answers(), Sheets());
    if (!ReadClientFile(bytes, *store, sheets)) {
        prompts_->Warn(this, "Start Next Account", "The open client could not be copied; nothing was made.");
        return;
    }
    ApplyNextAccount(plan, *store, sheets);
    const std::string oldPath = doc_->IsUntitled() ? std::string() : doc_->FileName();
    doc_->StartDerived(std::move(store), std::move(sheets),
                       NextAccountFileName(oldPath, Answers().Get(1, 0, 14), plan.accountName));
    ForgetShownReports();
    page_.page = -1;
    page_.copy = -1;
    RunPass(false);
    ClearHistory();  // the new client's history starts here: there is nothing before it to undo
    DisplayAPage(1200);  // the account's first sheet, where the new period shows
    ShowCaption();
    statusBar()->showMessage(QString("The %1 account is a new, unsaved client: check it, then save it (Save As proposes %2).")
                                 .arg(QString::fromStdString(plan.accountName),
                                      QFileInfo(QString::fromStdString(doc_->ProposedPath())).fileName()),
                             15000);
}

void TfrmMain::ClientsClick() {
    FollowClientFolder();
    const QString folder = QString::fromStdString(settings_->Get().clientFolder);
    if (caseload_ && caseload_->Folder() == folder) {
        caseload_->SetDueDays(settings_->Program().accountDueDays, settings_->Program().calendarAlarmDays);
        caseload_->Reload();
        caseload_->show();
        caseload_->raise();
        caseload_->activateWindow();
        return;
    }
    if (caseload_) caseload_->close();
    caseload_ = new TfrmCaseload(this, folder, [this](const QString& path) {
        if (QFileInfo(path).absoluteFilePath() == QFileInfo(ClientFileName()).absoluteFilePath() && !doc_->IsUntitled()) {
            raise();
            activateWindow();
            return;
        }
        CommitFocusedField();
        if (!AskToSave()) return;
        OpenPath(path);
        raise();
        activateWindow();
    });
    caseload_->SetDueDays(settings_->Program().accountDueDays, settings_->Program().calendarAlarmDays);
    caseload_->SetPrompts(prompts_);
    caseload_->show();
}

} // namespace tlw::gui
