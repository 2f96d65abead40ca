// The desk timer's media player: holds at most one open sound file and plays
// it without waiting. A small interface so the window can be driven in tests
// by a player that records what it was asked to do.
#pragma once

#include <chrono>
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

    virtual bool IsOpen() const = 0;
};

// How long after its Play the real player's every sound is heard: the same
// for each, so that sounds played a second apart are heard a second apart.
inline constexpr std::chrono::milliseconds kPlayLatency{250};

// The real player: libsndfile reads the file's header and first block at
// Open; SDL's audio output is opened on the player's own thread, which
// streams the file into it and closes it at Stop, or a moment after the
// sound has ended or was closed. Play, Stop and Close only say what is
// wanted and return.
std::unique_ptr<MediaPlayer> CreateSdlMediaPlayer();

} // namespace horavel
