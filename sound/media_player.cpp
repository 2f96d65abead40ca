// The desk timer's player. Open reads the file's header and first block on
// the calling thread (see sound_file.h); everything that touches SDL's audio
// output happens on a player thread of the player's own: opening an output
// at a rate and layout the device takes, streaming the file into it through
// SDL's converter, closing it at Stop, at Close and when the sound has ended.
// The calling thread only writes down what it wants and returns, so nothing
// a sound server does (hung, dead, or slow to close an output) can hold it.
//
// Every play opens an output of its own, so a sound server restarted between
// two plays is found again by the next one. SDL's audio stays up for a
// moment after an output closes, so that a sound that follows at once (the
// chimes, a second apart) opens without connecting to the sound server anew
// and starts as promptly as the one before. After that moment nothing of
// SDL's runs: no stream on the sound server, no connection, no audio thread,
// no wake-ups, and the player thread sleeps.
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
#include <set>
#include <string>
#include <thread>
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
// How long SDL's audio stays up once no output is open: longer than the
// quiet between two chimes, short enough that a desk at rest holds nothing
// of the sound server's a couple of seconds after its last sound.
constexpr auto kLinger = 1500ms;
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
// every device takes. SDL's converter bridges the two.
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
        using Clock = std::chrono::steady_clock;
        std::unique_lock lock(shared_.mutex);
        // When SDL's audio goes, with no output open; max() while one is.
        Clock::time_point lingerEnd = Clock::time_point::max();
        while (!shared_.wish.quit) {
            Wish wish = shared_.wish;
            lock.unlock();
            const bool open = Step(wish);
            wish.sound.reset();
            lock.lock();
            auto changed = [&] { return shared_.wish.version != wish.version; };
            if (open) {
                lingerEnd = Clock::time_point::max();
                shared_.changed.wait_for(lock, kFeedPeriod, changed);
            } else if (sdlRunning_) {
                if (lingerEnd == Clock::time_point::max()) {
                    lingerEnd = Clock::now() + kLinger;
                }
                if (!shared_.changed.wait_until(lock, lingerEnd, changed)) {
                    lock.unlock();
                    LetGoOfSdl();
                    lock.lock();
                    lingerEnd = Clock::time_point::max();
                }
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
            if (AtEnd()) {
                Restart();
            }
        }
        if (failed_ || (ended_ && device_ == 0)) {
            return false;
        }
        if (device_ == 0) {
            if (!Open(wish)) {
                failed_ = true;
                return false;
            }
        } else {
            Feed();
        }
        // An output that opened while something newer was asked for (another
        // sound, a Stop) stays paused: the next round serves that instead.
        if (device_ != 0 && paused_ && StillWanted(wish)) {
            sdl_->PauseAudioDevice(device_, 0);
            paused_ = false;
        }
        return device_ != 0;
    }

    bool StillWanted(const Wish& wish) {
        const std::lock_guard lock(shared_.mutex);
        return shared_.wish.version == wish.version;
    }

    // The whole sound has been heard: at most the silence after it is left.
    bool AtEnd() const {
        if (!ended_) {
            return false;
        }
        return device_ == 0 || sdl_->GetQueuedAudioSize(device_) <= tail_;
    }

    // The output this sound is played through: its rate where every device
    // takes it, its own layout unless the sound server has refused that.
    SDL_AudioSpec Spec() const {
        SDL_AudioSpec spec{};
        spec.freq = OutputRate(sound_->Rate());
        spec.format = AUDIO_S16SYS;
        const int channels = sound_->Channels();
        spec.channels = static_cast<Uint8>(refused_.count(channels) ? 2 : channels);
        spec.samples = BufferFrames(spec.freq);
        return spec;
    }

    // How much of the output's queue runs ahead of what is heard.
    std::size_t Ahead() const {
        const std::size_t frameBytes = FrameBytes(spec_);
        return std::max(static_cast<std::size_t>(spec_.freq) * kAheadMilliseconds / 1000,
                        2 * std::size_t{spec_.samples}) *
               frameBytes;
    }

    static std::size_t FrameBytes(const SDL_AudioSpec& spec) {
        return SDL_AUDIO_BITSIZE(spec.format) / 8 * std::size_t{spec.channels};
    }

    // Opens an output with the start of the sound (or what Stop kept of it)
    // already made, so that it is queued and the output unpaused at once:
    // SDL's audio thread writes silence for as long as an output is paused,
    // and an output that waited for its first samples would start late by
    // however long that took.
    bool Open(const Wish& wish) {
        std::string problem;
        if (!sdl_) {
            sdl_ = LoadSdlAudio(problem);
        }
        if (sdl_ && !sdlRunning_) {
            const std::lock_guard setUp(SdlSetUp());
            if (sdl_->InitSubSystem(SDL_INIT_AUDIO) == 0) {
                sdlRunning_ = true;
            } else {
                problem = sdl_->Problem();
            }
        }
        if (!sdlRunning_) {
            ReportNoOutput(problem);
            return false;
        }
        std::vector<Uint8> start = Prepare();
        device_ = OpenDevice(problem);
        if (device_ == 0 && spec_.channels > 2) {
            // Some sound servers refuse some layouts (PulseAudio's five and
            // seven channels); stereo they all take. SDL mixes the sound
            // down from its start again, here and in every later play.
            refused_.insert(spec_.channels);
            sound_->Rewind();
            start = Prepare();
            device_ = OpenDevice(problem);
        }
        if (device_ == 0) {
            ReportNoOutput(problem);
            return false;
        }
        outputFailing = false;
        paused_ = true;
        queued_ = std::move(start);
        sdl_->QueueAudio(device_, queued_.data(), static_cast<Uint32>(queued_.size()));
        if (StillWanted(wish)) {
            sdl_->PauseAudioDevice(device_, 0);
            paused_ = false;
        }
        return true;
    }

    // The first stretch of the output: what Stop kept, then as much more of
    // the sound as the queue runs ahead, in the output's format.
    std::vector<Uint8> Prepare() {
        const SDL_AudioSpec spec = Spec();
        if (!converter_ || spec.freq != spec_.freq || spec.channels != spec_.channels) {
            // What Stop kept was made for another output.
            carried_.clear();
            spec_ = spec;
            NewConverter();
        }
        std::vector<Uint8> start = std::move(carried_);
        carried_.clear();
        tail_ = 0;
        if (start.size() < Ahead()) {
            Produce(Ahead() - start.size(), start);
        }
        return start;
    }

    // 0, with SDL's reason in `problem`, when no output can be had. The
    // output is opened in exactly the format the sound is made in: SDL
    // converts to the device's own where that differs.
    SDL_AudioDeviceID OpenDevice(std::string& problem) {
        const std::lock_guard setUp(SdlSetUp());
        sdl_->MuteSystemReports();
        SDL_AudioSpec wanted = spec_;
        SDL_AudioSpec have{};
        const SDL_AudioDeviceID device = sdl_->OpenAudioDevice(nullptr, 0, &wanted, &have, 0);
        sdl_->RestoreSystemReports();
        if (device == 0) {
            problem = sdl_->Problem();
        }
        return device;
    }

    void NewConverter() {
        if (converter_) {
            sdl_->FreeAudioStream(converter_);
        }
        converter_ = sdl_->NewAudioStream(AUDIO_F32SYS, static_cast<Uint8>(sound_->Channels()),
                                          sound_->Rate(), spec_.format, spec_.channels, spec_.freq);
        read_ = false;
        ended_ = false;
        queued_.clear();
        tail_ = 0;
    }

    // Appends about `bytes` of the output to `out`, read from the file and
    // converted, then the silence after the sound once all of it is there.
    void Produce(std::size_t bytes, std::vector<Uint8>& out) {
        if (ended_) {
            return;
        }
        if (!converter_) {
            // SDL could not convert from the sound's layout: not heard.
            ended_ = true;
            return;
        }
        const std::size_t frameBytes = FrameBytes(spec_);
        // About 20 ms of the sound at a time, so that each round of the
        // converter's makes little more output than the queue wants.
        const std::size_t readFrames =
            std::clamp<std::size_t>(static_cast<std::size_t>(sound_->Rate()) / 50, 1, kReadFrames);
        samples_.resize(readFrames * static_cast<std::size_t>(sound_->Channels()));
        const std::size_t goal = out.size() + bytes;
        while (out.size() < goal) {
            const int available = sdl_->AudioStreamAvailable(converter_);
            if (available > 0) {
                // SDL hands out whole frames only.
                const std::size_t room = std::min<std::size_t>(static_cast<std::size_t>(available),
                                                               8192 / frameBytes * frameBytes);
                const std::size_t at = out.size();
                out.resize(at + room);
                const int got =
                    sdl_->AudioStreamGet(converter_, out.data() + at, static_cast<int>(room));
                out.resize(at + static_cast<std::size_t>(std::max(got, 0)));
                if (got <= 0) {
                    ended_ = true; // SDL failed: the rest is not heard
                    break;
                }
            } else if (read_) {
                tail_ =
                    static_cast<std::size_t>(spec_.freq) * kTailMilliseconds / 1000 * frameBytes;
                out.insert(out.end(), tail_, Uint8{0}); // signed samples: 0 is silence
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
        if (waiting >= Ahead()) {
            return;
        }
        const std::size_t before = queued_.size();
        Produce(Ahead() - waiting, queued_);
        sdl_->QueueAudio(device_, queued_.data() + before,
                         static_cast<Uint32>(queued_.size() - before));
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
        if (converter_) {
            NewConverter();
        }
        read_ = false;
        ended_ = false;
    }

    // Closes the output; what of the sound it had queued but not played
    // waits for the next Play, with the silence after it made anew.
    void Close() {
        if (device_ == 0) {
            return;
        }
        // Paused first, SDL's audio thread takes no more from the queue: what
        // is left in it is exactly what has not been heard.
        sdl_->PauseAudioDevice(device_, 1);
        const std::size_t waiting =
            std::min<std::size_t>(sdl_->GetQueuedAudioSize(device_), queued_.size());
        if (waiting > tail_) {
            const auto soundEnd = queued_.end() - static_cast<std::ptrdiff_t>(tail_);
            carried_.assign(soundEnd - static_cast<std::ptrdiff_t>(waiting - tail_), soundEnd);
            ended_ = false;
        }
        queued_.clear();
        tail_ = 0;
        const std::lock_guard setUp(SdlSetUp());
        sdl_->CloseAudioDevice(device_);
        device_ = 0;
        paused_ = false;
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
        tail_ = 0;
        sound_.reset();
        read_ = ended_ = failed_ = false;
    }

    Shared& shared_;
    const SdlAudio* sdl_ = nullptr;
    std::shared_ptr<SoundFile> sound_;
    unsigned served_ = 0;
    bool sdlRunning_ = false;
    SDL_AudioDeviceID device_ = 0;
    // The open output has not been unpaused yet.
    bool paused_ = false;
    // The output's format, which the converter makes.
    SDL_AudioSpec spec_{};
    // Layouts the sound server has refused: stereo is opened instead.
    std::set<int> refused_;
    SDL_AudioStream* converter_ = nullptr;
    // Bytes in the output's queue, oldest first, and those Stop kept.
    std::vector<Uint8> queued_;
    std::vector<Uint8> carried_;
    // How many bytes at the end of the queue are the silence after the sound.
    std::size_t tail_ = 0;
    // Room for a block of the file.
    std::vector<float> samples_;
    // The file has been read to its end; all of it is queued.
    bool read_ = false;
    bool ended_ = false;
    // This Play found no output; the next one tries again.
    bool failed_ = false;
};

class SdlMediaPlayer final : public MediaPlayer {
public:
    SdlMediaPlayer() : shared_(std::make_shared<Shared>()) {}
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

std::unique_ptr<MediaPlayer> CreateSdlMediaPlayer() {
    return std::make_unique<SdlMediaPlayer>();
}

} // namespace horavel
