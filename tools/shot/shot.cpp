// Development aid: builds the main window offscreen on a program folder, shows the pages
// asked for and saves a picture of the window for each, to look at what a user sees.
//   tallowby-shot PROGRAM_FOLDER HOME OUT_PREFIX TAG...   (tag = page x 100 + copy)
#include "app/qt_user_prompts.h"
#include "app/main_window.h"
#include "calc/recalc.h"
#include "files/client_file.h"
#include "output/select_forms_dialog.h"
#include "app/small_dialogs.h"
#include "config/settings_dialogs.h"
#include "errors/error_dialog.h"
#include "worksheets/worksheet_window.h"


#include <QApplication>
#include <QPixmap>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Arguments from the fourth on are handled strictly in order, so a load: argument only affects
    // the pictures taken for the arguments after it, and a tag shown later starts from whatever
    // page the earlier ones left open.
    if (argc < 5) return 2;
    tlw::gui::MainWindowOptions o;
    o.programFolder = argv[1];
    o.home = argv[2];
    // No fade-in is used, so the window is painted at once, and this callback always gives the
    // window a 1920 by 1080 screen.
    o.fadeIn = false;
    o.screenSize = [] { return QSizeF(1920, 1080); };
    // Recalculation runs Calculate on the answers together with the current worksheets.
    o.recalc = [](tlw::TAnswer& s, const tlw::Worksheets& w) { tlw::Calculate(s, w); };
    tlw::gui::TfrmMain win(o);
    win.show();
    // Pumping the event queue once lets the shown window lay itself out and paint before anything
    // is grabbed.
    app.processEvents();
    tlw::gui::QtUserPrompts prompts;
    for (int i = 4; i < argc; ++i) {
        const QString arg = argv[i];
        if (arg.startsWith("load:")) {
            // Open a client file as the Open command would.
            win.ChangeSettings([](tlw::Settings& s) { s.recentFiles.clear(); });
            // mid(5) drops the five-character "load:" prefix, so "load:C:/cases/a" opens
            // "C:/cases/a".
            win.OpenPath(arg.mid(5));
            continue;
        }
        if (arg == "D") {
            // The small dialogs.
            auto save = [&](QWidget& d, const char* name) {
                d.show();
                app.processEvents();
                d.grab().save(QString("%1-%2.png").arg(argv[3], name));
                d.hide();
            };
            tlw::gui::TfrmAboutDlg about(&win);
            save(about, "about");
            // Page 15 is given a count of three and one filled answer before the chooser is built
            // from those answers, so the chooser has entries to show.
            win.Answers().PgCt(15) = 3;
            win.Answers().Set(15, 0, 4, "First Bank of Columbus");
            tlw::gui::TfrmMultiple chooser(win.Answers(), 15, &win);
            save(chooser, "chooser");
            tlw::gui::TfrmPreferenceDlg prefs(QString::fromStdString(win.CurrentSettings().clientFolder),
                                              QString::fromStdString(win.CurrentSettings().gd5Folder),
                                              QString::fromStdString(win.CurrentSettings().tempFolder), win.pnlToolBar(),
                                              win.pnlCaptionButtonBar(), &win);
            save(prefs, "prefs");
            tlw::gui::TfrmWindowScale scale(1.0, &win);
            save(scale, "scale");
            tlw::gui::TfrmShrinkFont shrink(1.5, &win);
            save(shrink, "shrink");
            tlw::gui::TfrmErrorDlg error(tlw::ErrorReport{21202, "12a"}, &win);
            save(error, "error");
            continue;
        }
        if (arg == "P") {
            tlw::gui::TfrmSelectedForms dialog(false, false, &win);
            // Two entries are ticked so the picture shows checked boxes.
            dialog.SetChecked(2, true);
            dialog.SetChecked(13, true);
            dialog.show();
            app.processEvents();
            dialog.grab().save(QString("%1-P.png").arg(argv[3]));
            continue;
        }
        if (arg == "A" || arg == "E" || arg == "T") {
            // A worksheet window with a few dozen rows.
            tlw::WorksheetGrid& g = arg == "A" ? win.Sheets().ASchedList : arg == "E" ? win.Sheets().ESchedList : win.Sheets().TSchedList;
            g.Clear();
            for (int r = 0; r < 36; ++r) {
                // Day and month cycle through the row number, so row 13 gives "2/14/2025".
                const std::string date = std::to_string(1 + r % 12) + "/" + std::to_string(1 + r % 28) + "/2025";
                if (arg == "A")
                    g.AppendRow({date, "Asset number " + std::to_string(r) + " | held at First Bank", "X", "", "", "", "",
                                 "15.5", "$" + std::to_string(1000 + r * 37) + ".00", "1", "0", "0", "0", "0", ""});
                else if (arg == "E")
                    g.AppendRow({date, "Payment " + std::to_string(r) + " to the care home", std::to_string(100 + r),
                                 "$" + std::to_string(200 + r) + ".00", r % 2 ? "X" : ""});
                else
                    g.AppendRow({date, "Conference with guardian about item " + std::to_string(r), "1.50", "$150.00"});
            }
            // The window is held by a unique_ptr, so it is destroyed at the end of each pass
            // through the loop.
            std::unique_ptr<tlw::gui::TWorksheetWindow> w;
            if (arg == "A") w = std::make_unique<tlw::gui::TfrmAssetWorksheet>(g, prompts, [] {}, &win);
            else if (arg == "E") w = std::make_unique<tlw::gui::TfrmExpenseWorksheet>(g, prompts, [] {}, &win);
            else w = std::make_unique<tlw::gui::TfrmTimeWorksheet>(g, 150.0, prompts, [] {}, &win);
            w->show();
            app.processEvents();
            w->grab().save(QString("%1-%2.png").arg(argv[3], arg));
            w->SaveStringGrid();
            continue;
        }
        // Any other argument is read as a page tag; toInt gives 0 for text that is not a number,
        // and tag 1502 is saved as OUT_PREFIX-1502.png.
        const int tag = arg.toInt();
        win.DisplayAPage(tag);
        app.processEvents();
        win.grab().save(QString("%1-%2.png").arg(argv[3]).arg(tag));
    }
    // The open client document is closed before the main window itself.
    win.Document().Close();
    win.close();
    return 0;
}
