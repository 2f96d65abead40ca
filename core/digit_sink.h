// SPDX-FileCopyrightText: 2026 Horavel maintainers
// SPDX-License-Identifier: MIT
// Where the timer core's rendering goes: the six digit slots, then the
// finished time. The core calls these in the middle of its rendering, so each
// call carries all it shows and a sink never reads the core back.
#pragma once

#include <string_view>

namespace horavel {

class DigitSink {
public:
    virtual ~DigitSink() = default;

    // slot 1 is the tens of hours, slot 6 the units of seconds.
    virtual void ShowSlot(int slot, char digit) = 0;

    // Once all six slots hold the new count: the whole "HH:NN:SS".
    virtual void ShowTime(std::string_view timeText) = 0;
};

} // namespace horavel
