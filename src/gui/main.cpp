// tallowby: the desktop program.
#include "app/main_window.h"
#include "platform/platform.h"

#include <QApplication>
#include <QDir>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Tallowby");
    tlw::gui::MainWindowOptions options;
    options.home = QDir::homePath();
    options.programFolder = tlw::gui::ExecutableFolder();
    tlw::gui::TfrmMain window(options);
    window.show();
    return QApplication::exec();
}
