// SPDX-FileCopyrightText: 2026 Horavel maintainers
// SPDX-License-Identifier: MIT
// The timer shared by both programs: the conversion of the setting fields,
// the total they give, the count of seconds left, the one-second tick and the
// rendering of the count into six digit slots. No toolkit in here.
#pragma once

#include "digit_sink.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace horavel {

// A text that is not an integer, or a count that cannot be shown as a time.
// what() is the message the user sees, byte for byte.
class EConvertError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads a field's text as a signed 32-bit integer: leading blanks, one sign,
// decimal digits or a hexadecimal number after "$", "x", "X", "0x" or "0X".
// Throws EConvertError "'<text>' is not a valid integer value", a long text
// shortened in its middle (QuotedText).
std::int32_t ParseInteger(std::string_view text);

// hours * 3600 + minutes * 60 + seconds, the fields read in that order and the
// first refusal reported. A total outside the 32-bit range is refused with
// "'<h:m:s>' is not a valid time" rather than wrapped.
std::int32_t TotalSeconds(std::string_view hours, std::string_view minutes,
                          std::string_view seconds);

// The count's parts as plain decimals joined by ":" (65 gives "0:1:5").
std::string JoinedText(std::int64_t count);

// Throws EConvertError "'<h:m:s>' is not a valid time" for a count that the
// digits cannot show: a negative one or one past 99:59:59.
void RequireShowable(std::int64_t count);

class TimerCore {
public:
    // Counts from 0 to 99:59:59 can be shown.
    static constexpr std::int32_t kMaxShownSeconds = 100 * 3600 - 1;

    // The sink outlives the core.
    explicit TimerCore(DigitSink& sink);

    std::int32_t RemainingSeconds = 0;

    const std::string& TimeText() const { return TimeText_; }

    // Renders RemainingSeconds as "HH:NN:SS" into TimeText and the six slots,
    // then hands the sink the finished text.
    // Throws EConvertError "'<h:m:s>' is not a valid time" for a negative
    // count or one past 99:59:59, changing nothing.
    void ShowRemaining();

    // The one-second tick: takes a second off and renders, and does nothing
    // once the count is zero or below.
    void Tick();

private:
    DigitSink& Sink_;
    std::string TimeText_;
};

} // namespace horavel
