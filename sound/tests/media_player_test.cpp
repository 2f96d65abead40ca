// SPDX-FileCopyrightText: 2026 Horavel maintainers
// SPDX-License-Identifier: MIT
// The player's contract with SDL's silent "dummy" output: what opens, what is
// refused and with which words, and when an audio output is open. What the
// sounds sound like is checked in sound_output_test.cpp.
#include "media_player.h"
#include "sound_test_support.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace horavel {
namespace {

using namespace soundtest;
using namespace std::chrono_literals;
using namespace std::string_literals;

constexpr const char* kNoDeviceOpen = "No MCI device open";

std::string MediaErrorOf(const std::function<void()>& step) {
    try {
        step();
    } catch (const EMediaError& e) {
        return e.what();
    }
    return "(no EMediaError)";
}

void ExpectNothingOpen(MediaPlayer& player) {
    EXPECT_FALSE(player.IsOpen());
    EXPECT_EQ(MediaErrorOf([&] { player.Play(); }), kNoDeviceOpen);
    EXPECT_EQ(MediaErrorOf([&] { player.Stop(); }), kNoDeviceOpen);
    // A sound that was playing is closed by the player's own thread, a moment later.
    EXPECT_TRUE(OutputBecomes(false)) << "the output stays open with no file open";
}

TEST(MediaPlayer, PlayAndStopNeedAnOpenFileAndCloseNeedsNothing) {
    auto player = QuickPlayer();
    ExpectNothingOpen(*player);
    EXPECT_NO_THROW(player->Close());
    EXPECT_NO_THROW(player->Close());

    player->FileName = ToneWav();
    player->Open();
    EXPECT_TRUE(player->IsOpen());
    EXPECT_FALSE(OutputOpen()) << "an open file holds no audio output";
    EXPECT_NO_THROW(player->Play());
    EXPECT_TRUE(OutputBecomes(true));
    EXPECT_STREQ(SDL_GetCurrentAudioDriver(), "dummy");
    EXPECT_NO_THROW(player->Play());
    EXPECT_NO_THROW(player->Stop());
    EXPECT_TRUE(OutputBecomes(false)) << "Stop closes the output";
    EXPECT_NO_THROW(player->Stop());
    EXPECT_TRUE(player->IsOpen()) << "Stop keeps the file open";
    player->Play();
    EXPECT_TRUE(OutputBecomes(true));
    player->Close();
    EXPECT_FALSE(player->IsOpen());
    EXPECT_TRUE(OutputBecomes(false)) << "Close closes the output";
    ExpectNothingOpen(*player);
    EXPECT_NO_THROW(player->Close());
    EXPECT_TRUE(AudioBecomes(false)) << "SDL's audio stays up long after the last sound";
    EXPECT_EQ(SDL_WasInit(0), 0u) << "nothing of SDL is left running";
}

// A WAV header's rate and channel count set to what no sound has.
std::vector<std::uint8_t> WithHeader(std::vector<std::uint8_t> wav, std::uint32_t rate,
                                     std::uint16_t channels) {
    const std::string fmt = "fmt ";
    const auto at = std::search(wav.begin(), wav.end(), fmt.begin(), fmt.end());
    EXPECT_NE(at, wav.end());
    for (int i = 0; i < 2; ++i) {
        at[10 + i] = static_cast<std::uint8_t>(channels >> (8 * i));
    }
    for (int i = 0; i < 4; ++i) {
        at[12 + i] = static_cast<std::uint8_t>(rate >> (8 * i));
    }
    return wav;
}

TEST(MediaPlayer, OddFilesAreRefusedWithAClearMessageAndLeaveNothingOpen) {
    const ScratchDir dir;
    const std::vector<std::uint8_t> mp3 = ReadBytes(SoundFiles() / "vbr_v2_stereo_44k.mp3");
    const std::vector<std::uint8_t> tagged = ReadBytes(SoundFiles() / "id3v2.mp3");
    const std::vector<std::uint8_t> wav = ReadBytes(SoundFiles() / "s16_stereo_44k.wav");
    auto head = [](const std::vector<std::uint8_t>& bytes, std::size_t n) {
        return std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + n);
    };
    auto text = [](const std::string& s) { return std::vector<std::uint8_t>(s.begin(), s.end()); };
    // An MPEG-1 layer III frame header, then a Xing tag cut off at its name.
    const std::vector<std::uint8_t> xing40 =
        text("\xff\xfb\x90\x64"s + std::string(32, '\0') + "Xing");
    RunIn(dir.Path(), "sox -n -r 8000 -c 9 -b 16 nine_channels.wav synth 0.2 sine 440"
                      " && sox -n -r 8000 -c 8 -b 16 eight_channels.wav synth 0.2 sine 440"
                      " && sox -n -r 1000 -c 1 -b 16 three_frames.wav synth 0.003 sine 100"
                      " && sox -n -r 8000 -c 1 -b 16 long.wav synth 60 sine 440 vol 0.5"
                      " && mkfifo fifo.wav");
    const std::vector<std::uint8_t> eight = ReadBytes(dir.Path() / "eight_channels.wav");
    const std::vector<std::uint8_t> three = ReadBytes(dir.Path() / "three_frames.wav");

    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes; // written to `name` when not empty
        const char* says;
    };
    const Case cases[] = {
        {"missing.mp3", {}, "No such file or directory"},
        {"a directory.mp3", {}, "it is a directory"},
        {"empty.mp3", {}, "the file is empty"},
        {"fifo.wav", {}, "not a regular file"},
        {"text.mp3", text("This is not a sound at all.\n"), "not recognised"},
        {"text.wav", text("Just text, named like a WAV file.\n"), "not recognised"},
        {"cut_in_tag.mp3", head(tagged, 30), "not recognised"},
        // Too little of it is there to make out a sound.
        {"cut_early.mp3", head(mp3, mp3.size() / 10), "damaged or incomplete"},
        {"header_only.wav", head(wav, 44), "holds no sound"},
        {"riff_junk.wav", text("RIFF\x10\0\0\0WAVEjunkjunkjunk"s), "No 'data' chunk"},
        {"xing_40_bytes.mp3", xing40, "damaged or incomplete"},
        {"nine_channels.wav", {}, "9 channels"},
        // Not libsndfile's "SF_INFO struct incomplete".
        {"rate_0.wav", WithHeader(wav, 0, 2), "sample rate as 0 Hz, which no sound has"},
        {"rate_4G.wav", WithHeader(wav, 4000000000u, 2), "as 4000000000 Hz, which no sound"},
        {"rate_500k.wav", WithHeader(wav, 500000, 2), "500000 Hz, is above the 384000 Hz"},
        // A converter would make minutes of sound out of each second of these.
        {"rate_1.wav", WithHeader(wav, 1, 2), "rate, 1 Hz, is below the 1000 Hz the player"},
        {"rate_999.wav", WithHeader(wav, 999, 2), "rate, 999 Hz, is below the 1000 Hz"},
        {"rate_1_8ch.wav", WithHeader(eight, 1, 8), "rate, 1 Hz, is below the 1000 Hz"},
        {"rate_1_3_frames.wav", WithHeader(three, 1, 1), "rate, 1 Hz, is below the 1000 Hz"},
        {"no_channels.wav", WithHeader(wav, 44100, 0), "its sound has no channels"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir / c.name;
        if (std::string(c.name) == "a directory.mp3") {
            std::filesystem::create_directory(path);
        } else if (std::string(c.name) == "empty.mp3" || !c.bytes.empty()) {
            WriteBytes(path, c.bytes);
        }

        // A player with a file playing, for longer than the checks below
        // wait: the failed Open must close it.
        auto player = OpenPlayer(dir / "long.wav");
        player->Play();
        ASSERT_TRUE(OutputBecomes(true));
        player->FileName = path;
        const std::string message = MediaErrorOf([&] { player->Open(); });

        const std::string prefix = "Cannot open sound file \"" + path + "\": ";
        EXPECT_EQ(message.rfind(prefix, 0), 0u) << message;
        EXPECT_GT(message.size(), prefix.size() + 5) << message;
        EXPECT_NE(message.find(c.says), std::string::npos) << message;
        EXPECT_EQ(message.find('\n'), std::string::npos) << message;
        EXPECT_NE(message.back(), '.') << "the error box adds the full stop: " << message;
        ExpectNothingOpen(*player);
    }
}

// Sounds are read while they play, so neither length nor size is a reason to
// refuse one.
TEST(MediaPlayer, CutOffFilesAndLongSoundsOpenAndPlay) {
    const ScratchDir dir;
    const std::vector<std::uint8_t> mp3 = ReadBytes(SoundFiles() / "vbr_v2_stereo_44k.mp3");
    const std::vector<std::uint8_t> wav = ReadBytes(SoundFiles() / "s16_stereo_44k.wav");
    auto head = [](const std::vector<std::uint8_t>& bytes, std::size_t n) {
        return std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + n);
    };
    WriteBytes(dir.Path() / "cut_half.mp3", head(mp3, mp3.size() / 2 + 7));
    WriteBytes(dir.Path() / "cut_last_byte.mp3", head(mp3, mp3.size() - 1));
    WriteBytes(dir.Path() / "cut.wav", head(wav, wav.size() - 1001));
    // The 0.4 s MP3 with its Xing tag claiming 16 minutes.
    std::vector<std::uint8_t> lyingXing = mp3;
    const std::string tag = "Xing";
    const auto xing = std::search(lyingXing.begin(), lyingXing.end(), tag.begin(), tag.end());
    ASSERT_NE(xing, lyingXing.end());
    ASSERT_TRUE(xing[7] & 1) << "the Xing tag has a frame count";
    const std::uint32_t frames = 16 * 60 * 44100 / 1152;
    for (int i = 0; i < 4; ++i) {
        xing[8 + i] = static_cast<std::uint8_t>(frames >> (24 - 8 * i));
    }
    WriteBytes(dir.Path() / "lying_xing.mp3", lyingXing);
    RunIn(dir.Path(), "sox -n -r 8000 -c 1 -b 8 -e unsigned-integer sixteen_minutes.wav "
                      "synth 16:00 sine 440 vol 0.5"
                      " && sox -n -r 8000 -c 1 -b 16 long.wav synth 30:00 sine 440 vol 0.5"
                      " && lame --quiet -m m -b 8 --resample 8 long.wav thirty_minutes.mp3"
                      " && rm long.wav"
                      " && sox -n -r 44100 -c 2 -b 16 ten_minutes_cd.wav synth 10:00 sine 440");

    for (const char* name : {"cut_half.mp3", "cut_last_byte.mp3", "cut.wav", "lying_xing.mp3",
                             "sixteen_minutes.wav", "thirty_minutes.mp3", "ten_minutes_cd.wav"}) {
        SCOPED_TRACE(name);
        auto player = QuickPlayer();
        player->FileName = dir / name;
        EXPECT_EQ(MediaErrorOf([&] { player->Open(); }), "(no EMediaError)");
        EXPECT_TRUE(player->IsOpen());
        EXPECT_NO_THROW(player->Play());
        EXPECT_TRUE(OutputBecomes(true));
        player->Stop();
        EXPECT_TRUE(OutputBecomes(false));
    }
}

// Each rate and layout from the lowest to the highest plays and stops: the
// output runs at a rate the device takes, so it closes as promptly at 1 kHz
// as at 44.1 kHz.
TEST(MediaPlayer, EveryRateAndChannelCountPlaysAndStops) {
    const ScratchDir dir;
    RunIn(dir.Path(), "sox -n -r 8000 -c 1 -b 16 mono.wav synth 2 sine 440 vol 0.5");
    const std::vector<std::uint8_t> mono = ReadBytes(dir.Path() / "mono.wav");
    std::vector<std::string> names;
    for (std::uint32_t rate : {1000u, 4000u}) {
        names.push_back("rate_" + std::to_string(rate) + ".wav");
        WriteBytes(dir.Path() / names.back(), WithHeader(mono, rate, 1));
    }
    for (int channels = 1; channels <= 8; ++channels) {
        for (int rate : {22050, 96000, 384000}) {
            names.push_back(std::to_string(channels) + "ch_" + std::to_string(rate) + ".wav");
            RunIn(dir.Path(), "sox -n -r " + std::to_string(rate) + " -c " +
                                  std::to_string(channels) + " -b 16 " + names.back() +
                                  " synth 1 sine 440 vol 0.5");
        }
    }
    auto player = QuickPlayer();
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        player->FileName = dir / name;
        ASSERT_EQ(MediaErrorOf([&] { player->Open(); }), "(no EMediaError)");
        player->Play();
        EXPECT_TRUE(OutputBecomes(true));
        Sleep(50ms);
        player->Stop();
        EXPECT_TRUE(OutputBecomes(false));
        player->Play();
        EXPECT_TRUE(OutputBecomes(true));
        player->Close();
        EXPECT_TRUE(OutputBecomes(false));
    }
}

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
    const std::filesystem::path before = std::filesystem::current_path();

    std::filesystem::current_path(dir.Path());
    auto ding = QuickPlayer();
    ding->FileName = "WAV/Ding.wav";
    auto sound = QuickPlayer();
    sound->FileName = "WAV/Sound.mp3";
    const std::string dingOpened = MediaErrorOf([&] { ding->Open(); });
    const std::string soundOpened = MediaErrorOf([&] { sound->Open(); });
    std::filesystem::current_path("/");
    const std::string elsewhere = MediaErrorOf([&] { ding->Open(); });
    std::filesystem::current_path(before);

    EXPECT_EQ(dingOpened, "(no EMediaError)");
    EXPECT_EQ(soundOpened, "(no EMediaError)");
    EXPECT_TRUE(sound->IsOpen());
    EXPECT_EQ(elsewhere, "Cannot open sound file \"WAV/Ding.wav\": No such file or directory");
}

TEST(MediaPlayer, TheOutputClosesByItselfOnceTheSoundHasEnded) {
    auto player = OpenPlayer(ShortWav()); // 0.3 s
    player->Play();
    EXPECT_TRUE(OutputBecomes(true));
    EXPECT_TRUE(OutputBecomes(false)) << "the output outlived the sound";
    EXPECT_TRUE(player->IsOpen());

    // Played again from the top: it ends again and is closed again.
    player->Play();
    EXPECT_TRUE(OutputBecomes(true));
    EXPECT_TRUE(OutputBecomes(false));

    // A player that goes while its sound plays takes the output with it.
    player->Play();
    EXPECT_TRUE(OutputBecomes(true));
    player.reset();
    EXPECT_FALSE(OutputOpen());
    EXPECT_EQ(SDL_WasInit(0), 0u) << "SDL's audio outlived the player";
}

// Chimes a second apart, as the cue timer plays them (each closes the one
// before, opens the chime again and plays it), with the programs' own
// settings: each is heard on an output of its own that opens with it and
// closes soon after it, while SDL's audio stays up in between, so that the
// next output opens at once; it goes soon after the last chime.
TEST(MediaPlayer, ChimesASecondApartKeepSdlUpAndItGoesSoonAfterTheLast) {
    using Clock = std::chrono::steady_clock;
    auto player = CreateSdlMediaPlayer();
    bool stayedUp = true;
    bool closedBetween = true;
    Clock::time_point lastPlay;
    for (int chime = 5; chime >= 1; --chime) {
        SCOPED_TRACE(chime);
        player->Close();
        player->FileName = ShortWav(); // 0.3 s
        player->Open();
        player->Play();
        lastPlay = Clock::now();
        EXPECT_TRUE(OutputBecomes(true));
        bool closed = false;
        while (Clock::now() < lastPlay + 1s) {
            stayedUp = stayedUp && AudioRunning();
            closed = closed || !OutputOpen();
            Sleep(5ms);
        }
        closedBetween = closedBetween && closed;
    }
    EXPECT_TRUE(stayedUp) << "SDL's audio went between two chimes";
    EXPECT_TRUE(closedBetween) << "an output outlived its chime by most of a second";
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(lastPlay + 3s - Clock::now());
    EXPECT_TRUE(AudioBecomes(false, left)) << "SDL's audio is up 3 s after the last chime";
    EXPECT_FALSE(OutputOpen());
    EXPECT_EQ(SDL_WasInit(0), 0u);
}

// A run's last seconds as the cue timer plays them, with the programs' own
// settings: Prepare a second ahead opens one output at once, before any
// file is played; every chime (the one before closed, the chime opened and
// played again) is placed on it, and Prepare before each keeps it running in
// between. Without another Prepare it closes soon after the last chime, and
// Stop closes a kept output at once.
TEST(MediaPlayer, PrepareKeepsOneOutputRunningForTheChimesThatFollow) {
    using Clock = std::chrono::steady_clock;
    auto player = CreateSdlMediaPlayer();
    player->FileName = ShortWav(); // 0.3 s
    player->Open();
    EXPECT_FALSE(OutputOpen()) << "an Open played something";
    player->Prepare();
    ASSERT_TRUE(OutputBecomes(true)) << "Prepare made no output ready";
    const std::set<std::string> kept = OutputThreads();
    bool stayed = true;
    Clock::time_point lastPlay;
    for (int chime = 5; chime >= 1; --chime) {
        SCOPED_TRACE(chime);
        Sleep(200ms);
        player->Close();
        player->FileName = HighWav(); // 0.6 s
        player->Open();
        player->Play();
        lastPlay = Clock::now();
        if (chime > 1) {
            player->Prepare();
        }
        while (Clock::now() < lastPlay + 800ms) {
            stayed = stayed && OutputThreads() == kept;
            Sleep(5ms);
        }
    }
    EXPECT_TRUE(stayed) << "a chime had an output of its own, or the kept one closed";
    EXPECT_TRUE(OutputBecomes(false)) << "the kept output outlived the chimes";
    const auto closedAfter =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - lastPlay);
    EXPECT_LT(closedAfter, 3s) << "the kept output stayed " << closedAfter.count() << " ms";

    player->Prepare();
    ASSERT_TRUE(OutputBecomes(true));
    player->Stop();
    const Clock::time_point stopped = Clock::now();
    EXPECT_TRUE(OutputBecomes(false));
    EXPECT_LT(Clock::now() - stopped, 500ms) << "Stop left the kept output running";
}

// Everything a player does to the output comes after the step that asked for
// it: a burst of steps, as the cue timer takes them in one second, leaves the
// output as the last one wants it.
TEST(MediaPlayer, StepsInABurstEndAsTheLastOneWants) {
    auto player = QuickPlayer();
    for (int i = 0; i < 20; ++i) {
        player->Close();
        player->FileName = i % 2 ? ShortWav() : ToneWav();
        player->Open();
        player->Play();
        player->Play();
        player->Stop();
        player->Play();
    }
    EXPECT_TRUE(OutputBecomes(true));
    player->Stop();
    EXPECT_TRUE(OutputBecomes(false));
    player->Play();
    player->Close();
    EXPECT_TRUE(OutputBecomes(false));
    Sleep(200ms);
    EXPECT_FALSE(OutputOpen()) << "a Play undone by Close left an output open";
}

// Standard error, written to a file while this lives, so that a line the
// player's thread writes can be waited for.
class StandardError {
public:
    StandardError() : file_(std::tmpfile()) {
        std::fflush(stderr);
        saved_ = dup(STDERR_FILENO);
        dup2(fileno(file_), STDERR_FILENO);
    }
    ~StandardError() {
        std::fflush(stderr);
        dup2(saved_, STDERR_FILENO);
        close(saved_);
        std::fclose(file_);
    }
    StandardError(const StandardError&) = delete;
    StandardError& operator=(const StandardError&) = delete;

    std::string Text() const {
        std::fflush(stderr);
        std::string text;
        char buffer[4096];
        ssize_t got = 0;
        for (off_t at = 0; (got = pread(fileno(file_), buffer, sizeof buffer, at)) > 0; at += got) {
            text.append(buffer, static_cast<std::size_t>(got));
        }
        return text;
    }
    // Waits up to 10 s for a line to be written.
    void WaitForALine() const {
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (Text().find('\n') == std::string::npos &&
               std::chrono::steady_clock::now() < deadline) {
            Sleep(10ms);
        }
    }

private:
    std::FILE* file_;
    int saved_ = -1;
};

// Run with SDL_AUDIODRIVER naming a driver that does not exist.
TEST(NoAudioDevice, FilesStillOpenAndPlaysAreNotHeardWithOneLineOnStandardError) {
    if (const char* driver = std::getenv("SDL_AUDIODRIVER");
        !driver || std::string(driver) != "horavel_no_such_driver") {
        GTEST_SKIP() << "needs SDL_AUDIODRIVER=horavel_no_such_driver (run it through ctest)";
    }
    SoundFiles();

    std::string first;
    {
        const StandardError said;
        auto player = OpenPlayer(ToneWav());
        player->Play();
        said.WaitForALine();
        EXPECT_FALSE(OutputOpen());
        player->Stop();
        player->Play();
        player->Play();
        auto other = OpenPlayer(ToneMp3());
        other->Play();
        // A missing device is not a file error, a missing file still is.
        other->FileName = SoundFiles() / "missing.mp3";
        EXPECT_NE(MediaErrorOf([&] { other->Open(); }).find("No such file"), std::string::npos);
        player.reset();
        other.reset();
        first = said.Text();
    }
    EXPECT_EQ(std::count(first.begin(), first.end(), '\n'), 1) << first;
    EXPECT_NE(first.find("horavel: cannot open the audio output"), std::string::npos) << first;
    EXPECT_NE(first.find("horavel_no_such_driver"), std::string::npos) << "SDL's reason: " << first;

    // An output that opens in between (the sound server is back) earns the
    // next failure a line of its own.
    std::string later;
    {
        const StandardError said;
        auto player = OpenPlayer(ShortWav());
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        player->Play();
        EXPECT_TRUE(OutputBecomes(true));
        player->Stop();
        EXPECT_TRUE(OutputBecomes(false));
        // The next output is looked for afresh once SDL's audio has gone.
        EXPECT_TRUE(AudioBecomes(false));
        setenv("SDL_AUDIODRIVER", "horavel_no_such_driver", 1);
        player->Play();
        said.WaitForALine();
        player->Stop();
        player->Play();
        player.reset();
        EXPECT_FALSE(OutputOpen());
        later = said.Text();
    }
    EXPECT_EQ(std::count(later.begin(), later.end(), '\n'), 1) << later;
}

// Run in a process of its own (ctest's sound_bounds), so that the peak memory
// read here is this test's. The lowest rate the player takes, with the most
// channels, a file of three frames at it, and an MP3 behind the largest
// ID3v2 tag there is (256 MB of padding) cost about what a usual sound
// costs, and Stop is obeyed at once: nothing converts minutes of sound at a
// time, and nothing holds the tag.
TEST(PlayerBounds, TheLowestRateCostsWhatAUsualSoundCostsAndStopIsObeyedAtOnce) {
    using Clock = std::chrono::steady_clock;
    const ScratchDir dir;
    RunIn(dir.Path(), "sox -n -r 1000 -c 8 -b 16 lowest_8ch.wav synth 17 sine 100 vol 0.5"
                      " && sox -n -r 1000 -c 1 -b 16 three_frames.wav synth 0.003 sine 100");
    {
        // Written a block at a time: this process's peak is what is judged.
        constexpr std::uint32_t kTagSize = (1u << 28) - 1;
        std::ofstream tagged(dir.Path() / "huge_tag.mp3", std::ios::binary);
        std::string header = {'I', 'D', '3', 3, 0, 0};
        for (int shift : {21, 14, 7, 0}) {
            header += static_cast<char>((kTagSize >> shift) & 0x7f);
        }
        tagged << header;
        const std::string padding(1 << 20, '\0');
        for (std::uint32_t left = kTagSize; left > 0;) {
            const std::uint32_t part = std::min<std::uint32_t>(left, padding.size());
            tagged.write(padding.data(), part);
            left -= part;
        }
        // Frames right after the tag: a second tag between would hide it.
        const std::vector<std::uint8_t> mp3 = ReadBytes(SoundFiles() / "vbr_v2_stereo_44k.mp3");
        EXPECT_EQ(mp3.at(0), 0xff) << "the MP3 starts with a tag of its own";
        tagged.write(reinterpret_cast<const char*>(mp3.data()),
                     static_cast<std::streamsize>(mp3.size()));
        ASSERT_TRUE(tagged.good());
    }
    auto peakKb = [] {
        std::ifstream status("/proc/self/status");
        for (std::string line; std::getline(status, line);) {
            if (line.rfind("VmHWM:", 0) == 0) {
                return std::stol(line.substr(6));
            }
        }
        ADD_FAILURE() << "no VmHWM in /proc/self/status";
        return 0L;
    };
    // How long the output stayed open after Stop. Stop itself only leaves word
    // for the player's thread, whatever that thread is doing.
    auto playAndStop = [](const std::string& file) {
        auto player = OpenPlayer(file);
        player->Play();
        EXPECT_TRUE(OutputBecomes(true));
        Sleep(300ms);
        const auto stop = Clock::now();
        player->Stop();
        EXPECT_LT(Clock::now() - stop, 50ms) << "Stop waited for the player's thread";
        EXPECT_TRUE(OutputBecomes(false));
        return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - stop);
    };

    const auto usualHeldFor = playAndStop(ToneWav()); // 44.1 kHz stereo
    const long usual = peakKb();
    std::printf("usual sound: output closed %lld ms after Stop\n",
                static_cast<long long>(usualHeldFor.count()));
    for (const char* name : {"lowest_8ch.wav", "three_frames.wav", "huge_tag.mp3"}) {
        SCOPED_TRACE(name);
        const auto heldFor = playAndStop(dir / name);
        const long peak = peakKb();
        std::printf("%s: peak %.1f MB (usual sound %.1f MB), output closed %lld ms after Stop\n",
                    name, peak / 1024.0, usual / 1024.0, static_cast<long long>(heldFor.count()));
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
        EXPECT_LT(peak - usual, 4 * 1024) << "kB over a usual sound's peak";
#else
        // The sanitizers hold freed memory back and shadow what is in use:
        // the peak is theirs.
        std::printf("peak memory not judged under a sanitizer\n");
#endif
        // Closing an output waits for SDL's own thread to hand over its last
        // buffer, as for any sound; a converter at work must add nothing to it.
        EXPECT_LT(heldFor, usualHeldFor + 150ms) << "Stop waited for the converter";
    }
}

} // namespace
} // namespace horavel
