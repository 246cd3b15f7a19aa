// tallowby: the desktop program.
#include "app/application.h"
#include "app/main_window.h"
#include "calc/recalc.h"
#include "platform/end_request.h"
#include "platform/platform.h"

#include <QApplication>
#include <QDir>
#include <QTimer>

int main(int argc, char** argv) {
    // On a desktop without a session bus the program starts none (it would outlive it).
    tlw::gui::AvoidStartingASessionBus();
    tlw::gui::Application app(argc, argv);
    QApplication::setApplicationName("Tallowby");
    tlw::gui::MainWindowOptions options;
    options.home = QDir::homePath();
    options.programFolder = tlw::gui::DataFolder();
    options.recalc = [](tlw::TAnswer& store, const tlw::Worksheets& sheets) { tlw::Calculate(store, sheets); };
    tlw::gui::TfrmMain window(options);
    window.show();
    // Logged out or shut down with unsaved changes: they are kept for the next start.
    tlw::gui::CallOnEndRequest(&window, [&window] { window.EndOnRequest(); });
    // Once the window stands: the recovery copies of a program that stopped are offered, then
    // tallowby FILE opens the file.
    const QStringList args = QApplication::arguments();
    const QString file = args.size() > 1 ? args[1] : QString();
    QTimer::singleShot(0, &window, [&window, file] {
        window.StartWith(file);
        window.StartDueReminder();
    });
    return QApplication::exec();
}
