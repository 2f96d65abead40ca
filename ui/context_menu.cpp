// SPDX-FileCopyrightText: 2026 Horavel maintainers
// SPDX-License-Identifier: MIT
#include "context_menu.h"

#include "shortcuts.h"

#include <QContextMenuEvent>
#include <QKeyEvent>

namespace horavel::ui {
namespace {

// Shift+F10, the Menu key, or the keyboard context-menu event that a
// platform makes of them.
bool AsksForMenuFromKeyboard(const QEvent* event) {
    switch (event->type()) {
    case QEvent::ContextMenu:
        return static_cast<const QContextMenuEvent*>(event)->reason() ==
               QContextMenuEvent::Keyboard;
    case QEvent::KeyPress: {
        const QKeyCombination pressed = static_cast<const QKeyEvent*>(event)->keyCombination();
        return pressed == QKeyCombination(Qt::ShiftModifier, Qt::Key_F10) ||
               pressed == QKeyCombination(Qt::Key_Menu);
    }
    default:
        return false;
    }
}

// Under the element that has the focus, or at the window's top-left corner
// when the window itself has it.
QPoint KeyboardMenuPlace(const QWidget* window) {
    const QWidget* focus = window->focusWidget();
    if (focus && focus != window && focus->isVisible())
        return focus->mapToGlobal(QPoint(0, focus->height()));
    return window->mapToGlobal(QPoint(0, 0));
}

// Opens the window's menu for Shift+F10 and the Menu key on the window and
// on every element in it. A focused field would otherwise take the keyboard
// context-menu event that the platform makes of the Menu key (and on Windows
// of Shift+F10) and open its own editing menu; the right mouse button still
// reaches the field.
class KeyboardMenu : public QObject {
public:
    KeyboardMenu(QWidget* window, QMenu* menu) : QObject(menu), window_(window), menu_(menu) {
        window->installEventFilter(this);
        for (QWidget* element : window->findChildren<QWidget*>()) {
            if (!qobject_cast<QMenu*>(element))
                element->installEventFilter(this);
        }
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!AsksForMenuFromKeyboard(event))
            return QObject::eventFilter(watched, event);
        // The Menu key comes as a key press and as a context-menu event; the
        // second finds the menu open.
        if (!menu_->isVisible()) {
            menu_->popup(KeyboardMenuPlace(window_));
            // The first item is ready for Enter, and a screen reader names it.
            for (QAction* action : menu_->actions()) {
                if (!action->isSeparator() && action->isVisible() && action->isEnabled()) {
                    menu_->setActiveAction(action);
                    break;
                }
            }
        }
        event->accept();
        return true;
    }

private:
    QWidget* window_;
    QMenu* menu_;
};

} // namespace

QMenu* CreateContextMenu(QWidget* window) {
    auto* menu = new QMenu(window);
    new KeyboardMenu(window, menu);
    menu->setAccessibleName(QStringLiteral("菜单"));
    window->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(window, &QWidget::customContextMenuRequested, menu,
                     [window, menu](const QPoint& at) { menu->popup(window->mapToGlobal(at)); });
    PreferWindowShortcuts(window);
    return menu;
}

} // namespace horavel::ui
