// SPDX-FileCopyrightText: 2026 Horavel maintainers
// SPDX-License-Identifier: MIT
#include "sound_file.h"

#include "media_player.h"

#include <sndfile.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace horavel {
namespace {

// Decoded at opening to prove the file plays: a few milliseconds of work
// whatever the file's length.
constexpr std::size_t kFirstBlockFrames = 4096;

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

#ifdef _WIN32
// Read as bytes, not as text with its line ends translated.
constexpr int kOpenFlags = O_RDONLY | O_BINARY;
#else
// Without blocking: a FIFO or a device would wait for a writer.
constexpr int kOpenFlags = O_RDONLY | O_CLOEXEC | O_NONBLOCK;
#endif

// Refuses anything but a regular file with something in it. Its length is no
// reason to refuse it: a sound is read a block at a time as it plays.
int OpenSoundFile(const std::string& fileName) {
    const int fd = ::open(fileName.c_str(), kOpenFlags);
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
    }
    if (!problem.empty()) {
        ::close(fd);
        FailToOpen(fileName, problem);
    }
    return fd;
}

// The header holds the rate as an unsigned 32-bit number.
std::string NoSuchRate(long long rate) {
    return "the file gives its sample rate as " + std::to_string(static_cast<std::uint32_t>(rate)) +
           " Hz, which no sound has";
}
constexpr const char* kNoChannels = "the file says its sound has no channels";

// What libsndfile's log says of the header it refused: the sample rate and
// channel count it read, when it gave up because one of them cannot be.
std::string HeaderProblem() {
    char log[8192] = {};
    sf_command(nullptr, SFC_GET_LOG_INFO, log, sizeof log - 1);
    const std::string text = log;
    // The summary of what was read, when there is one; else the header's lines.
    std::size_t summary = text.find("---------");
    if (summary == std::string::npos) {
        summary = 0;
    }
    auto valueOf = [&text, summary](const char* name, long long& value) {
        const std::size_t at = text.find(name, summary);
        if (at == std::string::npos) {
            return false;
        }
        const std::size_t colon = text.find(':', at);
        return colon != std::string::npos &&
               std::sscanf(text.c_str() + colon + 1, "%lld", &value) == 1;
    };
    long long rate = 0;
    long long channels = 0;
    if (valueOf(" Sample rate ", rate) && rate < 1) {
        return NoSuchRate(rate);
    }
    if (valueOf(" Channels ", channels) && channels < 1) {
        return kNoChannels;
    }
    return {};
}

// Where the sound starts: past the ID3v2 tags at the file's start, if any.
// A tag may be 256 MB of pictures and padding, which the MP3 decoder would
// hold in memory whole; read from past it, it costs nothing.
off_t SoundStart(int fd) {
    off_t start = 0;
    for (;;) {
        unsigned char header[10];
        if (::lseek(fd, start, SEEK_SET) != start ||
            ::read(fd, header, sizeof header) != static_cast<ssize_t>(sizeof header) ||
            std::memcmp(header, "ID3", 3) != 0 || header[3] == 0xFF || header[4] == 0xFF ||
            (header[6] | header[7] | header[8] | header[9]) & 0x80) {
            break;
        }
        // The size is "synchsafe": seven bits a byte, and leaves out the
        // header and the footer that flag 0x10 adds.
        const off_t size = (off_t{header[6]} << 21) | (off_t{header[7]} << 14) |
                           (off_t{header[8]} << 7) | off_t{header[9]};
        start += 10 + size + (header[5] & 0x10 ? 10 : 0);
    }
    ::lseek(fd, 0, SEEK_SET);
    return start;
}

// libsndfile's view of the file from `start` on.
struct FileView {
    int fd;
    off_t start;
    off_t length;
};

sf_count_t ViewLength(void* view) {
    return static_cast<FileView*>(view)->length;
}

sf_count_t ViewSeek(sf_count_t offset, int whence, void* data) {
    const auto* view = static_cast<FileView*>(data);
    off_t to = static_cast<off_t>(offset);
    if (whence == SEEK_SET) {
        to += view->start;
    } else if (whence == SEEK_END) {
        to += view->start + view->length;
    } else {
        to += ::lseek(view->fd, 0, SEEK_CUR);
    }
    return ::lseek(view->fd, std::max(to, view->start), SEEK_SET) - view->start;
}

sf_count_t ViewRead(void* buffer, sf_count_t count, void* data) {
    const ssize_t got =
        ::read(static_cast<FileView*>(data)->fd, buffer, static_cast<size_t>(count));
    return got > 0 ? got : 0;
}

sf_count_t ViewWrite(const void*, sf_count_t, void*) {
    return 0;
}

sf_count_t ViewTell(void* data) {
    const auto* view = static_cast<FileView*>(data);
    return ::lseek(view->fd, 0, SEEK_CUR) - view->start;
}

} // namespace

class SoundFile::Reader {
public:
    Reader(const std::string& fileName, int fd) : fd_(fd) {
        struct stat info {};
        const off_t start = SoundStart(fd);
        if (start > 0 && ::fstat(fd, &info) == 0 && start < info.st_size) {
            view_ = {fd, start, info.st_size - start};
            SF_VIRTUAL_IO io{&ViewLength, &ViewSeek, &ViewRead, &ViewWrite, &ViewTell};
            ::lseek(fd, start, SEEK_SET);
            file_ = sf_open_virtual(&io, SFM_READ, &info_, &view_);
        } else {
            file_ = sf_open_fd(fd, SFM_READ, &info_, SF_FALSE);
        }
        if (!file_) {
            std::string problem = HeaderProblem();
            if (problem.empty()) {
                problem = Described(sf_strerror(nullptr));
            }
            ::close(fd_);
            FailToOpen(fileName, problem);
        }
    }
    ~Reader() {
        sf_close(file_);
        ::close(fd_);
    }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    const SF_INFO& Info() const { return info_; }
    std::size_t Read(float* buffer, std::size_t frames) {
        const sf_count_t got = sf_readf_float(file_, buffer, static_cast<sf_count_t>(frames));
        return got > 0 ? static_cast<std::size_t>(got) : 0;
    }
    bool Rewind() { return sf_seek(file_, 0, SEEK_SET) == 0; }
    bool Failed() const { return sf_error(file_) != SF_ERR_NO_ERROR; }
    std::string Problem() const { return Described(sf_strerror(file_)); }

private:
    int fd_;
    FileView view_{};
    SF_INFO info_{};
    SNDFILE* file_ = nullptr;
};

SoundFile::SoundFile(const std::string& fileName)
    : reader_(std::make_unique<Reader>(fileName, OpenSoundFile(fileName))) {
    const SF_INFO& info = reader_->Info();
    if (info.channels < 1) {
        FailToOpen(fileName, kNoChannels);
    }
    if (info.channels > kMostChannels) {
        FailToOpen(fileName, "the sound has " + std::to_string(info.channels) +
                                 " channels, more than the " + std::to_string(kMostChannels) +
                                 " the player plays");
    }
    if (info.samplerate < 1) {
        FailToOpen(fileName, NoSuchRate(info.samplerate));
    }
    if (info.samplerate < kLowestRate) {
        FailToOpen(fileName, "the sound's sample rate, " + std::to_string(info.samplerate) +
                                 " Hz, is below the " + std::to_string(kLowestRate) +
                                 " Hz the player plays");
    }
    if (info.samplerate > kHighestRate) {
        FailToOpen(fileName, "the sound's sample rate, " + std::to_string(info.samplerate) +
                                 " Hz, is above the " + std::to_string(kHighestRate) +
                                 " Hz the player plays");
    }
    rate_ = info.samplerate;
    channels_ = info.channels;
    first_.resize(kFirstBlockFrames * static_cast<std::size_t>(channels_));
    const std::size_t got = reader_->Read(first_.data(), kFirstBlockFrames);
    if (got == 0) {
        FailToOpen(fileName, reader_->Failed() ? reader_->Problem() : "the file holds no sound");
    }
    first_.resize(got * static_cast<std::size_t>(channels_));
}

SoundFile::~SoundFile() = default;

std::size_t SoundFile::Read(float* buffer, std::size_t frames) {
    const auto channels = static_cast<std::size_t>(channels_);
    if (firstTaken_ < first_.size()) {
        const std::size_t values = std::min(frames * channels, first_.size() - firstTaken_);
        std::copy_n(first_.begin() + static_cast<std::ptrdiff_t>(firstTaken_), values, buffer);
        firstTaken_ += values;
        return values / channels;
    }
    return reader_->Read(buffer, frames);
}

bool SoundFile::Rewind() {
    // The first block is read again from the file like the rest.
    firstTaken_ = first_.size();
    return reader_->Rewind();
}

} // namespace horavel
