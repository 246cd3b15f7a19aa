// tallowby-batch: the main jobs of the forms assistant without a window.
#include "commands.h"
#include "errors/report_error.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace tlw::batch {

std::string ProgramFolder() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return "./";
    return exe.parent_path().string() + "/";
}

} // namespace tlw::batch

namespace {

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
    "  --help                                show this text\n"
    "\n"
    "Reports are printed to stderr, one line each, beginning with the code.\n"
    "Exit status: 0 done, 1 the job failed (the reason is on stderr), 2 wrong usage.\n";

} // namespace

int main(int argc, char** argv) {
    tlw::SetErrorHandler([](const tlw::ErrorReport& r) { std::fprintf(stderr, "%s\n", r.OneLine().c_str()); });
    if (argc < 2) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const std::string command = argv[1];
    if (command == "--help" || command == "-h" || command == "help") {
        std::fputs(kUsage, stdout);
        return 0;
    }
    tlw::batch::Args args(argv + 2, argv + argc);
    try {
        if (command == "recalc") return tlw::batch::RunRecalc(args);
        if (command == "print") return tlw::batch::RunPrint(args);
        if (command == "pdf") return tlw::batch::RunPdf(args);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tallowby-batch: %s\n", e.what());
        return 1;
    }
    std::fprintf(stderr, "tallowby-batch: unknown command '%s'\n%s", command.c_str(), kUsage);
    return 2;
}
