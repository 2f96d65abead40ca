// SPDX-FileCopyrightText: 2026 Horavel maintainers
// SPDX-License-Identifier: MIT
// The user-interface thread's side of the real player (see media_player.h):
// each step writes down what is wanted in PlayerRequests and returns; only
// Open waits, for a bounded time, for the player thread's answer. Nothing
// here touches a file or SDL, so nothing here can block for long.
//
// Invariants: `opened_` is the number of the Open whose file counts as open,
// 0 for none; it is that number until Close, the next Open, or the thread's
// answer that it failed. The thread is started by the first Open and ends
// with the player (or, stuck in a file system or a sound server, with the
// process).
#pragma once

#include "media_player.h"
#include "player_requests.h"

#include <memory>
#include <thread>

namespace horavel {

class SdlMediaPlayer final : public MediaPlayer {
public:
    explicit SdlMediaPlayer(const PlayerSettings& settings);
    ~SdlMediaPlayer() override;
    SdlMediaPlayer(const SdlMediaPlayer&) = delete;
    SdlMediaPlayer& operator=(const SdlMediaPlayer&) = delete;

    void Open() override;
    void Play() override;
    void Stop() override;
    void Close() override;
    void Prepare() override;
    bool IsOpen() const override;

private:
    // Under the requests' lock.
    bool OpenLocked() const;
    void RequireOpen() const;
    template <typename Change> void Tell(Change change);

    const PlayerSettings settings_;
    const std::shared_ptr<PlayerRequests> requests_;
    unsigned opened_ = 0;
    std::thread thread_;
};

} // namespace horavel
