// SPDX-FileCopyrightText: 2026 Horavel maintainers
// SPDX-License-Identifier: MIT
// The desk timer's media player: holds at most one open sound file and plays
// it without waiting. A small interface so the window can be driven in tests
// by a player that records what it was asked to do.
#pragma once

#include "player_settings.h"

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

namespace horavel {

// A media step that failed; what() is the text the error box shows.
class EMediaError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class MediaPlayer {
public:
    virtual ~MediaPlayer() = default;

    // The path the next Open reads, relative to the current directory.
    std::string FileName;
    // Told, from another thread, of an Open's failure that was found after
    // the Open had returned (see CreateSdlMediaPlayer); the file is then not
    // open. Set it before the first Open; unset, such failures go unsaid.
    std::function<void(const std::string& message)> OnLateFailure;

    // Closes any open file, then opens FileName positioned at its start.
    // On failure throws EMediaError and no file is open.
    virtual void Open() = 0;
    // Starts playback and returns at once; rewinds first when at the end.
    // Throws EMediaError "No MCI device open" with no file open.
    virtual void Play() = 0;
    // Halts playback, keeping the file open.
    // Throws EMediaError "No MCI device open" with no file open.
    virtual void Stop() = 0;
    // Halts and releases the open file; does nothing with none open.
    virtual void Close() = 0;
    // A Play is coming within about a second: whatever takes time to set up
    // is made ready now, so that the sound starts on time. Never fails, and
    // needs no open file.
    virtual void Prepare() = 0;

    virtual bool IsOpen() const = 0;
};

// The real player. Every step only says what is wanted and returns; a
// thread of the player's own opens, reads and closes the files and SDL's
// audio outputs, so that no file system and no sound server can hold the
// calling thread:
// - Open waits for that thread's answer for at most
//   PlayerSettings::OpenAnswerWait. A file that fails within that time fails
//   the Open as above. One that takes longer leaves the Open returned with
//   the file counted as open; if it then fails, OnLateFailure is told the
//   same message, and from then on the file is not open (Play and Stop throw
//   "No MCI device open"). A Play or Stop taken before then is not heard.
// - Each Play that finds no output open opens one, with the sound at the
//   start of its stream. A Play while the sound plays lets it play on.
// - Prepare opens an output at once, silent, and keeps it running for
//   PlayerSettings::Keep after the latest Prepare (and while a sound plays
//   on it). The sound of each Play while it runs is placed on its clock one
//   buffer and 10 ms after the Play, so the cues of a run's last seconds are
//   all heard the same time after their Plays, the first as the rest: an
//   output that is already running has no start-up to vary.
// - Stop silences the sound at once and the output closes, kept or not;
//   what had not been played is kept, so the next Play goes on from there.
//   Close, and an Open of another file, silence the sound too: an output
//   that is not kept closes, a kept one runs on silent. A sound played to
//   its end starts again from the top.
// - An output closes soon after its sound has ended unless it is kept, and
//   one whose sound server has gone is given up at once; the next Play
//   opens a new one. SDL's audio stays up for PlayerSettings::Linger after
//   the last output closed, then nothing of SDL's runs and the thread sleeps
//   until the next step.
// - An output that cannot be opened is said once on standard error, and
//   again only after one has opened in between; the sound is not heard.
std::unique_ptr<MediaPlayer> CreateSdlMediaPlayer(const PlayerSettings& settings = {});

} // namespace horavel
