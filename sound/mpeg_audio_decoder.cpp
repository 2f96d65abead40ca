/*
 * Decodes an MPEG audio stream held in memory into 16-bit samples and can wrap such samples in a
 * WAV image. The decoding function drives libmpg123 through a read and a seek callback that share
 * one cursor over the caller's bytes, and turns the library's error codes into DecodeError. Output
 * formats are fixed before the stream is opened, since the copying loop counts on 16-bit samples.
 * The WAV writer needs nothing from the decoder but the finished sample block.
 */
#include "mpeg_audio_decoder.h"

#include <mpg123.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace horavel::sound {
namespace {

// The bytes stay the caller's. Both callbacks keep pos at or below data.size(), so the subtraction
// in ReadSource cannot wrap.
struct Source {
    std::span<const std::uint8_t> data;
    std::size_t pos = 0;
};

ssize_t ReadSource(void* handle, void* buffer, std::size_t size) {
    auto* source = static_cast<Source*>(handle);
    // With 10 bytes left, a request for 4096 yields 10, and the next one yields 0, which libmpg123
    // takes as the end of the input.
    const std::size_t n = std::min(size, source->data.size() - source->pos);
    std::memcpy(buffer, source->data.data() + source->pos, n);
    source->pos += n;
    return static_cast<ssize_t>(n);
}

// Follows lseek: the new position, or -1 with the cursor left where it was. In 1000 bytes,
// SEEK_END with offset -128 gives 872.
off_t SeekSource(void* handle, off_t offset, int whence) {
    auto* source = static_cast<Source*>(handle);
    off_t base = 0;
    if (whence == SEEK_CUR) {
        base = static_cast<off_t>(source->pos);
    } else if (whence == SEEK_END) {
        base = static_cast<off_t>(source->data.size());
    } else if (whence != SEEK_SET) {
        return -1;
    }
    const off_t target = base + offset;
    // The position just past the last byte is allowed; a read from there returns 0.
    if (target < 0 || target > static_cast<off_t>(source->data.size())) {
        return -1;
    }
    source->pos = static_cast<std::size_t>(target);
    return target;
}

struct HandleDeleter {
    void operator()(mpg123_handle* handle) const {
        mpg123_close(handle);
        mpg123_delete(handle);
    }
};
using Handle = std::unique_ptr<mpg123_handle, HandleDeleter>;

[[noreturn]] void Fail(mpg123_handle* handle, int result) {
    // MPG123_ERR only says that the details are in the handle. Other codes, and failures before a
    // handle exists, have a fixed text.
    const char* text =
        result == MPG123_ERR && handle ? mpg123_strerror(handle) : mpg123_plain_strerror(result);
    throw DecodeError(std::string("the MP3 decoder failed: ") +
                      (text && *text ? text : "unknown error"));
}

// Treats MPG123_DONE and MPG123_NEW_FORMAT as failures too, so the read loop must deal with both
// before it calls this.
void Check(mpg123_handle* handle, int result) {
    if (result != MPG123_OK) {
        Fail(handle, result);
    }
}

} // namespace

Pcm DecodeMpegAudio(std::span<const std::uint8_t> data, int maxSeconds) {
    // Needed by libmpg123 before 1.27, harmless after.
    static const int initialised = mpg123_init();
    // The static keeps the result of the one initialisation, so if that failed, later calls throw
    // here as well.
    Check(nullptr, initialised);

    int error = MPG123_OK;
    const Handle handle(mpg123_new(nullptr, &error));
    if (!handle) {
        Fail(nullptr, error);
    }
    mpg123_handle* h = handle.get();
    // Whatever libmpg123 would print about odd streams is not for the user.
    Check(h, mpg123_param(h, MPG123_ADD_FLAGS, MPG123_QUIET, 0));
    // Clears the default formats, then allows 16-bit output at the library's own rates, in mono or
    // stereo. The loop below divides byte counts by the size of a 16-bit sample and would misread
    // any other encoding.
    Check(h, mpg123_format_none(h));
    const long* rates = nullptr;
    std::size_t rateCount = 0;
    mpg123_rates(&rates, &rateCount);
    for (std::size_t i = 0; i < rateCount; ++i) {
        Check(h, mpg123_format(h, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16));
    }

    Source source{data};
    // The callbacks must be in place before the open call, which starts reading through them. No
    // cleanup callback is needed, as the source is a local that owns nothing.
    Check(h, mpg123_replace_reader_handle(h, &ReadSource, &SeekSource, nullptr));
    Check(h, mpg123_open_handle(h, &source));

    Pcm pcm;
    long rate = 0;
    int encoding = 0;
    Check(h, mpg123_getformat(h, &rate, &pcm.channels, &encoding));
    pcm.rate = static_cast<int>(rate);
    // The channel count is a divisor further down, so zero has to be ruled out first.
    if (pcm.rate <= 0 || pcm.channels <= 0) {
        throw DecodeError("the MP3 decoder found no usable audio format");
    }

    std::vector<unsigned char> buffer(32768);
    for (;;) {
        std::size_t done = 0;
        const int result = mpg123_read(h, buffer.data(), buffer.size(), &done);
        // The last samples come with MPG123_DONE.
        const std::size_t count = done / sizeof(std::int16_t);
        const std::size_t at = pcm.samples.size();
        pcm.samples.resize(at + count);
        std::memcpy(pcm.samples.data() + at, buffer.data(), count * sizeof(std::int16_t));
        // Counts whole frames: at 44100 Hz and 60 seconds, 2646000 frames pass and one more
        // throws. Checking after each block, the last included, keeps the excess below one buffer.
        if (pcm.samples.size() / static_cast<std::size_t>(pcm.channels) >
            static_cast<std::size_t>(pcm.rate) * static_cast<std::size_t>(maxSeconds)) {
            throw DecodeError("the sound is too long (over " + std::to_string(maxSeconds / 60) +
                              " minutes)");
        }
        if (result == MPG123_DONE) {
            break;
        }
        // A format reported before any sample is simply adopted. Later changes are refused,
        // because Pcm has a single rate and channel count for its whole length.
        if (result == MPG123_NEW_FORMAT) {
            int channels = 0;
            Check(h, mpg123_getformat(h, &rate, &channels, &encoding));
            if (rate <= 0 || channels <= 0 ||
                (!pcm.samples.empty() && (rate != pcm.rate || channels != pcm.channels))) {
                throw DecodeError("the MPEG audio changes its sample rate or channels part way");
            }
            pcm.rate = static_cast<int>(rate);
            pcm.channels = channels;
            continue;
        }
        Check(h, result);
    }
    // Drops an incomplete last frame: 7 stereo samples become 6.
    pcm.samples.resize(pcm.samples.size() - pcm.samples.size() % pcm.channels);
    return pcm;
}

// Eight stereo samples make 16 data bytes, a file of 60 bytes and a RIFF size of 52.
std::vector<std::uint8_t> WavFile(const Pcm& pcm) {
    const auto dataBytes = static_cast<std::uint32_t>(pcm.samples.size() * 2);
    const auto blockAlign = static_cast<std::uint32_t>(pcm.channels * 2);
    // Written into a buffer of its final size: GCC 12 misreads growing
    // inserts here as overflows.
    std::vector<std::uint8_t> out(44 + static_cast<std::size_t>(dataBytes));
    std::size_t at = 0;
    auto tag = [&](const char* text) {
        for (int i = 0; i < 4; ++i)
            out[at++] = static_cast<std::uint8_t>(text[i]);
    };
    // Lowest byte first whatever the host's byte order: 44100 in four bytes becomes 44 AC 00 00.
    auto number = [&](std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out[at++] = static_cast<std::uint8_t>(value >> (8 * i));
    };
    tag("RIFF");
    // The RIFF size leaves out its own tag and size field: 44 - 8 = 36 header bytes, plus the
    // data.
    number(36 + dataBytes, 4);
    tag("WAVE");
    tag("fmt ");
    number(16, 4);
    number(1, 2); // PCM
    number(static_cast<std::uint32_t>(pcm.channels), 2);
    number(static_cast<std::uint32_t>(pcm.rate), 4);
    // Bytes per second: 22050 Hz in stereo gives 22050 * 4 = 88200.
    number(static_cast<std::uint32_t>(pcm.rate) * blockAlign, 4);
    number(blockAlign, 2);
    number(16, 2);
    tag("data");
    number(dataBytes, 4);
    for (std::int16_t sample : pcm.samples)
        number(static_cast<std::uint16_t>(sample), 2);
    return out;
}

} // namespace horavel::sound
