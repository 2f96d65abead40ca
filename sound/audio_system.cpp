// SPDX-FileCopyrightText: 2026 Horavel maintainers
// SPDX-License-Identifier: MIT
#include "audio_system.h"

#include <atomic>
#include <cstdio>

namespace horavel {
namespace {

// A machine without a sound device is not worth a line every second.
std::atomic<bool> outputFailing = false;

} // namespace

AudioSystem::~AudioSystem() {
    Stop();
}

const SdlAudio* AudioSystem::Start() {
    std::string problem;
    if (!sdl_) {
        sdl_ = LoadSdlAudio(problem);
    }
    // A repeated Start skips this, so a single Stop balances it; after a failed start up_ stays
    // false and the next call tries again.
    if (sdl_ && !up_) {
        const std::lock_guard setUp(SetUpLock());
        if (sdl_->InitSubSystem(SDL_INIT_AUDIO) == 0) {
            up_ = true;
        } else {
            problem = sdl_->Problem();
        }
    }
    if (!up_) {
        NoOutput(problem);
        return nullptr;
    }
    return sdl_;
}

void AudioSystem::Stop() {
    // up_ is set only once sdl_ has been loaded, so sdl_ is not null here; it is kept for the next
    // Start.
    if (up_) {
        const std::lock_guard setUp(SetUpLock());
        sdl_->QuitSubSystem(SDL_INIT_AUDIO);
        up_ = false;
    }
}

void AudioSystem::Opened() {
    outputFailing = false;
}

void AudioSystem::NoOutput(const std::string& problem) {
    // exchange hands back the old value, so when several player threads fail together just one of
    // them prints.
    if (outputFailing.exchange(true)) {
        return;
    }
    std::fprintf(stderr, "horavel: cannot open the audio output (%s); sounds will not be heard\n",
                 problem.c_str());
}

std::mutex& AudioSystem::SetUpLock() {
    static std::mutex setUp;
    return setUp;
}

} // namespace horavel
