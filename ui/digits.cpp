// SPDX-FileCopyrightText: 2026 Horavel maintainers
// SPDX-License-Identifier: MIT
#include "digits.h"

#include "accessibility.h"
#include "fonts.h"

#include <QLabel>
#include <QWidget>

#include <algorithm>

namespace horavel::ui {
namespace {

constexpr char kSlotNameProperty[] = "horavelSlotName";

// A digit is read as its slot and the digit it shows ("小时十位 0"), so that
// reviewing the window reads the time. Changing the name tells a screen
// reader that this one digit has changed.
void NameDigit(QLabel* label) {
    const QString slot = label->property(kSlotNameProperty).toString();
    if (!slot.isEmpty())
        label->setAccessibleName(slot + QLatin1Char(' ') + label->text());
}

} // namespace

QLabel* CreateDigitLabel(QWidget* parent, const QRect& geometry, int pixelHeight) {
    auto* label = new QLabel(QStringLiteral("0"), parent);
    label->setGeometry(geometry);
    label->setFont(HeiFont(pixelHeight, true));
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    QPalette colours = label->palette();
    colours.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(colours);
    label->setAutoFillBackground(false);
    return label;
}

void ShowDigit(QLabel* label, char digit) {
    const QString text(QChar::fromLatin1(digit));
    if (label->text() != text) {
        label->setText(text);
        NameDigit(label);
    }
}

void NameDigits(const std::array<QLabel*, 6>& leftToRight) {
    static const char* const names[] = {"小时十位", "小时个位", "分钟十位",
                                        "分钟个位", "秒十位",   "秒个位"};
    for (std::size_t i = 0; i < leftToRight.size(); ++i) {
        leftToRight[i]->setProperty(kSlotNameProperty, QString::fromUtf8(names[i]));
        NameDigit(leftToRight[i]);
    }
    // The labels may be made and drawn in any order; they are read as they stand.
    std::array<QWidget*, 6> reading{};
    std::copy(leftToRight.begin(), leftToRight.end(), reading.begin());
    ReadInOrder(reading);
}

void DigitDisplay::Attach(QWidget* window, const std::array<QLabel*, 6>& leftToRight) {
    window_ = window;
    leftToRight_ = leftToRight;
    NameDigits(leftToRight);
}

void DigitDisplay::ShowSlot(int slot, char digit) {
    // Only the digits that changed are redrawn.
    ShowDigit(leftToRight_[static_cast<std::size_t>(slot - 1)], digit);
}

void DigitDisplay::ShowTime(std::string_view timeText) {
    window_->setAccessibleDescription(
        QString::fromUtf8(timeText.data(), static_cast<qsizetype>(timeText.size())));
}

} // namespace horavel::ui
