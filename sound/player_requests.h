// SPDX-FileCopyrightText: 2026 Horavel maintainers
// SPDX-License-Identifier: MIT
// What passes between the player's two sides: the steps the user-interface
// thread has asked for (SdlMediaPlayer) and the answers of the player's
// thread (PlayerThread). Everything here is read and written under `mutex`;
// `changed` is signalled after every change, by either side.
//
// Invariants:
// - `version` grows with every request, so the thread misses none between
//   two looks; each counter (opens, plays, stops, prepares) only grows.
// - `answered` <= `opens`: the thread answers the Opens in order, and may
//   skip one that a later Open or a Close has made moot.
// - A failure answered for Open `n` while `waitingFor` != `n` is told to
//   `onLateFailure`, under the mutex, so never after `gone` is set.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>

namespace horavel {

struct PlayerRequests {
    using Clock = std::chrono::steady_clock;

    std::mutex mutex;
    std::condition_variable changed;
    unsigned version = 0;

    // Asked: the file of the latest Open, while it is not closed; how many
    // Plays and Stops there have been, and how many Plays before that Open;
    // whether the last of Play and Stop since the Open was a Play.
    unsigned opens = 0;
    std::string fileName;
    bool open = false;
    unsigned plays = 0;
    unsigned playsBeforeOpen = 0;
    unsigned stops = 0;
    bool playing = false;
    Clock::time_point playedAt{};
    // How many Prepares there have been, and when the last came.
    unsigned prepares = 0;
    Clock::time_point preparedAt{};
    bool quit = false;

    // Answered: the latest Open the thread has tried, and its failure (empty
    // when the file opened).
    unsigned answered = 0;
    std::string failure;
    // The Open the user-interface thread is waiting on, 0 when none.
    unsigned waitingFor = 0;
    std::function<void(const std::string&)> onLateFailure;
    // The player is gone: nothing more is told.
    bool gone = false;
    // The thread has let go of everything and returned.
    bool finished = false;
};

} // namespace horavel
