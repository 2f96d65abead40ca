#include "mpeg_audio_decoder.h"
#include "sound_test_support.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>

namespace horavel::sound {
namespace {

using soundtest::ReadBytes;
using soundtest::SoundFiles;

TEST(MpegAudioDecoder, DecodesLameFilesToTheirExactLengthAndFormat) {
    // lame's Info frame records its encoder delay and padding, so the decoded
    // sound is as long as the 0.4 s source, down to the last sample. (At low
    // constant bit rates the frames are too small for an Info frame.)
    struct Case {
        const char* file;
        int rate;
        int channels;
    };
    const Case cases[] = {
        {"cbr128_stereo_44k.mp3", 44100, 2}, {"vbr_v2_stereo_44k.mp3", 44100, 2},
        {"cbr192_stereo_48k.mp3", 48000, 2}, {"vbr_mono_22k.mp3", 22050, 1},
        {"vbr_mono_8k.mp3", 8000, 1},        {"id3v2_and_v1.mp3", 44100, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const Pcm pcm = DecodeMpegAudio(ReadBytes(SoundFiles() / c.file), 60);
        EXPECT_EQ(pcm.rate, c.rate);
        EXPECT_EQ(pcm.channels, c.channels);
        EXPECT_EQ(pcm.samples.size(), std::size_t(c.rate * 4 / 10 * c.channels));
    }
}

TEST(MpegAudioDecoder, RefusesSoundsLongerThanTheLimit) {
    const auto bytes = ReadBytes(SoundFiles() / "vbr_v2_stereo_44k.mp3"); // 0.4 s
    EXPECT_NO_THROW(DecodeMpegAudio(bytes, 1));
    EXPECT_THROW(DecodeMpegAudio(bytes, 0), DecodeError);
}

TEST(MpegAudioDecoder, WavFileIsReadBackBySdlUnchanged) {
    Pcm pcm{22050, 2, {0, 1, -1, 32767, -32768, 1234, -4321, 7}};
    const std::vector<std::uint8_t> wav = WavFile(pcm);

    SDL_AudioSpec wavFormat{};
    Uint8* data = nullptr;
    Uint32 length = 0;
    ASSERT_NE(SDL_LoadWAV_RW(SDL_RWFromConstMem(wav.data(), int(wav.size())), 1, &wavFormat, &data,
                             &length),
              nullptr)
        << SDL_GetError();
    EXPECT_EQ(wavFormat.freq, 22050);
    EXPECT_EQ(wavFormat.channels, 2);
    EXPECT_EQ(wavFormat.format, AUDIO_S16LSB);
    ASSERT_EQ(length, pcm.samples.size() * 2);
    EXPECT_EQ(std::memcmp(data, pcm.samples.data(), length), 0);
    SDL_FreeWAV(data);
}

} // namespace
} // namespace horavel::sound
