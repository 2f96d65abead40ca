// SPDX-FileCopyrightText: 2026 Horavel maintainers
// SPDX-License-Identifier: MIT
#include "accessibility.h"

#include "read_only_field_accessible.h"
#include "spin_button.h"
#include "spin_button_accessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLineEdit>
#include <QWidget>
#include <algorithm>
#include <vector>

namespace horavel::ui {
namespace {

constexpr char kNotificationProperty[] = "horavelNotification";
constexpr char kOrdersChildrenProperty[] = "horavelOrdersChildren";
constexpr char kReadingPlaceProperty[] = "horavelReadingPlace";

// A widget's place in its parent's reading order, or -1 when it has none.
int ReadingPlace(const QAccessibleInterface* child) {
    const QObject* object = child ? child->object() : nullptr;
    const QVariant place = object ? object->property(kReadingPlaceProperty) : QVariant();
    return place.isValid() ? place.toInt() : -1;
}

// A plain widget whose children that have a reading place come in that order.
class ReadingOrderAccessible : public QAccessibleWidget {
public:
    using QAccessibleWidget::QAccessibleWidget;

    QAccessibleInterface* child(int index) const override {
        const std::vector<QAccessibleInterface*> children = ordered();
        return index >= 0 && index < int(children.size()) ? children[index] : nullptr;
    }

    // Matches by the underlying object, not by interface pointer; a null child matches nothing and
    // gives -1.
    int indexOfChild(const QAccessibleInterface* child) const override {
        const std::vector<QAccessibleInterface*> children = ordered();
        const auto found =
            std::find_if(children.begin(), children.end(), [child](const QAccessibleInterface* c) {
                return c && child && c->object() == child->object();
            });
        return found == children.end() ? -1 : int(found - children.begin());
    }

private:
    // Only the slots held by placed children are refilled; the others stay put. With children A,
    // B, C, D where C has place 0 and A place 1, slots 0 and 2 are collected and the result is C,
    // B, A, D.
    std::vector<QAccessibleInterface*> ordered() const {
        std::vector<QAccessibleInterface*> children;
        // The base class is named explicitly because the child() override calls ordered() and
        // would recurse without end.
        for (int i = 0; i < QAccessibleWidget::childCount(); ++i)
            children.push_back(QAccessibleWidget::child(i));
        std::vector<std::size_t> places;
        std::vector<QAccessibleInterface*> placed;
        for (std::size_t i = 0; i < children.size(); ++i) {
            if (ReadingPlace(children[i]) >= 0) {
                places.push_back(i);
                placed.push_back(children[i]);
            }
        }
        // Children with equal places, as when two groups under one parent are each numbered from
        // 0, keep their original relative order.
        std::stable_sort(placed.begin(), placed.end(),
                         [](const QAccessibleInterface* a, const QAccessibleInterface* b) {
                             return ReadingPlace(a) < ReadingPlace(b);
                         });
        for (std::size_t i = 0; i < places.size(); ++i)
            children[places[i]] = placed[i];
        return children;
    }
};

QAccessibleInterface* CreateAccessible(const QString& className, QObject* object) {
    if (!object || !object->isWidgetType())
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    if (className == QLatin1String(SpinButton::staticMetaObject.className()))
        return new SpinButtonAccessible(static_cast<SpinButton*>(widget));
    if (widget->property(kNotificationProperty).toBool())
        return new QAccessibleWidget(widget, QAccessible::Notification);
    if (auto* field = qobject_cast<QLineEdit*>(widget); field && field->isReadOnly())
        return new ReadOnlyFieldAccessible(field);
    if (widget->property(kOrdersChildrenProperty).toBool())
        return new ReadingOrderAccessible(widget);
    return nullptr;
}

// An interface made before a widget was marked (setting a name or a text can
// make one) keeps its old kind; dropping it lets the next query make the
// right one.
template <typename Fits> void DropInterfaceUnless(QObject* object, Fits fits) {
    // The query builds an interface if none exists yet; with the mark already set, that one
    // normally fits and stays.
    if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(object);
        made && !fits(made))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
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
    widget->setProperty(kNotificationProperty, true);
    DropInterfaceUnless(widget, [](QAccessibleInterface* made) {
        return made->role() == QAccessible::Notification;
    });
}

void MakeReadOnly(QLineEdit* field) {
    field->setReadOnly(true);
    DropInterfaceUnless(field, [](QAccessibleInterface* made) {
        return dynamic_cast<ReadOnlyFieldAccessible*>(made) != nullptr;
    });
}

void ReadInOrder(std::span<QWidget* const> order) {
    if (order.empty())
        return;
    for (std::size_t place = 0; place < order.size(); ++place)
        order[place]->setProperty(kReadingPlaceProperty, int(place));
    QWidget* parent = order.front()->parentWidget();
    parent->setProperty(kOrdersChildrenProperty, true);
    DropInterfaceUnless(parent, [](QAccessibleInterface* made) {
        return dynamic_cast<ReadingOrderAccessible*>(made) != nullptr;
    });
}

} // namespace horavel::ui
