// tallowby-batch import [--out-dir DIR] [--template T.gd6] A.gd5 B.gd5 ...: converts
// previous-version client files as the window's import does: each is read over a fresh
// client started from the template client file (default.gd6) and saved as <name>.gd6, in DIR
// or beside the input. An existing .gd6 is kept unless --force is given, and so is one that
// another running program has locked. A file that fails is reported and the others are
// still converted; the exit status is then 1.
#include "commands.h"

#include "config/settings.h"
#include "files/atomic_file.h"
#include "files/client_document.h"
#include "files/client_file.h"
#include "files/lock_file.h"
#include "util/cp1252.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>

namespace tlw::batch {

namespace {

namespace fs = std::filesystem;

const char* const kUsage =
    "usage: tallowby-batch import [--out-dir DIR] [--template T.gd6] [--force] [--salvage] A.gd5 B.gd5 ...\n"
    "  each A.gd5 becomes A.gd6 in DIR, or beside A.gd5 without --out-dir\n";

int Usage() {
    std::fputs(kUsage, stderr);
    return 2;
}

// One file converted; false after its reasons on stderr.
bool ImportOne(const std::string& in, const std::string& out, const std::string& templateFile,
               const Options& options) {
    // X.gd6 named as its own input is never replaced, --force or not; nor is a device or FIFO.
    std::string target = out;
    if (!OutputMayReplace(in, target, false, options)) return false;
    // The output is locked while it is written, so a window does not open it half-way.
    ClientFileLock lock;
    const LockAttempt attempt = lock.Acquire(out);
    if (attempt.outcome == LockOutcome::HeldByOther && !OutputIsFree(out, options)) return false;
    std::error_code ec;
    if (fs::exists(out, ec) && !options.force) {
        std::fprintf(stderr, "tallowby-batch: %s exists; not replaced (--force replaces it)\n", out.c_str());
        return false;
    }
    std::unique_ptr<TAnswer> store;
    Worksheets sheets;
    ClientFileDamage damage;
    const bool read = ReadClientOverTemplate(templateFile, in, store, sheets, &damage);
    if (!JudgeInput(in, read, damage, *store, options)) return false;
    ReportUnencodableAnswers(out, *store, sheets);
    std::string error;
    if (!SaveClientFile(out, *store, sheets, &error)) {
        std::fprintf(stderr, "tallowby-batch: cannot write %s: %s\n", out.c_str(), error.c_str());
        return false;
    }
    return true;
}

} // namespace

std::string TemplateClientFile() {
    const char* home = std::getenv("HOME");
    const Folders folders = DefaultFolders(home ? home : "", ProgramFolder());
    Settings settings = DefaultSettings(folders);
    // Only the first line of the settings file (the client-file folder) is wanted; the
    // settings reader is not used because it deletes a file it cannot read.
    if (const std::optional<std::string> ini = ReadWholeFile(folders.configFolder + "/tlw6.ini")) {
        std::string first = ini->substr(0, ini->find('\n'));
        if (!first.empty() && first.back() == '\r') first.pop_back();
        if (!first.empty()) settings.clientFolder = Cp1252ToUtf8(first);
    }
    std::error_code ec;
    const fs::path inClientFolder = fs::path(settings.clientFolder) / "default.gd6";
    if (fs::is_regular_file(inClientFolder, ec)) return inClientFolder.string();
    const fs::path installed = fs::path(folders.programFolder) / "default.gd6";
    if (fs::is_regular_file(installed, ec)) return installed.string();
    return "";
}

int RunImport(const Args& args, const Options& options) {
    std::string outDir;
    std::string templateFile;
    bool templateGiven = false;
    std::vector<std::string> inputs;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == "--out-dir" && hasValue) {
            outDir = args[++i];
        } else if (a == "--template" && hasValue) {
            templateFile = args[++i];
            templateGiven = true;
        } else if (!a.empty() && a[0] == '-' && a != "-") {
            return Usage();
        } else {
            inputs.push_back(a);
        }
    }
    if (inputs.empty()) return Usage();
    if (templateGiven) {
        std::error_code ec;
        if (!fs::is_regular_file(templateFile, ec)) {
            std::fprintf(stderr, "tallowby-batch: the template client file %s does not exist\n", templateFile.c_str());
            return 1;
        }
    } else {
        templateFile = TemplateClientFile();
    }
    // A template that cannot be read whole would give clients without its answers, which
    // look like converted clients: nothing is converted from it.
    if (!templateFile.empty()) {
        auto store = std::make_unique<TAnswer>();
        Worksheets sheets;
        ClientFileDamage damage;
        if (!ReadClientFileAt(templateFile, *store, sheets, &damage) || damage.Any()) {
            std::fprintf(stderr, "tallowby-batch: the template client file %s is damaged; nothing converted\n",
                         templateFile.c_str());
            return 1;
        }
    }
    if (!outDir.empty()) {
        std::error_code ec;
        fs::create_directories(outDir, ec);
        if (!fs::is_directory(outDir, ec)) {
            std::fprintf(stderr, "tallowby-batch: %s is not a folder that can be written\n", outDir.c_str());
            return 1;
        }
    }
    bool allConverted = true;
    std::set<std::string> targets;
    for (const std::string& in : inputs) {
        const std::string folder = !outDir.empty() ? outDir
                                   : fs::path(in).parent_path().empty() ? std::string(".")
                                                                          : fs::path(in).parent_path().string();
        const std::string out = ImportedClientName(in, folder);
        if (!targets.insert(fs::absolute(out).lexically_normal().string()).second) {
            std::fprintf(stderr, "tallowby-batch: %s: another input already gives %s; not converted\n", in.c_str(),
                         out.c_str());
            allConverted = false;
            continue;
        }
        if (ImportOne(in, out, templateFile, options)) {
            std::printf("%s -> %s\n", in.c_str(), out.c_str());
        } else {
            std::fprintf(stderr, "tallowby-batch: %s: not converted\n", in.c_str());
            allConverted = false;
        }
    }
    return allConverted ? 0 : 1;
}

} // namespace tlw::batch
