// SPDX-FileCopyrightText: 2026 Horavel maintainers
// SPDX-License-Identifier: MIT
// A sound file read a block at a time as float samples, with libsndfile:
// WAV in its usual codings (PCM, float, ADPCM, A-law, mu-law), MP3, and the
// other formats libsndfile knows. Only a block is held in memory, whatever
// the sound's length.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace horavel {

// The rates and channel counts the player plays; the sound output is opened
// at a rate and layout the device takes, converted from these. Below 1 kHz
// is no real sound, only a header that would have the converter make minutes
// of output from each second of the file.
inline constexpr int kLowestRate = 1000;
inline constexpr int kHighestRate = 384000;
inline constexpr int kMostChannels = 8;

class SoundFile {
public:
    // Opens the file and decodes its first block, which proves that it plays.
    // Throws EMediaError "Cannot open sound file "<fileName>": <what is wrong>".
    explicit SoundFile(const std::string& fileName);
    ~SoundFile();
    SoundFile(const SoundFile&) = delete;
    SoundFile& operator=(const SoundFile&) = delete;

    int Rate() const { return rate_; }
    int Channels() const { return channels_; }

    // Decodes up to `frames` frames into `buffer`, channels interleaved;
    // 0 at the end. A file cut off part way ends where its sound ends.
    std::size_t Read(float* buffer, std::size_t frames);
    // Back to the start; false when the file cannot be read from there again.
    bool Rewind();

private:
    class Reader;
    std::unique_ptr<Reader> reader_;
    int rate_ = 0;
    int channels_ = 0;
    // The block decoded at opening, handed out before the rest.
    std::vector<float> first_;
    std::size_t firstTaken_ = 0;
};

} // namespace horavel
