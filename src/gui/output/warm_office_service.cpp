#include "output/warm_office_service.h"

#include "warm_office.h"

#include <atomic>
#include <cstdlib>
#include <memory>
#include <mutex>

namespace tlw::gui {

namespace {

std::mutex& Guard() {
    static std::mutex m;
    return m;
}

std::shared_ptr<process::WarmOffice>& Instance() {
    static std::shared_ptr<process::WarmOffice> office;
    return office;
}

// TLW_WARM_OFFICE=0 switches it off for a run (tests of the one-shot path).
bool& Enabled() {
    static bool on = [] {
        const char* env = std::getenv("TLW_WARM_OFFICE");
        return !(env && std::string(env) == "0");
    }();
    return on;
}

std::shared_ptr<process::WarmOffice> Get() {
    std::lock_guard<std::mutex> lock(Guard());
    if (!Enabled()) return nullptr;
    if (!Instance()) Instance() = std::make_shared<process::WarmOffice>();
    return Instance();
}

} // namespace

void SetWarmOfficeEnabled(bool on) {
    std::shared_ptr<process::WarmOffice> ending;
    {
        std::lock_guard<std::mutex> lock(Guard());
        const char* env = std::getenv("TLW_WARM_OFFICE");
        Enabled() = on && !(env && std::string(env) == "0");
        if (!Enabled()) ending = std::move(Instance());
    }
    ending.reset();  // its destructor ends the process, outside the lock
}

bool WarmOfficeEnabled() {
    std::lock_guard<std::mutex> lock(Guard());
    return Enabled();
}

void WarmUpOffice() {
    if (auto office = Get()) office->Start();
}

process::WarmOffice* TheWarmOffice() { return Get().get(); }

std::function<bool(const std::string&, const std::string&, bool)> WarmConversion(std::chrono::milliseconds limit,
                                                                             const std::atomic<bool>* cancel) {
    auto office = Get();
    if (!office) return nullptr;
    // The conversion holds its own reference: switching the office off meanwhile ends it safely.
    // A warm conversion takes about a second even for the longest job: one that takes half a
    // minute is stuck, and the one-shot run still has its own full time after it.
    limit = std::min<std::chrono::milliseconds>(limit, std::chrono::seconds(30));
    // Once cancelled, the office is not started again for the documents still waiting.
    return [office, limit, cancel](const std::string& document, const std::string& pdf, bool pdfa) {
        return !(cancel && cancel->load()) && office->Convert(document, pdf, pdfa, limit, nullptr, cancel);
    };
}

std::function<bool(const std::string&, const std::vector<PdfPages>&, bool)> WarmPartsConversion(
    std::chrono::milliseconds limit, const std::atomic<bool>* cancel) {
    auto office = Get();
    if (!office) return nullptr;
    limit = std::min<std::chrono::milliseconds>(limit, std::chrono::seconds(30));
    return [office, limit, cancel](const std::string& whole, const std::vector<PdfPages>& parts, bool pdfa) {
        std::vector<process::WarmOffice::PdfPart> asked;
        for (const PdfPages& p : parts) asked.push_back({p.pdf, p.firstPage, p.pageCount});
        return !(cancel && cancel->load()) && office->ConvertParts(whole, asked, pdfa, limit, nullptr, cancel);
    };
}

void EndWarmOffice() {
    std::shared_ptr<process::WarmOffice> ending;
    {
        std::lock_guard<std::mutex> lock(Guard());
        ending = std::move(Instance());
    }
}

} // namespace tlw::gui
