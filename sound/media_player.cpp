// The desk timer's player. Open decodes the whole file into memory (see
// sound_file.h); Play opens an SDL audio output in the sound's own rate and
// channels and feeds it from that memory on SDL's audio thread. While nothing
// plays, SDL's audio is not running at all: no stream on the sound server, no
// audio thread, no wake-ups. And since every play opens its output afresh, a
// sound server restarted between two plays is found again by the next one.
//
// SDL itself is loaded when a sound first plays (see sdl_audio.h).
//
// The playing position belongs to the audio thread while the output is open;
// the user-interface thread reads and sets it only with the output closed or
// locked. Stop closes the output and keeps the position, so the next Play
// goes on from there; a sound played to its end starts again from the top.
#include "media_player.h"

#include "sdl_audio.h"
#include "sound_file.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#if defined(__linux__)
#include <dlfcn.h>
#endif

namespace horavel {
namespace {

constexpr const char* kNoDeviceOpen = "No MCI device open";
// Silence fed after the last sample before the end is reported, so that the
// sound has left the output's buffers and the sound server's when the output
// is closed.
constexpr int kTailMilliseconds = 200;

#if defined(__linux__)
// libasound reports a missing sound card on standard error itself, several
// lines per attempt, before SDL has had its say. While the output is being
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

// A play whose output cannot be opened is simply not heard. It is said once,
// and again only after an output has opened in between: a machine without a
// sound device is not worth a line every second.
bool outputFailing = false;

void ReportNoOutput(const std::string& problem) {
    if (outputFailing) {
        return;
    }
    outputFailing = true;
    std::fprintf(stderr, "horavel: cannot open the audio output (%s); sounds will not be heard\n",
                 problem.c_str());
}

// A power of two near 40 ms of sound: enough for a busy machine to keep the
// output fed without gaps, little enough for Play and Stop to stay prompt
// (closing an output waits for the sound server's next request or two).
Uint16 BufferFrames(int rate) {
    int frames = 256;
    while (frames < 8192 && frames * 25 < rate) {
        frames *= 2;
    }
    return static_cast<Uint16>(frames);
}

class SdlMediaPlayer final : public MediaPlayer {
public:
    explicit SdlMediaPlayer(PostToUiThread post) : post_(std::move(post)) {}
    SdlMediaPlayer(const SdlMediaPlayer&) = delete;
    SdlMediaPlayer& operator=(const SdlMediaPlayer&) = delete;

    ~SdlMediaPlayer() override { Close(); }

    void Open() override {
        Close();
        sound_ = std::make_unique<DecodedSound>(DecodeSoundFile(FileName));
    }

    void Play() override {
        RequireOpen();
        if (output_ != 0) {
            // Still sounding: it carries on. Gone quiet at its end but not
            // yet closed: from the top again, on the same output.
            if (ended_.load()) {
                sdl_->LockAudioDevice(output_);
                Rewind();
                sdl_->UnlockAudioDevice(output_);
            }
            return;
        }
        if (position_ >= sound_->Frames()) {
            position_ = 0;
        }
        OpenOutput();
    }

    void Stop() override {
        RequireOpen();
        CloseOutput();
    }

    void Close() override {
        CloseOutput();
        sound_.reset();
        position_ = 0;
    }

    bool IsOpen() const override { return sound_ != nullptr; }

private:
    void RequireOpen() const {
        if (!sound_) {
            throw EMediaError(kNoDeviceOpen);
        }
    }

    void Rewind() {
        position_ = 0;
        tailFrames_ = 0;
        ended_ = false;
    }

    void OpenOutput() {
        tailFrames_ = 0;
        ended_ = false;
        std::string problem;
        {
            MutedAlsaReports muted;
            sdl_ = LoadSdlAudio(problem);
            if (sdl_) {
                output_ = OpenDevice(problem);
            }
        }
        if (output_ == 0) {
            ReportNoOutput(problem);
            return;
        }
        outputFailing = false;
        sdl_->PauseAudioDevice(output_, 0);
    }

    // 0, with SDL's reason in `problem`, when no output can be had.
    SDL_AudioDeviceID OpenDevice(std::string& problem) {
        if (sdl_->InitSubSystem(SDL_INIT_AUDIO) != 0) {
            problem = sdl_->Problem();
            return 0;
        }
        SDL_AudioSpec wanted{};
        wanted.freq = sound_->rate;
        wanted.format = AUDIO_S16SYS;
        wanted.channels = static_cast<Uint8>(sound_->channels);
        wanted.samples = BufferFrames(sound_->rate);
        wanted.callback = &SdlMediaPlayer::FeedOutput;
        wanted.userdata = this;
        // No changes allowed: SDL converts to whatever the device takes.
        const SDL_AudioDeviceID device = sdl_->OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
        if (device == 0) {
            problem = sdl_->Problem();
            sdl_->QuitSubSystem(SDL_INIT_AUDIO);
        }
        return device;
    }

    void CloseOutput() {
        if (output_ == 0) {
            return;
        }
        // Returns once the audio thread has ended, so the position holds still.
        sdl_->CloseAudioDevice(output_);
        output_ = 0;
        sdl_->QuitSubSystem(SDL_INIT_AUDIO);
    }

    // On the user-interface thread, some time after the audio thread saw the
    // end. A Play in between may have rewound the sound; then it goes on.
    void CloseOutputIfEnded() {
        if (output_ != 0 && ended_.load()) {
            CloseOutput();
        }
    }

    static void FeedOutput(void* player, Uint8* stream, int length) {
        static_cast<SdlMediaPlayer*>(player)->Feed(stream, static_cast<std::size_t>(length));
    }

    // On SDL's audio thread.
    void Feed(Uint8* stream, std::size_t length) {
        const std::size_t channels = static_cast<std::size_t>(sound_->channels);
        const std::size_t frameBytes = channels * sizeof(std::int16_t);
        const std::size_t wanted = length / frameBytes;
        const std::size_t given = std::min(wanted, sound_->Frames() - position_);
        std::memcpy(stream, sound_->samples.data() + position_ * channels, given * frameBytes);
        std::memset(stream + given * frameBytes, 0, length - given * frameBytes);
        position_ += given;
        if (given == wanted) {
            return;
        }
        tailFrames_ += wanted - given;
        const auto tail = static_cast<std::size_t>(sound_->rate) * kTailMilliseconds / 1000;
        if (tailFrames_ >= tail && !ended_.exchange(true) && post_) {
            post_([alive = std::weak_ptr<SdlMediaPlayer*>(self_)] {
                if (const auto player = alive.lock()) {
                    (*player)->CloseOutputIfEnded();
                }
            });
        }
    }

    const PostToUiThread post_;
    // Lets a task posted by the audio thread find out whether the player is
    // still there when it runs.
    const std::shared_ptr<SdlMediaPlayer*> self_ = std::make_shared<SdlMediaPlayer*>(this);
    std::unique_ptr<DecodedSound> sound_;
    // SDL's audio, from the first play on.
    const SdlAudio* sdl_ = nullptr;
    SDL_AudioDeviceID output_ = 0;
    // In frames; written by the audio thread while the output is open.
    std::size_t position_ = 0;
    std::size_t tailFrames_ = 0;
    std::atomic<bool> ended_ = false;
};

} // namespace

std::unique_ptr<MediaPlayer> CreateSdlMediaPlayer(PostToUiThread post) {
    return std::make_unique<SdlMediaPlayer>(std::move(post));
}

} // namespace horavel
