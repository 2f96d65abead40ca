// SPDX-FileCopyrightText: 2026 Horavel maintainers
// SPDX-License-Identifier: MIT
// SDL's audio as a whole, for one player thread: loaded when first wanted,
// brought up for the outputs and brought down again once none has been open
// for a while. Up, SDL's sound server driver holds a connection and a thread
// of its own; down, nothing of SDL's runs.
//
// Invariants: Up() is true exactly while this holds one use of SDL's audio
// subsystem; SDL counts its subsystems' users in plain variables, so every
// start, stop and output open in the process is made under SetUpLock(), by
// whichever player's thread. A close touches no count, and a player's
// outputs are all closed before its use ends, so closes go without it.
#pragma once

#include "sdl_audio.h"

#include <mutex>
#include <string>

namespace horavel {

class AudioSystem {
public:
    AudioSystem() = default;
    ~AudioSystem();
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    // Loads and starts SDL's audio unless it is up; null, with the reason
    // said once on standard error (see Opened), when it cannot be.
    const SdlAudio* Start();
    void Stop();
    bool Up() const { return up_; }

    // An output opened: the next failure earns a line of its own again.
    static void Opened();
    // No output could be had: sounds are not heard. Said once until Opened.
    static void NoOutput(const std::string& problem);

    static std::mutex& SetUpLock();

private:
    const SdlAudio* sdl_ = nullptr;
    bool up_ = false;
};

} // namespace horavel
