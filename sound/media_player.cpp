// The desk timer's player over SDL2_mixer. Each player decodes its whole file
// into a Mix_Chunk when it is opened (the sounds are a few seconds long) and
// plays it on a mixer channel of its own, so:
//   Stop pauses that channel, which keeps the playing position;
//   Play resumes a paused channel, leaves a playing one alone, and otherwise
//   (never played, or played to the end) starts the chunk from its beginning.
// The audio device is shared by every player: it is opened by the first Open
// and closed again when the last player that used it is destroyed.
//
// WAV files go to SDL_mixer as they are. MP3 files are first walked frame by
// frame (a file cut off part way is refused, not played in part), then
// decoded here and handed over as WAV data (see mpeg_audio_decoder.h).
#include "media_player.h"

#include "mpeg_audio_check.h"
#include "mpeg_audio_decoder.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <span>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__linux__)
#include <dlfcn.h>
#endif

namespace horavel {
namespace {

constexpr const char* kNoDeviceOpen = "No MCI device open";
constexpr const char* kUnknownError = "Unknown error code";
// Far more than any reminder sound needs; guards against decoding something
// that is not meant as a sound into memory.
constexpr off_t kLargestFile = 32 * 1024 * 1024;
constexpr int kLongestMp3Seconds = 15 * 60;

std::string OneLine(std::string text) {
    for (char& c : text) {
        if (c == '\n' || c == '\r') {
            c = ' ';
        }
    }
    return text;
}

std::string OrUnknown(const char* text) {
    return text && *text ? OneLine(text) : "unknown error";
}

#if defined(__linux__)
// libasound reports a missing sound card on standard error itself, several
// lines per attempt, before SDL has had its say. While the device is being
// opened its reports are muted: SDL passes the failure on, and the player
// prints the one line that matters.
extern "C" void IgnoreAlsaReport(const char*, int, const char*, int, const char*, ...) {}

class MutedAlsaReports {
public:
    MutedAlsaReports() {
        library_ = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
        if (library_) {
            setHandler_ =
                reinterpret_cast<SetHandler>(dlsym(library_, "snd_lib_error_set_handler"));
        }
        if (setHandler_) {
            setHandler_(&IgnoreAlsaReport);
        }
    }
    ~MutedAlsaReports() {
        if (setHandler_) {
            setHandler_(nullptr);
        }
        if (library_) {
            dlclose(library_);
        }
    }
    MutedAlsaReports(const MutedAlsaReports&) = delete;
    MutedAlsaReports& operator=(const MutedAlsaReports&) = delete;

private:
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    void* library_ = nullptr;
    SetHandler setHandler_ = nullptr;
};
#else
struct MutedAlsaReports {};
#endif

// The audio output every player shares, and the mixer channels they own.
class AudioOutput {
public:
    // Opens the output if no player has it open yet and gives the caller a
    // channel of its own. Throws EMediaError if not even silent output works.
    static int Attach() {
        std::lock_guard lock(mutex_);
        if (channelsInUse_.empty()) {
            Start();
        }
        std::size_t channel = 0;
        while (channel < channelsInUse_.size() && channelsInUse_[channel]) {
            ++channel;
        }
        if (channel == channelsInUse_.size()) {
            channelsInUse_.push_back(false);
        }
        channelsInUse_[channel] = true;
        const int count = static_cast<int>(channelsInUse_.size());
        if (Mix_AllocateChannels(-1) < count) {
            Mix_AllocateChannels(count);
        }
        // Keeps the channels out of reach of Mix_PlayChannel(-1, ...).
        Mix_ReserveChannels(count);
        return static_cast<int>(channel);
    }

    static void Detach(int channel) {
        std::lock_guard lock(mutex_);
        channelsInUse_[static_cast<std::size_t>(channel)] = false;
        while (!channelsInUse_.empty() && !channelsInUse_.back()) {
            channelsInUse_.pop_back();
        }
        if (channelsInUse_.empty()) {
            Mix_CloseAudio();
            Mix_Quit();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        }
    }

private:
    static bool OpenMixer() {
        constexpr int kFrequency = 44100;
        constexpr int kChannels = 2;
        constexpr int kChunkFrames = 1024;
        return Mix_OpenAudio(kFrequency, MIX_DEFAULT_FORMAT, kChannels, kChunkFrames) == 0;
    }

    static void Start() {
        // SDL must leave SIGINT and SIGTERM to the program.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        // A WAV file cut off part way is refused instead of played in part.
        SDL_SetHintWithPriority(SDL_HINT_WAVE_TRUNCATION, "strict", SDL_HINT_DEFAULT);

        if (!silent_) {
            std::string problem;
            {
                MutedAlsaReports muted;
                if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
                    problem = OrUnknown(SDL_GetError());
                } else if (!OpenMixer()) {
                    problem = OrUnknown(Mix_GetError());
                    SDL_QuitSubSystem(SDL_INIT_AUDIO);
                } else {
                    return;
                }
            }
            // Without a device the files are still opened, checked and
            // "played", just not heard. Said once per run.
            std::fprintf(stderr, "horavel: no usable audio device (%s); sounds will not be heard\n",
                         problem.c_str());
            silent_ = true;
            SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
        }
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            throw EMediaError("Cannot start audio output: " + OrUnknown(SDL_GetError()));
        }
        if (!OpenMixer()) {
            const std::string problem = OrUnknown(Mix_GetError());
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            throw EMediaError("Cannot start audio output: " + problem);
        }
    }

    static inline std::mutex mutex_;
    static inline std::vector<bool> channelsInUse_;
    static inline bool silent_ = false;
};

[[noreturn]] void FailToOpen(const std::string& fileName, const std::string& problem) {
    throw EMediaError("Cannot open sound file \"" + fileName + "\": " + problem);
}

std::vector<std::uint8_t> ReadSoundFile(const std::string& fileName) {
    const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        FailToOpen(fileName, std::strerror(errno));
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};

    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        FailToOpen(fileName, std::strerror(errno));
    }
    if (S_ISDIR(info.st_mode)) {
        FailToOpen(fileName, "it is a directory, not a file");
    }
    if (!S_ISREG(info.st_mode)) {
        FailToOpen(fileName, "it is not a regular file");
    }
    if (info.st_size == 0) {
        FailToOpen(fileName, "the file is empty");
    }
    if (info.st_size > kLargestFile) {
        FailToOpen(fileName, "the file is too large for a sound (over 32 MiB)");
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(info.st_size));
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            FailToOpen(fileName, std::strerror(errno));
        }
        if (n == 0) {
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    bytes.resize(done);
    return bytes;
}

// Formats that name themselves in their first bytes go to SDL_mixer, which
// checks them itself; anything else has to be MPEG audio.
bool NamesItsFormat(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 4) {
        return false;
    }
    const std::string_view magic(reinterpret_cast<const char*>(bytes.data()), 4);
    return magic == "RIFF" || magic == "FORM" || magic == "OggS" || magic == "fLaC";
}

class SdlMediaPlayer final : public MediaPlayer {
public:
    SdlMediaPlayer() = default;
    SdlMediaPlayer(const SdlMediaPlayer&) = delete;
    SdlMediaPlayer& operator=(const SdlMediaPlayer&) = delete;

    ~SdlMediaPlayer() override {
        Close();
        if (channel_ >= 0) {
            AudioOutput::Detach(channel_);
        }
    }

    void Open() override {
        Close();
        const std::string fileName = FileName;
        std::vector<std::uint8_t> bytes = ReadSoundFile(fileName);
        if (!NamesItsFormat(bytes)) {
            if (auto problem = sound::FindMpegAudioProblem(bytes)) {
                FailToOpen(fileName, *problem);
            }
            try {
                bytes = sound::WavFile(sound::DecodeMpegAudio(bytes, kLongestMp3Seconds));
            } catch (const sound::DecodeError& e) {
                FailToOpen(fileName, e.what());
            }
        }
        if (channel_ < 0) {
            channel_ = AudioOutput::Attach();
        }
        SDL_ClearError();
        SDL_RWops* source = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
        Mix_Chunk* chunk = source ? Mix_LoadWAV_RW(source, 1) : nullptr;
        if (!chunk) {
            const char* reason = Mix_GetError();
            if (!reason || !*reason) {
                throw EMediaError(kUnknownError);
            }
            FailToOpen(fileName, OneLine(reason));
        }
        chunk_ = chunk;
    }

    void Play() override {
        RequireOpen();
        if (Mix_Playing(channel_) != 0) {
            if (Mix_Paused(channel_) != 0) {
                Mix_Resume(channel_);
            }
            return;
        }
        // Not started yet, or played to the end: from the beginning. A failure
        // here (no free voice, device gone) is not the caller's concern.
        Mix_PlayChannel(channel_, chunk_, 0);
    }

    void Stop() override {
        RequireOpen();
        // Takes the mixer's lock, so the channel is silent once this returns.
        Mix_Pause(channel_);
    }

    void Close() override {
        if (!chunk_) {
            return;
        }
        Mix_HaltChannel(channel_);
        Mix_FreeChunk(chunk_);
        chunk_ = nullptr;
    }

    bool IsOpen() const override { return chunk_ != nullptr; }

private:
    void RequireOpen() const {
        if (!chunk_) {
            throw EMediaError(kNoDeviceOpen);
        }
    }

    int channel_ = -1;
    Mix_Chunk* chunk_ = nullptr;
};

} // namespace

std::unique_ptr<MediaPlayer> CreateSdlMediaPlayer() {
    return std::make_unique<SdlMediaPlayer>();
}

} // namespace horavel
