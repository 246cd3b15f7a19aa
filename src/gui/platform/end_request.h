// The desktop asking the program to end (SIGTERM at log-out or shut-down, SIGHUP when its
// terminal goes, SIGINT for Ctrl+C): the request reaches the window thread as a call, where
// the unsaved changes can be kept before the program ends.
#pragma once

#include <QObject>
#include <functional>

namespace tlw::gui {

// From now on SIGTERM, SIGHUP and SIGINT call `onRequest` on the thread of `context` (once per
// signal; the signal handler only writes a byte to a pipe). Call once, from the window thread.
void CallOnEndRequest(QObject* context, std::function<void()> onRequest);

} // namespace tlw::gui
