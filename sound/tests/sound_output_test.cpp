// SPDX-FileCopyrightText: 2026 Horavel maintainers
// SPDX-License-Identifier: MIT
// What the player actually sounds like. Run with SDL_AUDIODRIVER=disk: SDL
// then writes what each output plays to a file, at the pace of a real
// device, from the moment the output opens until it is closed, recorded as
// one take (see DiskRecorder). An output opens a moment after Play and
// closes at Stop, or a moment after its sound has ended or was closed.
#include "media_player.h"
#include "sound_test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>

namespace horavel {
namespace {

using namespace soundtest;
using namespace std::chrono_literals;

// All the tone files below are 44.1 kHz stereo.
constexpr int kRate = 44100;
constexpr int kChannels = 2;
// Each Play opens an output with the sound at the start of its stream. SDL 2
// opens an output paused and writes silence while it is: when the output's
// thread runs its first round before the Play's un-pause, one buffer
// (23 ms here) of silence comes first, as seen on Debian 13. So the take
// begins with the sound or one buffer later, never behind the quarter of a
// second a sound placed on a lingering stream waited.
constexpr double kBegins = 0;
constexpr double kBeginsWithin = 0.03;

class SoundOutput : public testing::Test {
protected:
    void SetUp() override {
        const char* driver = std::getenv("SDL_AUDIODRIVER");
        if (!driver || std::string(driver) != "disk") {
            GTEST_SKIP() << "needs SDL_AUDIODRIVER=disk (run it through ctest)";
        }
        SoundFiles();
    }

    std::unique_ptr<MediaPlayer> Open(const std::string& file) { return OpenPlayer(file); }

    // Waits until the player has opened its output and closed it again
    // after the end of the sound.
    void WaitUntilClosed() {
        EXPECT_TRUE(OutputBecomes(true)) << "no output was opened";
        EXPECT_TRUE(OutputBecomes(false)) << "the output was not closed after the sound";
    }

    Recording Take(int take, int rate = kRate, int channels = kChannels) const {
        EXPECT_FALSE(OutputOpen()) << "the output is still open";
        return recorder_.Take(take, rate, channels);
    }

    static double Length(const Recording& recording) {
        return double(recording.samples.size()) / recording.rate;
    }

    DiskRecorder recorder_;
};

TEST_F(SoundOutput, EveryFormatPlaysInFullAtItsPitchAndLoudness) {
    for (const SoundFile& file : FormatTable()) {
        SCOPED_TRACE(file.name);
        recorder_.Next();
        auto player = Open(SoundFiles() / file.name);
        player->Play();
        WaitUntilClosed();

        const Recording recording = Take(recorder_.Current(), file.rate, file.channels);
        const auto runs = recording.LoudRuns();
        ASSERT_EQ(runs.size(), 1u) << Describe(recording);
        const auto [from, to] = runs.front();
        EXPECT_NEAR(to - from, file.seconds, 0.05) << Describe(recording);
        EXPECT_NEAR(recording.Peak(), 0.5, 0.1);
        EXPECT_NEAR(recording.Frequency(from + 0.05, to - 0.05), file.hertz, file.hertz * 0.03);
    }
}

// A sound placed on an output that Prepare keeps running, converted to its
// 48 kHz stereo, is heard to its last milliseconds, as long as on an output
// of its own (SDL's resampler once kept its last 12 ms back).
TEST_F(SoundOutput, ASoundOnAKeptOutputPlaysInFull) {
    for (const SoundFile& file : FormatTable()) {
        // Raised from 44.1 kHz, and from 8 kHz mono.
        if (file.name != "s16_stereo_44k.wav" && file.name != "mono_8k.mp3") {
            continue;
        }
        SCOPED_TRACE(file.name);
        recorder_.Next();
        auto player = Open(SoundFiles() / file.name);
        player->Play();
        WaitUntilClosed();
        const auto own = Take(recorder_.Current(), file.rate, file.channels).LoudRuns();

        recorder_.Next();
        player->Prepare();
        ASSERT_TRUE(OutputBecomes(true));
        Sleep(100ms);
        player->Play();
        Sleep(std::chrono::milliseconds(static_cast<int>(file.seconds * 1000) + 400));
        player->Stop();
        EXPECT_TRUE(OutputBecomes(false));
        const Recording recording = Take(recorder_.Current(), 48000, 2);
        const auto kept = recording.LoudRuns();

        ASSERT_EQ(own.size(), 1u);
        ASSERT_EQ(kept.size(), 1u) << Describe(recording);
        EXPECT_NEAR(kept[0].second - kept[0].first, own[0].second - own[0].first, 0.003)
            << Describe(recording);
    }
}

// Rates from 1 kHz to 384 kHz and every layout up to eight channels are
// heard: the output runs at a rate the device takes (the sound's own between
// 8 and 192 kHz, else 48 kHz) with SDL converting, at the sound's pitch.
TEST_F(SoundOutput, OddRatesAndLayoutsAreHeardAtTheirPitch) {
    const ScratchDir dir;
    struct Odd {
        int rate, channels;
        double hertz;
        int heardAt;
    };
    const Odd odds[] = {{1000, 1, 200, 48000},   {4000, 1, 440, 48000},  {96000, 2, 440, 96000},
                        {384000, 2, 440, 48000}, {44100, 3, 440, 44100}, {44100, 5, 440, 44100},
                        {22050, 7, 440, 22050},  {48000, 8, 440, 48000}};
    for (const Odd& odd : odds) {
        const std::string name =
            std::to_string(odd.rate) + "_" + std::to_string(odd.channels) + "ch.wav";
        SCOPED_TRACE(name);
        RunIn(dir.Path(), "sox -n -r " + std::to_string(odd.rate) + " -c " +
                              std::to_string(odd.channels) + " -b 16 " + name + " synth 0.6 sine " +
                              std::to_string(odd.hertz) + " vol 0.5");
        recorder_.Next();
        auto player = Open(dir / name);
        player->Play();
        WaitUntilClosed();

        const Recording recording = Take(recorder_.Current(), odd.heardAt, odd.channels);
        const auto runs = recording.LoudRuns();
        ASSERT_EQ(runs.size(), 1u) << Describe(recording);
        const auto [from, to] = runs.front();
        EXPECT_NEAR(to - from, 0.6, 0.06) << Describe(recording);
        EXPECT_NEAR(recording.Peak(), 0.5, 0.1);
        EXPECT_NEAR(recording.Frequency(from + 0.05, to - 0.05), odd.hertz, odd.hertz * 0.03);
    }
}

TEST_F(SoundOutput, ACutOffFilePlaysThePartThatIsThere) {
    const ScratchDir dir;
    const std::vector<std::uint8_t> mp3 = ReadBytes(SoundFiles() / "vbr_v2_stereo_44k.mp3");
    const std::vector<std::uint8_t> wav = ReadBytes(ToneWav()); // 1.5 s
    WriteBytes(dir.Path() / "half.mp3", {mp3.begin(), mp3.begin() + mp3.size() / 2});
    WriteBytes(dir.Path() / "half.wav", {wav.begin(), wav.begin() + wav.size() / 2});

    // Half the MP3's bytes hold less than half its sound: its first frame is
    // the Xing tag, which holds none, and its frames differ in size.
    struct Part {
        const char* name;
        double shortest, longest;
    };
    for (const Part& part : {Part{"half.mp3", 0.08, 0.3}, Part{"half.wav", 0.73, 0.77}}) {
        SCOPED_TRACE(part.name);
        recorder_.Next();
        auto player = Open(dir / part.name);
        player->Play();
        WaitUntilClosed();
        const Recording recording = Take(recorder_.Current());
        const auto runs = recording.LoudRuns();
        ASSERT_EQ(runs.size(), 1u) << Describe(recording);
        EXPECT_GT(runs[0].second - runs[0].first, part.shortest) << Describe(recording);
        EXPECT_LT(runs[0].second - runs[0].first, part.longest) << Describe(recording);
    }
}

// Stopped 0.3 s into the sound: what the output had been handed (at most a
// buffer, 20 to 40 ms) is all that is heard after the Stop.
TEST_F(SoundOutput, StopSilencesTheSoundAtOnce) {
    auto player = Open(ToneWav()); // 1.5 s
    player->Play();
    Sleep(300ms);
    player->Stop();
    EXPECT_TRUE(OutputBecomes(false)) << "Stop closes the output";
    EXPECT_TRUE(player->IsOpen());

    const Recording recording = Take(1);
    const auto runs = recording.LoudRuns();
    ASSERT_EQ(runs.size(), 1u) << Describe(recording);
    EXPECT_NEAR(runs[0].first, kBegins, kBeginsWithin) << Describe(recording);
    EXPECT_GT(runs[0].second - runs[0].first, 0.25) << Describe(recording);
    EXPECT_LT(runs[0].second - runs[0].first, 0.42) << Describe(recording);
    // The output wrote nothing after the sound stopped.
    EXPECT_LT(Length(recording) - runs[0].second, 0.06) << Describe(recording);
}

// The end of a run stops the sound, and the next Start closes it at once:
// the Stop is not lost in the Close that follows it.
TEST_F(SoundOutput, StopThenCloseSilencesTheSoundAtOnce) {
    auto player = Open(ToneWav()); // 1.5 s
    player->Play();
    Sleep(200ms);
    player->Stop();
    player->Close();
    EXPECT_TRUE(OutputBecomes(false));

    const Recording recording = Take(1);
    const auto runs = recording.LoudRuns();
    ASSERT_EQ(runs.size(), 1u) << Describe(recording);
    EXPECT_LT(Length(recording) - runs[0].second, 0.06) << Describe(recording);
}

// Stopped early, and stopped a moment before its end: either way the next
// Play goes on with the rest, and the two takes hold the sound once.
TEST_F(SoundOutput, PlayAfterStopGoesOnFromWhereItStopped) {
    for (const auto stopAt : {300ms, 1300ms}) {
        SCOPED_TRACE(stopAt.count());
        auto player = Open(ToneWav()); // 1.5 s
        recorder_.Next();
        const int first = recorder_.Current();
        player->Play();
        Sleep(stopAt);
        player->Stop();
        EXPECT_TRUE(OutputBecomes(false));
        Sleep(300ms);
        recorder_.Next();
        player->Play();
        WaitUntilClosed();

        const Recording before = Take(first);
        const Recording after = Take(first + 1);
        ASSERT_EQ(before.LoudRuns().size(), 1u) << Describe(before);
        ASSERT_EQ(after.LoudRuns().size(), 1u) << Describe(after);
        EXPECT_NEAR(after.LoudRuns()[0].first, kBegins, kBeginsWithin) << Describe(after);
        // Started again from the beginning it would last 1.8 s or more.
        EXPECT_NEAR(before.LoudSeconds() + after.LoudSeconds(), 1.5, 0.05)
            << Describe(before) << "; " << Describe(after);
    }
}

TEST_F(SoundOutput, PlayWhilePlayingCarriesOn) {
    auto player = Open(ToneWav()); // 1.5 s
    player->Play();
    Sleep(300ms);
    // A second output would start this take over with the sound's beginning.
    player->Play();
    WaitUntilClosed();

    const Recording recording = Take(1);
    const auto runs = recording.LoudRuns();
    ASSERT_EQ(runs.size(), 1u) << Describe(recording);
    EXPECT_NEAR(runs[0].second - runs[0].first, 1.5, 0.05) << Describe(recording);
}

TEST_F(SoundOutput, PlayAfterTheEndStartsFromTheBeginning) {
    auto player = Open(ShortWav()); // 0.3 s
    player->Play();
    WaitUntilClosed();
    player->Stop(); // at the end already: changes nothing
    recorder_.Next();
    player->Play();
    WaitUntilClosed();

    for (int take : {1, 2}) {
        const Recording recording = Take(take);
        const auto runs = recording.LoudRuns();
        ASSERT_EQ(runs.size(), 1u) << Describe(recording);
        EXPECT_NEAR(runs[0].second - runs[0].first, 0.3, 0.03) << Describe(recording);
    }
}

TEST_F(SoundOutput, OpenAfterStopPlaysTheNewFileFromItsStart) {
    auto player = Open(ToneWav()); // 1.5 s at 440 Hz
    player->Play();
    Sleep(300ms);
    player->Stop();
    EXPECT_TRUE(OutputBecomes(false));
    player->FileName = HighWav(); // 0.6 s at 880 Hz
    player->Open();
    recorder_.Next();
    player->Play();
    WaitUntilClosed();

    const Recording first = Take(1);
    const Recording second = Take(2);
    ASSERT_EQ(first.LoudRuns().size(), 1u) << Describe(first);
    ASSERT_EQ(second.LoudRuns().size(), 1u) << Describe(second);
    const auto [from, to] = second.LoudRuns()[0];
    EXPECT_NEAR(to - from, 0.6, 0.03) << Describe(second);
    EXPECT_NEAR(second.Frequency(from + 0.02, to - 0.02), 880, 25);
    // Measured inside the sound: a take may begin with a few buffers of
    // silence before the first samples arrive.
    const auto [firstFrom, firstTo] = first.LoudRuns()[0];
    EXPECT_NEAR(first.Frequency(firstFrom + 0.02, firstTo - 0.02), 440, 15) << Describe(first);
}

// Closed, or its player gone, 0.25 s into the sound: no more of it is heard
// than the output had been handed (at most a buffer), and the output closes
// at once.
TEST_F(SoundOutput, CloseAndDestructionSilenceAPlayingSound) {
    auto player = Open(ToneWav()); // 1.5 s
    player->Play();
    Sleep(250ms);
    player->Close();
    EXPECT_TRUE(OutputBecomes(false));
    player->Open();
    recorder_.Next();
    player->Play();
    Sleep(250ms);
    player.reset();
    EXPECT_FALSE(OutputOpen());

    for (int take : {1, 2}) {
        SCOPED_TRACE(take);
        const Recording recording = Take(take);
        const auto runs = recording.LoudRuns();
        ASSERT_EQ(runs.size(), 1u) << Describe(recording);
        EXPECT_GT(runs[0].second - runs[0].first, 0.2) << Describe(recording);
        EXPECT_LT(runs[0].second - runs[0].first, 0.37) << Describe(recording);
    }
    EXPECT_LT(Length(Take(1)) - Take(1).LoudRuns()[0].second, 0.06)
        << "the output outlived its sound's Close";
    EXPECT_LT(Length(Take(2)) - Take(2).LoudRuns()[0].second, 0.06)
        << "the output outlived its player";
}

} // namespace
} // namespace horavel
