// SPDX-FileCopyrightText: 2026 Horavel maintainers
// SPDX-License-Identifier: MIT
// Shared by the sound tests: a scratch directory of sound files made with sox
// and lame, whether an output is open, and a reader for the raw audio SDL's
// "disk" output records.
#pragma once

#include "media_player.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace horavel::soundtest {

// A directory removed again, with everything in it, when this goes.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

// Runs a shell command in `dir`; throws with the command line if it fails.
void RunIn(const std::filesystem::path& dir, const std::string& command);

std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& file);
void WriteBytes(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes);

// A sound file the tests play, with what it should sound like.
struct SoundFile {
    std::string name;
    double seconds;
    double hertz;
    // What it decodes to.
    int rate;
    int channels;
    // How it is made, run by /bin/sh in the scratch directory.
    std::string command;
};

// The sound files every test may use, made on first use in one scratch
// directory that lasts for the whole run.
const ScratchDir& SoundFiles();
// The table of formats the player must open and play.
const std::vector<SoundFile>& FormatTable();
// Shortcuts into SoundFiles() for files made with the table.
// The files below are all 44.1 kHz stereo.
std::string ToneWav();  // 1.5 s, 440 Hz, 16-bit
std::string ShortWav(); // 0.3 s, 440 Hz
std::string HighWav();  // 0.6 s, 880 Hz
std::string ToneMp3();  // 0.4 s, 440 Hz, lame -V2, with ID3v2 and ID3v1 tags

// The player's settings for tests: SDL's audio lingers a fifth of a second,
// so that a test need not wait out the programs' linger to see it go, and
// Open waits for its answer as long as a busy machine may take.
PlayerSettings QuickSettings();
// A player with QuickSettings(), and one with FileName opened.
std::unique_ptr<MediaPlayer> QuickPlayer();
std::unique_ptr<MediaPlayer> OpenPlayer(const std::string& file);

// Whether the player has an audio output open (see audio_output.h).
bool OutputOpen();
// Waits up to 10 s for OutputOpen() to be `open`; says whether it came. The
// player opens and closes its outputs on a thread of its own, a moment after
// Play, Stop and Close have returned.
bool OutputBecomes(bool open);
// Waits up to 10 s for an output other than those open before (given by
// their threads, see audio_output.h) to open; says whether one did.
bool NewOutputOpens(const std::set<std::string>& before);
std::set<std::string> OutputThreads();
// Whether SDL's audio is up at all. It stays up for a moment after the last
// output has closed.
bool AudioRunning();
// Waits up to `within` for AudioRunning() to be `running`.
bool AudioBecomes(bool running, std::chrono::milliseconds within = std::chrono::seconds(10));

// Mono view of what the disk output recorded: each frame's first channel as a
// fraction of full scale.
struct Recording {
    int rate = 0;
    std::vector<float> samples;

    float Peak() const;
    // Runs of sound louder than `threshold`, as [start, end) seconds; quieter
    // stretches shorter than 30 ms (zero crossings, decoder start-up) do not
    // break a run.
    std::vector<std::pair<double, double>> LoudRuns(float threshold = 0.05f) const;
    double LoudSeconds(float threshold = 0.05f) const;
    // Upward zero crossings per second between `from` and `to` seconds.
    double Frequency(double from, double to) const;
};

// SDL's "disk" output writes what an output plays to the file named by
// SDL_DISKAUDIOFILE when it opens, from the start again at every open. The
// player opens an output for each play, so the recorder gives each its own
// file, a "take": Next() names the file for the output opened next.
class DiskRecorder {
public:
    DiskRecorder(); // names take 1
    void Next();
    int Current() const { return take_; }
    // Take `take`, played as 16-bit samples at `rate` with `channels` (the
    // sound's own); empty if no output wrote it.
    Recording Take(int take, int rate, int channels) const;

private:
    std::string FileOf(int take) const;

    ScratchDir dir_;
    int take_ = 0;
};

// "loud runs (s): [from, to) ... of <length>", for failure messages.
std::string Describe(const Recording& recording);

void Sleep(std::chrono::milliseconds duration);

} // namespace horavel::soundtest
