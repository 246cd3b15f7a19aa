// Error reporting: every failure the system reports goes through ReportError with a
// five-digit code. Message number = code div 10, added instruction = code mod 10.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace tlw {

// The catalogue text for a message number; "Unidentified error -  " + number when the
// number is not catalogued. The detail is placed where the message takes one.
std::string MessageText(int messageNumber, const std::string& detail);
// The added instruction for a digit 0..9 (empty for 0).
std::string InstructionText(int digit);
bool IsCatalogued(int messageNumber);

struct ErrorReport {
    int code = 0;
    std::string detail;
    int MessageNumber() const { return code / 10; }
    int InstructionDigit() const { return code % 10; }
    std::string Message() const { return MessageText(MessageNumber(), detail); }
    std::string Instruction() const { return InstructionText(InstructionDigit()); }
    // One line: "<code> <message>" and, when there is one, " <instruction>".
    std::string OneLine() const;
};

using ErrorHandler = std::function<void(const ErrorReport&)>;

// Reports through the installed handler (the GUI shows its dialog, the batch program
// prints, tests record). With no handler installed the report goes to stderr.
void ReportError(int code, const std::string& detail = {});

// Installs a handler and returns the one it replaces.
ErrorHandler SetErrorHandler(ErrorHandler handler);

// Records every report while it lives, then puts the previous handler back.
class ErrorRecorder {
public:
    ErrorRecorder();
    ~ErrorRecorder();
    ErrorRecorder(const ErrorRecorder&) = delete;
    ErrorRecorder& operator=(const ErrorRecorder&) = delete;

    const std::vector<ErrorReport>& Reports() const { return reports_; }
    std::vector<int> Codes() const;
    bool Empty() const { return reports_.empty(); }
    void Clear() { reports_.clear(); }

private:
    std::vector<ErrorReport> reports_;
    ErrorHandler previous_;
};

// "Abort the current operation silently": thrown after a report (18012) and caught by
// the command that started the operation, which then ends without a further message.
class AbortOperation : public std::runtime_error {
public:
    explicit AbortOperation(int code)
        : std::runtime_error("operation aborted"), code_(code) {}
    int Code() const { return code_; }

private:
    int code_;
};

} // namespace tlw
