// SPDX-FileCopyrightText: 2026 Horavel maintainers
// SPDX-License-Identifier: MIT
// What a screen reader sees of a spin button: a spin button with its value,
// its range and its step, which it can step up and down as the arrows do.
#pragma once

#include <QAccessibleWidget>

namespace horavel::ui {

class SpinButton;

class SpinButtonAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit SpinButtonAccessible(SpinButton* spin);

    QString text(QAccessible::Text kind) const override;
    void* interface_cast(QAccessible::InterfaceType kind) override;

    // QAccessibleValueInterface
    QVariant currentValue() const override;
    void setCurrentValue(const QVariant& value) override;
    QVariant maximumValue() const override;
    QVariant minimumValue() const override;
    QVariant minimumStepSize() const override;

    // QAccessibleActionInterface
    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;

private:
    SpinButton* spin() const;
    // Hidden or disabled arrows take no input from assistive technology either.
    bool acceptsInput() const;
};

} // namespace horavel::ui
