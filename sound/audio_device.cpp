// SPDX-FileCopyrightText: 2026 Horavel maintainers
// SPDX-License-Identifier: MIT
#include "audio_device.h"

#include "audio_system.h"

#include <chrono>

namespace horavel {
namespace {

int OutputRate(int soundRate) {
    return soundRate >= 8000 && soundRate <= 192000 ? soundRate : 48000;
}

// The power of two between 20 and 40 ms of sound: what SDL's PulseAudio
// driver asks the sound server to hold ahead. Each sound starts a stream of
// its own, so this is neither a delay before the sound (which fills the
// first buffer) nor, being small, much of one after a Stop: what had been
// handed over is heard, and then silence. SDL's thread must hand over a
// buffer within that time; bench/cue_onsets.py found no dropout with one
// busy loop on the same two cores.
Uint16 BufferFrames(int rate) {
    int frames = 256;
    while (frames < 16384 && frames * 50 <= rate) {
        frames *= 2;
    }
    return static_cast<Uint16>(frames);
}

std::size_t FrameBytesOf(const SDL_AudioSpec& audio) {
    return SDL_AUDIO_BITSIZE(audio.format) / 8 * std::size_t{audio.channels};
}

} // namespace

SDL_AudioSpec AudioDevice::FormatFor(int rate, int channels, const std::set<int>& refused) {
    SDL_AudioSpec output{};
    output.freq = OutputRate(rate);
    output.format = AUDIO_S16SYS;
    output.channels = static_cast<Uint8>(refused.count(channels) ? 2 : channels);
    output.samples = BufferFrames(output.freq);
    return output;
}

SDL_AudioSpec AudioDevice::KeptFormat(int channels, const std::set<int>& refused) {
    SDL_AudioSpec output = FormatFor(48000, channels, refused);
    output.samples = static_cast<Uint16>(output.samples / 2);
    return output;
}

std::unique_ptr<AudioDevice> AudioDevice::Open(const SdlAudio& sdl, const SDL_AudioSpec& format,
                                               std::vector<std::uint8_t> start,
                                               Timeline::Clock::time_point at,
                                               std::string& problem) {
    std::unique_ptr<AudioDevice> device(new AudioDevice(sdl, format));
    device->timeline_.Begin(std::move(start), at);
    SDL_AudioSpec asked = format;
    asked.callback = &AudioDevice::Pull;
    asked.userdata = &device->timeline_;
    SDL_AudioSpec have{};
    const std::lock_guard setUp(AudioSystem::SetUpLock());
    sdl.MuteSystemReports();
    // Asked for in exactly the format the sound is made in: SDL converts to
    // the device's own where that differs. The buffer is the device's own
    // where it has one (WASAPI's period, 480 frames at 48 kHz): asked for in
    // another size, SDL fills it through a queue of its own that holds back
    // up to a buffer, more at some requests than at others, which the clock
    // (see Timeline) would count as the output's hold and put before every
    // sound placed on it.
    device->id_ = sdl.OpenAudioDevice(nullptr, 0, &asked, &have, SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
    sdl.RestoreSystemReports();
    if (device->id_ == 0) {
        problem = sdl.Problem();
        return nullptr;
    }
    if (have.samples > 0) {
        device->format_.samples = have.samples;
    }
    // At once: SDL's thread for the output plays silence while it is paused.
    sdl.PauseAudioDevice(device->id_, 0);
    AudioSystem::Opened();
    return device;
}

AudioDevice::AudioDevice(const SdlAudio& sdl, const SDL_AudioSpec& format)
    : sdl_(sdl), format_(format) {
    timeline_.Reset(format_.freq, FrameBytes());
}

// Not under the set-up lock: closing waits for the output's thread, and
// touches none of SDL's counts of its users.
AudioDevice::~AudioDevice() {
    if (id_ != 0) {
        sdl_.CloseAudioDevice(id_);
    }
}

std::size_t AudioDevice::FrameBytes() const {
    return FrameBytesOf(format_);
}

std::size_t AudioDevice::BytesFor(int milliseconds) const {
    return static_cast<std::size_t>(format_.freq) * static_cast<std::size_t>(milliseconds) / 1000 *
           FrameBytes();
}

Timeline::Clock::duration AudioDevice::BufferTime() const {
    return std::chrono::duration_cast<Timeline::Clock::duration>(
        std::chrono::duration<double>(static_cast<double>(format_.samples) / format_.freq));
}

void AudioDevice::Silence() {
    sdl_.PauseAudioDevice(id_, 1);
}

bool AudioDevice::Broken() const {
    return sdl_.GetAudioDeviceStatus(id_) == SDL_AUDIO_STOPPED;
}

void SDLCALL AudioDevice::Pull(void* timeline, Uint8* out, int size) {
    static_cast<Timeline*>(timeline)->Pull(out, static_cast<std::size_t>(size),
                                           Timeline::Clock::now());
}

} // namespace horavel
