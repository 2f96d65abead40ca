#include "accessibility.h"

#include "spin_button.h"
#include "spin_button_accessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QWidget>

namespace horavel::ui {
namespace {

constexpr char NotificationProperty[] = "horavelNotification";

QAccessibleInterface* CreateAccessible(const QString& className, QObject* object) {
    if (!object || !object->isWidgetType())
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    if (className == QLatin1String(SpinButton::staticMetaObject.className()))
        return new SpinButtonAccessible(static_cast<SpinButton*>(widget));
    if (widget->property(NotificationProperty).toBool())
        return new QAccessibleWidget(widget, QAccessible::Notification);
    return nullptr;
}

} // namespace

void InstallAccessibleFactory() {
    static const bool installed = [] {
        QAccessible::installFactory(&CreateAccessible);
        return true;
    }();
    (void)installed;
}

void ExposeAsNotification(QWidget* widget) {
    InstallAccessibleFactory();
    widget->setProperty(NotificationProperty, true);
    // An interface made before the mark (setting a name can make one) keeps
    // its old role; dropping it lets the next query make the right one.
    if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(widget);
        made && made->role() != QAccessible::Notification)
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

} // namespace horavel::ui
