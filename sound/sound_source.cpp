// SPDX-FileCopyrightText: 2026 Horavel maintainers
// SPDX-License-Identifier: MIT
#include "sound_source.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace horavel {
namespace {

constexpr std::size_t kReadFrames = 1024;
constexpr std::size_t kTailFrames = 1024;

std::size_t FrameBytesOf(const SDL_AudioSpec& audio) {
    return SDL_AUDIO_BITSIZE(audio.format) / 8 * std::size_t{audio.channels};
}

} // namespace

SoundSource::SoundSource(const std::string& fileName) : file_(fileName) {}

SoundSource::~SoundSource() {
    if (converter_) {
        sdl_->FreeAudioStream(converter_);
    }
}

void SoundSource::MakeFor(const SdlAudio& sdl, const SDL_AudioSpec& format) {
    sdl_ = &sdl;
    if (converter_ && format.freq == made_.freq && format.channels == made_.channels &&
        format.format == made_.format) {
        return;
    }
    carried_.clear();
    made_ = format;
    NewConverter();
}

void SoundSource::NewConverter() {
    if (converter_) {
        sdl_->FreeAudioStream(converter_);
        converter_ = nullptr;
    }
    if (!sdl_ || made_.freq == 0) {
        return;
    }
    converter_ = sdl_->NewAudioStream(AUDIO_F32SYS, static_cast<Uint8>(file_.Channels()),
                                      file_.Rate(), made_.format, made_.channels, made_.freq);
    read_ = false;
}

void SoundSource::Carry(std::vector<std::uint8_t> bytes) {
    bytes.insert(bytes.end(), carried_.begin(), carried_.end());
    carried_ = std::move(bytes);
}

void SoundSource::Produce(std::size_t bytes, std::vector<std::uint8_t>& out) {
    const std::size_t goal = out.size() + bytes;
    if (!carried_.empty()) {
        const std::size_t taken = std::min(bytes, carried_.size());
        out.insert(out.end(), carried_.begin(),
                   carried_.begin() + static_cast<std::ptrdiff_t>(taken));
        carried_.erase(carried_.begin(), carried_.begin() + static_cast<std::ptrdiff_t>(taken));
    }
    if (ended_) {
        return;
    }
    if (!converter_) {
        // SDL could not convert from the sound's layout: not heard.
        ended_ = true;
        return;
    }
    const std::size_t frameBytes = FrameBytesOf(made_);
    // About 20 ms of the sound at a time, so that each round of the
    // converter's makes little more output than is wanted.
    const std::size_t readFrames =
        std::clamp<std::size_t>(static_cast<std::size_t>(file_.Rate()) / 50, 1, kReadFrames);
    samples_.resize(readFrames * static_cast<std::size_t>(file_.Channels()));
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
                return;
            }
        } else if (read_) {
            ended_ = true;
            return;
        } else {
            const std::size_t frames = file_.Read(samples_.data(), readFrames);
            if (frames == 0) {
                read_ = true;
                // SDL 2's resampler holds back the last frames it was given
                // (512 when it raises the rate), and its flush does not let
                // them out: silence behind them brings the sound out whole.
                const std::vector<float> silence(kTailFrames *
                                                 static_cast<std::size_t>(file_.Channels()));
                sdl_->AudioStreamPut(converter_, silence.data(),
                                     static_cast<int>(silence.size() * sizeof(float)));
                sdl_->AudioStreamFlush(converter_);
            } else if (sdl_->AudioStreamPut(converter_, samples_.data(),
                                            static_cast<int>(frames * sizeof(float)) *
                                                file_.Channels()) != 0) {
                read_ = true;
            }
        }
    }
}

void SoundSource::Restart() {
    carried_.clear();
    if (!file_.Rewind()) {
        return;
    }
    read_ = false;
    ended_ = false;
    NewConverter();
}

} // namespace horavel
