// SPDX-FileCopyrightText: 2026 Horavel maintainers
// SPDX-License-Identifier: MIT
// The six digits of a window's time: white bold labels on the picture's
// tiles, written one slot at a time as the timer core renders the count, and
// named so that a screen reader reads the time.
#pragma once

#include "digit_sink.h"

#include <array>
#include <string_view>

class QLabel;
class QRect;
class QWidget;

namespace horavel::ui {

// A fixed-size, transparent, one-line label showing "0" in white bold Hei,
// centred across its box and placed at its top.
QLabel* CreateDigitLabel(QWidget* parent, const QRect& geometry, int pixelHeight);

// Sets a digit label's text, leaving it alone (and unpainted) when it is the
// same; a named digit's accessible name follows its text.
void ShowDigit(QLabel* label, char digit);

// Accessible names for the six digits, given left to right: each its slot
// followed by the digit it shows. A screen reader meets them in this order,
// whatever order they were made and are drawn in.
void NameDigits(const std::array<QLabel*, 6>& leftToRight);

// The timer core's sink for a window's six digits: each slot is written as
// it comes, and the finished time becomes the window's accessible
// description, so that assistive technology reads it as one text rather than
// six digits, whatever order the slots were written in.
class DigitDisplay : public DigitSink {
public:
    // The six digits given left to right, named for screen readers, and the
    // window that carries the description.
    void Attach(QWidget* window, const std::array<QLabel*, 6>& leftToRight);

    void ShowSlot(int slot, char digit) override;
    void ShowTime(std::string_view timeText) override;

private:
    QWidget* window_ = nullptr;
    std::array<QLabel*, 6> leftToRight_{};
};

} // namespace horavel::ui
