// The desk timer's player. Open reads the file's header and first block on
// the calling thread (see sound_file.h); everything that touches SDL's audio
// output happens on a player thread of the player's own: opening an output
// at a rate and layout the device takes, streaming the file into it through
// SDL's converter, closing it at Stop, at Close and when the sound has ended.
// The calling thread only writes down what it wants and returns, so nothing
// a sound server does (hung, dead, or slow to close an output) can hold it.
//
// While nothing plays, SDL's audio is not running at all: no stream on the
// sound server, no audio thread, no wake-ups, and the player thread sleeps.
// Since every play opens its output afresh, a sound server restarted between
// two plays is found again by the next one.
//
// Stop closes the output and keeps what was queued but not yet heard, so the
// next Play goes on from there; a sound played to its end starts again from
// the top.
#include "media_player.h"

#include "sdl_audio.h"
#include "sound_file.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace horavel {
namespace {

using namespace std::chrono_literals;

constexpr const char* kNoDeviceOpen = "No MCI device open";
// Silence queued after the last sample before the output is closed, so that
// the sound has left the output's buffers and the sound server's by then.
constexpr int kTailMilliseconds = 200;
// How far the queue of the open output runs ahead of what is heard, and how
// often it is topped up: enough for a busy machine that leaves the player
// thread waiting for a while to keep the output fed without gaps. Stop keeps
// what is queued and not yet heard, so this costs no precision.
constexpr int kAheadMilliseconds = 300;
constexpr auto kFeedPeriod = 20ms;
constexpr std::size_t kReadFrames = 1024;
// At the end of the program, how long the player thread is given to close an
// output. One stuck in a hung sound server is left behind.
constexpr auto kEndWait = 1000ms;

// A play whose output cannot be opened is simply not heard. It is said once,
// and again only after an output has opened in between: a machine without a
// sound device is not worth a line every second.
std::atomic<bool> outputFailing = false;

void ReportNoOutput(const std::string& problem) {
    if (outputFailing.exchange(true)) {
        return;
    }
    std::fprintf(stderr, "horavel: cannot open the audio output (%s); sounds will not be heard\n",
                 problem.c_str());
}

// The output's rate: the sound's own where every device takes it, else one
// every device takes. SDL's converter bridges the two, and an output at a few
// hertz would take minutes to drain its buffers.
int OutputRate(int soundRate) {
    return soundRate >= 8000 && soundRate <= 192000 ? soundRate : 48000;
}

// The power of two between 50 and 100 ms of sound. SDL's audio thread must
// hand the sound server a buffer within that time: a busy machine that held
// it back for 50 to 70 ms was heard as gaps with 40 ms buffers. Every cue
// starts that much later alike, and the output still closes within a
// quarter of a second (SDL's audio thread ends after two buffers' worth of
// waiting).
Uint16 BufferFrames(int rate) {
    int frames = 256;
    while (frames < 16384 && frames * 20 <= rate) {
        frames *= 2;
    }
    return static_cast<Uint16>(frames);
}

// SDL counts its subsystems' users in plain variables: outputs are opened and
// closed by one player thread at a time.
std::mutex& SdlSetUp() {
    static std::mutex setUp;
    return setUp;
}

// What the user-interface thread wants of the player thread.
struct Wish {
    std::shared_ptr<SoundFile> sound;
    bool playing = false;
    // Counts the Plays, so that one after the sound's end is not missed.
    unsigned plays = 0;
    bool quit = false;
    unsigned version = 0;
};

// Between the two threads; outlives the player while its thread runs on.
struct Shared {
    explicit Shared(PostToUiThread p) : post(std::move(p)) {}
    const PostToUiThread post;
    std::mutex mutex;
    std::condition_variable changed;
    Wish wish;
    bool finished = false;
};

// Everything here runs on the player thread.
class Output {
public:
    explicit Output(Shared& shared) : shared_(shared) {}
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    void Run() {
        std::unique_lock lock(shared_.mutex);
        while (!shared_.wish.quit) {
            Wish wish = shared_.wish;
            lock.unlock();
            const bool open = Step(wish);
            if (!open) {
                LetGoOfSdl();
            }
            wish.sound.reset();
            lock.lock();
            auto changed = [&] { return shared_.wish.version != wish.version; };
            if (open) {
                shared_.changed.wait_for(lock, kFeedPeriod, changed);
            } else {
                shared_.changed.wait(lock, changed);
            }
        }
        lock.unlock();
        Close();
        LetGoOfSdl();
        Release();
        lock.lock();
        shared_.finished = true;
        shared_.changed.notify_all();
    }

private:
    // Brings the output in line with `wish`; true while an output is open.
    bool Step(const Wish& wish) {
        if (wish.sound != sound_) {
            Close();
            Release();
            sound_ = wish.sound;
            served_ = wish.plays;
        }
        if (!sound_ || !wish.playing) {
            Close();
            return false;
        }
        if (wish.plays != served_) {
            served_ = wish.plays;
            failed_ = false;
            if (ended_) {
                Restart();
            }
        }
        if (failed_ || (ended_ && device_ == 0)) {
            return false;
        }
        if (device_ == 0 && !Open()) {
            failed_ = true;
            return false;
        }
        Feed();
        return device_ != 0;
    }

    bool Open() {
        std::string problem;
        if (!sdl_) {
            sdl_ = LoadSdlAudio(problem);
        }
        SDL_AudioSpec have{};
        if (sdl_) {
            const std::lock_guard setUp(SdlSetUp());
            sdl_->MuteSystemReports();
            device_ = OpenDevice(have, problem);
            sdl_->RestoreSystemReports();
        }
        if (device_ == 0) {
            Report(problem);
            return false;
        }
        outputFailing = false;
        const bool sameOutput = converter_ && have.freq == have_.freq &&
                                have.channels == have_.channels && have.format == have_.format;
        have_ = have;
        if (!sameOutput) {
            // What Stop kept was made for another output.
            carried_.clear();
            NewConverter();
        }
        if (!carried_.empty()) {
            sdl_->QueueAudio(device_, carried_.data(), static_cast<Uint32>(carried_.size()));
            queued_ = std::move(carried_);
            carried_.clear();
        }
        // Fed before it is unpaused: a player thread that a busy machine
        // keeps waiting has the whole run ahead to catch up.
        Feed();
        sdl_->PauseAudioDevice(device_, 0);
        return true;
    }

    // 0, with SDL's reason in `problem`, when no output can be had.
    SDL_AudioDeviceID OpenDevice(SDL_AudioSpec& have, std::string& problem) {
        if (!sdlRunning_) {
            if (sdl_->InitSubSystem(SDL_INIT_AUDIO) != 0) {
                problem = sdl_->Problem();
                return 0;
            }
            sdlRunning_ = true;
        }
        SDL_AudioSpec wanted{};
        wanted.freq = OutputRate(sound_->Rate());
        wanted.format = AUDIO_S16SYS;
        wanted.channels = static_cast<Uint8>(sound_->Channels());
        wanted.samples = BufferFrames(wanted.freq);
        constexpr int changes = SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE;
        SDL_AudioDeviceID device = sdl_->OpenAudioDevice(nullptr, 0, &wanted, &have, changes);
        if (device == 0 && wanted.channels > 2) {
            // Some outputs refuse some layouts (PulseAudio's five and seven
            // channels); stereo they all take.
            problem = sdl_->Problem();
            wanted.channels = 2;
            device = sdl_->OpenAudioDevice(nullptr, 0, &wanted, &have, changes);
        }
        if (device == 0 && problem.empty()) {
            problem = sdl_->Problem();
        }
        return device;
    }

    void NewConverter() {
        if (converter_) {
            sdl_->FreeAudioStream(converter_);
        }
        converter_ = sdl_->NewAudioStream(AUDIO_F32SYS, static_cast<Uint8>(sound_->Channels()),
                                          sound_->Rate(), have_.format, have_.channels, have_.freq);
        read_ = false;
        ended_ = false;
        queued_.clear();
    }

    // Tops the output's queue up from the file, and closes the output once
    // the sound and the silence after it have been played.
    void Feed() {
        const std::size_t waiting = sdl_->GetQueuedAudioSize(device_);
        // What SDL has taken from the queue is being heard.
        if (queued_.size() > waiting) {
            queued_.erase(queued_.begin(),
                          queued_.begin() + static_cast<std::ptrdiff_t>(queued_.size() - waiting));
        }
        if (ended_) {
            if (waiting == 0) {
                Close();
            }
            return;
        }
        if (!converter_) {
            // SDL could not convert from the sound's layout: not heard.
            ended_ = true;
            return;
        }
        const std::size_t frameBytes = SDL_AUDIO_BITSIZE(have_.format) / 8 * have_.channels;
        const std::size_t ahead = std::max<std::size_t>(static_cast<std::size_t>(have_.freq) *
                                                            kAheadMilliseconds / 1000 * frameBytes,
                                                        2 * std::size_t{have_.size});
        std::size_t inQueue = waiting;
        // About 20 ms of the sound at a time: the converter makes the whole
        // output at once, and a second of a 1 Hz sound is a second of output.
        const std::size_t readFrames =
            std::clamp<std::size_t>(static_cast<std::size_t>(sound_->Rate()) / 50, 1, kReadFrames);
        samples_.resize(readFrames * static_cast<std::size_t>(sound_->Channels()));
        bytes_.resize(8192);
        while (inQueue < ahead) {
            const int available = sdl_->AudioStreamAvailable(converter_);
            if (available > 0) {
                // SDL hands out whole frames only.
                const int room = static_cast<int>(bytes_.size() / frameBytes * frameBytes);
                const int got =
                    sdl_->AudioStreamGet(converter_, bytes_.data(), std::min(available, room));
                if (got <= 0) {
                    ended_ = true; // SDL failed: the rest is not heard
                    break;
                }
                sdl_->QueueAudio(device_, bytes_.data(), static_cast<Uint32>(got));
                queued_.insert(queued_.end(), bytes_.begin(), bytes_.begin() + got);
                inQueue += static_cast<std::size_t>(got);
            } else if (read_) {
                const std::vector<Uint8> tail(static_cast<std::size_t>(have_.freq) *
                                                  kTailMilliseconds / 1000 * frameBytes,
                                              static_cast<Uint8>(have_.silence));
                sdl_->QueueAudio(device_, tail.data(), static_cast<Uint32>(tail.size()));
                ended_ = true;
                break;
            } else {
                const std::size_t frames = sound_->Read(samples_.data(), readFrames);
                if (frames == 0) {
                    read_ = true;
                    sdl_->AudioStreamFlush(converter_);
                } else if (sdl_->AudioStreamPut(converter_, samples_.data(),
                                                static_cast<int>(frames * sizeof(float)) *
                                                    sound_->Channels()) != 0) {
                    read_ = true;
                }
            }
        }
    }

    // Back to the top for a Play after the end.
    void Restart() {
        if (device_ != 0) {
            // The silence after the end is still queued.
            Close();
        }
        carried_.clear();
        if (!sound_->Rewind()) {
            return; // stays at its end: not heard again
        }
        if (sdl_ && converter_) {
            NewConverter();
        }
        read_ = false;
        ended_ = false;
    }

    // Closes the output; what it had queued but not played waits for the
    // next Play. SDL's audio stays up, so that a sound that follows at once
    // (a chime cutting off the one before) opens without starting it anew.
    void Close() {
        if (device_ == 0) {
            return;
        }
        const std::size_t waiting = sdl_->GetQueuedAudioSize(device_);
        if (!ended_ && queued_.size() >= waiting) {
            carried_.assign(queued_.end() - static_cast<std::ptrdiff_t>(waiting), queued_.end());
        }
        queued_.clear();
        const std::lock_guard setUp(SdlSetUp());
        sdl_->CloseAudioDevice(device_);
        device_ = 0;
    }

    // With no output open: SDL's audio ends, and with it the connection to
    // the sound server and SDL's threads.
    void LetGoOfSdl() {
        if (sdlRunning_) {
            const std::lock_guard setUp(SdlSetUp());
            sdl_->QuitSubSystem(SDL_INIT_AUDIO);
            sdlRunning_ = false;
        }
    }

    // Lets go of the sound: after Close or a new Open.
    void Release() {
        if (converter_) {
            sdl_->FreeAudioStream(converter_);
            converter_ = nullptr;
        }
        carried_.clear();
        queued_.clear();
        sound_.reset();
        read_ = ended_ = failed_ = false;
    }

    void Report(const std::string& problem) {
        bool ending = false;
        {
            const std::lock_guard lock(shared_.mutex);
            ending = shared_.wish.quit;
        }
        // A player that has gone has no user-interface thread to tell.
        if (shared_.post && !ending) {
            shared_.post([problem] { ReportNoOutput(problem); });
        } else {
            ReportNoOutput(problem);
        }
    }

    Shared& shared_;
    const SdlAudio* sdl_ = nullptr;
    std::shared_ptr<SoundFile> sound_;
    unsigned served_ = 0;
    bool sdlRunning_ = false;
    SDL_AudioDeviceID device_ = 0;
    SDL_AudioSpec have_{};
    SDL_AudioStream* converter_ = nullptr;
    // Bytes in the output's queue, oldest first, and those Stop kept.
    std::vector<Uint8> queued_;
    std::vector<Uint8> carried_;
    // Room for a block of the file and one of the converter's output.
    std::vector<float> samples_;
    std::vector<Uint8> bytes_;
    // The file has been read to its end; all of it is queued.
    bool read_ = false;
    bool ended_ = false;
    // This Play found no output; the next one tries again.
    bool failed_ = false;
};

class SdlMediaPlayer final : public MediaPlayer {
public:
    explicit SdlMediaPlayer(PostToUiThread post)
        : shared_(std::make_shared<Shared>(std::move(post))) {}
    SdlMediaPlayer(const SdlMediaPlayer&) = delete;
    SdlMediaPlayer& operator=(const SdlMediaPlayer&) = delete;

    ~SdlMediaPlayer() override {
        if (!thread_.joinable()) {
            return;
        }
        std::unique_lock lock(shared_->mutex);
        shared_->wish.quit = true;
        ++shared_->wish.version;
        shared_->changed.notify_all();
        const bool finished =
            shared_->changed.wait_for(lock, kEndWait, [this] { return shared_->finished; });
        lock.unlock();
        if (finished) {
            thread_.join();
        } else {
            // Stuck in the sound server: it ends with the process.
            thread_.detach();
        }
    }

    void Open() override {
        Close();
        sound_ = std::make_shared<SoundFile>(FileName);
    }

    void Play() override {
        RequireOpen();
        if (!thread_.joinable()) {
            thread_ = std::thread([shared = shared_] { Output(*shared).Run(); });
        }
        Tell([this](Wish& wish) {
            wish.sound = sound_;
            wish.playing = true;
            ++wish.plays;
        });
    }

    void Stop() override {
        RequireOpen();
        Tell([](Wish& wish) { wish.playing = false; });
    }

    void Close() override {
        if (!sound_) {
            return;
        }
        sound_.reset();
        Tell([](Wish& wish) {
            wish.sound.reset();
            wish.playing = false;
        });
    }

    bool IsOpen() const override { return sound_ != nullptr; }

private:
    void RequireOpen() const {
        if (!sound_) {
            throw EMediaError(kNoDeviceOpen);
        }
    }

    template <typename Change> void Tell(Change change) {
        if (!thread_.joinable()) {
            return; // nothing has played yet
        }
        std::lock_guard lock(shared_->mutex);
        change(shared_->wish);
        ++shared_->wish.version;
        shared_->changed.notify_all();
    }

    const std::shared_ptr<Shared> shared_;
    std::shared_ptr<SoundFile> sound_;
    std::thread thread_;
};

} // namespace

std::unique_ptr<MediaPlayer> CreateSdlMediaPlayer(PostToUiThread post) {
    return std::make_unique<SdlMediaPlayer>(std::move(post));
}

} // namespace horavel
