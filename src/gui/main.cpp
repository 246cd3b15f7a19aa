// tallowby: the desktop program.
#include "app/application.h"
#include "app/main_window.h"
#include "calc/recalc.h"
#include "platform/platform.h"

#include <QApplication>
#include <QDir>
#include <QTimer>

int main(int argc, char** argv) {
    tlw::gui::Application app(argc, argv);
    QApplication::setApplicationName("Tallowby");
    tlw::gui::MainWindowOptions options;
    options.home = QDir::homePath();
    options.programFolder = tlw::gui::DataFolder();
    options.recalc = [](tlw::TAnswer& store, const tlw::Worksheets& sheets) { tlw::Calculate(store, sheets); };
    tlw::gui::TfrmMain window(options);
    window.show();
    // tallowby FILE: the file opens once the window stands.
    const QStringList args = QApplication::arguments();
    if (args.size() > 1 && !args[1].isEmpty()) {
        const QString file = args[1];
        QTimer::singleShot(0, &window, [&window, file] { window.OpenFileAtStart(file); });
    }
    return QApplication::exec();
}
