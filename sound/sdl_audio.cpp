// SPDX-FileCopyrightText: 2026 Horavel maintainers
// SPDX-License-Identifier: MIT
// The table filled from the shared library, loaded with dlopen.
#include "sdl_audio.h"

#include <dlfcn.h>

#include <mutex>

namespace horavel {
namespace {

// The slot's own type picks the cast, so a name paired with the wrong slot still compiles and goes
// wrong only when called. A missing name leaves null in the slot.
template <typename Function> bool Find(void* library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}

// libasound's error handler, muted while it is set to IgnoreAlsaReport.
extern "C" void IgnoreAlsaReport(const char*, int, const char*, int, const char*, ...) {}
using AlsaHandler = void (*)(const char*, int, const char*, int, const char*, ...);
using SetAlsaHandler = int (*)(AlsaHandler);

// Both statics are set on the first call and kept, a failure included: once libasound could not be
// loaded, later calls return null without trying again.
SetAlsaHandler AlsaHandlerSetter() {
    // Loaded with SDL's own ALSA part or not at all; kept once found.
    static void* const library = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
    // A null handle must not reach dlsym: glibc takes it as RTLD_DEFAULT and would search the
    // whole program instead.
    static const auto setter =
        library ? reinterpret_cast<SetAlsaHandler>(dlsym(library, "snd_lib_error_set_handler"))
                : nullptr;
    return setter;
}

void MuteAlsa() {
    if (const SetAlsaHandler set = AlsaHandlerSetter()) {
        set(&IgnoreAlsaReport);
    }
}

void RestoreAlsa() {
    // Null puts back libasound's default handler, which prints to standard error.
    if (const SetAlsaHandler set = AlsaHandlerSetter()) {
        set(nullptr);
    }
}

} // namespace

const SdlAudio* LoadSdlAudio(std::string& problem) {
    static std::mutex loading;
    static SdlAudio audio{};
    static bool loaded = false;
    // Two threads asking at once are served in turn. A failed attempt leaves `loaded` false, so
    // the next call tries again.
    const std::lock_guard lock(loading);
    if (loaded) {
        return &audio;
    }
    // RTLD_NOW resolves SDL's symbols here, so an unresolved one is reported through `problem`
    // rather than ending the program at a later call.
    void* library = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* why = dlerror();
        problem = why ? why : "cannot load libSDL2-2.0.so.0";
        return nullptr;
    }
    if (!Find(library, "SDL_SetHint", audio.SetHint) ||
        !Find(library, "SDL_InitSubSystem", audio.InitSubSystem) ||
        !Find(library, "SDL_QuitSubSystem", audio.QuitSubSystem) ||
        !Find(library, "SDL_OpenAudioDevice", audio.OpenAudioDevice) ||
        !Find(library, "SDL_PauseAudioDevice", audio.PauseAudioDevice) ||
        !Find(library, "SDL_CloseAudioDevice", audio.CloseAudioDevice) ||
        !Find(library, "SDL_GetAudioDeviceStatus", audio.GetAudioDeviceStatus) ||
        !Find(library, "SDL_NewAudioStream", audio.NewAudioStream) ||
        !Find(library, "SDL_AudioStreamPut", audio.AudioStreamPut) ||
        !Find(library, "SDL_AudioStreamGet", audio.AudioStreamGet) ||
        !Find(library, "SDL_AudioStreamAvailable", audio.AudioStreamAvailable) ||
        !Find(library, "SDL_AudioStreamFlush", audio.AudioStreamFlush) ||
        !Find(library, "SDL_FreeAudioStream", audio.FreeAudioStream) ||
        !Find(library, "SDL_GetError", audio.GetError)) {
        problem = "libSDL2-2.0.so.0 lacks the audio functions";
        // Slots already found now point into a closed library; with `loaded` still false, the
        // table is not handed out until a later attempt has refilled every slot.
        dlclose(library);
        return nullptr;
    }
    audio.MuteSystemReports = &MuteAlsa;
    audio.RestoreSystemReports = &RestoreAlsa;
    audio.SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    loaded = true;
    return &audio;
}

} // namespace horavel
