// SPDX-FileCopyrightText: 2026 Horavel maintainers
// SPDX-License-Identifier: MIT
// SDL's audio functions, from a library loaded when a sound first plays.
// SDL and what it brings along (the sound servers' client libraries among
// them) cost memory and start-up time that a window which may never sound
// need not pay; once loaded, the library stays.
//
// Every SDL call the player makes goes through this table, so that a build
// linking SDL itself only has to fill it in.
#pragma once

#include <SDL.h>

#include <string>

namespace horavel {

struct SdlAudio {
    decltype(&SDL_SetHint) SetHint;
    decltype(&SDL_InitSubSystem) InitSubSystem;
    decltype(&SDL_QuitSubSystem) QuitSubSystem;
    decltype(&SDL_OpenAudioDevice) OpenAudioDevice;
    decltype(&SDL_PauseAudioDevice) PauseAudioDevice;
    decltype(&SDL_CloseAudioDevice) CloseAudioDevice;
    decltype(&SDL_GetAudioDeviceStatus) GetAudioDeviceStatus;
    decltype(&SDL_NewAudioStream) NewAudioStream;
    decltype(&SDL_AudioStreamPut) AudioStreamPut;
    decltype(&SDL_AudioStreamGet) AudioStreamGet;
    decltype(&SDL_AudioStreamAvailable) AudioStreamAvailable;
    decltype(&SDL_AudioStreamFlush) AudioStreamFlush;
    decltype(&SDL_FreeAudioStream) FreeAudioStream;
    decltype(&SDL_GetError) GetError;
    // The system's own sound library may report a missing device on standard
    // error by itself, several lines per attempt, before SDL has had its
    // say; between these two calls its reports are muted.
    void (*MuteSystemReports)();
    void (*RestoreSystemReports)();

    // SDL's description of its last failure.
    std::string Problem() const {
        const char* text = GetError();
        return text && *text ? text : "unknown error";
    }
};

// Null, with the reason in `problem`, when the library cannot be loaded.
// From any thread. Before it returns the table, SDL has been told to leave
// the process's signals alone: its event part would otherwise turn SIGINT
// and SIGTERM into quit events that nothing here reads.
const SdlAudio* LoadSdlAudio(std::string& problem);

} // namespace horavel
