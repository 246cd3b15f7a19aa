// The colours of the page, chosen from the desktop's palette: the calculated (black) and
// overridden (red) texts, the tints of calculated and overridden fields, the page behind the
// fields, the frame of the focused field and of a field in error. Every text colour keeps a
// contrast of at least 4.5:1 with the background it stands on, in light, dark and
// high-contrast colour schemes alike.
#pragma once

#include <QColor>
#include <QIcon>
#include <QPalette>
#include <QString>

namespace tlw::gui {

struct PageColours {
    QColor page;             // behind the fields and their labels
    QColor label;            // the labels' text
    QColor muted;            // the form number and the notes
    QColor field;            // a field the user types into
    QColor text;             // what the user typed
    QColor readOnly;         // a field the program fills on every pass
    QColor overrideable;     // a calculated field the user may type over
    QColor overridden;       // a calculated field the user typed over
    QColor calculatedText;   // the calculated text ("black")
    QColor overriddenText;   // the text typed over a calculation ("red")
    QColor focus;            // the frame of the focused field
    QColor errorBorder;      // the frame of a field whose text is not understood
    QColor errorBase;
    QColor reportBar;        // the message bar below the page
    QColor reportText;
    QColor reportBorder;
    // What is not text but must be seen (3:1 against the page and the field it frames): the
    // frame of every field, and of a check box's or radio button's box.
    QColor fieldBorder;
    QColor boxBorder;
    // Texts of lists and edits outside the page (4.5:1 against the list's or edit's ground).
    QColor damagedText;      // a row of a file that cannot be read, in a list
    QColor placeholder;      // the grey prompt in an empty edit
    QColor icon;             // the toolbar's one-coloured icons, against the window
    bool lightToolbars = false;  // the toolbars' own light gradient (a light desktop only)
};

// The WCAG contrast ratio of two colours, 1 (same) to 21 (black on white).
double ContrastRatio(const QColor& a, const QColor& b);

// `wanted`, darkened on a light background or lightened on a dark one (its hue kept) until
// its contrast with `background` is at least `ratio`.
QColor Readable(const QColor& wanted, const QColor& background, double ratio = 4.5);

// True for a palette whose windows are dark (light text on dark ground).
bool IsDark(const QPalette& palette);

// True for a palette of very high contrast (black on white, white on black, ...).
bool IsHighContrast(const QPalette& palette);

PageColours PageColoursFor(const QPalette& palette);

// The icon drawn in `colour` where its own colours stand out less than 3:1 against `ground`
// (a black symbol on a dark toolbar); a coloured icon that stands out is kept.
QIcon ReadableIcon(const QIcon& icon, const QColor& ground, const QColor& colour);
// The palette with its placeholder text readable against its base.
QPalette WithReadablePlaceholder(QPalette palette, const PageColours& colours);

// The program's style sheet in those colours.
QString PageStyleSheet(const PageColours& colours);

// The colours in use: those of the application's palette when the style sheet was last set.
const PageColours& CurrentPageColours();
void SetCurrentPageColours(const PageColours& colours);

} // namespace tlw::gui
