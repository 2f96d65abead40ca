// SPDX-FileCopyrightText: 2026 Horavel maintainers
// SPDX-License-Identifier: MIT
// Whether this process has an SDL audio output open, told by SDL's own
// thread for it: SDL names the thread of each playback output "SDLAudioP"
// and its number, starts it when the output opens and has ended it by the
// time the output's close returns. SDL's audio itself may stay up for a
// moment after its last output closes, so SDL_WasInit cannot tell this.
#pragma once

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <system_error>

namespace horavel::test {

// The thread ids of the outputs open now: a new output brings a new one.
inline std::set<std::string> SdlOutputThreads() {
    std::set<std::string> threads;
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        // A thread that ends while it is read has no name to give.
        if (std::getline(comm, name) && name.rfind("SDLAudioP", 0) == 0) {
            threads.insert(task.path().filename().string());
        }
    }
    return threads;
}

inline bool SdlOutputOpen() {
    return !SdlOutputThreads().empty();
}

} // namespace horavel::test
