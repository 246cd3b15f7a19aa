/*
 * Provides one proxy style for the whole program. It lets the desktop style draw check box and
 * radio button indicators, then strokes a frame over them in the current box colour. It wraps the
 * application's style when the factory knows that style's name, and Fusion otherwise.
 */
#include "display/box_frame_style.h"

#include "display/page_colours.h"

#include <QApplication>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>

namespace tlw::gui {

namespace {

class BoxFrameStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        if (element != PE_IndicatorCheckBox && element != PE_IndicatorRadioButton) return;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, true);
        // The colour is read at every paint, so a later SetCurrentPageColours shows on the next
        // repaint without a new style.
        painter->setPen(QPen(CurrentPageColours().boxBorder, 1.2));
        painter->setBrush(Qt::NoBrush);
        // The 0.6 inset is half the 1.2 pen width, which keeps the antialiased stroke inside the
        // option's rectangle.
        const QRectF r = QRectF(option->rect).adjusted(0.6, 0.6, -0.6, -0.6);
        if (element == PE_IndicatorRadioButton) painter->drawEllipse(r);
        else painter->drawRect(r);
        painter->restore();
    }
};

} // namespace

QStyle* FramedBoxStyle() {
    static QPointer<QStyle> style;
    // QPointer turns null once the style object is destroyed, so the next call builds a fresh one.
    if (!style) {
        QString key = QApplication::style() ? QApplication::style()->name() : QString();
        if (!QStyleFactory::keys().contains(key, Qt::CaseInsensitive)) key = "Fusion";
        style = new BoxFrameStyle(QStyleFactory::create(key));
        style->setParent(qApp);
    }
    return style;
}

} // namespace tlw::gui
