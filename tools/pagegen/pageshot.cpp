// pageshot: loads generated page layouts offscreen and saves a picture of each.
//   QT_QPA_PLATFORM=offscreen pageshot <PSF folder> <output folder> <page>...
#include <QApplication>
#include <QFile>
#include <QUiLoader>
#include <QWidget>
#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr, "usage: pageshot <PSF folder> <output folder> <page>...\n");
        return 2;
    }
    // The look the program gives its styles, so the picture shows read-only fields as such.
    app.setStyleSheet("QLineEdit[styleLookup=\"EDITREADONLY\"] { background: cornsilk; }"
                      "QLineEdit[styleLookup=\"EDITOVERRIDEABLE\"] { background: #f4f4f4; }"
                      "QPlainTextEdit[styleLookup=\"MEMOOVERRIDEABLE\"] { background: #f4f4f4; }");
    QUiLoader loader;
    int failures = 0;
    for (int i = 3; i < argc; ++i) {
        QFile f(QString("%1/page%2.ui").arg(argv[1], argv[i]));
        if (!f.open(QIODevice::ReadOnly)) {
            ++failures;
            continue;
        }
        QWidget* w = loader.load(&f);
        if (!w) {
            std::fprintf(stderr, "page %s: %s\n", argv[i], qPrintable(loader.errorString()));
            ++failures;
            continue;
        }
        w->setAttribute(Qt::WA_DontShowOnScreen);
        w->show();
        w->grab().save(QString("%1/page%2.png").arg(argv[2], argv[i]));
        delete w;
    }
    return failures ? 1 : 0;
}
