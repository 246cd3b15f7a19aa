// File > Import Statements: bank statements read, their CSV columns mapped once, reviewed,
// and the rows the user kept added to the worksheets as one step of the history.
#include "account/csv_layout_dialog.h"
#include "account/statement_review.h"
#include "app/main_window.h"
#include "statements/statement_files.h"

#include <QFileInfo>
#include <QStatusBar>

namespace tlw::gui {

namespace {

const char* const kTitle = "Import Statements";

// True when the statement carries its own account: every transaction names one, or, with no
// transactions, the first balance does. A statement with neither transactions nor balances counts
// as unnamed.
bool NamesItsAccount(const Statement& st) {
    if (st.transactions.empty()) return !st.balances.empty() && !st.balances[0].account.empty();
    for (const auto& t : st.transactions)
        if (t.account.empty()) return false;
    return true;
}

} // namespace

// First reads the file in a known format. Only when the reader reports that a CSV layout is needed
// are the raw bytes read again and a layout found. A saved layout with the same header is reused
// without asking; otherwise the user maps the columns. On failure, refusal gets the reason and
// nullopt is returned.
std::optional<Statement> TfrmMain::ReadStatementForImport(const QString& path, std::vector<CsvLayout>& layouts,
                                                          QString& refusal) {
    const std::string file = path.toStdString();
    std::string error;
    bool needsLayout = false;
    std::optional<Statement> st = ReadStatementFile(file, nullptr, &error, &needsLayout);
    if (!st && needsLayout) {
        auto bytes = ReadStatementBytes(file, &error);
        if (bytes) {
            const std::string text = StatementText(*bytes);
            CsvLayout guess = GuessCsvLayout(text);
            CsvLayout layout;
            if (const CsvLayout* saved = FindCsvLayoutByHeader(layouts, guess.header)) {
                layout = *saved;
            } else {
                // A bank's columns, mapped once and saved for its next file.
                guess.name.clear();
                TfrmCsvLayout dialog(this, QFileInfo(path).fileName(), text, guess);
                if (prompts_->Exec(dialog) != QDialog::Accepted) {
                    refusal = path + ": no column layout was chosen.";
                    return std::nullopt;
                }
                layout = dialog.Layout();
                // Replacing by name keeps one saved layout per name. Since `layouts` is shared by
                // all files of one import, a later file with the same header is matched without
                // asking again.
                std::erase_if(layouts, [&](const CsvLayout& l) { return l.name == layout.name; });
                layouts.push_back(layout);
                const std::string layoutsPath = folders_.configFolder + "/" + std::string(kCsvLayoutsFileName);
                std::string writeError;
                // A failed save only warns: the chosen layout is still used for this file.
                if (!WriteCsvLayouts(layoutsPath, layouts, &writeError))
                    prompts_->Warn(this, kTitle,
                                   QString("The layout \"%1\" is used now but could not be saved for the next file: %2")
                                       .arg(QString::fromStdString(layout.name), QString::fromStdString(writeError)));
            }
            // If the bytes could not be read, st stays empty and error holds the read error, which
            // becomes the refusal below.
            st = ReadCsv(*bytes, layout, file, &error);
        }
    }
    if (!st) refusal = QString::fromStdString(error);
    return st;
}

// Reads every chosen file and collects refusals instead of stopping at the first one. The
// statements that were read go to the review dialog, and the rows it proposes are imported as one
// recorded step.
void TfrmMain::ImportStatementsClick() {
    CommitFocusedField();
    StoreScreen();
    RunPass(false);  // the period and the worksheets as the user left them

    FileDialogRequest request;
    request.title = kTitle;
    // Uses the folder of the last import in this window, or else the client folder from the
    // settings.
    request.folder = statementFolder_.isEmpty() ? QString::fromStdString(settings_->Get().clientFolder) : statementFolder_;
    request.filter = "Bank statements (*.ofx *.OFX *.qfx *.QFX *.qif *.QIF *.csv *.CSV *.txt *.TXT);;All files (*)";
    const std::optional<QStringList> files = prompts_->OpenFileNames(this, request);
    if (!files || files->isEmpty()) return;
    statementFolder_ = QFileInfo(files->first()).absolutePath();

    std::vector<CsvLayout> layouts = ReadCsvLayouts(folders_.configFolder + "/" + std::string(kCsvLayoutsFileName));
    std::vector<Statement> statements;
    std::vector<bool> namedByFile;
    QStringList refused;
    for (const QString& path : *files) {
        QString refusal;
        std::optional<Statement> st = ReadStatementForImport(path, layouts, refusal);
        if (!st) {
            refused << refusal;
            continue;
        }
        const bool named = NamesItsAccount(*st);
        // A statement without its own account takes one from the file name. namedByFile records
        // true for these, in step with statements.
        if (!named) NameStatementAccount(*st, AccountFromFileName(path.toStdString()));
        statements.push_back(std::move(*st));
        namedByFile.push_back(!named);
    }
    // All refusals are shown in one warning. When no file could be read, the warning says nothing
    // changed and the command ends.
    if (!refused.isEmpty())
        prompts_->Warn(this, kTitle,
                       (statements.empty() ? QString("Nothing can be imported; nothing has changed.\n\n")
                                           : QString("These files are left out:\n\n")) +
                           refused.join("\n\n"));
    if (statements.empty()) return;

    TfrmStatementReview review(this, std::move(statements), std::move(namedByFile),
                               {&Answers(), &Sheets(), &doc_->Statements()});
    if (prompts_->Exec(review) != QDialog::Accepted) return;
    // The rows chosen in the review are applied to the document before the proposal is imported.
    for (const auto& [account, row] : review.ChosenRows()) doc_->ChooseStatementRow(account, row);
    const int added = doc_->ImportStatements(review.Proposal());
    // With no rows added, no history step is recorded and no recalculation runs.
    if (added == 0) return;
    RecordStep("Import Statements");
    CompleteCalc();
    statusBar()->showMessage(QString("%1 rows imported into the worksheets; Undo (Ctrl+Z) takes them back.").arg(added),
                             10000);
}

} // namespace tlw::gui
