// SPDX-FileCopyrightText: 2026 Horavel maintainers
// SPDX-License-Identifier: MIT
#include "spin_button_accessible.h"

#include "spin_button.h"

#include <algorithm>
#include <cmath>

namespace horavel::ui {

// Presents a SpinButton to assistive technology as a spin box with a value, a range and two
// actions. Reads go straight to the widget, so a number just typed in its field is reported at
// once. Writes pass acceptsInput first and then go through stepBy, so they clamp, rewrite the
// field and notify just as the arrows do.
SpinButtonAccessible::SpinButtonAccessible(SpinButton* spin)
    : QAccessibleWidget(spin, QAccessible::SpinBox) {}

SpinButton* SpinButtonAccessible::spin() const {
    return static_cast<SpinButton*>(widget());
}

bool SpinButtonAccessible::acceptsInput() const {
    return spin()->isVisible() && spin()->isEnabled();
}

QString SpinButtonAccessible::text(QAccessible::Text kind) const {
    if (kind == QAccessible::Value)
        return QString::number(spin()->value());
    return QAccessibleWidget::text(kind);
}

void* SpinButtonAccessible::interface_cast(QAccessible::InterfaceType kind) {
    if (kind == QAccessible::ValueInterface)
        return static_cast<QAccessibleValueInterface*>(this);
    return QAccessibleWidget::interface_cast(kind);
}

QVariant SpinButtonAccessible::currentValue() const {
    return spin()->value();
}

void SpinButtonAccessible::setCurrentValue(const QVariant& value) {
    bool ok = false;
    const double wanted = value.toDouble(&ok);
    // NaN would pass through the clamp unchanged, and converting it to int is undefined.
    if (!ok || std::isnan(wanted) || !acceptsInput())
        return;
    // Clamped first so that a huge or fractional value becomes a whole step.
    const int target =
        static_cast<int>(std::clamp(wanted, double(spin()->minimum()), double(spin()->maximum())));
    // stepBy counts from value(), so the difference must too: with 30 in the field and 12.7
    // wanted, the target is 12 and the step -18.
    spin()->stepBy(target - spin()->value());
}

QVariant SpinButtonAccessible::maximumValue() const {
    return spin()->maximum();
}

QVariant SpinButtonAccessible::minimumValue() const {
    return spin()->minimum();
}

QVariant SpinButtonAccessible::minimumStepSize() const {
    return 1;
}

QStringList SpinButtonAccessible::actionNames() const {
    return {increaseAction(), decreaseAction()};
}

void SpinButtonAccessible::doAction(const QString& actionName) {
    if (!acceptsInput())
        return;
    if (actionName == increaseAction())
        spin()->stepBy(1);
    else if (actionName == decreaseAction())
        spin()->stepBy(-1);
}

} // namespace horavel::ui
