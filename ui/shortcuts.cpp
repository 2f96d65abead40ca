// SPDX-FileCopyrightText: 2026 Horavel maintainers
// SPDX-License-Identifier: MIT
#include "shortcuts.h"

#include <QAction>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QWidget>

namespace horavel::ui {
namespace {

// Gives a window's own shortcuts precedence over the line edits inside it. One filter, owned by
// the window, watches the fields and withholds a key press that matches an enabled action before
// the field can claim it as an editing key.
class WindowShortcutFilter : public QObject {
public:
    WindowShortcutFilter(QWidget* window) : QObject(window), window_(window) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ShortcutOverride && window_) {
            const QKeySequence pressed(static_cast<QKeyEvent*>(event)->keyCombination());
            // Looked up at each press, so actions added, changed or disabled later are respected.
            for (const QAction* action : window_->actions()) {
                if (action->isEnabled() && action->shortcut() == pressed) {
                    // Left unaccepted, the override lets the shortcut fire.
                    event->ignore();
                    // True keeps the event from the field, which might accept it and so suppress
                    // the shortcut.
                    return true;
                }
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QWidget> window_;
};

} // namespace

// Covers the fields, at any depth, that exist at the time of the call; ones created afterwards are
// not filtered.
void PreferWindowShortcuts(QWidget* window) {
    auto* filter = new WindowShortcutFilter(window);
    for (QLineEdit* field : window->findChildren<QLineEdit*>())
        field->installEventFilter(filter);
}

} // namespace horavel::ui
