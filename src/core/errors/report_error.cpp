/*
 * Routes every report to one process-wide handler and falls back to stderr when none is set.
 * ErrorRecorder swaps in a recording handler for its lifetime and restores the previous one
 * afterwards.
 */
#include "errors/report_error.h"

#include <cstdio>

namespace tlw {
namespace {
// A function-local static is built on first use, so a report made during static initialisation
// still finds a handler object.
ErrorHandler& Handler() {
    static ErrorHandler handler;
    return handler;
}
} // namespace

std::string ErrorReport::OneLine() const {
    std::string line = std::to_string(code) + " " + Message();
    const std::string instruction = Instruction();
    if (!instruction.empty()) line += " " + instruction;
    return line;
}

void ReportError(int code, const std::string& detail) {
    ErrorReport report{code, detail};
    if (Handler()) {
        Handler()(report);
        return;
    }
    std::fprintf(stderr, "%s\n", report.OneLine().c_str());
}

ErrorHandler SetErrorHandler(ErrorHandler handler) {
    ErrorHandler previous = std::move(Handler());
    Handler() = std::move(handler);
    return previous;
}

ErrorRecorder::ErrorRecorder() {
    // Recorders nest only in reverse order of creation: each destructor puts back whatever its own
    // constructor replaced.
    previous_ = SetErrorHandler([this](const ErrorReport& r) { reports_.push_back(r); });
}

ErrorRecorder::~ErrorRecorder() { SetErrorHandler(std::move(previous_)); }

std::vector<int> ErrorRecorder::Codes() const {
    std::vector<int> codes;
    codes.reserve(reports_.size());
    for (const auto& r : reports_) codes.push_back(r.code);
    return codes;
}

} // namespace tlw
