// The application object: a failure that escapes a command is shown in a message box and
// the window goes on running, instead of ending the program with the client unsaved.
#pragma once

#include <QApplication>

namespace tlw::gui {

class Application : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override;
};

} // namespace tlw::gui
