// SPDX-FileCopyrightText: 2026 Horavel maintainers
// SPDX-License-Identifier: MIT
// The player's thread: brings the sound file, the output and SDL's audio in
// line with what the user-interface thread last asked for (PlayerRequests),
// and keeps the output fed. It alone opens, reads and closes the files and
// the outputs, so whatever of theirs blocks holds only this thread.
//
// Invariants, between two steps:
// - `source_` is the file of Open `held_` (null when that Open failed, or
//   with `held_` 0 when none is wanted); its Open has been answered.
// - `output_` is the one output that may sound; those handed to `closer_`
//   are silent. `sounding_`: the sound of `source_` is on `output_`, from a
//   Play since the Open that Stop or Close has not undone, and not yet heard
//   to its end. `output_` is non-null only while sounding, or while kept
//   (`keepUntil_`, from a Prepare): then it runs silent between sounds.
//   Each output that is not kept starts with its sound's beginning or with
//   where a Stop left off, never behind sound of an earlier Play; on a kept
//   one, each sound is placed the same time after its Play.
// - `failed_`: this Play found no output, or lost it; the next Play tries
//   again.
// - SDL's audio is up while an output is open, and for the linger after the
//   last one closed; then the thread sleeps until the next request.
#pragma once

#include "audio_device.h"
#include "audio_system.h"
#include "output_closer.h"
#include "player_requests.h"
#include "player_settings.h"
#include "sound_source.h"

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace horavel {

class PlayerThread {
public:
    PlayerThread(PlayerRequests& requests, const PlayerSettings& settings);
    PlayerThread(const PlayerThread&) = delete;
    PlayerThread& operator=(const PlayerThread&) = delete;

    // Until the player asks it to quit.
    void Run();

private:
    using Clock = PlayerRequests::Clock;
    // What was asked, as of one look.
    struct Wanted {
        unsigned version;
        unsigned open; // the Open whose file is wanted, 0 for none
        std::string fileName;
        unsigned plays;
        unsigned playsBeforeOpen;
        unsigned stops;
        bool playing;
        Clock::time_point playedAt;
        unsigned prepares;
        Clock::time_point preparedAt;
    };

    Wanted Look() const;
    // One round; returns when the next is due unless something is asked.
    Clock::time_point Step(const Wanted& wanted);
    void OpenFile(const Wanted& wanted);
    void Answer(unsigned open, const std::string& failure);
    // An output of its own for the sound, starting with it.
    void StartOutput();
    // The sound on the kept output, placed after its Play.
    void PlaceOnOutput(const Wanted& wanted);
    // A kept output, silent until a sound is placed on it.
    void OpenKept();
    // Waits for an output that is still closing when SDL's driver has room
    // for one output only.
    std::unique_ptr<AudioDevice> OpenDevice(const SdlAudio& sdl, const SDL_AudioSpec& format,
                                            std::vector<std::uint8_t>& start, std::string& problem);
    // More of the sound for the output; false once it has all been heard.
    bool Feed(Clock::time_point now);
    // The sound stops: a kept output runs on silent, any other closes.
    void Hush();
    void CloseOutput();
    Clock::time_point Idle(Clock::time_point now);

    PlayerRequests& requests_;
    const PlayerSettings settings_;
    AudioSystem system_;
    unsigned held_ = 0;
    std::unique_ptr<SoundSource> source_;
    std::unique_ptr<AudioDevice> output_;
    // Declared after `system_`: outputs are closed before SDL's audio stops.
    OutputCloser closer_;
    unsigned servedPlays_ = 0;
    unsigned servedStops_ = 0;
    unsigned servedPrepares_ = 0;
    bool failed_ = false;
    bool sounding_ = false;
    std::optional<Clock::time_point> keepUntil_;
    // When the output had handed out the whole sound, and when the last
    // output closed.
    std::optional<Clock::time_point> handedOut_;
    Clock::time_point closedAt_{};
    // Layouts the sound server has refused: stereo is opened instead.
    std::set<int> refused_;
};

} // namespace horavel
