// The three installed files of a page, written from its source, and the checks that a
// source must pass before anything is written.
#pragma once

#include "page_source.h"

#include <string>
#include <vector>

namespace pagegen {

// Problems of a source that the generator refuses (empty when the page is sound).
std::vector<std::string> CheckPage(const Page& page);

// Qt Designer XML of the screen layout, 881 units wide.
std::string WriteUi(const Page& page);

// The RTF template: the shared header, the \'b7 after it, the form. ASCII with CR LF.
std::string WriteRtf(const Page& page);

// The width file: one line of seven numbers for every field 0..LastFieldOfPage. CR LF.
std::string WriteDat(const Page& page);

// The header that every template begins with, up to and including the \'b7.
const std::string& SharedRtfHeader();

} // namespace pagegen
