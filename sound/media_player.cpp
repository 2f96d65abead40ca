// The desk timer's player. Open reads the file's header and first block on
// the calling thread (see sound_file.h); everything that touches SDL's audio
// output happens on a player thread of the player's own: opening an output
// at a rate and layout the device takes, streaming the file into it through
// SDL's converter, and closing it again. The calling thread only writes down
// what it wants and returns, so nothing a sound server does (hung, dead, or
// slow to open an output) can hold it.
//
// Every sound is heard the same time after its Play (kLatency): the output
// places it to the frame on its own clock (see timeline.h). An output stays
// open, playing silence, for a moment after its sound has ended or was
// closed, so that a sound that follows at once (the chimes, a second apart)
// goes out on the same stream rather than on a new one that the sound server
// starts on its own time. After that moment the output closes and nothing of
// SDL's runs: no stream on the sound server, no connection, no audio thread,
// no wake-ups, and the player thread sleeps. A sound server restarted in
// between is found again by the next play.
//
// Stop closes the output at once and keeps what had not been played, so the
// next Play goes on from there; a sound played to its end starts again from
// the top.
#include "media_player.h"

#include "sdl_audio.h"
#include "sound_file.h"
#include "timeline.h"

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

using Clock = std::chrono::steady_clock;

constexpr const char* kNoDeviceOpen = "No MCI device open";
// More than an output takes to open and more than its buffers hold, so that
// the frame heard at that moment has not been handed out yet when the sound
// is placed.
constexpr auto kLatency = kPlayLatency;
// How far the sound made ahead runs ahead of what is handed out, and how
// often it is topped up: enough for a busy machine that leaves the player
// thread waiting for a while to keep the output fed without gaps. Stop keeps
// what is made and not handed out, so this costs no precision.
constexpr int kAheadMilliseconds = 300;
constexpr auto kFeedPeriod = 20ms;
constexpr std::size_t kReadFrames = 1024;
// How long an output stays open, silent, once no sound plays, and SDL's
// audio up: longer than the quiet between two chimes, short enough that a
// desk at rest holds nothing of the sound server's a couple of seconds after
// its last sound.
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
// it back for 50 to 70 ms was heard as gaps with 40 ms buffers. An output
// asks for its sound up to two buffers before it is heard, which kLatency
// leaves room for, and closes within a quarter of a second (SDL's audio
// thread ends after two buffers' worth of waiting).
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
    // Counts the Plays and the Stops, so that none is missed between two
    // looks, and when the last Play was.
    unsigned plays = 0;
    unsigned stops = 0;
    Clock::time_point playedAt{};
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
        std::unique_lock lock(shared_.mutex);
        // When the output closes and SDL's audio goes, while no sound plays.
        Clock::time_point lingerEnd = Clock::time_point::max();
        while (!shared_.wish.quit) {
            Wish wish = shared_.wish;
            lock.unlock();
            const bool playing = Step(wish);
            wish.sound.reset();
            lock.lock();
            auto changed = [&] { return shared_.wish.version != wish.version; };
            if (playing) {
                lingerEnd = Clock::time_point::max();
                shared_.changed.wait_for(lock, kFeedPeriod, changed);
            } else if (sdlRunning_) {
                if (lingerEnd == Clock::time_point::max()) {
                    lingerEnd = Clock::now() + kLinger;
                }
                if (!shared_.changed.wait_until(lock, lingerEnd, changed)) {
                    lock.unlock();
                    CloseDevice();
                    LetGoOfSdl();
                    lock.lock();
                    lingerEnd = Clock::time_point::max();
                }
            } else {
                shared_.changed.wait(lock, changed);
            }
        }
        lock.unlock();
        CloseDevice();
        LetGoOfSdl();
        Release();
        lock.lock();
        shared_.finished = true;
        shared_.changed.notify_all();
    }

private:
    // Brings the output in line with `wish`; true while a sound plays.
    bool Step(const Wish& wish) {
        if (wish.stops != stops_) {
            stops_ = wish.stops;
            if (sound_ && begun_) {
                carried_ = timeline_.Withdraw();
            }
            // Silent at once: what the output and the sound server hold goes.
            CloseDevice();
        }
        if (wish.sound != sound_) {
            // Closed, or another sound opened: the old one is not heard from
            // here on, and the output stays for what may follow.
            timeline_.Withdraw();
            Release();
            sound_ = wish.sound;
            served_ = wish.plays;
        }
        if (!sound_ || !wish.playing) {
            return false;
        }
        const bool newPlay = wish.plays != served_;
        if (newPlay) {
            served_ = wish.plays;
            failed_ = false;
            if (AtEnd()) {
                Restart();
            }
        }
        if (failed_ || AtEnd()) {
            return false;
        }
        if (device_ == 0 && !OpenDevice()) {
            failed_ = true;
            return false;
        }
        // An output that opened while something newer was asked for (another
        // sound, a Stop) waits: the next round serves that instead.
        if (!StillWanted(wish)) {
            return true;
        }
        // A Play while the sound plays lets it play on.
        if (timeline_.Waiting() == 0 && (newPlay || !begun_)) {
            timeline_.Begin(Prepare(), wish.playedAt + kLatency);
            begun_ = true;
        }
        Feed();
        return true;
    }

    bool StillWanted(const Wish& wish) {
        const std::lock_guard lock(shared_.mutex);
        return shared_.wish.version == wish.version;
    }

    // The whole sound has been handed out.
    bool AtEnd() const { return ended_ && carried_.empty() && timeline_.Waiting() == 0; }

    // The output for this sound: its rate where every device takes it, its
    // own layout unless the sound server has refused that.
    SDL_AudioSpec FormatFor(const SoundFile& sound) const {
        SDL_AudioSpec wanted{};
        wanted.freq = OutputRate(sound.Rate());
        wanted.format = AUDIO_S16SYS;
        const int channels = sound.Channels();
        wanted.channels = static_cast<Uint8>(refused_.count(channels) ? 2 : channels);
        wanted.samples = BufferFrames(wanted.freq);
        return wanted;
    }

    static std::size_t FrameBytes(const SDL_AudioSpec& audio) {
        return SDL_AUDIO_BITSIZE(audio.format) / 8 * std::size_t{audio.channels};
    }

    // How much of the sound is made ahead of what is handed out.
    std::size_t Ahead() const {
        return static_cast<std::size_t>(format_.freq) * kAheadMilliseconds / 1000 *
               FrameBytes(format_);
    }

    // Opens an output in the sound's format, already playing silence, so
    // that the sound server has it running by the time the sound is due.
    bool OpenDevice() {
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
        device_ = TryDevice(FormatFor(*sound_), problem);
        if (device_ == 0 && sound_->Channels() > 2) {
            // Some sound servers refuse some layouts (PulseAudio's five and
            // seven channels); stereo they all take, and SDL mixes down.
            refused_.insert(sound_->Channels());
            device_ = TryDevice(FormatFor(*sound_), problem);
        }
        if (device_ == 0) {
            ReportNoOutput(problem);
            return false;
        }
        outputFailing = false;
        return true;
    }

    // 0, with SDL's reason in `problem`, when no output can be had. The
    // output is asked for in exactly the format the sound is made in: SDL
    // converts to the device's own where that differs.
    SDL_AudioDeviceID TryDevice(SDL_AudioSpec wanted, std::string& problem) {
        timeline_.Reset(wanted.freq, FrameBytes(wanted));
        wanted.callback = &PullFromTimeline;
        wanted.userdata = &timeline_;
        SDL_AudioSpec have{};
        const std::lock_guard setUp(SdlSetUp());
        sdl_->MuteSystemReports();
        const SDL_AudioDeviceID device = sdl_->OpenAudioDevice(nullptr, 0, &wanted, &have, 0);
        sdl_->RestoreSystemReports();
        if (device == 0) {
            problem = sdl_->Problem();
            return 0;
        }
        format_ = wanted;
        sdl_->PauseAudioDevice(device, 0);
        return device;
    }

    static void SDLCALL PullFromTimeline(void* timeline, Uint8* out, int size) {
        static_cast<Timeline*>(timeline)->Pull(out, static_cast<std::size_t>(size), Clock::now());
    }

    // The start of the sound for the open output: what Stop kept, then as
    // much more as is made ahead.
    std::vector<Uint8> Prepare() {
        if (!converter_ || format_.freq != made_.freq || format_.channels != made_.channels) {
            // What Stop kept was made for another output; the sound goes on
            // from where it was read to.
            carried_.clear();
            NewConverter();
        }
        std::vector<Uint8> start = std::move(carried_);
        carried_.clear();
        if (start.size() < Ahead()) {
            Produce(Ahead() - start.size(), start);
        }
        return start;
    }

    void NewConverter() {
        if (converter_) {
            sdl_->FreeAudioStream(converter_);
        }
        made_ = format_;
        converter_ = sdl_->NewAudioStream(AUDIO_F32SYS, static_cast<Uint8>(sound_->Channels()),
                                          sound_->Rate(), made_.format, made_.channels, made_.freq);
        read_ = false;
        ended_ = false;
    }

    // Appends about `bytes` of the output to `out`, read from the file and
    // converted; at the end of the sound, what is left.
    void Produce(std::size_t bytes, std::vector<Uint8>& out) {
        if (ended_) {
            return;
        }
        if (!converter_) {
            // SDL could not convert from the sound's layout: not heard.
            ended_ = true;
            return;
        }
        const std::size_t frameBytes = FrameBytes(made_);
        // About 20 ms of the sound at a time, so that each round of the
        // converter's makes little more output than is wanted.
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

    // Tops what is made ahead up from the file.
    void Feed() {
        const std::size_t waiting = timeline_.Waiting();
        if (ended_ || waiting >= Ahead()) {
            return;
        }
        std::vector<Uint8> more;
        Produce(Ahead() - waiting, more);
        timeline_.Append(more.data(), more.size());
    }

    // Back to the top for a Play after the end.
    void Restart() {
        carried_.clear();
        begun_ = false;
        if (!sound_->Rewind()) {
            return; // stays at its end: not heard again
        }
        if (converter_) {
            NewConverter();
        }
        read_ = false;
        ended_ = false;
    }

    void CloseDevice() {
        if (device_ == 0) {
            return;
        }
        const std::lock_guard setUp(SdlSetUp());
        sdl_->CloseAudioDevice(device_);
        device_ = 0;
        begun_ = false;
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
        sound_.reset();
        read_ = ended_ = failed_ = begun_ = false;
    }

    Shared& shared_;
    const SdlAudio* sdl_ = nullptr;
    std::shared_ptr<SoundFile> sound_;
    unsigned served_ = 0;
    unsigned stops_ = 0;
    bool sdlRunning_ = false;
    SDL_AudioDeviceID device_ = 0;
    // The open output's format, and the one the converter makes.
    SDL_AudioSpec format_{};
    SDL_AudioSpec made_{};
    // Layouts the sound server has refused: stereo is opened instead.
    std::set<int> refused_;
    SDL_AudioStream* converter_ = nullptr;
    // What the output plays, read by SDL's audio thread.
    Timeline timeline_;
    // What Stop took back before it was handed out.
    std::vector<Uint8> carried_;
    // Room for a block of the file.
    std::vector<float> samples_;
    // The file has been read to its end, and made to its end.
    bool read_ = false;
    bool ended_ = false;
    // The sound has been put on the output since it opened or was played.
    bool begun_ = false;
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
        const Clock::time_point now = Clock::now();
        Tell([this, now](Wish& wish) {
            wish.sound = sound_;
            wish.playing = true;
            ++wish.plays;
            wish.playedAt = now;
        });
    }

    void Stop() override {
        RequireOpen();
        Tell([](Wish& wish) {
            wish.playing = false;
            ++wish.stops;
        });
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
