// TEMPORARY: the program with an optional dark palette, for walking it under Xvfb.
#include "app/application.h"
#include "app/main_window.h"
#include "calc/recalc.h"
#include "platform/platform.h"
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QScreen>
#include <QPixmap>
#include <QStyleFactory>
#include <QTimer>
int main(int argc, char** argv) {
    tlw::gui::Application app(argc, argv);
    QApplication::setApplicationName("Tallowby");
    // If WALK_DARK is exactly "1", the Fusion style is installed with a palette set role by role;
    // otherwise the platform's default look is kept.
    if (qgetenv("WALK_DARK") == "1") {
        QApplication::setStyle(QStyleFactory::create("Fusion"));
        QPalette p;
        p.setColor(QPalette::Window, QColor(0x2d, 0x2d, 0x2d));
        p.setColor(QPalette::WindowText, QColor(0xe0, 0xe0, 0xe0));
        p.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
        p.setColor(QPalette::AlternateBase, QColor(0x26, 0x26, 0x26));
        p.setColor(QPalette::Text, QColor(0xe0, 0xe0, 0xe0));
        p.setColor(QPalette::Button, QColor(0x35, 0x35, 0x35));
        p.setColor(QPalette::ButtonText, QColor(0xe0, 0xe0, 0xe0));
        p.setColor(QPalette::Highlight, QColor(0x2a, 0x82, 0xda));
        p.setColor(QPalette::HighlightedText, Qt::white);
        p.setColor(QPalette::PlaceholderText, QColor(0x50, 0x50, 0x50));
        QApplication::setPalette(p);
    }
    tlw::gui::MainWindowOptions options;
    options.home = QDir::homePath();
    // TLW_BIN_DIR is a string macro joined with "/" at compile time to form the program folder.
    options.programFolder = TLW_BIN_DIR "/";
    // The recalculation hook passes the answer store and worksheets straight to Calculate.
    options.recalc = [](tlw::TAnswer& store, const tlw::Worksheets& sheets) { tlw::Calculate(store, sheets); };
    tlw::gui::TfrmMain window(options);
    window.show();
    const QStringList args = QApplication::arguments();
    const QString file = args.size() > 1 ? args[1] : QString();
    // StartWith, fed the first command-line argument or an empty string, is deferred until the
    // event loop runs, so the window is already shown.
    QTimer::singleShot(0, &window, [&window, file] { window.StartWith(file); });
    QTimer shots;
    // Every 150 ms the timer looks for a request file whose content is the path of the image to
    // write.
    QObject::connect(&shots, &QTimer::timeout, [] {
        QFile req("/tmp/walk32/shot-request");
        if (!req.exists() || !req.open(QIODevice::ReadOnly)) return;
        const QString name = QString::fromUtf8(req.readAll()).trimmed();
        req.close();
        // The request is removed before the grab, so one request yields one screenshot.
        req.remove();
        // grabWindow(0) grabs the whole primary screen, not only this window.
        QGuiApplication::primaryScreen()->grabWindow(0).save(name);
        // The empty ".done" file next to the image tells the requester that the image has been
        // saved.
        QFile done(name + ".done");
        done.open(QIODevice::WriteOnly);
    });
    shots.start(150);
    return QApplication::exec();
}
