/*
 * Derives every page colour from a desktop palette and turns it into the program's style sheet, a
 * placeholder palette and recoloured icons. PageColoursFor sorts the palette into light,
 * high-contrast or dark by WCAG luminance and sets the grounds first. It then passes each text and
 * frame colour through Readable against those grounds, so the grounds must be set before the
 * colours measured on them. The result is kept as the current colours, which painting code reads
 * through CurrentPageColours until SetCurrentPageColours replaces them.
 */
#include "display/page_colours.h"

#include <QImage>
#include <QPixmap>

#include <algorithm>
#include <cmath>

namespace tlw::gui {

namespace {

double Linear(double channel) {
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

// Relative luminance, from 0 for black to 1 for white, with green weighing most. A grey of 0.5 on
// every channel gives about 0.214, just above the 0.18 line that splits light grounds from dark.
double Luminance(const QColor& c) {
    const QColor rgb = c.toRgb();
    return 0.2126 * Linear(rgb.redF()) + 0.7152 * Linear(rgb.greenF()) + 0.0722 * Linear(rgb.blueF());
}

// `a` moved the fraction `t` of the way to `b`.
QColor Mix(const QColor& a, const QColor& b, double t) {
    // The mix is linear in the encoded channel values, not in linear light. A t of 0 gives a and 1
    // gives b, and the result is opaque.
    const QColor x = a.toRgb(), y = b.toRgb();
    auto at = [t](double p, double q) { return p + (q - p) * t; };
    return QColor::fromRgbF(static_cast<float>(at(x.redF(), y.redF())), static_cast<float>(at(x.greenF(), y.greenF())),
                            static_cast<float>(at(x.blueF(), y.blueF())));
}

// #rrggbb with no alpha, the form the style sheet's colour values take.
QString Css(const QColor& c) { return c.name(QColor::HexRgb); }

// The starting colours come from a palette built on one light grey button colour, and stay until
// SetCurrentPageColours replaces them.
PageColours current = PageColoursFor(QPalette(QColor(0xef, 0xef, 0xef)));

} // namespace

// Black on white gives (1 + 0.05) / (0 + 0.05) = 21, and equal colours give 1. The order of the
// arguments does not matter.
double ContrastRatio(const QColor& a, const QColor& b) {
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// On a ground brighter than 0.18 luminance the colour moves toward black, otherwise toward white.
// It moves in 40 even mixes, and the first mix that meets the ratio is returned. When none does,
// pure black or white is returned.
QColor Readable(const QColor& wanted, const QColor& background, double ratio) {
    if (ContrastRatio(wanted, background) >= ratio) return wanted.toRgb();
    const QColor toward = Luminance(background) > 0.18 ? QColor(Qt::black) : QColor(Qt::white);
    for (int step = 1; step <= 40; ++step) {
        const QColor c = Mix(wanted, toward, step / 40.0);
        if (ContrastRatio(c, background) >= ratio) return c;
    }
    return toward;
}

// Uses the same 0.18 line that Readable uses to choose between darkening and lightening.
bool IsDark(const QPalette& palette) { return Luminance(palette.color(QPalette::Base)) < 0.18; }

// Both text pairs must reach 15:1. In addition, the base must be pure black or white, or the same
// as the window colour.
bool IsHighContrast(const QPalette& palette) {
    return ContrastRatio(palette.color(QPalette::Text), palette.color(QPalette::Base)) >= 15.0 &&
           ContrastRatio(palette.color(QPalette::WindowText), palette.color(QPalette::Window)) >= 15.0 &&
           (palette.color(QPalette::Base).toRgb() == QColor(Qt::black) || palette.color(QPalette::Base).toRgb() == QColor(Qt::white) ||
            palette.color(QPalette::Window).toRgb() == palette.color(QPalette::Base).toRgb());
}

PageColours PageColoursFor(const QPalette& palette) {
    PageColours c;
    const QColor base = palette.color(QPalette::Base).toRgb();
    const QColor text = palette.color(QPalette::Text).toRgb();
    const bool dark = IsDark(palette);
    const bool high = IsHighContrast(palette);
    if (!dark && !high) {
        // The paper-like page of a light desktop: white, the calculated fields tinted.
        c.page = QColor(Qt::white);
        c.field = base;
        c.readOnly = QColor(0xff, 0xf8, 0xdc);
        c.overrideable = QColor(0xfd, 0xfd, 0xf6);
        c.overridden = QColor(0xf0, 0xff, 0xff);
        c.errorBase = QColor(0xfd, 0xec, 0xea);
        c.reportBar = QColor(0xff, 0xf4, 0xce);
        c.reportBorder = QColor(0xd9, 0xb4, 0x4a);
        c.lightToolbars = true;
    } else if (high) {
        // High contrast: no tints; every field on the scheme's own ground.
        c.page = base;
        // Every ground equals base here, so an overridden field differs from a calculated one only
        // by its text colour.
        c.field = c.readOnly = c.overrideable = c.overridden = c.errorBase = c.reportBar = base;
        c.reportBorder = text;
    } else {
        // A dark desktop: the page on the scheme's ground, the tints faint.
        c.page = base;
        c.field = base;
        // On a base of #202020 a 0.12 mix toward #ffd860 gives about (59, 54, 40): red 32 + (255 −
        // 32) × 0.12 ≈ 59.
        c.readOnly = Mix(base, QColor(0xff, 0xd8, 0x60), 0.12);
        c.overrideable = Mix(base, QColor(Qt::white), 0.04);
        c.overridden = Mix(base, QColor(0x60, 0xe0, 0xff), 0.10);
        c.errorBase = Mix(base, QColor(0xff, 0x40, 0x40), 0.18);
        c.reportBar = Mix(base, QColor(0xff, 0xd8, 0x60), 0.20);
        c.reportBorder = Mix(base, QColor(0xff, 0xd8, 0x60), 0.5);
    }
    // Each step starts from the previous result, so the colour is adjusted once per ground in the
    // listed order. The report bar is not among these grounds.
    auto readableOnAll = [&](const QColor& wanted) {
        QColor r = wanted;
        for (const QColor& ground : {c.page, c.field, c.readOnly, c.overrideable, c.overridden, c.errorBase}) r = Readable(r, ground);
        return r;
    };
    // On a light desktop the text is black whatever the palette's Text colour is.
    c.text = readableOnAll(dark || high ? text : QColor(Qt::black));
    c.label = Readable(dark || high ? palette.color(QPalette::WindowText) : QColor(Qt::black), c.page);
    c.muted = Readable(Mix(c.label, c.page, 0.3), c.page);
    c.calculatedText = readableOnAll(dark || high ? text : QColor(Qt::black));
    // Pure red on white is only about 4.0:1. Against the white page alone, Readable reaches 4.5 at
    // its third step, about (236, 0, 0).
    c.overriddenText = readableOnAll(QColor(0xff, 0, 0));
    c.reportText = Readable(dark || high ? text : QColor(0x3b, 0x2f, 0x00), c.reportBar);
    // The focus frame and the error frame stand against the page and the fields (3:1 for
    // what is not text).
    const QColor highlight = palette.color(QPalette::Highlight).toRgb();
    // In high contrast the focus frame is the palette's text colour unchanged. Otherwise the
    // highlight is brought to 3:1 against the page only.
    c.focus = high ? text : Readable(highlight, c.page, 3.0);
    c.errorBorder = Readable(QColor(0xc0, 0x39, 0x2b), c.page, 3.0);
    // The frames of fields and boxes: the scheme's mid tone, brought to 3:1 against the page
    // and every field ground.
    auto visibleOnAll = [&](const QColor& wanted) {
        QColor r = wanted;
        // The second round checks a change made for a late ground again against the earlier ones.
        for (int round = 0; round < 2; ++round)
            for (const QColor& ground : {c.page, c.field, c.readOnly, c.overrideable, c.overridden}) r = Readable(r, ground, 3.0);
        return r;
    };
    // Starts 45% of the way from the page colour to the label colour, a mid tone, before being
    // brought to 3:1.
    c.fieldBorder = high ? text : visibleOnAll(Mix(c.page, c.label, 0.45));
    c.boxBorder = c.fieldBorder;
    // Damaged rows and placeholders are measured against the palette's Base, the ground of lists
    // and edits, not against the page.
    c.damagedText = Readable(dark ? QColor(0xff, 0x70, 0x70) : QColor(160, 0, 0), base);
    c.placeholder = Readable(Mix(text, base, 0.4), base);
    c.icon = Readable(palette.color(QPalette::ButtonText).toRgb(), palette.color(QPalette::Window).toRgb(), 3.0);
    return c;
}

// Rules keyed on dynamic properties (styleLookup, muted, conversionError) apply to a widget only
// as of its last polish. Changing such a property therefore needs an unpolish and polish, as
// SetStyle does.
QString PageStyleSheet(const PageColours& c) {
    QString s;
    s += QString("#pnlMainForm { background: %1; }\n").arg(Css(c.page));
    s += QString("#pnlMainForm QLabel, #pnlMainForm QGroupBox { color: %1; }\n").arg(Css(c.label));
    s += QString("#pnlMainForm QLabel[muted=\"true\"] { color: %1; }\n").arg(Css(c.muted));
    // Boxes the program fills show what the forms will print: not greyed out.
    s += QString("#pnlMainForm QCheckBox:disabled, #pnlMainForm QRadioButton:disabled { color: %1; }\n").arg(Css(c.label));
    // The read-only and overrideable kinds share calculatedText; only the overridden kind takes
    // overriddenText.
    s += QString("QLineEdit[styleLookup=\"EDITREADONLY\"], QPlainTextEdit[styleLookup=\"MEMOREADONLY\"] { background: %1; color: %2; }\n")
             .arg(Css(c.readOnly), Css(c.calculatedText));
    s += QString("QLineEdit[styleLookup=\"EDITOVERRIDEABLE\"], QPlainTextEdit[styleLookup=\"MEMOOVERRIDEABLE\"] { background: %1; color: %2; }\n")
             .arg(Css(c.overrideable), Css(c.calculatedText));
    s += QString("QLineEdit[styleLookup=\"EDITOVERRIDDEN\"], QPlainTextEdit[styleLookup=\"MEMOOVERRIDDEN\"] { background: %1; color: %2; }\n")
             .arg(Css(c.overridden), Css(c.overriddenText));
    s += QString("QCheckBox[styleLookup=\"CHECKBOXOVERRIDDEN\"] { color: %1; }\n").arg(Css(c.overriddenText));
    // Every field of the page shows its frame, the empty ones too.
    s += QString("#pnlMainForm QLineEdit, #pnlMainForm QPlainTextEdit { border: 1px solid %1; }\n").arg(Css(c.fieldBorder));
    // The focused field wears a frame of two pixels in every colour scheme.
    s += QString("#pnlMainForm QLineEdit:focus, #pnlMainForm QPlainTextEdit:focus { border: 2px solid %1; }\n").arg(Css(c.focus));
    s += QString("#pnlMainForm QCheckBox:focus, #pnlMainForm QRadioButton:focus { border: 2px solid %1; }\n").arg(Css(c.focus));
    // Outside the page too: a list, tree or table, a memo and a slider with the focus are
    // framed, so the keyboard's place shows (their selected rows look alike with and without it).
    s += QString("QAbstractItemView:focus, QPlainTextEdit:focus, QTextEdit:focus { border: 2px solid %1; }\n").arg(Css(c.focus));
    s += QString("QSlider:focus { border: 2px solid %1; border-radius: 3px; }\n").arg(Css(c.focus));
    // The #pnlMainForm form outweighs the page's 1px field border rule by its added attribute. It
    // also ties with the :focus rule in weight and wins by coming later, so a field in error keeps
    // its error frame while focused.
    s += QString("QLineEdit[conversionError=\"true\"], QPlainTextEdit[conversionError=\"true\"], "
                 "#pnlMainForm QLineEdit[conversionError=\"true\"], #pnlMainForm QPlainTextEdit[conversionError=\"true\"] "
                 "{ border: 2px solid %1; background: %2; }\n")
             .arg(Css(c.errorBorder), Css(c.errorBase));
    s += "#lblPageOfCopies { font-weight: bold; padding: 0 8px; }\n";
    // A fixed light gradient and fixed hover colours, set only for a light desktop; elsewhere the
    // toolbars keep the style's own ground.
    if (c.lightToolbars) {
        s += "#pnlToolBar, #pnlCaptionButtonBar { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #f7f9fb, stop:1 #dde4ec); }\n"
             "#pnlToolBar QToolButton:hover { border-color: #2a9d8f; background: #d8f3ef; }\n"
             "#pnlCaptionButtonBar QToolButton { color: #1a1a1a; }\n"
             "#pnlCaptionButtonBar QToolButton:hover { color: #1f7a6f; text-decoration: underline; }\n";
    }
    s += "#pnlToolBar QToolButton { border: 1px solid transparent; border-radius: 4px; padding: 2px; }\n"
         "#pnlCaptionButtonBar QToolButton { border: none; padding: 0 4px; font-size: 11px; }\n";
    s += QString("#ReportBar { background: %1; border-top: 1px solid %2; }\n").arg(Css(c.reportBar), Css(c.reportBorder));
    s += QString("#ReportBarText { color: %1; }\n").arg(Css(c.reportText));
    return s;
}

// The icon is returned unchanged when it is null, when it is fully transparent, or when its mean
// colour already stands 3:1 against the ground. It is also kept when under 90% of its cover lies
// near that mean. Otherwise every size and both modes are redrawn in one colour, keeping each
// pixel's alpha.
QIcon ReadableIcon(const QIcon& icon, const QColor& ground, const QColor& colour) {
    if (icon.isNull()) return icon;
    // An icon that lists no sizes is redrawn at 26x26 only.
    const QList<QSize> sizes = icon.availableSizes().isEmpty() ? QList<QSize>{QSize(26, 26)} : icon.availableSizes();
    // The icon's own colour: the mean of its opaque pixels, weighted by their cover.
    const QImage probe = icon.pixmap(QSize(26, 26)).toImage().convertToFormat(QImage::Format_ARGB32);
    double r = 0, g = 0, b = 0, weight = 0;
    for (int y = 0; y < probe.height(); ++y)
        for (int x = 0; x < probe.width(); ++x) {
            const QColor p = QColor::fromRgba(probe.pixel(x, y));
            const double a = p.alphaF();
            r += p.redF() * a;
            g += p.greenF() * a;
            b += p.blueF() * a;
            weight += a;
        }
    // A fully transparent probe has no colour to judge.
    if (weight <= 0) return icon;
    const QColor mean = QColor::fromRgbF(static_cast<float>(r / weight), static_cast<float>(g / weight), static_cast<float>(b / weight));
    if (ContrastRatio(mean, ground) >= 3.0) return icon;
    // Only a one-coloured icon is redrawn: one drawn in several colours (a white page with its
    // own dark outline, a printer) carries its contrast within itself and keeps its look.
    double near = 0;
    for (int y = 0; y < probe.height(); ++y)
        for (int x = 0; x < probe.width(); ++x) {
            const QColor p = QColor::fromRgba(probe.pixel(x, y));
            const double apart = std::max({std::abs(p.redF() - mean.redF()), std::abs(p.greenF() - mean.greenF()),
                                           std::abs(p.blueF() - mean.blueF())});
            // Cover, not pixel count: a half-transparent pixel within 0.15 of the mean on every
            // channel adds half.
            if (apart <= 0.15) near += p.alphaF();
        }
    if (near < 0.9 * weight) return icon;
    QIcon out;
    for (const QSize& size : sizes) {
        for (QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled}) {
            QImage image = icon.pixmap(size, mode).toImage().convertToFormat(QImage::Format_ARGB32);
            // The disabled pixmap takes the colour halfway to the ground, so it reads as dimmed.
            const QColor tint = mode == QIcon::Disabled ? Mix(colour, ground, 0.5) : colour;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) {
                    const int alpha = qAlpha(image.pixel(x, y));
                    // Only the alpha is kept and every pixel's colour is replaced, so antialiased
                    // edges stay smooth in the new colour.
                    image.setPixel(x, y, qRgba(tint.red(), tint.green(), tint.blue(), alpha));
                }
            out.addPixmap(QPixmap::fromImage(image), mode);
        }
    }
    return out;
}

QPalette WithReadablePlaceholder(QPalette palette, const PageColours& colours) {
    // The Disabled group keeps the palette's own placeholder colour.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        palette.setColor(group, QPalette::PlaceholderText, colours.placeholder);
    return palette;
}

const PageColours& CurrentPageColours() { return current; }
// Only the stored values change here. The style sheet is neither rebuilt nor reapplied, and
// nothing is repainted.
void SetCurrentPageColours(const PageColours& colours) { current = colours; }

} // namespace tlw::gui
