// Names a user recognises for an answer: the page as the navigation calls it and the
// field's label from the page layout (its tooltip), for messages about answers.
#pragma once

#include <QString>

namespace tlw::gui {

// "15.0 Next of Kin of Proposed Ward" or "General Information"; copies count from 1.
QString PageName(int page, int copy);
// The label of the control that shows `field` on the page copy's layout; the control's
// name when it has no label, "field N" when the layout has no such control.
QString FieldLabel(const QString& psfFolder, int page, int copy, int field);

} // namespace tlw::gui
