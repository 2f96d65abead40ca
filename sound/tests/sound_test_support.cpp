// SPDX-FileCopyrightText: 2026 Horavel maintainers
// SPDX-License-Identifier: MIT
#include "sound_test_support.h"

#include "audio_output.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

namespace horavel::soundtest {

// The path is known only once mkdtemp has made the directory. If that fails, the constructor
// throws, the destructor never runs and there is nothing to remove.
ScratchDir::ScratchDir() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "horavel-sound-XXXXXX").string();
    // mkdtemp writes the chosen name over the six X's in place, so the string must be mutable and
    // end in them. path_ is taken from it afterwards.
    if (!mkdtemp(pattern.data())) {
        throw std::runtime_error("cannot make a scratch directory from " + pattern);
    }
    path_ = pattern;
}

// The error_code overload reports a failed removal instead of throwing it out of a destructor. At
// worst a directory is left behind.
ScratchDir::~ScratchDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

// The cd happens in the child shell, so the test's own working directory stays put. With commands
// chained by &&, the first to fail stops the rest, and its non-zero status becomes the exception.
void RunIn(const std::filesystem::path& dir, const std::string& command) {
    const std::string line = "cd '" + dir.string() + "' && " + command;
    if (std::system(line.c_str()) != 0) {
        throw std::runtime_error("command failed: " + line);
    }
}

std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + file.string());
    }
    // istreambuf_iterator hands over every raw byte, where istream_iterator would skip those that
    // look like white space. An empty file gives an empty vector.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        throw std::runtime_error("cannot write " + file.string());
    }
}

namespace {

// A sine at half of full scale, made directly by sox in the given layout.
std::string Sox(const std::string& out, const std::string& layout, double seconds, double hertz) {
    // The output name is relative, so the file lands in the directory RunIn changes to. For 1.5 s
    // at 440 Hz the command ends in "synth 1.500000 sine 440.000000 vol 0.5".
    return "sox -n " + layout + " " + out + " synth " + std::to_string(seconds) + " sine " +
           std::to_string(hertz) + " vol 0.5";
}

// The 16-bit sources lame encodes from.
const char* kLameSources = "sox -n -r 44100 -c 2 -b 16 src44.wav synth 0.4 sine 440 vol 0.5"
                           " && sox -n -r 48000 -c 2 -b 16 src48.wav synth 0.4 sine 440 vol 0.5"
                           " && sox -n -r 22050 -c 1 -b 16 src22.wav synth 0.4 sine 440 vol 0.5"
                           " && sox -n -r 8000 -c 1 -b 16 src8.wav synth 0.4 sine 440 vol 0.5";

} // namespace

// Built on the first call and kept, so references to its entries stay valid. It only describes the
// files; SoundFiles runs the commands, in table order.
const std::vector<SoundFile>& FormatTable() {
    static const std::vector<SoundFile> table = [] {
        std::vector<SoundFile> t;
        // Rate and channels go both into the sox command and into the entry, so what the tests
        // expect can't drift from what was made.
        auto wav = [&t](const std::string& name, int rate, int channels,
                        const std::string& coding) {
            const std::string layout =
                "-r " + std::to_string(rate) + " -c " + std::to_string(channels) + " " + coding;
            t.push_back({name, 0.4, 440, rate, channels, Sox(name, layout, 0.4, 440)});
        };
        wav("u8_mono_8k.wav", 8000, 1, "-b 8 -e unsigned-integer");
        wav("s16_stereo_44k.wav", 44100, 2, "-b 16");
        wav("s16_mono_11k.wav", 11025, 1, "-b 16");
        wav("s24_mono_48k.wav", 48000, 1, "-b 24");
        wav("s32_stereo_22k.wav", 22050, 2, "-b 32");
        wav("float32_stereo_44k.wav", 44100, 2, "-b 32 -e floating-point");
        wav("float64_mono_44k.wav", 44100, 1, "-b 64 -e floating-point");
        wav("alaw_mono_8k.wav", 8000, 1, "-b 8 -e a-law");
        wav("mulaw_mono_8k.wav", 8000, 1, "-b 8 -e mu-law");
        wav("ima_adpcm_mono_22k.wav", 22050, 1, "-e ima-adpcm");
        wav("ima_adpcm_stereo_44k.wav", 44100, 2, "-e ima-adpcm");
        wav("ms_adpcm_mono_8k.wav", 8000, 1, "-e ms-adpcm");
        wav("ms_adpcm_stereo_44k.wav", 44100, 2, "-e ms-adpcm");
        // Here the numbers are not tied to the command. 0.4 s and 440 Hz must match kLameSources,
        // and rate and channels must be what lame really writes, since tests read their takes with
        // them.
        auto mp3 = [&t](const std::string& name, int rate, int channels,
                        const std::string& command) {
            t.push_back({name, 0.4, 440, rate, channels, command});
        };
        mp3("cbr128_stereo_44k.mp3", 44100, 2,
            "lame --quiet -b 128 src44.wav cbr128_stereo_44k.mp3");
        mp3("vbr_v2_stereo_44k.mp3", 44100, 2, "lame --quiet -V2 src44.wav vbr_v2_stereo_44k.mp3");
        mp3("cbr192_stereo_48k.mp3", 48000, 2,
            "lame --quiet -b 192 src48.wav cbr192_stereo_48k.mp3");
        mp3("mono_22k.mp3", 22050, 1, "lame --quiet -m m -b 32 src22.wav mono_22k.mp3");
        mp3("vbr_mono_22k.mp3", 22050, 1, "lame --quiet -m m -V2 src22.wav vbr_mono_22k.mp3");
        mp3("mono_8k.mp3", 8000, 1, "lame --quiet -m m -b 16 src8.wav mono_8k.mp3");
        mp3("vbr_mono_8k.mp3", 8000, 1, "lame --quiet -m m -V4 src8.wav vbr_mono_8k.mp3");
        // At 64 kbit/s lame resamples to 24 kHz.
        mp3("no_info_frame.mp3", 24000, 2, "lame --quiet -t -b 64 src44.wav no_info_frame.mp3");
        mp3("id3v2.mp3", 44100, 2,
            "lame --quiet -V2 --id3v2-only --tt Reminder --ta Horavel src44.wav id3v2.mp3");
        mp3("id3v1.mp3", 44100, 2,
            "lame --quiet -V2 --id3v1-only --tt Reminder src44.wav id3v1.mp3");
        mp3("id3v2_and_v1.mp3", 44100, 2,
            "lame --quiet -V2 --add-id3v2 --tt Reminder --ta Horavel"
            " --tc 'A comment' src44.wav id3v2_and_v1.mp3");
        // MP3 data under a .wav name. The entry it copies must stand earlier in the table.
        mp3("mp3_named.wav", 44100, 2, "cp vbr_v2_stereo_44k.mp3 mp3_named.wav");
        return t;
    }();
    return table;
}

// Makes all the sound files once per process, on the first call. The lame sources come first
// because the table's commands read them. If a command fails, the exception leaves "made"
// uninitialised, so the next call runs everything again in the same directory.
const ScratchDir& SoundFiles() {
    static const ScratchDir dir;
    static const bool made = [] {
        RunIn(dir.Path(), kLameSources);
        for (const SoundFile& file : FormatTable()) {
            RunIn(dir.Path(), file.command);
        }
        RunIn(dir.Path(), Sox("tone.wav", "-r 44100 -c 2 -b 16", 1.5, 440) + " && " +
                              Sox("short.wav", "-r 44100 -c 2 -b 16", 0.3, 440) + " && " +
                              Sox("high.wav", "-r 44100 -c 2 -b 16", 0.6, 880));
        return true;
    }();
    static_cast<void>(made);
    return dir;
}

std::string ToneWav() {
    return SoundFiles() / "tone.wav";
}
std::string ShortWav() {
    return SoundFiles() / "short.wav";
}
std::string HighWav() {
    return SoundFiles() / "high.wav";
}
// Carries both kinds of ID3 tag, and lasts 0.4 s, not the 1.5 s of ToneWav.
std::string ToneMp3() {
    return SoundFiles() / "id3v2_and_v1.mp3";
}

float Recording::Peak() const {
    float peak = 0;
    for (float s : samples) {
        peak = std::max(peak, std::fabs(s));
    }
    return peak;
}

// Finds the stretches louder than the threshold, as half-open ranges in seconds. A sine falls
// below the threshold around each zero crossing, so quiet gaps of up to 30 ms are bridged: 1323
// samples at 44.1 kHz, against about 50 in a half cycle of 440 Hz. A dropout that short therefore
// doesn't split a run.
std::vector<std::pair<double, double>> Recording::LoudRuns(float threshold) const {
    std::vector<std::pair<double, double>> runs;
    const std::size_t bridge = static_cast<std::size_t>(rate) * 30 / 1000;
    std::size_t start = 0;
    std::size_t last = 0;
    bool inRun = false;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (std::fabs(samples[i]) <= threshold) {
            continue;
        }
        // The run ends just after its last loud sample, not at the current one, so the silence
        // between runs counts for neither.
        if (inRun && i - last > bridge) {
            runs.emplace_back(double(start) / rate, double(last + 1) / rate);
            inRun = false;
        }
        if (!inRun) {
            start = i;
            inRun = true;
        }
        last = i;
    }
    // A sound that is loud near the end of the take has no later loud sample to close its run.
    if (inRun) {
        runs.emplace_back(double(start) / rate, double(last + 1) / rate);
    }
    return runs;
}

double Recording::LoudSeconds(float threshold) const {
    double total = 0;
    for (const auto& [from, to] : LoudRuns(threshold)) {
        total += to - from;
    }
    return total;
}

// Counts upward zero crossings, one per cycle: 132 of them in 0.3 s make 440 Hz. One crossing more
// or less shifts that by 3.3 Hz, so short ranges are coarse. Keep the range non-empty and inside
// the sound, because the divisor is the full length asked for.
double Recording::Frequency(double from, double to) const {
    const auto first = static_cast<std::size_t>(from * rate);
    const auto end = std::min(samples.size(), static_cast<std::size_t>(to * rate));
    int crossings = 0;
    for (std::size_t i = first + 1; i < end; ++i) {
        if (samples[i - 1] < 0 && samples[i] >= 0) {
            ++crossings;
        }
    }
    return crossings / (to - from);
}

PlayerSettings QuickSettings() {
    PlayerSettings settings;
    settings.Linger = std::chrono::milliseconds(200);
    // A failed Open fails at the Open, however busy the machine.
    settings.OpenAnswerWait = std::chrono::seconds(5);
    return settings;
}

std::unique_ptr<MediaPlayer> QuickPlayer() {
    return CreateSdlMediaPlayer(QuickSettings());
}

std::unique_ptr<MediaPlayer> OpenPlayer(const std::string& file) {
    auto player = QuickPlayer();
    player->FileName = file;
    player->Open();
    return player;
}

bool OutputOpen() {
    return test::SdlOutputOpen();
}

// Returns as soon as the state is seen, or after 10 s. Waiting for "closed" succeeds at once if
// nothing has opened yet, so wait for "open" first, as WaitUntilClosed does.
bool OutputBecomes(bool open) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (OutputOpen() != open && std::chrono::steady_clock::now() < deadline) {
        Sleep(std::chrono::milliseconds(5));
    }
    return OutputOpen() == open;
}

std::set<std::string> OutputThreads() {
    return test::SdlOutputThreads();
}

// Take "before" ahead of the action under test. Comparing threads rather than asking OutputOpen
// notices a new output even while an older one is still open.
bool NewOutputOpens(const std::set<std::string>& before) {
    const auto isNew = [&before] {
        for (const std::string& thread : OutputThreads()) {
            if (!before.count(thread)) {
                return true;
            }
        }
        return false;
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!isNew() && std::chrono::steady_clock::now() < deadline) {
        Sleep(std::chrono::milliseconds(2));
    }
    return isNew();
}

// Tells whether SDL's audio subsystem is initialised, which can be so with no output open.
bool AudioRunning() {
    return SDL_WasInit(SDL_INIT_AUDIO) != 0;
}

bool AudioBecomes(bool running, std::chrono::milliseconds within) {
    const auto deadline = std::chrono::steady_clock::now() + within;
    while (AudioRunning() != running && std::chrono::steady_clock::now() < deadline) {
        Sleep(std::chrono::milliseconds(5));
    }
    return AudioRunning() == running;
}

// Points SDL at take 1 from the start, so tests with a single output needn't call Next.
DiskRecorder::DiskRecorder() {
    Next();
}

std::string DiskRecorder::FileOf(int take) const {
    return dir_ / ("take-" + std::to_string(take) + ".raw");
}

// SDL's disk driver reads this variable when it opens a device. Call this before the output opens;
// one already running keeps writing to its earlier file.
void DiskRecorder::Next() {
    ++take_;
    std::filesystem::remove(FileOf(take_));
    setenv("SDL_DISKAUDIOFILE", FileOf(take_).c_str(), 1);
}

// The raw file has no header, so rate and channels must be those the output ran at, or lengths and
// pitch come out wrong. Only the first channel is kept: 1.5 s of 44.1 kHz stereo is 264600 bytes
// and gives 66150 samples. With no file, the recording is empty but has its rate.
Recording DiskRecorder::Take(int take, int rate, int channels) const {
    Recording recording;
    recording.rate = rate;
    if (!std::filesystem::exists(FileOf(take))) {
        return recording;
    }
    const std::vector<std::uint8_t> bytes = ReadBytes(FileOf(take));
    const std::size_t frameBytes = sizeof(std::int16_t) * static_cast<std::size_t>(channels);
    // An incomplete frame at the end of the file is dropped.
    for (std::size_t at = 0; at + frameBytes <= bytes.size(); at += frameBytes) {
        std::int16_t v;
        std::memcpy(&v, bytes.data() + at, sizeof v);
        // Scales to -1 up to just under 1, so 16384 becomes 0.5, the level the tones are made at.
        recording.samples.push_back(v / 32768.0f);
    }
    return recording;
}

std::string Describe(const Recording& recording) {
    std::string text = "loud runs (s):";
    for (const auto& [from, to] : recording.LoudRuns()) {
        text += " [" + std::to_string(from) + ", " + std::to_string(to) + ")";
    }
    return text + " of " + std::to_string(double(recording.samples.size()) / recording.rate);
}

void Sleep(std::chrono::milliseconds duration) {
    std::this_thread::sleep_for(duration);
}

} // namespace horavel::soundtest
