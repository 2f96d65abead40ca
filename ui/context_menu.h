// SPDX-FileCopyrightText: 2026 Horavel maintainers
// SPDX-License-Identifier: MIT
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
#include <tuple>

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

// The commands every window's menu begins with, in the same places and with
// the same shortcuts: 开始计时 (Ctrl+P), 停止计时 (Ctrl+S), a separator, and
// the window's third command on Ctrl+C.
template <typename Form>
std::tuple<QAction*, QAction*, QAction*, QAction*>
AddTimingItems(QMenu* menu, Form* form, void (Form::*start)(QObject*), void (Form::*stop)(QObject*),
               const QString& thirdCaption, void (Form::*third)(QObject*)) {
    QAction* startItem = AddMenuItem(menu, form, QStringLiteral("开始计时(&P)"),
                                     QKeySequence(Qt::CTRL | Qt::Key_P), start);
    QAction* stopItem = AddMenuItem(menu, form, QStringLiteral("停止计时(&S)"),
                                    QKeySequence(Qt::CTRL | Qt::Key_S), stop);
    QAction* separator = menu->addSeparator();
    QAction* thirdItem =
        AddMenuItem(menu, form, thirdCaption, QKeySequence(Qt::CTRL | Qt::Key_C), third);
    return {startItem, stopItem, separator, thirdItem};
}

} // namespace horavel::ui
