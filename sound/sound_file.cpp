#include "sound_file.h"

#include "media_player.h"

#include <sndfile.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace horavel {
namespace {

// Far more than any reminder sound needs; guards against reading something
// that is not meant as a sound into memory.
constexpr off_t kLargestFile = 32 * 1024 * 1024;
// What fifteen minutes of 48 kHz stereo take, with room to spare: a header
// that claims more is not believed enough to reserve for it.
constexpr std::uint64_t kLargestDecodedBytes = 256ull * 1024 * 1024;
constexpr sf_count_t kChunkFrames = 4096;

[[noreturn]] void FailToOpen(const std::string& fileName, const std::string& problem) {
    throw EMediaError("Cannot open sound file \"" + fileName + "\": " + problem);
}

// libsndfile's words, on one line and without a final full stop (the error
// box adds one).
std::string Described(const char* text) {
    std::string said = text && *text ? text : "unknown error";
    for (char& c : said) {
        if (c == '\n' || c == '\r') {
            c = ' ';
        }
    }
    while (!said.empty() && (said.back() == '.' || said.back() == ' ')) {
        said.pop_back();
    }
    // libsndfile says this of data its decoders cannot make sense of too;
    // here the file is known to be a regular one.
    if (said.find("not a regular file") != std::string::npos) {
        return "the sound data is damaged or incomplete";
    }
    return said.empty() ? "unknown error" : said;
}

// Opens without blocking (a FIFO or a device would wait for a writer) and
// refuses anything but a regular file of a sensible size.
int OpenSoundFile(const std::string& fileName) {
    const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        FailToOpen(fileName, std::strerror(errno));
    }
    struct stat info {};
    std::string problem;
    if (::fstat(fd, &info) != 0) {
        problem = std::strerror(errno);
    } else if (S_ISDIR(info.st_mode)) {
        problem = "it is a directory, not a file";
    } else if (!S_ISREG(info.st_mode)) {
        problem = "it is not a regular file";
    } else if (info.st_size == 0) {
        problem = "the file is empty";
    } else if (info.st_size > kLargestFile) {
        problem = "the file is too large for a sound (over 32 MiB)";
    }
    if (!problem.empty()) {
        ::close(fd);
        FailToOpen(fileName, problem);
    }
    return fd;
}

class SoundReader {
public:
    SoundReader(const std::string& fileName, int fd) : fd_(fd) {
        file_ = sf_open_fd(fd, SFM_READ, &info_, SF_FALSE);
        if (!file_) {
            const std::string problem = Described(sf_strerror(nullptr));
            ::close(fd_);
            FailToOpen(fileName, problem);
        }
    }
    ~SoundReader() {
        sf_close(file_);
        ::close(fd_);
    }
    SoundReader(const SoundReader&) = delete;
    SoundReader& operator=(const SoundReader&) = delete;

    const SF_INFO& Info() const { return info_; }
    // Frames read into `buffer`, 0 at the end.
    sf_count_t Read(float* buffer, sf_count_t frames) {
        return sf_readf_float(file_, buffer, frames);
    }
    bool Failed() const { return sf_error(file_) != SF_ERR_NO_ERROR; }
    std::string Problem() const { return Described(sf_strerror(file_)); }

private:
    int fd_;
    SF_INFO info_{};
    SNDFILE* file_ = nullptr;
};

std::int16_t ToSample(float value) {
    if (std::isnan(value)) {
        return 0;
    }
    return static_cast<std::int16_t>(std::lrint(std::clamp(value * 32768.0f, -32768.0f, 32767.0f)));
}

} // namespace

DecodedSound DecodeSoundFile(const std::string& fileName) {
    SoundReader reader(fileName, OpenSoundFile(fileName));
    const SF_INFO& info = reader.Info();
    if (info.channels < 1 || info.samplerate < 1) {
        FailToOpen(fileName, "the file holds no playable sound");
    }
    if (info.channels > 8) {
        FailToOpen(fileName, "the sound has " + std::to_string(info.channels) +
                                 " channels, more than the 8 the player plays");
    }
    const auto channels = static_cast<std::uint64_t>(info.channels);
    const std::uint64_t longest =
        static_cast<std::uint64_t>(info.samplerate) * 60 * kLongestSoundMinutes;
    const std::string tooLong =
        "the sound is longer than " + std::to_string(kLongestSoundMinutes) + " minutes";
    const std::uint64_t mostFrames = kLargestDecodedBytes / (channels * sizeof(std::int16_t));
    const std::string tooLarge =
        "the decoded sound would take over " + std::to_string(kLargestDecodedBytes >> 20) + " MiB";

    // What the header announces decides before anything is decoded.
    // (libsndfile reports SF_COUNT_MAX when it cannot tell.)
    std::uint64_t announced = 0;
    if (info.frames > 0 && info.frames != SF_COUNT_MAX) {
        announced = static_cast<std::uint64_t>(info.frames);
        if (announced > longest) {
            FailToOpen(fileName, tooLong);
        }
        if (announced > mostFrames) {
            FailToOpen(fileName, tooLarge);
        }
    }

    DecodedSound sound;
    sound.rate = info.samplerate;
    sound.channels = info.channels;
    // Reserved once from the header, so that the decoded samples are all the
    // memory a sound takes; a header that undercounts costs a few small steps.
    sound.samples.reserve(announced * channels);
    std::vector<float> chunk(static_cast<std::size_t>(kChunkFrames) * channels);
    std::uint64_t frames = 0;
    for (;;) {
        const sf_count_t got = reader.Read(chunk.data(), kChunkFrames);
        if (got <= 0) {
            break;
        }
        frames += static_cast<std::uint64_t>(got);
        if (frames > longest) {
            FailToOpen(fileName, tooLong);
        }
        if (frames > mostFrames) {
            FailToOpen(fileName, tooLarge);
        }
        const std::size_t values = static_cast<std::size_t>(got) * channels;
        if (sound.samples.capacity() < sound.samples.size() + values) {
            sound.samples.reserve(sound.samples.size() + values +
                                  std::max(sound.samples.size() / 8, values * 64));
        }
        std::transform(chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(values),
                       std::back_inserter(sound.samples), ToSample);
    }
    // A file cut off part way plays the part that is there, as in any player;
    // only one with no sound at all fails.
    if (sound.samples.empty()) {
        FailToOpen(fileName, reader.Failed() ? reader.Problem() : "the file holds no sound");
    }
    // The room reserved while decoding is given back when it is a lot.
    if (sound.samples.capacity() - sound.samples.size() > sound.samples.size() / 8) {
        sound.samples.shrink_to_fit();
    }
    return sound;
}

} // namespace horavel
