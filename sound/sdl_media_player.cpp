// SPDX-FileCopyrightText: 2026 Horavel maintainers
// SPDX-License-Identifier: MIT
#include "sdl_media_player.h"

#include "player_thread.h"

#include <chrono>
#include <utility>

namespace horavel {
namespace {

using namespace std::chrono_literals;

constexpr const char* kNoDeviceOpen = "No MCI device open";
// At the end of the program, how long the player thread is given to let go
// of its output and its file. One stuck in a hung sound server or a stalled
// file system is left behind and ends with the process.
constexpr auto kEndWait = 1000ms;

} // namespace

SdlMediaPlayer::SdlMediaPlayer(const PlayerSettings& settings)
    : settings_(settings), requests_(std::make_shared<PlayerRequests>()) {}

SdlMediaPlayer::~SdlMediaPlayer() {
    std::unique_lock lock(requests_->mutex);
    // PlayerThread::Answer calls `onLateFailure` under this mutex, so once it is released here no
    // such call is running or still to come.
    requests_->gone = true;
    requests_->onLateFailure = nullptr;
    if (!thread_.joinable()) {
        return;
    }
    requests_->quit = true;
    ++requests_->version;
    requests_->changed.notify_all();
    const bool finished =
        requests_->changed.wait_for(lock, kEndWait, [this] { return requests_->finished; });
    lock.unlock();
    if (finished) {
        thread_.join();
    } else {
        // The thread runs on with its own share of the requests and its own copy of the settings,
        // so it needs nothing of this object.
        thread_.detach();
    }
}

void SdlMediaPlayer::Open() {
    if (!thread_.joinable()) {
        thread_ = std::thread([requests = requests_, settings = settings_] {
            PlayerThread(*requests, settings).Run();
        });
    }
    std::unique_lock lock(requests_->mutex);
    PlayerRequests& r = *requests_;
    r.onLateFailure = OnLateFailure;
    const unsigned open = ++r.opens;
    r.fileName = FileName;
    r.open = true;
    r.playing = false;
    // The thread takes this as the number of Plays already served. After three earlier Plays it is
    // 3, so only a fourth sounds the new file, even one asked before the thread has opened it.
    r.playsBeforeOpen = r.plays;
    ++r.version;
    opened_ = 0;
    r.changed.notify_all();
    r.waitingFor = open;
    const bool answered = r.changed.wait_for(lock, settings_.OpenAnswerWait,
                                             [&r, open] { return r.answered == open; });
    // Cleared under the lock the wait ended with, so a failure is either thrown below or told by
    // `onLateFailure`, not both.
    r.waitingFor = 0;
    if (answered && !r.failure.empty()) {
        throw EMediaError(r.failure);
    }
    // Not answered yet: open as far as this side knows, until told otherwise.
    opened_ = open;
}

void SdlMediaPlayer::Play() {
    RequireOpen();
    const auto now = PlayerRequests::Clock::now();
    Tell([now](PlayerRequests& r) {
        ++r.plays;
        r.playing = true;
        r.playedAt = now;
    });
}

void SdlMediaPlayer::Stop() {
    RequireOpen();
    Tell([](PlayerRequests& r) {
        // Counted as well as flagged: a Stop and a Play between two looks leave `playing` true,
        // and only the count tells the thread to withdraw the sound.
        ++r.stops;
        r.playing = false;
    });
}

void SdlMediaPlayer::Close() {
    if (opened_ == 0) {
        return;
    }
    opened_ = 0;
    Tell([](PlayerRequests& r) {
        r.open = false;
        r.playing = false;
    });
}

// Needs no open file. Before the first Open no thread runs to see it; with the default Keep of
// 1500 ms, an Open two seconds later finds it expired.
void SdlMediaPlayer::Prepare() {
    const auto now = PlayerRequests::Clock::now();
    Tell([now](PlayerRequests& r) {
        ++r.prepares;
        r.preparedAt = now;
    });
}

bool SdlMediaPlayer::IsOpen() const {
    const std::lock_guard lock(requests_->mutex);
    return OpenLocked();
}

bool SdlMediaPlayer::OpenLocked() const {
    return opened_ != 0 && !(requests_->answered == opened_ && !requests_->failure.empty());
}

void SdlMediaPlayer::RequireOpen() const {
    const std::lock_guard lock(requests_->mutex);
    if (!OpenLocked()) {
        throw EMediaError(kNoDeviceOpen);
    }
}

// The thread sleeps until `version` differs from its last look, so a change without the increment
// could go unseen. `change` runs with the mutex held and must not call anything that locks it
// again, such as IsOpen.
template <typename Change> void SdlMediaPlayer::Tell(Change change) {
    const std::lock_guard lock(requests_->mutex);
    change(*requests_);
    ++requests_->version;
    requests_->changed.notify_all();
}

std::unique_ptr<MediaPlayer> CreateSdlMediaPlayer(const PlayerSettings& settings) {
    return std::make_unique<SdlMediaPlayer>(settings);
}

} // namespace horavel
