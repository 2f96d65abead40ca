// SPDX-FileCopyrightText: 2026 Horavel maintainers
// SPDX-License-Identifier: MIT
// What an open output is to play, and when. The player thread puts a sound in
// with the moment it is to be heard; the output's audio thread takes it out a
// buffer at a time and, from when it is asked for each buffer, keeps the
// output's clock: which moment each frame it hands out will be heard at. A
// sound is placed on that clock to the frame, so every sound put on one
// running output is heard the same time after its Play, whatever the moment
// in the output's cycle the Play came at, and whatever the moment its audio
// thread was let run.
//
// No SDL here: the player hands Pull the buffers SDL asks it to fill.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

namespace horavel {

class Timeline {
public:
    using Clock = std::chrono::steady_clock;

    // A new output: nothing handed out yet, no clock. Samples are signed, so
    // silence is zero bytes.
    void Reset(int rate, std::size_t frameBytes);

    // A sound from its start (or from where it was stopped), placed at `at`
    // on the clock, or as soon as can be if that frame has been handed out.
    // Replaces whatever was waiting.
    void Begin(std::vector<std::uint8_t> bytes, Clock::time_point at);
    // More of the sound, right after what is there.
    void Append(const std::uint8_t* bytes, std::size_t size);
    // Takes back what has not been handed out; silence follows.
    std::vector<std::uint8_t> Withdraw();
    // The bytes not handed out yet.
    std::size_t Waiting() const;

    // On the output's thread: fills `out` with the next `size` bytes, asked
    // for at `now`.
    void Pull(std::uint8_t* out, std::size_t size, Clock::time_point now);

private:
    mutable std::mutex mutex_;
    int rate_ = 0;
    std::size_t frameBytes_ = 0;
    // The sound's bytes; those before `taken_` have been handed out.
    std::vector<std::uint8_t> bytes_;
    std::size_t taken_ = 0;
    // The sound has not begun: it begins at `startAt_`.
    bool scheduled_ = false;
    Clock::time_point startAt_{};
    // Frames handed out since Reset; what the latest requests tell of when
    // frame 0 was heard, and the clock read from them (see Pull).
    std::uint64_t handed_ = 0;
    std::deque<Clock::time_point> recent_;
    bool clocked_ = false;
    Clock::time_point zero_{};
};

} // namespace horavel
