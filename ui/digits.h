// The six digits of a window's time: white bold labels on the picture's
// tiles, written one slot at a time as the timer core renders the count, and
// named so that a screen reader reads the time.
#pragma once

#include <array>
#include <string>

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

// Shows one slot of the core's rendering (slot 1 the leftmost digit) in the
// six digits given left to right. Slot 1 comes last: then the whole time is
// known and becomes the window's accessible description, so that assistive
// technology reads it as one text rather than six digits.
void ShowSlot(QWidget* window, const std::array<QLabel*, 6>& leftToRight, int slot, char digit,
              const std::string& timeText);

} // namespace horavel::ui
