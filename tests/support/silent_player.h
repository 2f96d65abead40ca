// SPDX-FileCopyrightText: 2026 Horavel maintainers
// SPDX-License-Identifier: MIT
// A media player that opens and plays nothing: the desk window without its
// sound, where only the window's own work is wanted.
#pragma once

#include "media_player.h"

namespace horavel::test {

class SilentPlayer : public MediaPlayer {
public:
    void Open() override { open_ = true; }
    void Play() override {}
    void Stop() override {}
    void Close() override { open_ = false; }
    void Prepare() override {}
    bool IsOpen() const override { return open_; }

private:
    bool open_ = false;
};

} // namespace horavel::test
