// The window's warm office: one per running program, started in the background when first
// needed or a few seconds after the window has gone idle, ended with the program. Save as
// PDF, Print Preview and the paper pane convert through it while it runs.
#pragma once

#include "output/pdf_export.h"

#include <atomic>

namespace tlw::process {
class WarmOffice;
}

namespace tlw::gui {

// Switches the warm office on or off (the program's setting); off ends a running one.
void SetWarmOfficeEnabled(bool on);
bool WarmOfficeEnabled();
// Starts it in the background when it is on and not running yet.
void WarmUpOffice();
// The office, or null when it is off.
process::WarmOffice* TheWarmOffice();
// The hook for the core's PDF conversion: the warm office when it is on (null when off).
std::function<bool(const std::string&, const std::string&, bool)> WarmConversion(std::chrono::milliseconds limit,
                                                                             const std::atomic<bool>* cancel = nullptr);
// The same for the parts of one document (a set saved one file per form).
std::function<bool(const std::string&, const std::vector<PdfPages>&, bool)> WarmPartsConversion(
    std::chrono::milliseconds limit, const std::atomic<bool>* cancel = nullptr);
// Ends it now (the program ends).
void EndWarmOffice();

} // namespace tlw::gui
