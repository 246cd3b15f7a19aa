#include "display/safe_paste.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>

namespace tlw::gui {

namespace {

bool IsPasteKey(const QKeyEvent* key) {
    if (key->matches(QKeySequence::Paste)) return true;
    // Shift+Insert is the other paste key of the text control on every platform.
    return key->key() == Qt::Key_Insert && (key->modifiers() & ~Qt::KeypadModifier) == Qt::ShiftModifier;
}

// Alt (with or without Shift, never with Ctrl, which some keyboards use for their third
// level) and a key that would type a character.
bool IsAltLetter(const QKeyEvent* key) {
    const Qt::KeyboardModifiers m = key->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    if (m != Qt::AltModifier) return false;
    const QString text = key->text();
    return !text.isEmpty() && text.at(0).isPrint();
}

QPlainTextEdit* EditOf(QObject* watched) {
    if (auto* edit = qobject_cast<QPlainTextEdit*>(watched)) return edit;
    // The middle button arrives at the viewport.
    if (auto* w = qobject_cast<QWidget*>(watched)) return qobject_cast<QPlainTextEdit*>(w->parentWidget());
    return nullptr;
}

void CountRefused(QPlainTextEdit* edit) {
    edit->setProperty("refusedPastes", edit->property("refusedPastes").toInt() + 1);
}

} // namespace

bool ClipboardOffersText(bool selection) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) return false;
    const QClipboard::Mode mode = selection ? QClipboard::Selection : QClipboard::Clipboard;
    if (selection && !clipboard->supportsSelection()) return false;
    const QMimeData* data = clipboard->mimeData(mode);
    if (!data || data->formats().isEmpty() || !data->hasText()) return false;
    return !data->text().isEmpty();
}

void GuardPaste(QPlainTextEdit* edit) {
    if (!edit || edit->property("pasteGuarded").toBool()) return;
    edit->setProperty("pasteGuarded", true);
    auto* guard = new PasteGuard(edit);
    edit->installEventFilter(guard);
    edit->viewport()->installEventFilter(guard);
}

bool PasteGuard::eventFilter(QObject* watched, QEvent* event) {
    QPlainTextEdit* edit = EditOf(watched);
    if (!edit) return false;
    switch (event->type()) {
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (IsAltLetter(key)) {
            // Alt+letter is the menus' and labels' key: offered to the shortcuts first, and
            // never typed into the text when none takes it.
            if (event->type() == QEvent::ShortcutOverride) event->ignore();
            return true;
        }
        if (!IsPasteKey(key) || edit->isReadOnly()) break;
        if (ClipboardOffersText()) break;
        // Taken here, so neither a shortcut nor the text control sees it.
        if (event->type() == QEvent::KeyPress) CountRefused(edit);
        event->accept();
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::MiddleButton || edit->isReadOnly()) break;
        if (ClipboardOffersText(true)) break;
        CountRefused(edit);
        return true;
    }
    default: break;
    }
    return false;
}

} // namespace tlw::gui
