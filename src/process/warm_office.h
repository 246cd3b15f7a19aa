// A warm office process: one headless word processor kept running beside the window, with a
// profile folder of its own (never the user's) and spoken to over a named pipe of its own, so
// that a print document becomes a PDF in a fraction of the time a cold start takes.
//
// A small converter program (office_converter.py: Python with the office's UNO bridge,
// installed beside the data) starts the office, connects
// to it and then converts one document (or its page ranges) per request line on its standard input. It never
// hurts: every failure (no converter, no office, a refused pipe, a death, a hang past the
// limit) ends the converter and the office, removes the profile, and reports false, so the
// caller falls back to the one-shot conversion; the next request starts it again. When the
// owner of this object dies, even by SIGKILL, the converter sees its input close and ends the
// office and removes the profile.
#pragma once

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <vector>

namespace tlw::process {

// The converter program installed beside the data of the running program (the program's own
// folder in a build, share/tallowby when installed).
std::string InstalledConverter();

class WarmOffice {
public:
    struct Settings {
        std::string office;                  // empty: FindOfficeProgram()
        std::vector<std::string> converter;  // empty: python3 with InstalledConverter()
        std::chrono::milliseconds startLimit{std::chrono::seconds(20)};
        int maxFailures = 3;                 // given up for the session after this many in a row
    };

    WarmOffice();
    explicit WarmOffice(Settings settings);
    ~WarmOffice();  // ends the converter and the office, removes the profile
    WarmOffice(const WarmOffice&) = delete;
    WarmOffice& operator=(const WarmOffice&) = delete;

    // Starts the converter and the office when they are not running; returns at once, also
    // while another thread converts through it.
    void Start();
    // Waits (within the start limit) until the office answers; false when it cannot.
    bool WaitReady();
    bool Running();
    // Converts the document into pdf (PDF/A-2b when pdfa) within the limit. When the process
    // is not running it is started, and false is returned for this document. A cancel ends
    // the process (started again by the next call). Any failure ends
    // the process (to be started again by the next call) and returns false, with the reason.
    bool Convert(const std::string& document, const std::string& pdf, bool pdfa,
                 std::chrono::milliseconds limit, std::string* why = nullptr,
                 const std::atomic<bool>* cancel = nullptr);
    // A page range of a document written as a PDF of its own: pages firstPage (1 = the first)
    // to firstPage + pageCount - 1.
    struct PdfPart {
        std::string pdf;
        int firstPage = 1;
        int pageCount = 1;
    };
    // Reads the document once and writes each part's pages as its own PDF (a set saved one
    // file per form, in about the time of one PDF of the whole). True when every part was
    // written; otherwise as Convert (some parts may then be written, some not).
    bool ConvertParts(const std::string& document, const std::vector<PdfPart>& parts, bool pdfa,
                      std::chrono::milliseconds limit, std::string* why = nullptr,
                      const std::atomic<bool>* cancel = nullptr);
    void Stop();

    // For tests and the benchmark.
    pid_t ConverterPid();
    std::string ProfileDir();
    std::vector<std::string> Sockets();  // the office's pipe sockets in /tmp
    // The resident memory of the converter and every process it started, in KiB.
    long ResidentKiB();
    bool GivenUp();

private:
    // Sends one request line and waits for its "ok" within the limit.
    bool Request(const std::string& request, std::chrono::milliseconds limit, std::string* why,
                 const std::atomic<bool>* cancel);
    bool StartLocked();
    bool WaitReadyLocked(std::chrono::steady_clock::time_point deadline, const std::atomic<bool>* cancel = nullptr);
    void StopLocked();
    bool ReadLine(std::string& line, std::chrono::steady_clock::time_point deadline,
                  const std::atomic<bool>* cancel = nullptr);
    void Fail();
    void Cancelled();

    Settings settings_;
    std::mutex mutex_;
    pid_t pid_ = -1;
    int toChild_ = -1;
    int fromChild_ = -1;
    bool ready_ = false;
    int failures_ = 0;
    std::string buffer_;
    std::string profile_;
    std::string pipe_;
    std::string runningOffice_;
    std::vector<std::string> sockets_;  // the office's pipe sockets, removed at the end
};

} // namespace tlw::process
