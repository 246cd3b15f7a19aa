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
