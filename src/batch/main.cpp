// tallowby-batch: the main jobs of the forms assistant without a window.
#include "commands.h"
#include "errors/report_error.h"
#include "util/install_paths.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace tlw::batch {

// Finds the folder of installed data from the executable's own path, read through the
// /proc/self/exe link, so the result does not depend on the current folder; list, next-account and
// pdf use it to find the settings and the print folders.
std::string ProgramFolder() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    // When the link cannot be read (no /proc, for one), the current folder "./" is used as the
    // program folder.
    if (ec) return "./";
    return InstalledDataFolder(exe.parent_path().string());
}

} // namespace tlw::batch

namespace {

// Printed to stderr with exit status 2 on wrong usage, and to stdout with status 0 for --help, -h
// or help.
const char* const kUsage =
    "usage: tallowby-batch COMMAND ...\n"
    "\n"
    "Commands:\n"
    "  recalc IN.gd6 OUT.gd6                 read a client file, recalculate every form, write it\n"
    "  print IN.gd6 OUT.rtf (--items LIST | --all)\n"
    "                                        print chosen forms (job-order rows, e.g. 2,13) into one\n"
    "                                        RTF document\n"
    "  pdf IN.gd6 OUT.pdf (--items LIST | --all) [--pdfa] [--timeout S]\n"
    "                                        print chosen forms and convert the document to PDF\n"
    "                                        (PDF/A-2b with --pdfa) with LibreOffice\n"
    "  pdf --out-dir DIR (--items LIST | --all) [--pdfa] [--timeout S] A.gd6 B.gd6 ...\n"
    "                                        the same for many clients in one LibreOffice run,\n"
    "                                        each into DIR/<name>.pdf\n"
    "  check IN.gd6 (--items LIST | --all)   list the blanks the chosen forms would print empty, one\n"
    "                                        line each: form, page.copy.field, label, the source\n"
    "                                        answer's page.field (a fifth column REDUCE TEXT for an\n"
    "                                        answer too long for its blank); exit 3 when any remain\n"
    "  import [--out-dir DIR] [--template T.gd6] A.gd5 B.gd5 ...\n"
    "                                        convert previous-version client files as the window's\n"
    "                                        import does (read over the template client file\n"
    "                                        default.gd6), each into DIR/<name>.gd6 or beside it;\n"
    "                                        an existing .gd6 is not replaced without --force\n"
    "  next-account IN.gd6 OUT.gd6 [--keep-time]\n"
    "                                        make the client of the next accounting year: the next\n"
    "                                        account of 15.8 (period, balance brought forward), the\n"
    "                                        year's receipts, expenses and time removed, the yearly\n"
    "                                        forms a year on; prints the changes tab-separated;\n"
    "                                        --keep-time keeps the closed period's time and services\n"
    "  next-account --out-dir DIR [--keep-time] A.gd6 B.gd6 ...\n"
    "                                        the same for many clients, each into\n"
    "                                        DIR/<ward> <Second> Account.gd6\n"
    "  list DIR [--due-within DAYS] [--format tsv|csv|ics]\n"
    "                                        list the client files of a folder (and every folder\n"
    "                                        below it): ward, case, county, kind, account, period\n"
    "                                        end, account due, status, last saved, open by, file;\n"
    "                                        tab-separated, as CSV, or as an iCalendar file of the\n"
    "                                        accounts due; --due-within keeps those due within DAYS\n"
    "  import-statements CLIENT.gd6 FILE... [--layout NAME] [--write]\n"
    "                                        read bank statements (OFX, QFX, QIF, CSV) and print the\n"
    "                                        worksheet rows they propose, tab-separated: import,\n"
    "                                        duplicate, transfer or outside; date; kind; amount;\n"
    "                                        description; voucher; note; file:line. --write adds\n"
    "                                        the rows marked import as the window's Import does\n"
    "  --help                                show this text\n"
    "\n"
    "Options:\n"
    "  --salvage                             a damaged client file (one that ends early or has a line\n"
    "                                        that cannot be read) stops a command with nothing written;\n"
    "                                        with --salvage the command goes on with what was read\n"
    "  --                                    the end of the options: every argument after it is a\n"
    "                                        file, also one whose name begins with \"-\"\n"
    "  --force                               write an output that another running program holds a\n"
    "                                        lock on (.~lock.<name># beside it), which is otherwise\n"
    "                                        refused; import and next-account also replace an\n"
    "                                        existing .gd6\n"
    "\n"
    "Reports are printed to stderr, one line each, beginning with the code.\n"
    "Exit status: 0 done, 1 the job failed (the reason is on stderr), 2 wrong usage;\n"
    "check: 3 when blanks remain.\n";

} // namespace

// Reads the command from argv[1], takes --salvage, --force and "--" out of the remaining arguments
// into Options, and passes the rest, in order, to the command's Run function. Its exit status is
// the command's, unless the output could not be written.
int main(int argc, char** argv) {
    // Set before any command runs, so every error report made while reading or writing files is
    // printed to stderr as one line.
    tlw::SetErrorHandler([](const tlw::ErrorReport& r) { std::fprintf(stderr, "%s\n", r.OneLine().c_str()); });
    if (argc < 2) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    // Only the first argument can be the command or a request for help; a later --help is passed
    // on to the command as an argument.
    const std::string command = argv[1];
    if (command == "--help" || command == "-h" || command == "help") {
        std::fputs(kUsage, stdout);
        return 0;
    }
    tlw::batch::Args args;
    tlw::batch::Options options;
    // The global options are recognised anywhere before "--". For example, "list --salvage DIR"
    // gives args {"DIR"} and options.salvage true, so a command never sees them.
    bool optionsEnded = false;
    for (int i = 2; i < argc; ++i) {
        if (optionsEnded) {
            // An empty argument is refused after "--" too, and the number reported is its index in
            // argv, so the first argument after the command is 2.
            if (argv[i][0] == '\0') {
                std::fprintf(stderr, "tallowby-batch: argument %d is empty\n%s", i, kUsage);
                return 2;
            }
            // After "--" every argument is a file: one that begins with "-" is named from the
            // current folder, so that no command takes it for an option.
            args.emplace_back(argv[i][0] == '-' ? std::string("./") + argv[i] : std::string(argv[i]));
        } else if (std::strcmp(argv[i], "--") == 0) optionsEnded = true;
        else if (std::strcmp(argv[i], "--salvage") == 0) options.salvage = true;
        else if (std::strcmp(argv[i], "--force") == 0) options.force = true;
        else if (argv[i][0] == '\0') {
            // An empty file name would name a hidden lock file and nothing else.
            std::fprintf(stderr, "tallowby-batch: argument %d is empty\n%s", i, kUsage);
            // The empty argument is refused before any command runs, so nothing has been read or
            // written yet.
            return 2;
        } else args.emplace_back(argv[i]);
    }
    // The stop handlers are installed only once the arguments are parsed, before a command starts;
    // the pdf command checks StopSignal and StopFlag against them while it reads clients and
    // converts.
    tlw::batch::InstallStopHandlers();
    // Each known command sets status, so this 2 is used only when no command assigns one.
    int status = 2;
    bool known = true;
    // An exception from a command becomes exit status 1 with its message; known stays true, so no
    // unknown-command text follows it.
    try {
        if (command == "recalc") status = tlw::batch::RunRecalc(args, options);
        else if (command == "print") status = tlw::batch::RunPrint(args, options);
        else if (command == "pdf") status = tlw::batch::RunPdf(args, options);
        else if (command == "check") status = tlw::batch::RunCheck(args, options);
        else if (command == "import") status = tlw::batch::RunImport(args, options);
        else if (command == "next-account") status = tlw::batch::RunNextAccount(args, options);
        else if (command == "list") status = tlw::batch::RunList(args, options);
        else if (command == "import-statements") status = tlw::batch::RunImportStatements(args, options);
        else known = false;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tallowby-batch: %s\n", e.what());
        status = 1;
    }
    // Runs on every path after the try, also after an exception or an unknown command. As the pdf
    // command's comment says, a run stopped by a signal then ends with the signal's status instead
    // of the command's.
    tlw::batch::EndWithStopSignal();
    // The unknown command is reported only after the stop check, with the usage text and status 2.
    if (!known) {
        std::fprintf(stderr, "tallowby-batch: unknown command '%s'\n%s", command.c_str(), kUsage);
        return 2;
    }
    // What a command printed on stdout is its result: a list that could not be written
    // (a full disk, a closed pipe) is a failure, whatever the command found.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        // strerror(errno) gives the reason of the last failed system call, such as a full disk or
        // a closed pipe.
        std::fprintf(stderr, "tallowby-batch: the output could not be written: %s\n", std::strerror(errno));
        // A failed output overrides any command status, even check's 3 or a 0.
        return 1;
    }
    // At this point status is 0 (done), 1 (failed), 2 (wrong usage) or check's 3 (blanks remain).
    return status;
}
