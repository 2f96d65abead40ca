// A window's context menu: it opens at the pointer on a right-click that the
// window's children leave to it (the fields keep their own editing menu), and
// from the keyboard with Shift+F10 or the Menu key wherever the focus is on
// the window, a field included. Its items' shortcuts act with the menu closed
// wherever the focus is on the window, a field included.
#pragma once

#include "guard.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>

namespace horavel::ui {

// Call once the window's fields exist, then add the items.
QMenu* CreateContextMenu(QWidget* window);

// Appends an item whose choice (or shortcut) runs handler on form.
template <typename Form>
QAction* AddMenuItem(QMenu* menu, Form* form, const QString& caption, const QKeySequence& shortcut,
                     void (Form::*handler)(QObject*)) {
    QAction* action = menu->addAction(caption);
    action->setShortcut(shortcut);
    action->setShortcutVisibleInContextMenu(true);
    action->setShortcutContext(Qt::WindowShortcut);
    form->addAction(action);
    Bind(action, &QAction::triggered, form, handler);
    return action;
}

} // namespace horavel::ui
