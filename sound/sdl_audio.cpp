#include "sdl_audio.h"

#include <dlfcn.h>

namespace horavel {
namespace {

template <typename Function> bool Find(void* library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}

} // namespace

std::string SdlAudio::Problem() const {
    const char* text = GetError();
    return text && *text ? text : "unknown error";
}

const SdlAudio* LoadSdlAudio(std::string& problem) {
    static SdlAudio audio{};
    static bool loaded = false;
    if (loaded) {
        return &audio;
    }
    void* library = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* why = dlerror();
        problem = why ? why : "cannot load libSDL2-2.0.so.0";
        return nullptr;
    }
    if (!Find(library, "SDL_InitSubSystem", audio.InitSubSystem) ||
        !Find(library, "SDL_QuitSubSystem", audio.QuitSubSystem) ||
        !Find(library, "SDL_OpenAudioDevice", audio.OpenAudioDevice) ||
        !Find(library, "SDL_PauseAudioDevice", audio.PauseAudioDevice) ||
        !Find(library, "SDL_LockAudioDevice", audio.LockAudioDevice) ||
        !Find(library, "SDL_UnlockAudioDevice", audio.UnlockAudioDevice) ||
        !Find(library, "SDL_CloseAudioDevice", audio.CloseAudioDevice) ||
        !Find(library, "SDL_GetError", audio.GetError)) {
        problem = "libSDL2-2.0.so.0 lacks the audio functions";
        dlclose(library);
        return nullptr;
    }
    loaded = true;
    return &audio;
}

} // namespace horavel
