// Reads a whole sound file into memory as 16-bit samples, with libsndfile:
// WAV in its usual codings (PCM, float, ADPCM, A-law, mu-law), MP3, and the
// other formats libsndfile knows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace horavel {

struct DecodedSound {
    int rate = 0;
    int channels = 0;
    // Channels interleaved, frame after frame.
    std::vector<std::int16_t> samples;

    std::size_t Frames() const { return samples.size() / static_cast<std::size_t>(channels); }
};

// The longest sound the player takes; a longer one is refused from what its
// header says, before it is decoded.
inline constexpr int kLongestSoundMinutes = 15;

// Throws EMediaError "Cannot open sound file "<fileName>": <what is wrong>".
DecodedSound DecodeSoundFile(const std::string& fileName);

} // namespace horavel
