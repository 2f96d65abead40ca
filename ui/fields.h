// SPDX-FileCopyrightText: 2026 Horavel maintainers
// SPDX-License-Identifier: MIT
// The setting fields both programs show: borderless, flat, black on white so
// that they merge with the white boxes of the pictures, each with a spin
// button beside it.
#pragma once

#include <QString>
#include <array>
#include <string>

class QLineEdit;
class QRect;
class QWidget;

namespace horavel::ui {

class SpinButton;

// A field's text as the timer core reads it.
std::string Text(const QLineEdit* field);

QLineEdit* CreateSettingField(QWidget* parent, const QRect& geometry, const QString& text,
                              int pixelHeight);

// A spin button from 0 to maximum at position, bound to field.
SpinButton* CreateSpinFor(QLineEdit* field, const QRect& geometry, int maximum, int position);

// Accessible names for the hours, minutes and seconds fields with their spin
// buttons.
void NameTimeFields(const std::array<QLineEdit*, 3>& hoursMinutesSeconds,
                    const std::array<SpinButton*, 3>& spins);

} // namespace horavel::ui
