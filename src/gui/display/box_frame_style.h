// The page's check boxes and radio buttons wear a frame in the page's box colour over the
// desktop style's own drawing, so an empty box shows on a dark page as on a light one.
#pragma once

class QStyle;

namespace tlw::gui {

// The style a page's check box or radio button is given (one for the program; not owned).
QStyle* FramedBoxStyle();

} // namespace tlw::gui
