// tallowby-batch import-statements CLIENT.gd6 FILE... [--layout NAME] [--write]
// Reads bank statements (OFX, QFX, QIF, CSV) and prints the worksheet rows the window's review
// would propose, one line each on stdout, tab-separated:
//   mark  date  kind  amount  description  voucher  note  file[:line]
// where mark is "import" (ticked), or "duplicate", "transfer", "outside" (unticked). Rows of a
// statement that cannot be read are listed on stderr. With --write the ticked rows are added
// to the client's worksheets as Import does, the pass runs, and the client file and its
// statement memory are written. A CSV file is read with the layout named by --layout, else
// the saved layout made for its header line, else the layout its header plainly names.
// Exit 0 done, 1 refused (nothing written), 2 wrong usage.
#include "commands.h"

#include "account/statement_import.h"
#include "calc/recalc.h"
#include "config/settings.h"
#include "errors/report_error.h"
#include "files/atomic_file.h"
#include "files/lock_file.h"
#include "statements/statement_files.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace tlw::batch {

namespace {

const char* const kUsage = "usage: tallowby-batch import-statements CLIENT.gd6 FILE... [--layout NAME] [--write]\n";

const char* Mark(const ProposedRow& r) {
    switch (r.note) {
    case ProposalNote::None: return r.ticked ? "import" : "skip";
    case ProposalNote::ImportedBefore:
    case ProposalNote::AlreadyInWorksheet: return "duplicate";
    case ProposalNote::Transfer: return "transfer";
    case ProposalNote::OutsidePeriod: return "outside";
    }
    return "skip";
}

// A field of the output: tabs and line breaks would split it.
std::string Field(std::string s) {
    for (char& c : s)
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    return s;
}

std::string LayoutsFile() {
    const char* home = std::getenv("HOME");
    const Folders folders = DefaultFolders(home ? home : "", ProgramFolder());
    return folders.configFolder + "/" + std::string(kCsvLayoutsFileName);
}

} // namespace

int RunImportStatements(const Args& args, const Options& options) {
    std::string layoutName;
    bool write = false;
    std::vector<std::string> files;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--write") write = true;
        else if (args[i] == "--layout" && i + 1 < args.size()) layoutName = args[++i];
        else if (args[i].rfind("--", 0) == 0) {
            std::fprintf(stderr, "tallowby-batch: unknown option %s\n%s", args[i].c_str(), kUsage);
            return 2;
        } else files.push_back(args[i]);
    }
    if (files.size() < 2) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const std::string client = files.front();
    files.erase(files.begin());
    const std::vector<CsvLayout> layouts = ReadCsvLayouts(LayoutsFile());
    const CsvLayout* named = nullptr;
    if (!layoutName.empty() && !(named = FindCsvLayoutByName(layouts, layoutName))) {
        std::fprintf(stderr, "tallowby-batch: no saved CSV layout is named \"%s\" (in %s); nothing written\n",
                     layoutName.c_str(), LayoutsFile().c_str());
        return 1;
    }

    auto store = std::make_unique<TAnswer>();
    Worksheets sheets;
    if (!ReadInput(client, *store, sheets, options)) return 1;
    std::string error;
    std::optional<StatementMemory> memory = ReadStatementMemory(client, &error);
    if (!memory) {
        std::fprintf(stderr, "tallowby-batch: %s Nothing written.\n", error.c_str());
        return 1;
    }

    std::vector<Statement> statements;
    for (const std::string& f : files) {
        if (ResolvedPath(f) == ResolvedPath(client)) {
            std::fprintf(stderr, "tallowby-batch: %s is the client file itself, not a statement; nothing written\n", f.c_str());
            return 1;
        }
        bool needsLayout = false;
        std::optional<Statement> st = ReadStatementFile(f, named, &error, &needsLayout);
        if (!st && needsLayout) {
            // A CSV file without --layout: the layout saved for its header, or the one its header names.
            auto bytes = ReadStatementBytes(f, &error);
            if (!bytes) {
                std::fprintf(stderr, "tallowby-batch: %s Nothing written.\n", error.c_str());
                return 1;
            }
            CsvLayout guessed = GuessCsvLayout(StatementText(*bytes));
            const CsvLayout* saved = FindCsvLayoutByHeader(layouts, guessed.header);
            if (!saved && !guessed.Missing().empty()) {
                std::fprintf(stderr,
                             "tallowby-batch: %s: the CSV file's columns are not known (no saved layout for its header, "
                             "and it does not name %s); map them once in the window (File > Import Statements) and "
                             "give --layout NAME. Nothing written.\n",
                             f.c_str(), guessed.Missing().c_str());
                return 1;
            }
            if (!saved) guessed.name = "guessed from the header";
            st = ReadCsv(*bytes, saved ? *saved : guessed, f, &error);
        }
        if (!st) {
            std::fprintf(stderr, "tallowby-batch: %s Nothing written.\n", error.c_str());
            return 1;
        }
        NameStatementAccount(*st, AccountFromFileName(f));
        statements.push_back(std::move(*st));
    }

    try {
        Calculate(*store, sheets);
    } catch (const AbortOperation& e) {
        std::fprintf(stderr, "tallowby-batch: recalculation stopped (%d); nothing written\n", e.Code());
        return 1;
    }
    const AccountPeriod period = PeriodOfAccount(*store);
    ImportProposal proposal = ProposeImport(statements, sheets, *memory, period);
    for (const auto& p : proposal.problems)
        std::fprintf(stderr, "tallowby-batch: %s, line %d: %s (left out)\n", p.file.c_str(), p.line, p.message.c_str());
    for (const auto& r : proposal.rows) {
        std::string where = Field(r.source.file);
        if (r.source.line > 0) where += ":" + std::to_string(r.source.line);
        std::printf("%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n", Mark(r), r.date.c_str(), ProposedKindName(r).c_str(),
                    FormatCents(r.cents).c_str(), Field(r.description).c_str(), Field(r.voucher).c_str(),
                    Field(r.noteText).c_str(), where.c_str());
    }
    std::fflush(stdout);

    // What the account would say after the import.
    auto after = std::make_unique<TAnswer>();
    after->PAnsw() = store->PAnsw();
    Worksheets afterSheets = sheets;
    StatementMemory afterMemory = *memory;
    const int added = ApplyImport(proposal, afterSheets, afterMemory, period);
    {
        ErrorRecorder quiet;  // the pass's reports were printed once already
        Calculate(*after, afterSheets);
    }
    std::fprintf(stderr, "tallowby-batch: %s\n", ReconciliationLine(ReconcileAccount(*after, afterSheets, afterMemory)).c_str());
    if (!write) return 0;

    const std::string out = ResolvedPath(client);
    ClientFileLock lock;
    if (lock.Acquire(out).outcome == LockOutcome::HeldByOther && !OutputIsFree(out, options)) return 1;
    ReportUnencodableAnswers(out, *after, afterSheets);
    if (!SaveClientFile(out, *after, afterSheets, &error)) {
        std::fprintf(stderr, "tallowby-batch: cannot write %s: %s\n", out.c_str(), error.c_str());
        return 1;
    }
    if (!WriteStatementMemory(out, afterMemory, &error)) {
        std::fprintf(stderr, "tallowby-batch: the rows were added to %s, but its statement memory cannot be written: %s\n",
                     out.c_str(), error.c_str());
        return 1;
    }
    std::fprintf(stderr, "tallowby-batch: %d rows added to %s\n", added, out.c_str());
    return 0;
}

} // namespace tlw::batch
