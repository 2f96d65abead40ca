// Decodes a whole MPEG audio (MP3) file held in memory with libmpg123.
//
// SDL_mixer 2.6's own mpg123 reader drops the samples libmpg123 hands back
// together with its end-of-stream code, so every MP3 it loads loses its last
// few milliseconds, and a low-rate mono one up to a quarter of a second. The
// player decodes MP3s here instead and gives SDL_mixer the result as a WAV.
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <vector>

namespace horavel::sound {

// 16-bit samples, channels interleaved.
struct Pcm {
    int rate = 0;
    int channels = 0;
    std::vector<std::int16_t> samples;
};

// What the decoder said when it failed, phrased to follow
// "Cannot open sound file "...": ".
class DecodeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Throws DecodeError. Sounds longer than `maxSeconds` are refused rather than
// decoded into memory.
Pcm DecodeMpegAudio(std::span<const std::uint8_t> data, int maxSeconds);

// A 16-bit PCM WAV file holding `pcm`.
std::vector<std::uint8_t> WavFile(const Pcm& pcm);

} // namespace horavel::sound
