// What the player actually sounds like. Run with SDL_AUDIODRIVER=disk: SDL
// then writes the mixed output to SDL_DISKAUDIOFILE at the pace of a real
// device, and each test reads it back once its players are gone.
#include "media_player.h"
#include "sound_test_support.h"

#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>

namespace horavel {
namespace {

using namespace soundtest;
using namespace std::chrono_literals;

// Tests open players, play, wait, destroy the players and then call Recorded. The output format is
// noted in Open, because SDL_mixer can no longer tell it once the output is closed.
class SoundOutput : public testing::Test {
protected:
    void SetUp() override {
        const char* driver = std::getenv("SDL_AUDIODRIVER");
        if (!driver || std::string(driver) != "disk" || !std::getenv("SDL_DISKAUDIOFILE")) {
            GTEST_SKIP()
                << "needs SDL_AUDIODRIVER=disk and SDL_DISKAUDIOFILE (run it through ctest)";
        }
        SoundFiles();
    }

    std::unique_ptr<MediaPlayer> Open(const std::string& file) {
        auto player = CreateSdlMediaPlayer();
        player->FileName = file;
        player->Open();
        Mix_QuerySpec(&rate_, &format_, &channels_);
        return player;
    }

    // Call once every player is gone and the output has been closed.
    Recording Recorded() const {
        // Mix_QuerySpec returns how many times the output is open. This is an EXPECT because
        // ASSERT cannot be used in a function that returns a value.
        EXPECT_EQ(Mix_QuerySpec(nullptr, nullptr, nullptr), 0) << "the output is still open";
        return ReadRecording(rate_, format_, channels_);
    }

    static void WaitUntilQuiet() {
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        // Mix_Playing counts paused channels as well, so equal counts mean that nothing sounds:
        // one running and one paused give 2 against 1 and the wait goes on. Passing the deadline
        // is no failure in itself; the checks on the recording have to show it.
        while (Mix_Playing(-1) != Mix_Paused(-1) && std::chrono::steady_clock::now() < deadline) {
            Sleep(10ms);
        }
        // Gives the mixed sound time to reach the file, and puts a silence between this sound and
        // one played next.
        Sleep(100ms);
    }

private:
    int rate_ = 0;
    std::uint16_t format_ = 0;
    int channels_ = 0;
};

std::string Describe(const Recording& recording) {
    std::string text = "loud runs (s):";
    for (const auto& [from, to] : recording.LoudRuns()) {
        text += " [" + std::to_string(from) + ", " + std::to_string(to) + ")";
    }
    return text + " of " + std::to_string(double(recording.samples.size()) / recording.rate);
}

TEST_F(SoundOutput, EveryFormatPlaysInFullAtItsPitchAndLoudness) {
    for (const SoundFile& file : FormatTable()) {
        SCOPED_TRACE(file.name);
        auto player = Open(SoundFiles() / file.name);
        player->Play();
        WaitUntilQuiet();
        // Destroying the sole player closes the output, which Recorded requires, so each file is
        // measured in a recording of its own.
        player.reset();

        const Recording recording = Recorded();
        const auto runs = recording.LoudRuns();
        ASSERT_EQ(runs.size(), 1u) << Describe(recording);
        const auto [from, to] = runs.front();
        EXPECT_NEAR(to - from, file.seconds, 0.05) << Describe(recording);
        EXPECT_NEAR(recording.Peak(), 0.5, 0.1);
        // The edges are left out so that the silence around the tone does not distort the count.
        // At 440 Hz the tolerance would be 13.2 Hz.
        EXPECT_NEAR(recording.Frequency(from + 0.05, to - 0.05), file.hertz, file.hertz * 0.03);
    }
}

TEST_F(SoundOutput, StopSilencesTheSoundAtOnce) {
    auto player = Open(ToneWav()); // 1.5 s
    player->Play();
    Sleep(300ms);
    player->Stop();
    Sleep(400ms);
    EXPECT_TRUE(player->IsOpen());
    player->Close();
    player.reset();

    const Recording recording = Recorded();
    const auto runs = recording.LoudRuns();
    ASSERT_EQ(runs.size(), 1u) << Describe(recording);
    EXPECT_LT(runs[0].first, 0.15) << Describe(recording);
    // Allows 0.15 to 0.45 s; a tone that ignored Stop would last 1.5 s.
    EXPECT_NEAR(runs[0].second - runs[0].first, 0.3, 0.15) << Describe(recording);
    const double end = double(recording.samples.size()) / recording.rate;
    // The output must run on in silence for most of the 0.4 s after Stop, which shows that the
    // sound ended before Close.
    EXPECT_GT(end - runs[0].second, 0.25) << "silent after Stop: " << Describe(recording);
}

TEST_F(SoundOutput, PlayAfterStopGoesOnFromWhereItStopped) {
    auto player = Open(ToneWav()); // 1.5 s
    player->Play();
    Sleep(300ms);
    player->Stop();
    Sleep(300ms);
    player->Play();
    WaitUntilQuiet();
    player.reset();

    const Recording recording = Recorded();
    const auto runs = recording.LoudRuns();
    ASSERT_EQ(runs.size(), 2u) << Describe(recording);
    // The pause was 0.3 s; half of it is enough to tell two separate runs.
    EXPECT_GT(runs[1].first - runs[0].second, 0.15) << Describe(recording);
    // Started again from the beginning it would last 1.8 s or so.
    EXPECT_NEAR(recording.LoudSeconds(), 1.5, 0.05) << Describe(recording);
}

// A second Play must neither restart the tone, which would make it last about 1.8 s, nor break it
// in two.
TEST_F(SoundOutput, PlayWhilePlayingCarriesOn) {
    auto player = Open(ToneWav()); // 1.5 s
    player->Play();
    Sleep(300ms);
    player->Play();
    WaitUntilQuiet();
    player.reset();

    const Recording recording = Recorded();
    const auto runs = recording.LoudRuns();
    ASSERT_EQ(runs.size(), 1u) << Describe(recording);
    EXPECT_NEAR(runs[0].second - runs[0].first, 1.5, 0.05) << Describe(recording);
}

TEST_F(SoundOutput, PlayAfterTheEndStartsFromTheBeginning) {
    auto player = Open(ShortWav()); // 0.3 s
    player->Play();
    WaitUntilQuiet();
    player->Play();
    WaitUntilQuiet();
    player->Stop(); // at the end already: changes nothing
    player->Play();
    WaitUntilQuiet();
    player.reset();

    const Recording recording = Recorded();
    const auto runs = recording.LoudRuns();
    // The 0.1 s that WaitUntilQuiet adds keeps the three runs apart. Full length in each shows
    // that Play began at the start, also after a Stop at the end.
    ASSERT_EQ(runs.size(), 3u) << Describe(recording);
    for (const auto& [from, to] : runs) {
        EXPECT_NEAR(to - from, 0.3, 0.03) << Describe(recording);
    }
}

TEST_F(SoundOutput, OpenAfterStopPlaysTheNewFileFromItsStart) {
    auto player = Open(ToneWav()); // 1.5 s at 440 Hz
    player->Play();
    Sleep(300ms);
    player->Stop();
    Sleep(200ms);
    player->FileName = HighWav(); // 0.6 s at 880 Hz
    player->Open();
    player->Play();
    WaitUntilQuiet();
    player.reset();

    const Recording recording = Recorded();
    const auto runs = recording.LoudRuns();
    ASSERT_EQ(runs.size(), 2u) << Describe(recording);
    EXPECT_NEAR(recording.Frequency(runs[0].first + 0.02, runs[0].second - 0.02), 440, 15);
    // Going on from the old position, about 0.3 s in, would leave only half of the new file and
    // fall outside 0.57 to 0.63 s.
    EXPECT_NEAR(runs[1].second - runs[1].first, 0.6, 0.03) << Describe(recording);
    // The accepted ranges, 425 to 455 Hz before and 855 to 905 Hz here, do not overlap, so the old
    // tone cannot pass for the new one.
    EXPECT_NEAR(recording.Frequency(runs[1].first + 0.02, runs[1].second - 0.02), 880, 25);
}

TEST_F(SoundOutput, CloseAndDestructionSilenceAPlayingSound) {
    // Keeps the output open while the other player comes and goes.
    auto keeper = Open(ShortWav());
    auto player = Open(ToneWav()); // 1.5 s
    player->Play();
    Sleep(250ms);
    player->Close();
    // The keeper is open but never played, and paused channels would be counted, so zero means
    // that Close ended the sound and did not just pause it.
    EXPECT_EQ(Mix_Playing(-1), 0);
    Sleep(300ms);
    player->Open();
    player->Play();
    Sleep(250ms);
    player.reset();
    EXPECT_EQ(Mix_Playing(-1), 0);
    Sleep(300ms);
    keeper.reset();

    const Recording recording = Recorded();
    const auto runs = recording.LoudRuns();
    ASSERT_EQ(runs.size(), 2u) << Describe(recording);
    for (const auto& [from, to] : runs) {
        // Allows 0.1 to 0.4 s, far from the 1.5 s of a tone left to play out.
        EXPECT_NEAR(to - from, 0.25, 0.15) << Describe(recording);
    }
    const double end = double(recording.samples.size()) / recording.rate;
    EXPECT_GT(end - runs[1].second, 0.2) << Describe(recording);
}

TEST_F(SoundOutput, TwoPlayersSoundTogether) {
    auto reminder = Open(ToneWav()); // 1.5 s at 440 Hz, half of full scale
    auto chime = Open(HighWav());    // 0.6 s at 880 Hz, half of full scale
    reminder->Play();
    chime->Play();
    WaitUntilQuiet();
    reminder.reset();
    chime.reset();

    const Recording recording = Recorded();
    const auto runs = recording.LoudRuns();
    // The shorter tone lies within the longer one, so together they form one run as long as the
    // longer.
    ASSERT_EQ(runs.size(), 1u) << Describe(recording);
    EXPECT_NEAR(runs[0].second - runs[0].first, 1.5, 0.05) << Describe(recording);
    // One tone alone peaks at about 0.5; above 0.8 both must have been added together.
    EXPECT_GT(recording.Peak(), 0.8) << "both sounds are mixed";
}

} // namespace
} // namespace horavel
