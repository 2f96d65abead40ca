// SPDX-FileCopyrightText: 2026 Horavel maintainers
// SPDX-License-Identifier: MIT
// A Windows stand-in for the desk's chime step, with the desk's own player:
// each line on standard input closes the player, opens WAV\Ding.wav and plays
// it; "quit" ends. Built against the Windows build's libraries by
// bench/wine/onsets.py.
#include "media_player.h"

#include <iostream>
#include <string>

int main() {
    auto player = horavel::CreateSdlMediaPlayer();
    std::string line;
    while (std::getline(std::cin, line) && line != "quit") {
        player->Close();
        player->FileName = "WAV/Ding.wav";
        player->Open();
        player->Play();
    }
    return 0;
}
