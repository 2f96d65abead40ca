// SPDX-FileCopyrightText: 2026 Horavel maintainers
// SPDX-License-Identifier: MIT
#include "player_thread.h"

#include "media_player.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <utility>
#include <vector>

namespace horavel {
namespace {

using namespace std::chrono_literals;

// How far the sound made ahead runs ahead of what is handed out, and how
// often it is topped up: enough for a busy machine that leaves this thread
// waiting for a while to keep the output fed without gaps. Stop keeps what
// is made and not handed out, so this costs no precision.
constexpr int kAheadMilliseconds = 300;
constexpr auto kFeedPeriod = 20ms;
// How long an output stays open once it has handed out the last of its
// sound: what SDL and the sound server still hold of it (a buffer or two)
// is heard before it closes.
constexpr auto kTail = 250ms;
// On a kept output, a sound is placed this long plus one buffer after its
// Play: past the buffer SDL may have taken already (see Timeline), with
// time for this thread to be woken, open the file and make the sound's
// first part, on a busy machine too.
constexpr auto kReach = 10ms;
// What of a sound is made before it is placed on a kept output: enough to
// last until it is topped up, right after, and little enough to be made in
// a fraction of kReach on a busy machine.
constexpr int kPlacedMilliseconds = 40;

} // namespace

PlayerThread::PlayerThread(PlayerRequests& requests, const PlayerSettings& settings)
    : requests_(requests), settings_(settings) {}

void PlayerThread::Run() {
    std::unique_lock lock(requests_.mutex);
    while (!requests_.quit) {
        const Wanted wanted = Look();
        lock.unlock();
        const Clock::time_point next = Step(wanted);
        lock.lock();
        const auto asked = [&] { return requests_.version != wanted.version; };
        if (next == Clock::time_point::max()) {
            requests_.changed.wait(lock, asked);
        } else {
            requests_.changed.wait_until(lock, next, asked);
        }
    }
    lock.unlock();
    CloseOutput();
    closer_.Wait();
    source_.reset();
    system_.Stop();
    lock.lock();
    requests_.finished = true;
    requests_.changed.notify_all();
}

PlayerThread::Wanted PlayerThread::Look() const {
    const PlayerRequests& r = requests_;
    return {r.version,         r.open ? r.opens : 0u,
            r.fileName,        r.plays,
            r.playsBeforeOpen, r.stops,
            r.playing,         r.playedAt,
            r.prepares,        r.preparedAt};
}

PlayerThread::Clock::time_point PlayerThread::Step(const Wanted& wanted) {
    if (wanted.open != held_) {
        // Closed, or another file opened: the old one is not heard from
        // here on. Its file is closed once the new one has been answered
        // for: a file system slow to close it holds no Open.
        Hush();
        const std::unique_ptr<SoundSource> old = std::move(source_);
        held_ = wanted.open;
        if (held_ != 0) {
            OpenFile(wanted);
        }
    }
    if (wanted.stops != servedStops_) {
        servedStops_ = wanted.stops;
        if (output_ && source_ && sounding_) {
            source_->Carry(output_->Line().Withdraw());
        }
        // Silent at once: what the output and the sound server hold goes,
        // and the cues a Prepare expected are not coming.
        keepUntil_.reset();
        CloseOutput();
    }
    if (wanted.prepares != servedPrepares_) {
        servedPrepares_ = wanted.prepares;
        keepUntil_ = wanted.preparedAt + settings_.Keep;
    }
    const Clock::time_point now = Clock::now();
    if (keepUntil_ && now >= *keepUntil_) {
        keepUntil_.reset();
    }
    if (output_ && output_->Broken()) {
        // The sound server has gone: the sound that was playing is lost,
        // and SDL starts afresh for the next Play, with a new connection.
        failed_ = failed_ || sounding_;
        keepUntil_.reset();
        CloseOutput();
        closer_.Wait();
        system_.Stop();
    }
    if (source_ && wanted.playing && wanted.plays != servedPlays_) {
        servedPlays_ = wanted.plays;
        failed_ = false;
        // A Play while the sound plays lets it play on; one after it has
        // all been handed out plays it again from the top.
        if (source_->Ended()) {
            Hush();
            source_->Restart();
        }
    }
    if (source_ && wanted.playing && !failed_ && !sounding_ && !source_->Ended()) {
        if (output_ &&
            AudioDevice::FormatFor(source_->Rate(), source_->Channels(), refused_).channels >
                output_->Format().channels) {
            CloseOutput(); // a sound of more channels than the kept output has
        }
        if (output_) {
            PlaceOnOutput(wanted);
        } else {
            StartOutput();
        }
    }
    if (!output_ && keepUntil_) {
        OpenKept();
    }
    if (!output_) {
        return Idle(now);
    }
    if (sounding_ && !Feed(now)) {
        sounding_ = false;
    }
    if (!sounding_) {
        if (keepUntil_) {
            return *keepUntil_;
        }
        CloseOutput();
        return Idle(now);
    }
    return handedOut_ ? std::min(*handedOut_ + kTail, now + kFeedPeriod) : now + kFeedPeriod;
}

void PlayerThread::OpenFile(const Wanted& wanted) {
    servedPlays_ = wanted.playsBeforeOpen;
    failed_ = false;
    std::string failure;
    try {
        source_ = std::make_unique<SoundSource>(wanted.fileName);
    } catch (const std::exception& error) {
        failure = error.what();
    }
    Answer(held_, failure);
}

void PlayerThread::Answer(unsigned open, const std::string& failure) {
    const std::lock_guard lock(requests_.mutex);
    PlayerRequests& r = requests_;
    r.answered = open;
    r.failure = failure;
    // Still the file wanted, and its Open has returned: the failure is told
    // from here.
    if (!failure.empty() && r.waitingFor != open && r.open && r.opens == open && !r.gone &&
        r.onLateFailure) {
        r.onLateFailure(failure);
    }
    r.changed.notify_all();
}

void PlayerThread::StartOutput() {
    const SdlAudio* sdl = system_.Start();
    if (!sdl) {
        failed_ = true;
        return;
    }
    std::string problem;
    for (;;) {
        const SDL_AudioSpec format =
            AudioDevice::FormatFor(source_->Rate(), source_->Channels(), refused_);
        source_->MakeFor(*sdl, format);
        std::vector<std::uint8_t> start;
        source_->Produce(static_cast<std::size_t>(format.freq) * kAheadMilliseconds / 1000 *
                             SDL_AUDIO_BITSIZE(format.format) / 8 * format.channels,
                         start);
        output_ = OpenDevice(*sdl, format, start, problem);
        if (output_ || format.channels <= 2) {
            break;
        }
        // Some sound servers refuse some layouts (PulseAudio's five and
        // seven channels); stereo they all take. The sound starts again in
        // that layout.
        refused_.insert(source_->Channels());
        source_->Restart();
    }
    if (!output_) {
        AudioSystem::NoOutput(problem);
        failed_ = true;
        return;
    }
    sounding_ = true;
    handedOut_.reset();
}

void PlayerThread::PlaceOnOutput(const Wanted& wanted) {
    const SdlAudio* sdl = system_.Start(); // up while an output is open
    source_->MakeFor(*sdl, output_->Format());
    std::vector<std::uint8_t> start;
    source_->Produce(output_->BytesFor(kPlacedMilliseconds), start);
    output_->Line().Begin(std::move(start), wanted.playedAt + output_->BufferTime() + kReach);
    sounding_ = true;
    handedOut_.reset();
}

void PlayerThread::OpenKept() {
    const SdlAudio* sdl = system_.Start();
    if (!sdl) {
        keepUntil_.reset();
        return;
    }
    // In stereo, or in the open sound's layout if that has more channels:
    // any sound of as many channels or fewer can be placed on it.
    SDL_AudioSpec format =
        AudioDevice::KeptFormat(source_ ? std::max(2, source_->Channels()) : 2, refused_);
    std::vector<std::uint8_t> none;
    std::string problem;
    output_ = OpenDevice(*sdl, format, none, problem);
    if (!output_ && format.channels > 2) {
        refused_.insert(format.channels);
        format = AudioDevice::KeptFormat(2, refused_);
        output_ = OpenDevice(*sdl, format, none, problem);
    }
    if (!output_) {
        AudioSystem::NoOutput(problem);
        keepUntil_.reset();
        return;
    }
    sounding_ = false;
    handedOut_.reset();
}

std::unique_ptr<AudioDevice> PlayerThread::OpenDevice(const SdlAudio& sdl,
                                                      const SDL_AudioSpec& format,
                                                      std::vector<std::uint8_t>& start,
                                                      std::string& problem) {
    if (closer_.Busy()) {
        // A driver with a single output (SDL's dummy and disk ones) refuses
        // a new one while the last is still closing: then it is waited for.
        if (auto output = AudioDevice::Open(sdl, format, start, Clock::now(), problem)) {
            return output;
        }
        closer_.Wait();
    }
    return AudioDevice::Open(sdl, format, std::move(start), Clock::now(), problem);
}

bool PlayerThread::Feed(Clock::time_point now) {
    Timeline& line = output_->Line();
    const std::size_t waiting = line.Waiting();
    const std::size_t ahead = output_->BytesFor(kAheadMilliseconds);
    if (!source_->Ended() && waiting < ahead) {
        std::vector<std::uint8_t> more;
        source_->Produce(ahead - waiting, more);
        line.Append(more.data(), more.size());
    }
    if (!source_->Ended() || line.Waiting() != 0) {
        handedOut_.reset();
        return true;
    }
    if (!handedOut_) {
        handedOut_ = now;
    }
    return now < *handedOut_ + kTail;
}

void PlayerThread::Hush() {
    if (!output_ || !keepUntil_) {
        CloseOutput();
        return;
    }
    output_->Line().Withdraw();
    sounding_ = false;
    handedOut_.reset();
}

void PlayerThread::CloseOutput() {
    if (output_) {
        closer_.Close(std::move(output_));
        closedAt_ = Clock::now();
    }
    sounding_ = false;
    handedOut_.reset();
}

PlayerThread::Clock::time_point PlayerThread::Idle(Clock::time_point now) {
    if (output_ || !system_.Up()) {
        return Clock::time_point::max();
    }
    const Clock::time_point end = closedAt_ + settings_.Linger;
    if (now < end) {
        return end;
    }
    closer_.Wait();
    system_.Stop();
    return Clock::time_point::max();
}

} // namespace horavel
