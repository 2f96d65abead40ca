// SPDX-FileCopyrightText: 2026 Horavel maintainers
// SPDX-License-Identifier: MIT
#include "timer_core.h"

#include "quoted_text.h"

#include <array>
#include <limits>

namespace horavel {
namespace {

// Turns the setting texts into a count of seconds and renders that count for a digit sink. The
// fields pass through ParseInteger into TotalSeconds, which does its sums in 64 bits and narrows
// only after a range check. The caller stores the result in RemainingSeconds, which ShowRemaining
// draws and Tick lowers by one before drawing again. Refusals leave as EConvertError, and
// JoinedText supplies the time quoted in them.
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

[[noreturn]] void NotAnInteger(std::string_view text) {
    throw EConvertError("'" + QuotedText(text) + "' is not a valid integer value");
}

[[noreturn]] void NotATime(std::int64_t count) {
    throw EConvertError("'" + JoinedText(count) + "' is not a valid time");
}

} // namespace

std::int32_t ParseInteger(std::string_view text) {
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n && text[i] == ' ')
        ++i;

    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }

    // Zero can stand for "no prefix" because a prefix always puts the first digit at index 1 or
    // later. The sign is already consumed, so "-$10" gives -16.
    std::size_t hexStart = 0;
    if (i < n && (text[i] == '$' || text[i] == 'x' || text[i] == 'X'))
        hexStart = i + 1;
    else if (i + 1 < n && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X'))
        hexStart = i + 2;

    if (hexStart != 0) {
        i = hexStart;
        if (i == n)
            NotAnInteger(text);
        std::uint32_t pattern = 0;
        int significant = 0;
        for (; i < n; ++i) {
            const int digit = HexValue(text[i]);
            if (digit < 0)
                NotAnInteger(text);
            // Leading zeros don't count, so "$0000000001" is 1. A ninth significant digit is
            // refused before the shift below could push bits out of the pattern.
            if (significant > 0 || digit != 0)
                ++significant;
            if (significant > 8)
                NotAnInteger(text);
            pattern = (pattern << 4) | static_cast<std::uint32_t>(digit);
        }
        // Eight hex digits are a bit pattern: FFFFFFFF is -1.
        if (negative)
            pattern = 0u - pattern;
        // The negation is unsigned and wraps, so "-$FFFFFFFF" gives 1.
        return static_cast<std::int32_t>(pattern);
    }

    // Catches empty text, blanks alone and a lone sign, which would otherwise read as 0.
    if (i == n)
        NotAnInteger(text);
    // The magnitude is checked as it grows, so a long run of digits never
    // overflows; the limit allows for the one extra step of the minimum.
    const std::int64_t limit =
        negative ? -static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::min())
                 : std::numeric_limits<std::int32_t>::max();
    std::int64_t magnitude = 0;
    for (; i < n; ++i) {
        if (!IsDigit(text[i]))
            NotAnInteger(text);
        magnitude = magnitude * 10 + (text[i] - '0');
        if (magnitude > limit)
            NotAnInteger(text);
    }
    // Negating in 64 bits lets 2147483648 become the 32-bit minimum before narrowing.
    return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

std::int32_t TotalSeconds(std::string_view hours, std::string_view minutes,
                          std::string_view seconds) {
    const std::int64_t h = ParseInteger(hours);
    const std::int64_t m = ParseInteger(minutes);
    const std::int64_t s = ParseInteger(seconds);
    const std::int64_t total = h * 3600 + m * 60 + s;
    if (total < std::numeric_limits<std::int32_t>::min() ||
        total > std::numeric_limits<std::int32_t>::max())
        NotATime(total);
    return static_cast<std::int32_t>(total);
}

std::string JoinedText(std::int64_t count) {
    // Division truncates toward zero and the remainder takes the dividend's
    // sign, so a negative count shows its sign in the first non-zero part.
    const std::int64_t hours = count / 3600;
    const std::int64_t minutes = (count % 3600) / 60;
    // For example, 3725 gives "1:2:5" and -65 gives "0:-1:-5".
    const std::int64_t seconds = (count % 3600) % 60;
    return std::to_string(hours) + ":" + std::to_string(minutes) + ":" + std::to_string(seconds);
}

void RequireShowable(std::int64_t count) {
    if (count < 0 || count > TimerCore::kMaxShownSeconds)
        NotATime(count);
}

TimerCore::TimerCore(DigitSink& sink) : Sink_(sink) {}

void TimerCore::ShowRemaining() {
    const std::int32_t count = RemainingSeconds;
    // Must come first: the limit keeps hours at 99 or less, so each division by ten below yields a
    // single digit character.
    RequireShowable(count);

    const int hours = count / 3600;
    const int minutes = (count % 3600) / 60;
    const int seconds = count % 60;
    std::string text = "00:00:00";
    text[0] = static_cast<char>('0' + hours / 10);
    text[1] = static_cast<char>('0' + hours % 10);
    text[3] = static_cast<char>('0' + minutes / 10);
    text[4] = static_cast<char>('0' + minutes % 10);
    text[6] = static_cast<char>('0' + seconds / 10);
    text[7] = static_cast<char>('0' + seconds % 10);
    TimeText_ = std::move(text);

    // Slot n shows this character of TimeText, written from slot 6 leftwards.
    static constexpr std::array<int, 7> kSource = {-1, 0, 1, 3, 4, 6, 7};
    // The source indices skip the colons at 2 and 5, and the loop stops before the unused entry 0.
    // For 3725 the text is "01:02:05": slot 6 gets '5' and slot 1 gets '0'.
    for (int slot = 6; slot >= 1; --slot)
        Sink_.ShowSlot(slot, TimeText_[kSource[slot]]);
    Sink_.ShowTime(TimeText_);
}

void TimerCore::Tick() {
    if (RemainingSeconds <= 0)
        return;
    // The count drops before rendering, so a tick at 1 shows 00:00:00. If rendering throws, the
    // second stays taken off: 360001 becomes 360000 and throws, and the next tick shows 99:59:59.
    --RemainingSeconds;
    ShowRemaining();
}

} // namespace horavel
