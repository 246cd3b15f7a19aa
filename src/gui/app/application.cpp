/*
 * Events go through notify here, so a handler's exception is caught: AbortOperation passes
 * silently, and any other exception is shown in a message box over the active window.
 */
#include "app/application.h"

#include "errors/report_error.h"

#include <QMessageBox>

namespace tlw::gui {

bool Application::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const AbortOperation&) {
        // The operation was reported and unwinds silently.
    } catch (const std::exception& e) {
        QMessageBox::critical(activeWindow(), applicationName(), QString::fromUtf8(e.what()));
    } catch (...) {
        QMessageBox::critical(activeWindow(), applicationName(), "An unexpected error occurred.");
    }
    // Reached only after a catch, so the failed event counts as unhandled.
    return false;
}

} // namespace tlw::gui
