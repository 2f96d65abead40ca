// SPDX-FileCopyrightText: 2026 Horavel maintainers
// SPDX-License-Identifier: MIT
// Where the timeline puts a sound among the frames an output asks for: the
// output's clock is driven by hand, one buffer of 1,000 frames of one byte
// each at 1 kHz (a second), so that a frame's index is its millisecond.
#include "timeline.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <vector>

namespace horavel {
namespace {

using namespace std::chrono_literals;
using Clock = Timeline::Clock;

constexpr std::size_t kBuffer = 1000;
const Clock::time_point t0 = Clock::time_point{} + 100s;

// A sound of `frames` frames of value 1.
std::vector<std::uint8_t> Sound(std::size_t frames) {
    return std::vector<std::uint8_t>(frames, 1);
}

// Pulls the next buffer at `at`; returns its bytes.
std::vector<std::uint8_t> PullAt(Timeline& line, Clock::time_point at) {
    std::vector<std::uint8_t> out(kBuffer, 0xEE);
    line.Pull(out.data(), out.size(), at);
    return out;
}

// The index of the first frame of the sound in `pulled`, -1 if none.
int FirstSounding(const std::vector<std::uint8_t>& pulled) {
    for (std::size_t i = 0; i < pulled.size(); ++i) {
        if (pulled[i] == 1) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Each row: when the first buffer is asked for, and whether the output's
// buffers are then full (each later request comes a buffer early); the sound
// is due 2.25 s after t0 and must begin at the frame heard then.
TEST(Timeline, ASoundBeginsAtTheFrameHeardWhenItIsDue) {
    struct Case {
        const char* name;
        Clock::duration firstRequest;
        Clock::duration early; // how far each later request runs ahead of its frames
        int buffer;            // the buffer the sound begins in
        int frame;             // and its first frame there
    };
    const Case cases[] = {
        {"requests on time", 0ms, 0ms, 2, 250},
        {"a new output asked for late", 40ms, 0ms, 2, 210},
        {"full buffers: requests a buffer early", 0ms, 1000ms, 2, 250},
        {"the sound due within the first buffer", 1500ms, 0ms, 0, 750},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Timeline line;
        line.Reset(1000, 1);
        line.Begin(Sound(3000), t0 + 2250ms);
        int buffer = -1;
        int frame = -1;
        for (int k = 0; k < 5 && buffer < 0; ++k) {
            // The first request sets the clock; later ones come on time or early.
            const Clock::time_point at = t0 + c.firstRequest + k * 1000ms - (k > 0 ? c.early : 0ms);
            frame = FirstSounding(PullAt(line, at));
            if (frame >= 0) {
                buffer = k;
            }
        }
        EXPECT_EQ(buffer, c.buffer);
        EXPECT_EQ(frame, c.frame);
    }
}

// Sounds put one a second on a running output of 20 ms buffers, each 30 ms
// before it is due, are heard a second apart to 2 ms: neither a new output's
// burst of early requests, nor requests late by up to 15 ms, nor a late one
// between two sounds, nor the sound server holding more and more of the
// output (its requests coming earlier and earlier) moves one against
// another.
TEST(Timeline, SoundsOnARunningOutputAreEvenWhateverTheRequestsTiming) {
    constexpr std::size_t kFrames = 20;
    Timeline line;
    line.Reset(1000, 1);
    std::vector<std::uint64_t> onsets;
    std::uint64_t handed = 0;
    unsigned seed = 1;
    Clock::time_point due = t0 + 1000ms;
    for (int k = 0; k < 300; ++k) {
        // Mostly on time to a millisecond or two, one in four up to 15 ms late.
        seed = seed * 1103515245u + 12345u;
        auto jitter =
            std::chrono::milliseconds((seed >> 16) % 4 == 0 ? seed >> 20 & 15 : seed >> 20 & 1);
        if (k < 3) {
            jitter = -std::chrono::milliseconds(kFrames * k); // the first three at once
        }
        if (k == 160) {
            jitter = 25ms; // the latest of all, between the third sound and the fourth
        }
        // Each request 60 us earlier than the last: 3 ms a second, as PipeWire
        // was seen to give an output more room.
        const Clock::time_point at =
            t0 + k * std::chrono::milliseconds(kFrames) + jitter - k * 60us;
        if (at >= due - 30ms) {
            line.Begin(Sound(5), due);
            due += 1000ms;
        }
        std::vector<std::uint8_t> out(kFrames, 0xEE);
        line.Pull(out.data(), out.size(), at);
        const int first = FirstSounding(out);
        if (first >= 0 && (onsets.empty() || handed + first > onsets.back() + 5)) {
            onsets.push_back(handed + static_cast<std::uint64_t>(first));
        }
        handed += kFrames;
    }
    ASSERT_EQ(onsets.size(), 5u);
    for (std::size_t i = 1; i < onsets.size(); ++i) {
        EXPECT_NEAR(static_cast<double>(onsets[i] - onsets[i - 1]), 1000, 2)
            << "between sounds " << i << " and " << i + 1;
    }
}

TEST(Timeline, ASoundDueAlreadyBeginsAtOnceAndPlaysOnWithoutAGap) {
    Timeline line;
    line.Reset(1000, 1);
    PullAt(line, t0);
    line.Begin(Sound(1500), t0 + 200ms); // due while the first buffer was out
    const auto first = PullAt(line, t0 + 1000ms);
    EXPECT_EQ(FirstSounding(first), 0);
    EXPECT_EQ(std::vector<std::uint8_t>(first.begin(), first.end()),
              std::vector<std::uint8_t>(kBuffer, 1));
    // A late request does not open a gap in a sound that has begun.
    const auto second = PullAt(line, t0 + 2400ms);
    EXPECT_EQ(FirstSounding(second), 0);
    EXPECT_EQ(line.Waiting(), 0u);
    // Silence after the end.
    EXPECT_EQ(second[499], 1);
    EXPECT_EQ(second[500], 0);
}

// The output's audio thread let run late for a buffer, while what the
// output holds plays on: a sound placed afterwards is heard when due, as if
// the request had come on time. One that ran dry has every request from
// then on come late, its frames heard that much later: once the last
// requests all say so, the clock moves on with them.
TEST(Timeline, ALateRequestMovesTheClockOnlyWhenTheOutputRanDry) {
    struct Case {
        const char* name;
        int lateFrom; // the first buffer asked for 300 ms late
        int lateTo;   // the last
        int frame;    // where in buffer 30 the sound due at t0 + 30.5 s begins
    };
    const Case cases[] = {
        {"one request late", 10, 10, 500},
        {"three in a row late", 10, 12, 500},
        {"ran dry: late from buffer 10 on", 10, 30, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Timeline line;
        line.Reset(1000, 1);
        int frame = -1;
        for (int k = 0; k <= 30; ++k) {
            if (k == 30) {
                line.Begin(Sound(100), t0 + 30500ms);
            }
            const bool late = k >= c.lateFrom && k <= c.lateTo;
            frame = FirstSounding(PullAt(line, t0 + k * 1000ms + (late ? 300ms : 0ms)));
        }
        EXPECT_EQ(frame, c.frame);
    }
}

TEST(Timeline, WithdrawTakesBackWhatWasNotHandedOut) {
    Timeline line;
    line.Reset(1000, 2);
    std::vector<std::uint8_t> sound(3000);
    for (std::size_t i = 0; i < sound.size(); ++i) {
        sound[i] = static_cast<std::uint8_t>(1 + i % 200);
    }
    line.Begin(sound, t0); // due at once
    std::vector<std::uint8_t> out(kBuffer);
    line.Pull(out.data(), out.size(), t0);
    EXPECT_EQ(out, std::vector<std::uint8_t>(sound.begin(), sound.begin() + 1000));
    line.Append(sound.data(), 10);
    EXPECT_EQ(line.Waiting(), 2010u);
    const std::vector<std::uint8_t> left = line.Withdraw();
    ASSERT_EQ(left.size(), 2010u);
    EXPECT_EQ(left.front(), sound[1000]);
    EXPECT_EQ(left.back(), sound[9]);
    EXPECT_EQ(line.Waiting(), 0u);
    line.Pull(out.data(), out.size(), t0 + 500ms);
    EXPECT_EQ(out, std::vector<std::uint8_t>(kBuffer, 0)) << "silence after Withdraw";
}

} // namespace
} // namespace horavel
