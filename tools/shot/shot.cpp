// Development aid: builds the main window offscreen on a program folder, shows the pages
// asked for and saves a picture of the window for each, to look at what a user sees.
//   tallowby-shot PROGRAM_FOLDER HOME OUT_PREFIX TAG...   (tag = page x 100 + copy)
#include "app/main_window.h"
#include "calc/recalc.h"

#include <QApplication>
#include <QPixmap>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 5) return 2;
    tlw::gui::MainWindowOptions o;
    o.programFolder = argv[1];
    o.home = argv[2];
    o.fadeIn = false;
    o.screenSize = [] { return QSizeF(1920, 1080); };
    o.recalc = [](tlw::TAnswer& s, const tlw::Worksheets& w) { tlw::Calculate(s, w); };
    tlw::gui::TfrmMain win(o);
    win.show();
    app.processEvents();
    for (int i = 4; i < argc; ++i) {
        const int tag = QString(argv[i]).toInt();
        win.DisplayAPage(tag);
        app.processEvents();
        win.grab().save(QString("%1-%2.png").arg(argv[3]).arg(tag));
    }
    win.Modified = false;
    win.close();
    return 0;
}
