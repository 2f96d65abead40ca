// SPDX-FileCopyrightText: 2026 Horavel maintainers
// SPDX-License-Identifier: MIT
// An open sound file as an output hears it: read a block at a time (see
// sound_file.h) and converted by SDL's converter to the output's rate,
// layout and sample format. Lives on the player's thread, from the Open
// that made it to the Close or Open that ends it; its file is closed with it.
//
// Invariants: `converter_` converts to `made_`, the format of the output it
// was last made for; `carried_` is sound already made in `made_` (what a
// Stop took back unplayed), handed out before anything more is read. Once
// `ended_`, nothing more comes until Restart.
#pragma once

#include "sdl_audio.h"
#include "sound_file.h"

#include <cstdint>
#include <string>
#include <vector>

namespace horavel {

class SoundSource {
public:
    // Opens the file (throws EMediaError, see SoundFile).
    explicit SoundSource(const std::string& fileName);
    ~SoundSource();
    SoundSource(const SoundSource&) = delete;
    SoundSource& operator=(const SoundSource&) = delete;

    int Rate() const { return file_.Rate(); }
    int Channels() const { return file_.Channels(); }

    // Made for an output in `format` from here on, by `sdl`'s converter. What was carried for
    // another format is dropped: the sound goes on from where it was read
    // to.
    void MakeFor(const SdlAudio& sdl, const SDL_AudioSpec& format);
    // Appends about `bytes` of the sound to `out`: what was carried first,
    // then more read and converted; at the end, what is left.
    void Produce(std::size_t bytes, std::vector<std::uint8_t>& out);
    // Made but not played: handed out first by the next Produce.
    void Carry(std::vector<std::uint8_t> bytes);

    // Everything has been handed out.
    bool Ended() const { return ended_ && carried_.empty(); }
    // Back to the top; stays at its end if the file cannot be read again.
    void Restart();

private:
    void NewConverter();

    const SdlAudio* sdl_ = nullptr;
    SoundFile file_;
    SDL_AudioSpec made_{};
    SDL_AudioStream* converter_ = nullptr;
    std::vector<std::uint8_t> carried_;
    std::vector<float> samples_;
    // Read to the end of the file, and converted to the end.
    bool read_ = false;
    bool ended_ = false;
};

} // namespace horavel
