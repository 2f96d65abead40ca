// SPDX-FileCopyrightText: 2026 Horavel maintainers
// SPDX-License-Identifier: MIT
#include "timer_core.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace horavel {
namespace {

constexpr std::int32_t kInt32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kInt32Max = std::numeric_limits<std::int32_t>::max();

// Runs body, which must throw EConvertError, and returns its message.
template <typename Body> std::string ConvertErrorOf(Body body) {
    try {
        body();
    } catch (const EConvertError& e) {
        return e.what();
    } catch (...) {
        // ADD_FAILURE marks the test as failed but lets it run on, so the helper still has to
        // return something. The empty string matches none of the expected messages.
        ADD_FAILURE() << "threw something other than EConvertError";
        return {};
    }
    // Reached only when body returned normally, since both handlers return.
    ADD_FAILURE() << "did not throw";
    return {};
}

// Quotes the text whole, so it holds only for texts of up to kQuotedTextWholeChars characters.
// ParseInteger shortens longer ones in its message, and expectations for those have to be written
// out.
std::string NotAnInteger(const std::string& text) {
    return "'" + text + "' is not a valid integer value";
}

// ---------------------------------------------------------------- ParseInteger

TEST(ParseInteger, AcceptsDecimalAndHexadecimal) {
    // Hexadecimal digits give a bit pattern, not a magnitude. $FFFFFFFF has every bit set and
    // reads as -1, and its negation is 1. -$80000000 stays kInt32Min, because negating 0x80000000
    // modulo 2^32 gives the same pattern. Decimal has no such wrapping: 2147483648 is refused in
    // the test below.
    const struct {
        std::string text;
        std::int32_t value;
    } cases[] = {
        // decimal, leading blanks and zeros, signs
        {"0", 0},
        {"-0", 0},
        {"+0", 0},
        {"7", 7},
        {"  7", 7},
        {"007", 7},
        {"+5", 5},
        {"-5", -5},
        {"   -42", -42},
        {"00000000000000000000002147483647", kInt32Max},
        {"2147483647", kInt32Max},
        {"+2147483647", kInt32Max},
        {"-2147483647", -kInt32Max},
        {"-2147483648", kInt32Min},
        {"-0000000000002147483648", kInt32Min},
        // every hexadecimal prefix, either case of digit
        {"$1A", 26},
        {"$1a", 26},
        {"x1A", 26},
        {"X1a", 26},
        {"0x1A", 26},
        {"0X1a", 26},
        {"$abcdef", 0xabcdef},
        {"  $10", 16},
        {"+$10", 16},
        {"-$1A", -26},
        {" -0x10", -16},
        {"$0", 0},
        {"0x0", 0},
        {"-$0", 0},
        // eight digits are a 32-bit pattern; '-' negates the pattern
        {"$7FFFFFFF", kInt32Max},
        {"$80000000", kInt32Min},
        {"$FFFFFFFF", -1},
        {"$ffffffff", -1},
        {"-$FFFFFFFF", 1},
        {"-$80000000", kInt32Min},
        {"-$7FFFFFFF", -kInt32Max},
        // leading zeros do not count towards the eight
        {"$000000001", 1},
        {"$00000000FFFFFFFF", -1},
        {"0x0000000000000", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("text: \"" + c.text + "\"");
        // Catching inside the loop ties an unexpected throw to its own row and lets the remaining
        // rows run.
        try {
            EXPECT_EQ(ParseInteger(c.text), c.value);
        } catch (const std::exception& e) {
            ADD_FAILURE() << "threw: " << e.what();
        }
    }
}

TEST(ParseInteger, RefusesWithTheTextQuotedExactly) {
    // Range is judged after leading zeros are dropped: $0000000100000000 still has nine digits
    // left and is refused, while $00000000FFFFFFFF above has eight and is read. A prefix must
    // follow the sign directly, so 00x1 and x0x1 fail on the stray x.
    const std::string cases[] = {
        // nothing to read
        "", " ", "   ", "-", "+", " -",
        // a prefix with no digits
        "$", "x", "X", "0x", "0X", "-$", "+0x", "$ 1", "0x 1",
        // a second sign, a sign after the prefix, a blank after the sign
        "+-5", "--5", "++5", "$-1", "0x+1", "- 5", "+ 5",
        // stray characters anywhere
        "1.5", "1e3", "1,000", "5-", "12a", "abc", "0b1", "$1G", "0xx1", "$$1", "x0x1", "00x1",
        "0x1.0",
        // only the space is a blank, and nothing may follow the digits
        "7 ", " 7 ", "$1A ", "\t7", "\n7", "7\n",
        // decimal out of range
        "2147483648", "+2147483648", "-2147483649", "4294967295", "99999999999999999999999999",
        "-99999999999999999999999999",
        // more than eight significant hex digits
        "$100000000", "-$100000000", "0x123456789", "$0000000100000000",
        // text that is not ASCII comes back as it was given
        "\xef\xbc\x97",             // fullwidth seven
        "\xd9\xa3",                 // Arabic-Indic three
        "12\xc2\xa0",               // trailing no-break space
        "\xe5\x8d\x81\xe4\xba\x94", // Chinese numerals
    };
    for (const auto& text : cases) {
        SCOPED_TRACE("text: \"" + text + "\"");
        // The comparison covers the whole message, so blanks, tabs and line ends have to come back
        // inside the quotes untrimmed.
        EXPECT_EQ(ConvertErrorOf([&] { ParseInteger(text); }), NotAnInteger(text));
    }
}

// what() is a C string, so a text holding a NUL byte is quoted up to that byte.
TEST(ParseInteger, RefusesATextHoldingANulByte) {
    // Built by count, because a string made from the literal "\0" would be empty.
    const std::string nul(1, '\0');
    for (const std::string& text : {"7" + nul, nul + "7", "12" + nul + "3"}) {
        // PrintToString escapes the NUL byte, which would otherwise be lost or cut the trace
        // short.
        SCOPED_TRACE(testing::PrintToString(text));
        // Passing the expected message through c_str() cuts it where what() ends. For "7" and a
        // NUL that leaves '7 with no closing quote and none of the wording after it.
        EXPECT_EQ(ConvertErrorOf([&] { ParseInteger(text); }),
                  std::string(NotAnInteger(text).c_str()));
    }
}

TEST(ParseInteger, EveryInt32SampleRoundTripsThroughItsDecimalText) {
    // Both ends of the range and their neighbours are included, as kInt32Min has no positive
    // counterpart and breaks a reader that builds the magnitude in 32 bits and then negates it.
    const std::int32_t samples[] = {kInt32Min, kInt32Min + 1, -1000000,      -3600,    -1, 0, 1, 59,
                                    3600,      99999,         kInt32Max - 1, kInt32Max};
    for (const std::int32_t v : samples) {
        SCOPED_TRACE(v);
        EXPECT_EQ(ParseInteger(std::to_string(v)), v);
        // Leading blanks go before the sign, so the negative samples also check that order.
        EXPECT_EQ(ParseInteger("   " + std::to_string(v)), v);
    }
}

// ---------------------------------------------------------------- JoinedText

TEST(JoinedText, SplitsWithTruncationTowardZero) {
    // Parts are not padded, and each carries its own sign: -65 gives 0 hours, -1 minute and -5
    // seconds, hence 0:-1:-5. Hours have no upper limit. The rows past 32 bits are there because a
    // refused total is named exactly, even when it does not fit the count's own type.
    const struct {
        std::int64_t count;
        const char* text;
    } cases[] = {
        {0, "0:0:0"},
        {5, "0:0:5"},
        {65, "0:1:5"},
        {3600, "1:0:0"},
        {3661, "1:1:1"},
        {86400, "24:0:0"},
        {359999, "99:59:59"},
        {360000, "100:0:0"},
        {-1, "0:0:-1"},
        {-5, "0:0:-5"},
        {-65, "0:-1:-5"},
        {-3600, "-1:0:0"},
        {-3661, "-1:-1:-1"},
        {kInt32Max, "596523:14:7"},
        {kInt32Min, "-596523:-14:-8"},
        {std::int64_t{kInt32Max} + 1, "596523:14:8"},
        {std::numeric_limits<std::int64_t>::max(), "2562047788015215:30:7"},
        {std::numeric_limits<std::int64_t>::min(), "-2562047788015215:-30:-8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        EXPECT_EQ(JoinedText(c.count), c.text);
    }
}

// ---------------------------------------------------------------- TotalSeconds

TEST(TotalSeconds, AddsTheFieldsAsSeconds) {
    // Each field may be negative or exceed 59; only the sum matters, so 1 hour and -30 minutes
    // make 1800. The last row needs a sum wider than 32 bits: 596524 hours are 2147486400 seconds,
    // 2753 past kInt32Max, before the -3600 brings the total back to 2147482800.
    const struct {
        const char *h, *m, *s;
        std::int32_t total;
    } cases[] = {
        {"0", "0", "0", 0},
        {"0", "1", "5", 65},
        {"0", "0", "-5", -5},
        {"1", "-30", "0", 1800},
        {"0", "100", "0", 6000},
        {"24", "0", "0", 86400},
        {" 1", "$10", "x1", 3600 + 16 * 60 + 1},
        {"-1", "0", "0", -3600},
        {"99", "59", "59", 359999},
        {"0", "0", "-2147483648", kInt32Min},
        {"0", "0", "2147483647", kInt32Max},
        // right at the edges, reached through the hours and minutes
        {"596523", "14", "7", kInt32Max},
        {"-596523", "-14", "-8", kInt32Min},
        {"0", "35791394", "7", kInt32Max},
        // large parts that cancel out are fine
        {"596524", "0", "-3600", 596523 * 3600},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.h) + " / " + c.m + " / " + c.s);
        try {
            EXPECT_EQ(TotalSeconds(c.h, c.m, c.s), c.total);
        } catch (const std::exception& e) {
            ADD_FAILURE() << "threw: " << e.what();
        }
    }
}

TEST(TotalSeconds, RefusesTheFirstBadFieldThenATotalOutOfRange) {
    // In the row with -128849018820 minutes, the hours come to 7730941129200 seconds and the
    // minutes to exactly the negative of that. The total would be 0, yet the minutes field is
    // refused because it does not fit 32 bits itself. The rows with three extreme fields need
    // 64-bit sums, since 2147483647 * 3661 is far beyond 32 bits.
    const struct {
        const char *h, *m, *s;
        std::string message;
    } cases[] = {
        // the fields are read hours, minutes, seconds and the first refusal wins
        {"a", "b", "c", NotAnInteger("a")},
        {"0", "b", "c", NotAnInteger("b")},
        {"0", "0", "c", NotAnInteger("c")},
        {"", "0", "0", NotAnInteger("")},
        {"0", " 1 ", "0", NotAnInteger(" 1 ")},
        {"0", "0", "2147483648", NotAnInteger("2147483648")},
        {"1", "2", "", NotAnInteger("")},
        // a field out of range is refused even when the total would fit
        {"2147483647", "-128849018820", "0", NotAnInteger("-128849018820")},
        // a total past the 32-bit range names the exact total, not the fields
        {"596523", "14", "8", "'596523:14:8' is not a valid time"},
        {"-596523", "-14", "-9", "'-596523:-14:-9' is not a valid time"},
        {"0", "35791394", "8", "'596523:14:8' is not a valid time"},
        {"596524", "0", "0", "'596524:0:0' is not a valid time"},
        {"2147483647", "2147483647", "2147483647", "'2183871564:21:7' is not a valid time"},
        {"-2147483648", "-2147483648", "-2147483648", "'-2183871565:-22:-8' is not a valid time"},
        {"$7FFFFFFF", "0", "0", "'2147483647:0:0' is not a valid time"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.h) + " / " + c.m + " / " + c.s);
        // One comparison checks both which field was refused and how, as the message quotes that
        // field or the joined total.
        EXPECT_EQ(ConvertErrorOf([&] { TotalSeconds(c.h, c.m, c.s); }), c.message);
    }
}

// ---------------------------------------------------------------- TimerCore

// Records every slot write and every finished text, in the order they came.
class TimerCoreTest : public testing::Test, public DigitSink {
protected:
    // Slot writes and finished texts share one list, so the order between the two kinds can be
    // checked as well.
    struct Write {
        int slot; // 0 for the finished text
        std::string shown;
    };

    void ShowSlot(int slot, char digit) override {
        writes.push_back({slot, std::string(1, digit)});
    }
    void ShowTime(std::string_view timeText) override {
        // Keeps its own copy, because a string_view owns nothing and the core's text may change
        // with the next render.
        writes.push_back({0, std::string(timeText)});
    }

    // The fixture is the sink, and core is declared before writes. TimerCore's constructor
    // therefore must not call the sink: the vector would not exist yet.
    TimerCore core{*this};
    std::vector<Write> writes;

    // What a render of text must hand on: slot 6 first, each slot its digit of
    // "HH:NN:SS", and then the whole text, once.
    void ExpectRendered(const std::string& text) {
        EXPECT_EQ(core.TimeText(), text);
        // ASSERT rather than EXPECT, since the indexing below needs all seven entries. It leaves
        // only this helper; the calling test carries on.
        ASSERT_EQ(writes.size(), 7u);
        // Maps a slot to its column in "HH:NN:SS", stepping over the colons at 2 and 5: slot 5,
        // the tens of seconds, is column 6. Slots count from 1, so entry 0 is a filler.
        static constexpr int kColumn[7] = {-1, 0, 1, 3, 4, 6, 7};
        for (int i = 0; i < 6; ++i) {
            // Write 0 is slot 6 and write 5 is slot 1.
            const int slot = 6 - i;
            SCOPED_TRACE("write " + std::to_string(i));
            EXPECT_EQ(writes[i].slot, slot);
            EXPECT_EQ(writes[i].shown, std::string(1, text[kColumn[slot]]));
        }
        EXPECT_EQ(writes[6].slot, 0);
        EXPECT_EQ(writes[6].shown, text);
    }
};

TEST_F(TimerCoreTest, StartsAtZeroWithNothingShown) {
    EXPECT_EQ(core.RemainingSeconds, 0);
    EXPECT_EQ(core.TimeText(), "");
    EXPECT_TRUE(writes.empty());
}

TEST_F(TimerCoreTest, ShowRemainingRendersEveryShowableCount) {
    const struct {
        std::int32_t count;
        const char* text;
    } cases[] = {
        {0, "00:00:00"},      {1, "00:00:01"},     {59, "00:00:59"},
        {60, "00:01:00"},     {65, "00:01:05"},    {599, "00:09:59"},
        {3599, "00:59:59"},   {3600, "01:00:00"},  {36000, "10:00:00"},
        {86399, "23:59:59"},  {86400, "24:00:00"}, {12 * 3600 + 34 * 60 + 56, "12:34:56"},
        {359999, "99:59:59"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        // ExpectRendered wants exactly seven writes, so those of the previous row must go first.
        writes.clear();
        core.RemainingSeconds = c.count;
        core.ShowRemaining();
        ExpectRendered(c.text);
        // Rendering only reads the count.
        EXPECT_EQ(core.RemainingSeconds, c.count);
    }
}

TEST_F(TimerCoreTest, SixtyFiveFillsTheSlotsLeftToRight) {
    core.RemainingSeconds = 65;
    core.ShowRemaining();
    // Seven places let slots 1 to 6 serve as indexes directly. Place 0 stays blank and substr(1)
    // drops it. 65 seconds are 1 minute and 5 seconds, so the digits read 000105.
    std::string bySlot(7, ' ');
    for (const auto& w : writes)
        if (w.slot != 0)
            bySlot[w.slot] = w.shown[0];
    EXPECT_EQ(bySlot.substr(1), "000105");
}

TEST_F(TimerCoreTest, ShowRemainingRefusesWhatCannotBeShownAndChangesNothing) {
    // The refused counts lie on both sides of the showable range, 0 to 359999, with -1 and 360000
    // as the nearest ones.
    const struct {
        std::int32_t count;
        const char* message;
    } cases[] = {
        {-1, "'0:0:-1' is not a valid time"},
        {-5, "'0:0:-5' is not a valid time"},
        {-3600, "'-1:0:0' is not a valid time"},
        {360000, "'100:0:0' is not a valid time"},
        {360001, "'100:0:1' is not a valid time"},
        {kInt32Max, "'596523:14:7' is not a valid time"},
        {kInt32Min, "'-596523:-14:-8' is not a valid time"},
    };
    // once from the empty start, once with something already on show
    for (const bool shownBefore : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::to_string(c.count) + (shownBefore ? " after a render" : ""));
            if (shownBefore) {
                // 3661 shows as 01:01:01, a text none of the refused counts could produce.
                core.RemainingSeconds = 3661;
                core.ShowRemaining();
            }
            // Taken after the optional render, and the writes are cleared after it too, so
            // whatever is found later comes from the refused call alone.
            const std::string before = core.TimeText();
            writes.clear();
            core.RemainingSeconds = c.count;
            EXPECT_EQ(ConvertErrorOf([&] { core.ShowRemaining(); }), c.message);
            EXPECT_EQ(core.TimeText(), before);
            EXPECT_TRUE(writes.empty());
            // A refusal leaves the bad count in place; it is not reset or clamped.
            EXPECT_EQ(core.RemainingSeconds, c.count);
        }
    }
}

// The check a start makes before it stores a count: the same bounds and text
// as the rendering's.
TEST(RequireShowable, AcceptsWhatTheDigitsShowAndRefusesTheRest) {
    // 0 and 359999 are the two ends of the range, the latter being 99:59:59.
    for (const std::int64_t count : {std::int64_t{0}, std::int64_t{1}, std::int64_t{359999}}) {
        SCOPED_TRACE(count);
        EXPECT_NO_THROW(RequireShowable(count));
    }
    // RequireShowable takes a 64-bit count, so a total past 32 bits is refused under its true
    // value instead of wrapping round to a negative one. The last row widens kInt32Max before
    // adding 1, as a 32-bit addition would overflow.
    const struct {
        std::int64_t count;
        const char* message;
    } refused[] = {
        {-1, "'0:0:-1' is not a valid time"},
        {360000, "'100:0:0' is not a valid time"},
        {kInt32Min, "'-596523:-14:-8' is not a valid time"},
        {std::int64_t{kInt32Max} + 1, "'596523:14:8' is not a valid time"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.count);
        EXPECT_EQ(ConvertErrorOf([&] { RequireShowable(c.count); }), c.message);
    }
}

TEST_F(TimerCoreTest, TickTakesASecondOffAndRenders) {
    // The second comes off before the range check. 360000 cannot be shown itself, but one tick
    // turns it into 359999, which renders as 99:59:59.
    const struct {
        std::int32_t from;
        const char* text;
    } cases[] = {
        {1, "00:00:00"},    {2, "00:00:01"},     {60, "00:00:59"},
        {3600, "00:59:59"}, {86401, "24:00:00"}, {360000, "99:59:59"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from);
        writes.clear();
        core.RemainingSeconds = c.from;
        core.Tick();
        EXPECT_EQ(core.RemainingSeconds, c.from - 1);
        ExpectRendered(c.text);
    }
}

TEST_F(TimerCoreTest, TickDoesNothingOnceTheCountIsZeroOrBelow) {
    // kInt32Min shows that the test for zero must come before the subtraction, since taking 1 from
    // it would overflow.
    for (const std::int32_t count : {0, -1, -5, -3600, kInt32Min}) {
        SCOPED_TRACE(count);
        // Puts 00:00:07 on show first, so that a tick which rendered or cleared anything would be
        // noticed.
        core.RemainingSeconds = 7;
        core.ShowRemaining();
        writes.clear();
        core.RemainingSeconds = count;
        EXPECT_NO_THROW(core.Tick());
        EXPECT_EQ(core.RemainingSeconds, count);
        // The shown text now disagrees with the count on purpose: setting RemainingSeconds renders
        // nothing, and neither does this tick.
        EXPECT_EQ(core.TimeText(), "00:00:07");
        EXPECT_TRUE(writes.empty());
    }
}

TEST_F(TimerCoreTest, CountsDownToZeroAndStops) {
    core.RemainingSeconds = 2;
    core.Tick();
    EXPECT_EQ(core.TimeText(), "00:00:01");
    core.Tick();
    EXPECT_EQ(core.RemainingSeconds, 0);
    EXPECT_EQ(core.TimeText(), "00:00:00");
    // Drops the fourteen writes of the two real ticks. The ticks that follow must add none, not
    // even a repeat of 00:00:00.
    writes.clear();
    for (int i = 0; i < 3; ++i)
        core.Tick();
    EXPECT_EQ(core.RemainingSeconds, 0);
    EXPECT_EQ(core.TimeText(), "00:00:00");
    EXPECT_TRUE(writes.empty());
}

TEST_F(TimerCoreTest, TickPastTheShowableRangeKeepsTheDecrementButShowsNothing) {
    core.RemainingSeconds = 3661;
    core.ShowRemaining();
    writes.clear();
    // Two past the last showable count, so that the value after the decrement, 360000, is still
    // out of range.
    core.RemainingSeconds = 360001;
    // The message names the count after the decrement, 100:0:0, not the 100:0:1 the tick started
    // from.
    EXPECT_EQ(ConvertErrorOf([&] { core.Tick(); }), "'100:0:0' is not a valid time");
    // The throw does not undo the decrement, so a caller that catches it and ticks again would get
    // to 359999 and render normally.
    EXPECT_EQ(core.RemainingSeconds, 360000);
    EXPECT_EQ(core.TimeText(), "01:01:01");
    // The range is checked before the first slot is written, so the sink never sees a
    // half-finished time.
    EXPECT_TRUE(writes.empty());
}

} // namespace
} // namespace horavel
