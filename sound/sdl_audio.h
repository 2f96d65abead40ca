// SDL's audio functions, from a library loaded when a sound first plays.
// SDL and what it brings along (the sound servers' client libraries among
// them) cost memory and start-up time that a window which may never sound
// need not pay; once loaded, the library stays.
#pragma once

#include <SDL.h>

#include <string>

namespace horavel {

struct SdlAudio {
    decltype(&SDL_InitSubSystem) InitSubSystem;
    decltype(&SDL_QuitSubSystem) QuitSubSystem;
    decltype(&SDL_OpenAudioDevice) OpenAudioDevice;
    decltype(&SDL_PauseAudioDevice) PauseAudioDevice;
    decltype(&SDL_LockAudioDevice) LockAudioDevice;
    decltype(&SDL_UnlockAudioDevice) UnlockAudioDevice;
    decltype(&SDL_CloseAudioDevice) CloseAudioDevice;
    decltype(&SDL_GetError) GetError;

    // SDL's description of its last failure.
    std::string Problem() const;
};

// Null, with the reason in `problem`, when the library cannot be loaded.
// On the user-interface thread only.
const SdlAudio* LoadSdlAudio(std::string& problem);

} // namespace horavel
