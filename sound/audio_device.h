// SPDX-FileCopyrightText: 2026 Horavel maintainers
// SPDX-License-Identifier: MIT
// One SDL audio output, playing from its Timeline (see timeline.h): opened
// playing, closed when this goes. SDL's own thread for it asks the timeline
// for each buffer; everything else here runs on the player's thread.
//
// Invariants: the output is open for exactly this object's life, in
// Format(); the timeline was reset for that format before SDL's thread
// first asked it for sound, and outlives that thread (the output's close
// waits for it).
#pragma once

#include "sdl_audio.h"
#include "timeline.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace horavel {

class AudioDevice {
public:
    // The output for a sound of `rate` and `channels`: at the sound's rate
    // where every device takes it, else one every device takes, and in its
    // layout unless the sound server has refused that layout (then stereo,
    // which SDL mixes down to).
    static SDL_AudioSpec FormatFor(int rate, int channels, const std::set<int>& refused);
    // A kept output, on which sounds of up to `channels` are placed one after
    // another: at the rate sound servers run at unless told otherwise, so
    // that none switches its rate or follows it with a resampler of its own
    // for as long as it runs, and with half the usual buffer (unless the
    // device has its own, see Format), since a sound placed on it waits
    // behind one.
    static SDL_AudioSpec KeptFormat(int channels, const std::set<int>& refused);
    // An output in `format` that starts with `start`, the sound's first
    // bytes, placed at `at` on its clock (see Timeline::Begin): they are in
    // place before the output opens, so its first buffer holds them. Null,
    // with SDL's reason in `problem`, when none can be had.
    static std::unique_ptr<AudioDevice> Open(const SdlAudio& sdl, const SDL_AudioSpec& format,
                                             std::vector<std::uint8_t> start,
                                             Timeline::Clock::time_point at, std::string& problem);
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    // The format asked for, with the buffer size SDL's thread asks the
    // timeline for: the device's own where it has one.
    const SDL_AudioSpec& Format() const { return format_; }
    std::size_t FrameBytes() const;
    // Bytes of `milliseconds` of sound in Format().
    std::size_t BytesFor(int milliseconds) const;
    // How long a buffer SDL asks for plays.
    Timeline::Clock::duration BufferTime() const;
    Timeline& Line() { return timeline_; }

    // Plays silence from the next buffer on; what SDL and the sound server
    // hold already is still heard. Closing waits for SDL's thread; this
    // does not.
    void Silence();

    // The sound server has let go of it (a restart, a lost connection): it
    // plays nothing more and is to be given up.
    bool Broken() const;

private:
    AudioDevice(const SdlAudio& sdl, const SDL_AudioSpec& format);
    static void SDLCALL Pull(void* device, Uint8* out, int size);

    const SdlAudio& sdl_;
    SDL_AudioSpec format_;
    Timeline timeline_;
    SDL_AudioDeviceID id_ = 0;
};

} // namespace horavel
