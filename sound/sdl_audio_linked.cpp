// SPDX-FileCopyrightText: 2026 Horavel maintainers
// SPDX-License-Identifier: MIT
// The table filled from the SDL linked into the program (the Windows build,
// where SDL is part of the one executable).
#include "sdl_audio.h"

namespace horavel {
namespace {

// Windows's sound system does not report on standard error.
void NothingToMute() {}

} // namespace

const SdlAudio* LoadSdlAudio(std::string&) {
    static const SdlAudio audio = [] {
        SdlAudio table{&SDL_SetHint,
                       &SDL_InitSubSystem,
                       &SDL_QuitSubSystem,
                       &SDL_OpenAudioDevice,
                       &SDL_PauseAudioDevice,
                       &SDL_CloseAudioDevice,
                       &SDL_GetAudioDeviceStatus,
                       &SDL_NewAudioStream,
                       &SDL_AudioStreamPut,
                       &SDL_AudioStreamGet,
                       &SDL_AudioStreamAvailable,
                       &SDL_AudioStreamFlush,
                       &SDL_FreeAudioStream,
                       &SDL_GetError,
                       &NothingToMute,
                       &NothingToMute};
        table.SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        return table;
    }();
    return &audio;
}

} // namespace horavel
