/*
 * Builds RTF print documents from page templates. For each page copy, a job loads the layout's
 * template and width file once and merges the store's answers into the template through RtfMerger.
 * The first merged page keeps the template's header, and each later page is appended after a page
 * break. AssembleRows walks the job order from 1 to 51 and serves both Assemble (one document) and
 * AssembleEach (one document per row); AssemblePages does the same for an explicit list of page
 * copies. Every assembly first clears the template cache and the page list, and the merge state
 * passed in carries from page to page. WritePrintDocument and ChooseSendTempName prepare the
 * result for the word processor.
 */
#include "output/print_job.h"

#include "files/lock_file.h"

#include "errors/report_error.h"
#include "files/atomic_file.h"
#include "output/text_render.h"

#include <algorithm>
#include <map>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>

namespace tlw {

namespace fs = std::filesystem;

PrintJob::PrintJob(TAnswer& store, MergeState& state, PrintFolders folders, PrintHooks hooks, TextMeasurer measure)
    : store_(store), state_(state), folders_(std::move(folders)), hooks_(std::move(hooks)), measure_(std::move(measure)) {}

std::vector<PrintedPage> PrintJob::PagesOfRow(const TAnswer& store, int row) {
    std::vector<PrintedPage> pages;
    const JobRow* r = JobRowByNumber(row);
    if (!r) return pages;
    switch (r->rule) {
    case CopyRule::Copy0:
        for (int p : r->pages) pages.push_back({p, 0});
        break;
    case CopyRule::EveryCopy:
    case CopyRule::Printout:
        for (int p : r->pages)
            for (int c = 0; c < std::min(store.PgCt(p), kCopyCount); ++c) pages.push_back({p, c});
        break;
    case CopyRule::PairedEveryCopy:
        // The pair's copies interleave, both pages of copy 0 and then both of copy 1: with a count
        // of 2 this gives (p0,0) (p1,0) (p0,1) (p1,1). The count is taken from the first page
        // alone.
        for (int c = 0; c < std::min(store.PgCt(r->pages[0]), kCopyCount); ++c) {
            pages.push_back({r->pages[0], c});
            pages.push_back({r->pages[1], c});
        }
        break;
    case CopyRule::AnnualRegistration:
        pages.push_back({61, 0});
        // Page 61's second copy prints only when field 4 of that copy holds an answer.
        if (!store.Get(61, 1, 4).empty()) pages.push_back({61, 1});
        break;
    }
    return pages;
}

std::string TemplatePath(const std::string& folder, int layoutPage, const char* extension) {
    const std::string name = "PAGE" + std::to_string(layoutPage) + "." + extension;
    const fs::path exact = fs::path(folder) / name;
    std::error_code ec;
    // The exact name is tried first; only when it is missing is the folder scanned, comparing
    // names in ASCII upper case.
    if (fs::exists(exact, ec)) return exact.string();
    const std::string wanted = UpperAscii(name);
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        if (UpperAscii(entry.path().filename().string()) == wanted) return entry.path().string();
    }
    // With no match the exact path is returned, so the read that follows fails and reports under
    // the expected name.
    return exact.string();
}

namespace {

// Template lines are joined with CR LF into one text.
std::string JoinLinesCRLF(const std::string& bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 50);
    for (size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        // Each CR, LF or CR LF becomes one CR LF: "a\rb\nc\r\nd" gives "a\r\nb\r\nc\r\nd".
        if (c == '\r') {
            out += "\r\n";
            if (i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
        } else if (c == '\n') {
            out += "\r\n";
        } else {
            out += c;
        }
    }
    return out;
}

// Why a file could not be read, in words for the report that names it.
std::string WhyUnreadable(const std::string& path) {
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(path, ec);
    if (status.type() == std::filesystem::file_type::not_found) return "it does not exist";
    if (status.type() == std::filesystem::file_type::directory) return "it is a folder";
    // errno is cleared so that an fopen failure that sets no error is not reported with an older
    // one.
    errno = 0;
    // If the file opens now, the earlier read itself must have failed.
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        std::fclose(f);
        return "reading it failed";
    }
    return errno != 0 ? std::strerror(errno) : "it cannot be opened";
}

} // namespace

// A job reads each template and width file once: pages printed many times (the inventory
// and account sheets, the print-outs) merge from the text already read.
const PrintJob::LoadedTemplate* PrintJob::Load(int layout) {
    // Entries stay until the next assembly clears the cache. Returned pointers stay valid as later
    // layouts are added, since std::map never moves its nodes.
    auto it = loaded_.find(layout);
    if (it != loaded_.end()) return &it->second;
    const std::string rtfPath = TemplatePath(folders_.rtfFolder, layout, "RTF");
    const std::string datPath = TemplatePath(folders_.datFolder, layout, "DAT");
    std::optional<std::string> templ = ReadWholeFile(rtfPath);
    // A failed load is not cached, so each later page of the same layout tries again and reports
    // again.
    if (!templ) {
        ReportError(21231, "The template " + rtfPath + " cannot be read: " + WhyUnreadable(rtfPath) + ".");
        return nullptr;
    }
    std::optional<std::string> dat = ReadWholeFile(datPath);
    if (!dat) {
        ReportError(21231, "The width file " + datPath + " cannot be read: " + WhyUnreadable(datPath) + ".");
        return nullptr;
    }
    std::optional<WidthTable> widths = ReadWidthFile(*dat, datPath);
    if (!widths) return nullptr;  // reported 21011
    LoadedTemplate t{JoinLinesCRLF(*templ), std::move(*widths), {}, {}};
    // Stops and the Wingdings font are found on the joined text, the very text MergeInto scans, so
    // the stop offsets line up with it.
    t.stops = ScanStops(t.text);
    t.wingdings = FindWingdingsFont(t.text);
    return &loaded_.emplace(layout, std::move(t)).first->second;
}

bool PrintJob::MergePage(int page, int copy, std::string& document, bool first) {
    const LoadedTemplate* loaded = Load(LayoutPageOf(page, copy));
    if (!loaded) return false;
    // A new merger is made per page, but the merge state it writes (the font size in force,
    // answers too long) belongs to the job and carries across pages.
    RtfMerger merger(store_, state_, measure_);
    // Pages after the first are merged into one scratch text, reused from page to page.
    std::string& text = first ? document : scratch_;
    // MergeInto clears its output first, so the first page replaces whatever `document` held.
    if (!merger.MergeInto(loaded->text, text, page, copy, loaded->widths, loaded->stops, loaded->wingdings)) return false;
    // Only the page's body is appended, after a \page break, inside the document's closing brace.
    if (!first) AppendMergedPage(document, text);
    return true;
}

bool PrintJob::Assemble(const std::set<int>& rows, std::string& document) {
    std::vector<FormDocument> forms;
    if (!AssembleRows(rows, false, forms)) return false;
    // AssembleRows succeeds only with at least one document, and without eachRow every row goes
    // into that one.
    document = std::move(forms.front().document);
    return true;
}

bool PrintJob::AssembleEach(const std::set<int>& rows, std::vector<FormDocument>& forms) {
    std::vector<FormDocument> assembled;
    if (!AssembleRows(rows, true, assembled)) return false;
    forms = std::move(assembled);
    return true;
}

bool PrintJob::AssembleRows(const std::set<int>& rows, bool eachRow, std::vector<FormDocument>& forms) {
    // Resetting the cache each time means templates changed on disk since the last job are read
    // again.
    pages_.clear();
    rowsMerged_.clear();
    loaded_.clear();
    // Only job-order rows count: a set holding just kExhibitForApplicationRow is rejected.
    const bool anyChecked = std::any_of(rows.begin(), rows.end(), [](int r) { return r >= 1 && r <= 51; });
    if (!anyChecked) {
        ReportError(23050, "no form is checked");
        return false;
    }
    // The pass runs before any page is counted or listed, so the counts PagesOfRow reads are
    // current.
    if (hooks_.recalculate) hooks_.recalculate();
    std::vector<FormDocument> assembled;
    bool first = true;
    for (int row = 1; row <= 51; ++row) {
        const JobRow* r = JobRowByNumber(row);
        // Every print-out row is counted whether or not it is checked; `r` is used unchecked, so
        // each of rows 1 to 51 must be known to JobRowByNumber.
        if (r->rule == CopyRule::Printout && hooks_.countPrintoutPages) hooks_.countPrintoutPages(r->pages[0]);
        // The exhibit for the application is the time and services exhibit, attached
        // right after the application; it is not printed a second time for its own box.
        const bool exhibitAttached = rows.count(kExhibitForApplicationRow) && rows.count(46);
        // With the exhibit attached, row 51 is skipped on its own turn, because its copies go with
        // row 46.
        if (!rows.count(row) || (row == 51 && exhibitAttached)) continue;
        std::vector<PrintedPage> pageCopies = PagesOfRow(store_, row);
        if (row == 46 && exhibitAttached) {
            // Row 51's turn in the loop comes after row 46, so page 78 is counted here, before row
            // 51's page copies are read.
            if (hooks_.countPrintoutPages) hooks_.countPrintoutPages(78);
            for (const PrintedPage& pc : PagesOfRow(store_, 51)) pageCopies.push_back(pc);
        }
        // A checked row with no page copies gives no document and no RowsMerged entry.
        if (pageCopies.empty()) continue;
        // A document starts at the first row that prints and, with eachRow, at every printing row;
        // `first` makes its first page keep the template header.
        if (assembled.empty() || eachRow) {
            assembled.push_back({row, {}, {}});
            first = true;
        }
        for (const PrintedPage& pc : pageCopies) {
            // Each print-out copy is built just before it is merged, one copy at a time.
            if (pc.page >= 75 && hooks_.buildPrintoutCopy) hooks_.buildPrintoutCopy(pc.page, pc.copy);
            // A failed merge returns at once: `forms` stays untouched, while Pages() holds the
            // copies merged so far.
            if (!MergePage(pc.page, pc.copy, assembled.back().document, first)) return false;
            first = false;
            pages_.push_back(pc);
            assembled.back().pages.push_back(pc);
        }
        rowsMerged_.emplace_back(row, static_cast<int>(pageCopies.size()));
    }
    if (assembled.empty()) {
        ReportError(23050, "the checked forms have no pages");
        return false;
    }
    forms = std::move(assembled);
    return true;
}

bool PrintJob::AssemblePages(const std::vector<PrintedPage>& pages, std::string& document) {
    pages_.clear();
    // RowsMerged is not reset here and still describes the last row assembly.
    loaded_.clear();
    std::string assembled;
    bool first = true;
    std::set<int> counted;
    for (const PrintedPage& pc : pages) {
        // Each print-out page is counted once per call, before its first copy is built, even when
        // the list names several of its copies.
        if (pc.page >= 75 && counted.insert(pc.page).second && hooks_.countPrintoutPages) hooks_.countPrintoutPages(pc.page);
        if (pc.page >= 75 && hooks_.buildPrintoutCopy) hooks_.buildPrintoutCopy(pc.page, pc.copy);
        if (!MergePage(pc.page, pc.copy, assembled, first)) return false;
        first = false;
        pages_.push_back(pc);
    }
    // `first` still being set means the list was empty.
    if (first) {
        ReportError(23050, "the form has no pages");
        return false;
    }
    document = std::move(assembled);
    return true;
}

bool WritePrintDocument(const std::string& path, const std::string& document, std::string* error,
                        FileAccess access) {
    std::string out;
    out.reserve(document.size() + document.size() / 20);
    for (size_t i = 0; i < document.size(); ++i) {
        const auto c = static_cast<unsigned char>(document[i]);
        // Every CR, LF or CR LF becomes one CR LF.
        if (c == '\r' || c == '\n') {
            out += "\r\n";
            if (c == '\r' && i + 1 < document.size() && document[i + 1] == '\n') ++i;
        } else if (c >= 0x80) {
            char buf[16];
            std::snprintf(buf, sizeof buf, "\\'%02x", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    // The file always ends with CR LF, so an empty document is written as a single line end.
    if (out.size() < 2 || out.compare(out.size() - 2, 2, "\r\n") != 0) out += "\r\n";
    return WriteFileAtomically(path, out, error, access);
}

std::string ChooseSendTempName(const std::string& folder) {
    const std::string base = AddPathDelimiter(folder) + "send_temp";
    const std::string name = base + ".RTF";
    // The word processor may still show the previous job: it keeps a lock file beside the
    // document while it has it open. Such a document is never replaced; a lock left by a
    // word processor that has ended is removed with the old document.
    bool held = false;
    std::error_code ec;
    // Both spellings are checked, since on a case-sensitive file system send_temp.rtf and
    // send_temp.RTF are different files.
    for (const std::string& old : {base + ".rtf", name}) {
        const std::string lock = LockFilePath(old);
        const auto owner = ReadLockFile(lock);
        // A live lock marks its document as held; any other lock, whether unreadable or left by an
        // ended word processor, is removed.
        if (owner && WordProcessorLockIsLive(*owner)) {
            held = true;
        } else {
            fs::remove(lock, ec);
        }
    }
    // Both old documents are removed only when neither is held, and the fixed name is returned
    // only if nothing, not even a dangling link, remains at it.
    if (!held) {
        fs::remove(base + ".rtf", ec);
        fs::remove(name, ec);
        if (!fs::exists(fs::symlink_status(name, ec))) return name;
    }
    // The generator is seeded once per process; the suffix runs from 0 to 998.
    static std::mt19937 random{std::random_device{}()};
    std::uniform_int_distribution<int> pick(0, 998);
    return base + std::to_string(pick(random)) + ".rtf";
}

} // namespace tlw
