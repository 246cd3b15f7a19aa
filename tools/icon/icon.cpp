// Renders the program's SVG icon into the PNG sizes of the desktop's icon theme.
//   tallowby-icon ICON.svg OUT_FOLDER SIZE...   (writes OUT_FOLDER/<size>x<size>/apps/tallowby.png)
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

// Exits with status 2 on usage problems (too few arguments, a size that is not a positive number)
// and with status 1 when the SVG cannot be loaded or a PNG cannot be written.
int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc < 4) {
        std::fputs("usage: tallowby-icon ICON.svg OUT_FOLDER SIZE...\n", stderr);
        return 2;
    }
    QSvgRenderer svg(QString::fromLocal8Bit(argv[1]));
    if (!svg.isValid()) {
        std::fprintf(stderr, "tallowby-icon: %s is not an SVG picture\n", argv[1]);
        return 1;
    }
    for (int i = 3; i < argc; ++i) {
        const int size = QString(argv[i]).toInt();
        // toInt gives 0 for text that is not a number, so "abc", "0" and "-16" all end the run
        // here; PNG files for earlier sizes stay written.
        if (size <= 0) return 2;
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        // A new QImage's pixels are not initialised, so the fill gives the parts the SVG leaves
        // uncovered a transparent background.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        // With no target rectangle the SVG is scaled to the whole painter device, so its view box
        // fills the size×size square.
        svg.render(&painter);
        painter.end();
        const QString dir = QString("%1/%2x%2/apps").arg(QString::fromLocal8Bit(argv[2])).arg(size);
        // mkpath also creates missing parent folders; its result is not checked, so a folder that
        // cannot be made shows up as the save failing.
        QDir().mkpath(dir);
        if (!image.save(dir + "/tallowby.png")) {
            std::fprintf(stderr, "tallowby-icon: cannot write %s/tallowby.png\n", qPrintable(dir));
            return 1;
        }
    }
    return 0;
}
