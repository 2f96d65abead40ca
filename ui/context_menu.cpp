#include "context_menu.h"

#include "shortcuts.h"

namespace horavel::ui {

QMenu* CreateContextMenu(QWidget* window) {
    auto* menu = new QMenu(window);
    menu->setAccessibleName(QStringLiteral("菜单"));
    window->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(window, &QWidget::customContextMenuRequested, menu,
                     [window, menu](const QPoint& at) { menu->popup(window->mapToGlobal(at)); });
    PreferWindowShortcuts(window);
    return menu;
}

} // namespace horavel::ui
