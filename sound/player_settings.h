// SPDX-FileCopyrightText: 2026 Horavel maintainers
// SPDX-License-Identifier: MIT
// What the real player can be set to; the defaults are the programs' own.
// Tests shorten them to run fast, except where a test is about one of them.
#pragma once

#include <chrono>

namespace horavel {

struct PlayerSettings {
    // How long SDL's audio (the loaded sound server library, its thread and
    // its connection) stays up after the last output has closed: longer than
    // the quiet between two chimes, so that each chime's output opens at
    // once, short enough that a desk at rest holds nothing of the sound
    // server's a couple of seconds after its last sound.
    std::chrono::milliseconds Linger{1500};
    // How long after Prepare an output is kept running, silent between
    // sounds: longer than a second, so that it runs on from one cue of a
    // run's last seconds to the next (each renewing it), short enough that
    // it has closed soon after the last.
    std::chrono::milliseconds Keep{1500};
    // How long Open waits for the player's thread to open the file: long
    // enough for any local file, short enough that a stalled one holds the
    // window for no longer than a repaint.
    std::chrono::milliseconds OpenAnswerWait{50};
};

} // namespace horavel
