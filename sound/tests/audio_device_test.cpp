// SPDX-FileCopyrightText: 2026 Horavel maintainers
// SPDX-License-Identifier: MIT
// The buffer an output is fed in, against an SDL whose device has a buffer
// size of its own: SDL's table filled with stand-ins that answer an open as
// SDL does (the device's size when the caller allows it, else the size
// asked for, which SDL then fills through a queue of its own).
#include "audio_device.h"

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <string>

namespace horavel {
namespace {

using namespace std::chrono_literals;

// The device's own buffer, in frames; 0 for one that takes any size.
Uint16 deviceSamples = 0;

SDL_AudioDeviceID OpenLikeSdl(const char*, int, const SDL_AudioSpec* desired,
                              SDL_AudioSpec* obtained, int allowedChanges) {
    *obtained = *desired;
    if (deviceSamples != 0 && (allowedChanges & SDL_AUDIO_ALLOW_SAMPLES_CHANGE) != 0) {
        obtained->samples = deviceSamples;
    }
    return 1;
}

void Nothing() {}
void PauseNothing(SDL_AudioDeviceID, int) {}
void CloseNothing(SDL_AudioDeviceID) {}
SDL_AudioStatus Playing(SDL_AudioDeviceID) {
    return SDL_AUDIO_PLAYING;
}
const char* NoError() {
    return "";
}

SdlAudio DeviceWithItsOwnBuffer() {
    SdlAudio sdl{};
    sdl.OpenAudioDevice = &OpenLikeSdl;
    sdl.PauseAudioDevice = &PauseNothing;
    sdl.CloseAudioDevice = &CloseNothing;
    sdl.GetAudioDeviceStatus = &Playing;
    sdl.GetError = &NoError;
    sdl.MuteSystemReports = &Nothing;
    sdl.RestoreSystemReports = &Nothing;
    return sdl;
}

// Each row: the device's own buffer; the buffer the kept output (512 frames
// asked for at 48 kHz) is then fed in, and how long one plays.
TEST(AudioDevice, AnOutputIsFedInTheDevicesOwnBuffer) {
    struct Case {
        const char* name;
        Uint16 device;
        Uint16 fed;
        std::chrono::microseconds lasts;
    };
    const Case cases[] = {
        {"a device that takes any size", 0, 512, 10667us},
        {"WASAPI's period of 10 ms", 480, 480, 10000us},
        {"a device with a longer buffer", 1024, 1024, 21333us},
    };
    const SdlAudio sdl = DeviceWithItsOwnBuffer();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        deviceSamples = c.device;
        std::string problem;
        const auto output = AudioDevice::Open(sdl, AudioDevice::KeptFormat(2, {}), {},
                                              Timeline::Clock::now(), problem);
        ASSERT_NE(output, nullptr) << problem;
        EXPECT_EQ(output->Format().samples, c.fed);
        EXPECT_EQ(output->Format().freq, 48000);
        using Microseconds = std::chrono::duration<double, std::micro>;
        EXPECT_NEAR(Microseconds(output->BufferTime()).count(), Microseconds(c.lasts).count(), 1.0);
    }
}

} // namespace
} // namespace horavel
