// Pasting into a multi-line box only when the clipboard offers text. The text control of
// the toolkit release the program is built with can crash on a paste from an empty
// clipboard (no owner, or no format offered), so every paste key, the middle button's paste
// of the selection and the context menu's Paste look at the offered formats first and do
// nothing when there is no text among them. Alt+letter never types into the box: it is left
// to the menus and the labels' mnemonics.
#pragma once

#include <QObject>

class QPlainTextEdit;

namespace tlw::gui {

// True when the clipboard (or, with `selection`, the X11 selection) offers text.
bool ClipboardOffersText(bool selection = false);

// Guards `edit` for as long as it lives. Pastes refused so far are counted in the edit's
// property "refusedPastes" (for the tests).
void GuardPaste(QPlainTextEdit* edit);

class PasteGuard : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace tlw::gui
