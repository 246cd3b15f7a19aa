// The page's colours stay readable in every colour scheme of the desktop: the calculated and
// overridden texts, the labels, the notes and the message bar keep 4.5:1 against what they
// stand on, the focus frame 3:1; the overridden text stays red, the calculated black on a light
// desktop.
#include "display/page_colours.h"

#include <QApplication>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>

#include <memory>

using namespace tlw::gui;

namespace {
QPalette Scheme(const QColor& window, const QColor& base, const QColor& text, const QColor& highlight) {
    QPalette p(window);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, base);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::Highlight, highlight);
    return p;
}
} // namespace

Q_DECLARE_METATYPE(QPalette)

class PageColoursTest : public QObject {
    Q_OBJECT

private slots:
    void contrast_data() {
        QTest::addColumn<QPalette>("palette");
        QTest::addColumn<bool>("light");
        std::unique_ptr<QStyle> fusion(QStyleFactory::create("Fusion"));
        QTest::newRow("light (Fusion)") << fusion->standardPalette() << true;
        QTest::newRow("dark") << Scheme(QColor(0x2d, 0x2d, 0x2d), QColor(0x1e, 0x1e, 0x1e), QColor(0xe0, 0xe0, 0xe0), QColor(0x2a, 0x82, 0xda)) << false;
        QTest::newRow("dark, dim text") << Scheme(QColor(0x20, 0x20, 0x20), QColor(0x20, 0x20, 0x20), QColor(0x70, 0x70, 0x70), QColor(0x30, 0x30, 0x60)) << false;
        QTest::newRow("high contrast, black on white") << Scheme(Qt::white, Qt::white, Qt::black, Qt::black) << false;
        QTest::newRow("high contrast, white on black") << Scheme(Qt::black, Qt::black, Qt::white, QColor(0x00, 0xff, 0xff)) << false;
        QTest::newRow("high contrast, yellow on black") << Scheme(Qt::black, Qt::black, Qt::yellow, Qt::yellow) << false;
        QTest::newRow("light, pale text") << Scheme(QColor(0xf4, 0xf4, 0xf4), Qt::white, QColor(0x99, 0x99, 0x99), QColor(0xcc, 0xdd, 0xff)) << true;
    }

    void contrast() {
        QFETCH(QPalette, palette);
        QFETCH(bool, light);
        const PageColours c = PageColoursFor(palette);
        const std::pair<const char*, QColor> grounds[] = {{"page", c.page},          {"field", c.field},
                                                          {"read-only", c.readOnly},  {"overrideable", c.overrideable},
                                                          {"overridden", c.overridden}};
        const std::pair<const char*, QColor> texts[] = {
            {"typed", c.text}, {"calculated", c.calculatedText}, {"overridden", c.overriddenText}};
        for (const auto& [textName, text] : texts)
            for (const auto& [groundName, ground] : grounds)
                QVERIFY2(ContrastRatio(text, ground) >= 4.5,
                         qPrintable(QString("%1 text %2 on the %3 field %4: %5:1").arg(textName, text.name(), groundName, ground.name())
                                        .arg(ContrastRatio(text, ground), 0, 'f', 2)));
        QVERIFY(ContrastRatio(c.label, c.page) >= 4.5);
        QVERIFY(ContrastRatio(c.muted, c.page) >= 4.5);
        QVERIFY(ContrastRatio(c.reportText, c.reportBar) >= 4.5);
        QVERIFY(ContrastRatio(c.errorBorder, c.page) >= 3.0);
        QVERIFY2(ContrastRatio(c.focus, c.page) >= 3.0, qPrintable(c.focus.name() + " on " + c.page.name()));
        // What is not text but must be seen: the frames of the fields, the empty box of a check
        // box, 3:1 against the page and every field ground.
        for (const auto& [groundName, ground] : grounds) {
            QVERIFY2(ContrastRatio(c.fieldBorder, ground) >= 3.0,
                     qPrintable(QString("field frame %1 on the %2 ground %3: %4:1").arg(c.fieldBorder.name(), groundName, ground.name())
                                    .arg(ContrastRatio(c.fieldBorder, ground), 0, 'f', 2)));
            QVERIFY2(ContrastRatio(c.boxBorder, ground) >= 3.0, qPrintable(c.boxBorder.name() + " on " + ground.name()));
        }
        // Lists and edits outside the page: a damaged row's text and the grey prompt of an empty
        // edit 4.5:1 on the list's ground, the toolbar's icons 3:1 on the window.
        const QColor base = palette.color(QPalette::Base);
        QVERIFY2(ContrastRatio(c.damagedText, base) >= 4.5, qPrintable(c.damagedText.name() + " on " + base.name()));
        QVERIFY2(c.damagedText.red() > c.damagedText.green() + 40, qPrintable(c.damagedText.name()));  // still red
        QVERIFY2(ContrastRatio(c.placeholder, base) >= 4.5, qPrintable(c.placeholder.name() + " on " + base.name()));
        QVERIFY2(ContrastRatio(c.icon, palette.color(QPalette::Window)) >= 3.0, qPrintable(c.icon.name()));
        QCOMPARE(WithReadablePlaceholder(palette, c).color(QPalette::PlaceholderText), c.placeholder);
        // Overridden text stays red; calculated text black where the desktop is light.
        QVERIFY2(c.overriddenText.red() > c.overriddenText.green() + 60 && c.overriddenText.red() > c.overriddenText.blue() + 60,
                 qPrintable(c.overriddenText.name()));
        if (light) QCOMPARE(c.calculatedText, QColor(Qt::black));
        // The style sheet carries the colours.
        const QString sheet = PageStyleSheet(c);
        QVERIFY(sheet.contains(c.overriddenText.name()));
        QVERIFY(sheet.contains(c.page.name()));
        QVERIFY(sheet.contains(c.fieldBorder.name()));
    }

    // A one-coloured icon that vanishes against its ground is drawn in the readable colour;
    // one that stands out is kept.
    void iconsStandOutFromTheirGround_data() {
        QTest::addColumn<QColor>("drawn");
        QTest::addColumn<QColor>("ground");
        QTest::addColumn<bool>("redrawn");
        QTest::newRow("black on a dark toolbar") << QColor(Qt::black) << QColor(0x2d, 0x2d, 0x2d) << true;
        QTest::newRow("dark grey on black") << QColor(0x30, 0x30, 0x30) << QColor(Qt::black) << true;
        QTest::newRow("black on a light toolbar") << QColor(Qt::black) << QColor(0xef, 0xef, 0xef) << false;
        QTest::newRow("white on a dark toolbar") << QColor(Qt::white) << QColor(0x2d, 0x2d, 0x2d) << false;
    }
    void iconsStandOutFromTheirGround() {
        QFETCH(QColor, drawn);
        QFETCH(QColor, ground);
        QFETCH(bool, redrawn);
        QPixmap cross(26, 26);
        cross.fill(Qt::transparent);
        {
            QPainter p(&cross);
            p.setPen(QPen(drawn, 4));
            p.drawLine(4, 4, 22, 22);
            p.drawLine(22, 4, 4, 22);
        }
        const QColor wanted = Readable(QColor(0xe0, 0xe0, 0xe0), ground, 3.0);
        const QImage out = ReadableIcon(QIcon(cross), ground, wanted).pixmap(26, 26).toImage();
        const QColor centre = out.pixelColor(13, 13);
        QCOMPARE(centre.alpha(), 255);
        if (redrawn) QVERIFY2(ContrastRatio(centre, ground) >= 3.0, qPrintable(centre.name()));
        else QCOMPARE(centre.rgb(), drawn.rgb());
        QCOMPARE(out.pixelColor(13, 1).alpha(), 0);  // the shape keeps its outline
    }

    // An icon drawn in several colours (a white page with its dark outline, as New and Save
    // are) keeps its own look on a light toolbar: it is not flattened into a silhouette.
    void aDrawnIconWithItsOwnOutlineIsKept() {
        QPixmap page(26, 26);
        page.fill(Qt::transparent);
        {
            QPainter p(&page);
            p.setPen(QPen(Qt::black, 1));
            p.setBrush(Qt::white);
            p.drawRect(5, 2, 16, 22);
        }
        const QColor ground(0xef, 0xef, 0xef);
        const QImage out = ReadableIcon(QIcon(page), ground, QColor(Qt::black)).pixmap(26, 26).toImage();
        QCOMPARE(out.pixelColor(13, 13).rgb(), QColor(Qt::white).rgb());
        QCOMPARE(out.pixelColor(5, 13).rgb(), QColor(Qt::black).rgb());
    }

    void contrastRatioFollowsTheDefinition_data() {
        QTest::addColumn<QColor>("a");
        QTest::addColumn<QColor>("b");
        QTest::addColumn<double>("ratio");
        QTest::newRow("black on white") << QColor(Qt::black) << QColor(Qt::white) << 21.0;
        QTest::newRow("same") << QColor(0x80, 0x40, 0x20) << QColor(0x80, 0x40, 0x20) << 1.0;
        QTest::newRow("pure red on white") << QColor(Qt::red) << QColor(Qt::white) << 3.998;
        QTest::newRow("#767676 on white") << QColor(0x76, 0x76, 0x76) << QColor(Qt::white) << 4.54;
    }

    void contrastRatioFollowsTheDefinition() {
        QFETCH(QColor, a);
        QFETCH(QColor, b);
        QFETCH(double, ratio);
        QVERIFY2(std::abs(ContrastRatio(a, b) - ratio) < 0.01, qPrintable(QString::number(ContrastRatio(a, b))));
        QVERIFY2(std::abs(ContrastRatio(b, a) - ratio) < 0.01, "the order of the colours does not matter");
    }

    void readableKeepsAColourThatIsAlreadyReadable() {
        QCOMPARE(Readable(QColor(Qt::black), QColor(Qt::white)), QColor(Qt::black));
        const QColor red = Readable(QColor(Qt::red), QColor(0xf0, 0xff, 0xff));
        QVERIFY(red != QColor(Qt::red));  // pure red on the overridden tint is 3.9:1
        QVERIFY(ContrastRatio(red, QColor(0xf0, 0xff, 0xff)) >= 4.5);
        QVERIFY(ContrastRatio(red, QColor(0xf0, 0xff, 0xff)) < 5.2);  // no darker than needed
    }
};

QTEST_MAIN(PageColoursTest)
#include "page_colours_test.moc"
