// tallowby: the desktop program.
#include "app/application.h"
#include "app/main_window.h"
#include "calc/recalc.h"
#include "platform/platform.h"

#include <QApplication>
#include <QDir>

int main(int argc, char** argv) {
    tlw::gui::Application app(argc, argv);
    QApplication::setApplicationName("Tallowby");
    tlw::gui::MainWindowOptions options;
    options.home = QDir::homePath();
    options.programFolder = tlw::gui::ExecutableFolder();
    options.recalc = [](tlw::TAnswer& store, const tlw::Worksheets& sheets) { tlw::Calculate(store, sheets); };
    tlw::gui::TfrmMain window(options);
    window.show();
    return QApplication::exec();
}
