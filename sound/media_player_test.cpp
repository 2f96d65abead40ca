// The player's contract with SDL's silent "dummy" output: what opens, what is
// refused and with which words. What the sounds sound like is checked in
// sound_output_test.cpp.
#include "media_player.h"
#include "sound_test_support.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include <unistd.h>

namespace horavel {
namespace {

using namespace soundtest;
using namespace std::string_literals;

constexpr const char* kNoDeviceOpen = "No MCI device open";

// Turns the outcome of a step into text that can be compared: the message of an EMediaError, or a
// fixed phrase when the step throws nothing. An exception of another type passes through and fails
// the calling test.
std::string MediaErrorOf(const std::function<void()>& step) {
    try {
        step();
    } catch (const EMediaError& e) {
        return e.what();
    }
    return "(no EMediaError)";
}

// An EMediaError from Open is not caught here, so a sound file that should open but doesn't ends
// the calling test at this point.
std::unique_ptr<MediaPlayer> OpenPlayer(const std::string& file) {
    auto player = CreateSdlMediaPlayer();
    player->FileName = file;
    player->Open();
    return player;
}

// Probes by calling the player, not just by asking it: Play and Stop must both throw the exact
// text, so a player that reports closed but still accepts a step fails too.
void ExpectNothingOpen(MediaPlayer& player) {
    EXPECT_FALSE(player.IsOpen());
    EXPECT_EQ(MediaErrorOf([&] { player.Play(); }), kNoDeviceOpen);
    EXPECT_EQ(MediaErrorOf([&] { player.Stop(); }), kNoDeviceOpen);
}

// Reads SDL's process-wide audio state, so the answer covers every player alive at that moment,
// not one in particular.
bool OutputIsOpen() {
    return SDL_WasInit(SDL_INIT_AUDIO) != 0;
}

TEST(MediaPlayer, PlayAndStopNeedAnOpenFileAndCloseNeedsNothing) {
    auto player = CreateSdlMediaPlayer();
    ExpectNothingOpen(*player);
    EXPECT_NO_THROW(player->Close());
    EXPECT_NO_THROW(player->Close());
    EXPECT_FALSE(OutputIsOpen()) << "a player that never opened a file holds no audio output";

    player->FileName = ShortWav();
    player->Open();
    EXPECT_TRUE(player->IsOpen());
    EXPECT_NO_THROW(player->Play());
    // Steps are repeated on purpose of the contract: a second Play without a Stop between, and a
    // second Stop on a halted sound, must both be accepted.
    EXPECT_NO_THROW(player->Play());
    EXPECT_NO_THROW(player->Stop());
    EXPECT_NO_THROW(player->Stop());
    EXPECT_TRUE(player->IsOpen()) << "Stop keeps the file open";
    player->Close();
    ExpectNothingOpen(*player);
    EXPECT_NO_THROW(player->Close());
}

// Each case starts from a player that is already playing, points it at an unusable path and checks
// both the wording of the refusal and that the earlier sound is gone.
TEST(MediaPlayer, OddFilesAreRefusedWithAClearMessageAndLeaveNothingOpen) {
    const ScratchDir dir;
    const std::vector<std::uint8_t> mp3 = ReadBytes(SoundFiles() / "vbr_v2_stereo_44k.mp3");
    const std::vector<std::uint8_t> tagged = ReadBytes(SoundFiles() / "id3v2.mp3");
    const std::vector<std::uint8_t> wav = ReadBytes(SoundFiles() / "s16_stereo_44k.wav");
    // n must not exceed the size of the buffer, since the end iterator is computed without a
    // check.
    auto head = [](const std::vector<std::uint8_t>& bytes, std::size_t n) {
        return std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + n);
    };
    // Taking a std::string lets the bytes include NULs, as the size field in riff_junk.wav does;
    // that literal needs its s suffix, or the text would end at the first NUL.
    auto text = [](const std::string& s) { return std::vector<std::uint8_t>(s.begin(), s.end()); };

    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes; // written to `name` unless it is "missing.mp3"
        const char* says;
    };
    const Case cases[] = {
        {"missing.mp3", {}, "No such file or directory"},
        {"a directory.mp3", {}, "directory"},
        {"empty.mp3", {}, "empty"},
        {"text.mp3", text("This is not a sound at all.\n"), "no MPEG audio frame"},
        {"text.wav", text("Just text, named like a WAV file.\n"), "no MPEG audio frame"},
        {"cut_early.mp3", head(mp3, mp3.size() / 10), "cut off"},
        {"cut_half.mp3", head(mp3, mp3.size() / 2 + 7), "cut off"},
        {"cut_last_byte.mp3", head(mp3, mp3.size() - 1), "cut off"},
        {"cut_in_tag.mp3", head(tagged, 30), "ID3v2 tag"},
        {"cut.wav", head(wav, wav.size() - 1001), ""},
        {"header_only.wav", head(wav, 44), ""},
        // SDL reads 32-bit float WAVs only.
        {"float64.wav", ReadBytes(SoundFiles() / "float64.wav"), "64-bit"},
        {"riff_junk.wav", text("RIFF\x10\0\0\0WAVEjunkjunkjunk"s), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir / c.name;
        // Two cases get no file written: this one makes a directory under the name, and
        // missing.mp3 leaves the path absent.
        if (std::string(c.name) == "a directory.mp3") {
            std::filesystem::create_directory(path);
        } else if (std::string(c.name) != "missing.mp3") {
            WriteBytes(path, c.bytes);
        }

        // A player with a file open: the failed Open must close it.
        auto player = OpenPlayer(ShortWav());
        player->Play();
        player->FileName = path;
        const std::string message = MediaErrorOf([&] { player->Open(); });

        const std::string prefix = "Cannot open sound file \"" + path + "\": ";
        // rfind with position 0 can match only at the very start, so this is a "begins with"
        // check; the path must appear in the message exactly as it was given.
        EXPECT_EQ(message.rfind(prefix, 0), 0u) << message;
        // Demands at least six characters of reason after the prefix, so a bare prefix is not
        // enough.
        EXPECT_GT(message.size(), prefix.size() + 5) << message;
        EXPECT_NE(message.find(c.says), std::string::npos) << message;
        EXPECT_EQ(message.find('\n'), std::string::npos) << message;
        EXPECT_NE(message.back(), '.') << "the error box adds the full stop: " << message;
        ExpectNothingOpen(*player);
    }
}

// Changing FileName while a file is open must not disturb that file. The new name counts from the
// next Open, which fails here and also closes the old file.
TEST(MediaPlayer, FileNameIsReadOnlyByOpen) {
    auto player = OpenPlayer(ShortWav());
    player->FileName = SoundFiles() / "missing.wav";
    EXPECT_TRUE(player->IsOpen());
    EXPECT_NO_THROW(player->Play());
    EXPECT_NO_THROW(player->Stop());
    EXPECT_NE(MediaErrorOf([&] { player->Open(); }).find("missing.wav"), std::string::npos);
    EXPECT_FALSE(player->IsOpen());
}

TEST(MediaPlayer, RelativeNamesAreFoundFromTheCurrentDirectory) {
    const ScratchDir dir;
    std::filesystem::create_directory(dir.Path() / "WAV");
    std::filesystem::copy_file(ShortWav(), dir.Path() / "WAV" / "Ding.wav");
    std::filesystem::copy_file(ToneMp3(), dir.Path() / "WAV" / "Sound.mp3");
    // The current directory belongs to the whole process, so it is put back before the checks.
    // MediaErrorOf turns a failed Open into text, which keeps an EMediaError from skipping that
    // restoring step.
    const std::filesystem::path before = std::filesystem::current_path();

    std::filesystem::current_path(dir.Path());
    auto ding = CreateSdlMediaPlayer();
    ding->FileName = "WAV/Ding.wav";
    auto sound = CreateSdlMediaPlayer();
    sound->FileName = "WAV/Sound.mp3";
    const std::string dingOpened = MediaErrorOf([&] { ding->Open(); });
    const std::string soundOpened = MediaErrorOf([&] { sound->Open(); });
    std::filesystem::current_path("/");
    // The same player and the same relative name, now resolved from the root directory: the name
    // is looked up afresh at each Open, not fixed when it was assigned.
    const std::string elsewhere = MediaErrorOf([&] { ding->Open(); });
    std::filesystem::current_path(before);

    EXPECT_EQ(dingOpened, "(no EMediaError)");
    EXPECT_EQ(soundOpened, "(no EMediaError)");
    EXPECT_TRUE(sound->IsOpen());
    // The message quotes the relative name as assigned, not an absolute path made from it.
    EXPECT_EQ(elsewhere, "Cannot open sound file \"WAV/Ding.wav\": No such file or directory");
}

TEST(MediaPlayer, PlayersShareOneOutputThatTheLastOneReleases) {
    // Needs a process with no player left over from an earlier test, since the state is shared.
    EXPECT_FALSE(OutputIsOpen());
    auto first = OpenPlayer(ToneWav());
    auto second = OpenPlayer(ToneMp3());
    auto third = OpenPlayer(ShortWav());
    EXPECT_TRUE(OutputIsOpen());
    EXPECT_STREQ(SDL_GetCurrentAudioDriver(), "dummy");
    first->Play();
    second->Play();
    third->Play();
    // Channel -1 makes SDL_mixer count over all channels. A paused channel still counts as
    // playing, so the stopped player is looked for with Mix_Paused below.
    EXPECT_EQ(Mix_Playing(-1), 3) << "each player has a channel of its own";
    second->Stop();
    EXPECT_EQ(Mix_Paused(-1), 1);

    // The players go in a different order from their creation; the output must survive until the
    // third, whichever ones went before it.
    second.reset();
    first.reset();
    EXPECT_TRUE(OutputIsOpen());
    EXPECT_NO_THROW(third->Play());
    third.reset();
    EXPECT_FALSE(OutputIsOpen());
    // Mix_QuerySpec returns 0 when the mixer is not open, so this checks the mixer as well as
    // SDL's audio subsystem.
    EXPECT_EQ(Mix_QuerySpec(nullptr, nullptr, nullptr), 0);

    // And it opens again for the next one.
    auto again = OpenPlayer(ToneMp3());
    EXPECT_TRUE(OutputIsOpen());
    again->Play();
    EXPECT_EQ(Mix_Playing(-1), 1);
}

// Run with SDL_AUDIODRIVER naming a driver that does not exist.
TEST(NoAudioDevice, FilesStillOpenAndPlaySilentlyAfterOneLineOnStandardError) {
    // SDL takes the driver name from the environment, so the test is skipped unless the process
    // was started with this exact value; getenv gives null when the variable is unset.
    if (const char* driver = std::getenv("SDL_AUDIODRIVER");
        !driver || std::string(driver) != "horavel_no_such_driver") {
        GTEST_SKIP() << "needs SDL_AUDIODRIVER=horavel_no_such_driver (run it through ctest)";
    }
    // The result is dropped. Calling it before the capture starts keeps anything it might print
    // out of the line count below.
    SoundFiles();
    testing::internal::CaptureStderr();
    {
        auto first = OpenPlayer(ToneWav());
        EXPECT_STREQ(SDL_GetCurrentAudioDriver(), "dummy");
        first->Play();
        EXPECT_EQ(Mix_Playing(-1), 1);
        first->Stop();
        auto second = OpenPlayer(ToneMp3());
        second->Play();
        // A missing device is not a file error, a missing file still is.
        second->FileName = SoundFiles() / "missing.mp3";
        // The silent fallback must not hide file errors: this Open fails for the file's sake
        // although there is no device.
        EXPECT_NE(MediaErrorOf([&] { second->Open(); }).find("No such file"), std::string::npos);
    }
    EXPECT_FALSE(OutputIsOpen());
    // Both players are gone by now, so this one has to bring the output up again. The warning must
    // not be repeated: the count below allows one line for the whole captured stretch.
    auto later = OpenPlayer(ShortWav());
    later->Play();
    later.reset();
    const std::string said = testing::internal::GetCapturedStderr();

    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find("no usable audio device"), std::string::npos) << said;
    EXPECT_EQ(said.back(), '\n');
}

} // namespace
} // namespace horavel
