/*
 * Decides whether a buffer is a whole MPEG audio stream by walking its frame headers, without
 * decoding any sound. Leading tags and zero padding are skipped and trailing tags cut away, then
 * the first frame fixes the version, layer and sample rate that later frames must share. From
 * there the walk jumps by each frame's computed length, searching for the next confirmed frame
 * where junk intervenes. A frame that runs past the end, or fewer frames than an Xing/Info header
 * announces, is reported as text; nullopt means no problem was found. The code keeps no state
 * between calls.
 */
#include "mpeg_audio_check.h"

#include <algorithm>
#include <cstring>

namespace horavel::sound {
namespace {

using Bytes = std::span<const std::uint8_t>;
// The largest size_t, which no position in a buffer can equal. It must be tested for before the
// result is used as an index.
constexpr std::size_t kNotFound = static_cast<std::size_t>(-1);

// Selects the bit rate table, the sample rate divisor, the layer III frame length and the size of
// its side information.
enum class Version { Mpeg1, Mpeg2, Mpeg25 };

struct Frame {
    Version version;
    int layer;
    int sampleRate;
    bool mono;
    // In bytes, counting the four header bytes. The smallest value the tables give is 24 (layer
    // III, 8 kbit/s at 24 kHz), so stepping by it moves forward each time.
    std::size_t length;
};

// Bit rates in kbit/s by [MPEG-1 or not][layer - 1][index].
constexpr int kBitRates[2][3][16] = {
    {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},
     {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},
     {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0}},
    {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0}},
};

// Needs four readable bytes at p. Each byte is widened before its shift, so a high first byte
// can't run into the sign bit of an int.
std::uint32_t BigEndian32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

// APE tags store their numbers with the lowest byte first, unlike the Xing/Info header.
std::uint32_t LittleEndian32(const std::uint8_t* p) {
    return std::uint32_t{p[3]} << 24 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0];
}

// pos is compared with the size first; otherwise the subtraction would wrap round for a position
// past the end.
bool StartsWith(Bytes data, std::size_t pos, const char* text) {
    const std::size_t n = std::strlen(text);
    return pos <= data.size() && data.size() - pos >= n &&
           std::memcmp(data.data() + pos, text, n) == 0;
}

// The frame whose header starts at `pos`, if the four bytes there are a valid
// header. Free-format streams (bit rate index 0) have no computable frame
// length and are not recognised.
std::optional<Frame> ParseHeader(Bytes data, std::size_t pos) {
    if (pos >= data.size() || data.size() - pos < 4) {
        return std::nullopt;
    }
    const std::uint8_t* h = data.data() + pos;
    // A header begins with eleven set bits: the whole first byte and the top three bits of the
    // second.
    if (h[0] != 0xFF || (h[1] & 0xE0) != 0xE0) {
        return std::nullopt;
    }
    // Example: FF FB 90 00 gives version bits 3 (MPEG-1), layer bits 1 (layer III), bit rate index
    // 9 (128 kbit/s) and rate index 0 (44100 Hz), hence 144 * 128000 / 44100 = 417 bytes.
    const int versionBits = (h[1] >> 3) & 3;
    const int layerBits = (h[1] >> 1) & 3;
    const int bitRateIndex = h[2] >> 4;
    const int rateIndex = (h[2] >> 2) & 3;
    // Refuses the reserved values, which also protects the lookups below: rate index 3 would fall
    // outside kBaseRates, and layer bits 0 would mean layer 4, past the end of kBitRates.
    if (versionBits == 1 || layerBits == 0 || bitRateIndex == 0 || bitRateIndex == 15 ||
        rateIndex == 3 || (h[3] & 3) == 2) {
        return std::nullopt;
    }
    Frame frame{};
    frame.version = versionBits == 3   ? Version::Mpeg1
                    : versionBits == 2 ? Version::Mpeg2
                                       : Version::Mpeg25;
    frame.layer = 4 - layerBits;
    const bool mpeg1 = frame.version == Version::Mpeg1;
    constexpr int kBaseRates[3] = {44100, 48000, 32000};
    // MPEG-2 halves the base rate and MPEG-2.5 quarters it: 44100 becomes 22050 or 11025.
    frame.sampleRate = kBaseRates[rateIndex] >> (mpeg1                             ? 0
                                                 : frame.version == Version::Mpeg2 ? 1
                                                                                   : 2);
    frame.mono = (h[3] >> 6) == 3;
    const long bitRate = 1000L * kBitRates[mpeg1 ? 0 : 1][frame.layer - 1][bitRateIndex];
    const long padding = (h[2] >> 1) & 1;
    long length = 0;
    if (frame.layer == 1) {
        length = (12 * bitRate / frame.sampleRate + padding) * 4;
    } else if (frame.layer == 3 && !mpeg1) {
        // Layer III frames hold half as many samples outside MPEG-1, hence 72 in place of 144: 64
        // kbit/s at 22050 Hz gives 208 bytes.
        length = 72 * bitRate / frame.sampleRate + padding;
    } else {
        length = 144 * bitRate / frame.sampleRate + padding;
    }
    frame.length = static_cast<std::size_t>(length);
    return frame;
}

// Bit rate, padding and channel mode are left out because they may change from frame to frame
// within one stream.
bool SameStream(const Frame& a, const Frame& b) {
    return a.version == b.version && a.layer == b.layer && a.sampleRate == b.sampleRate;
}

// A frame at `pos` that fits in `data` and is followed by another frame of the
// same stream or by the end of the data: a single stray 0xFF byte pattern in
// junk does not qualify.
std::optional<Frame> ConfirmedFrame(Bytes data, std::size_t pos, const Frame* stream) {
    const auto frame = ParseHeader(data, pos);
    // A null stream accepts any kind of frame. The subtraction can't wrap, since ParseHeader
    // succeeds only when pos lies inside the data.
    if (!frame || (stream && !SameStream(*stream, *frame)) || frame->length > data.size() - pos) {
        return std::nullopt;
    }
    const std::size_t next = pos + frame->length;
    if (next == data.size()) {
        return frame;
    }
    const auto following = ParseHeader(data, next);
    if (!following || !SameStream(*frame, *following)) {
        return std::nullopt;
    }
    return frame;
}

// Returns the first confirmed position at or after `from`. Starting beyond the end is allowed and
// finds nothing.
std::size_t FindFrame(Bytes data, std::size_t from, const Frame* stream) {
    for (std::size_t pos = from; pos + 4 <= data.size(); ++pos) {
        if (data[pos] == 0xFF && ConfirmedFrame(data, pos, stream)) {
            return pos;
        }
    }
    return kNotFound;
}

// The number of frames the Xing/Info header in `frame` (at `pos`) announces,
// not counting itself.
std::optional<std::uint32_t> AnnouncedFrameCount(Bytes data, std::size_t pos, const Frame& frame) {
    if (frame.layer != 3) {
        return std::nullopt;
    }
    const std::size_t sideInfo =
        frame.version == Version::Mpeg1 ? (frame.mono ? 17 : 32) : (frame.mono ? 9 : 17);
    const std::size_t tag = pos + 4 + sideInfo;
    if (frame.length < 4 + sideInfo + 12 ||
        !(StartsWith(data, tag, "Xing") || StartsWith(data, tag, "Info"))) {
        return std::nullopt;
    }
    const std::uint32_t flags = BigEndian32(data.data() + tag + 4);
    // Bit 0 of the flags says whether the frame count field is present.
    if ((flags & 1) == 0) {
        return std::nullopt;
    }
    return BigEndian32(data.data() + tag + 8);
}

// The size of the ID3v2 tag at `pos` (header, body and footer), or 0 if none.
std::size_t Id3v2Size(Bytes data, std::size_t pos) {
    if (!StartsWith(data, pos, "ID3") || data.size() - pos < 10) {
        return 0;
    }
    const std::uint8_t* h = data.data() + pos;
    // Size bytes carry seven bits each, so a set top bit means that this is not a tag, whatever
    // its first letters say.
    if (h[3] == 0xFF || h[4] == 0xFF || ((h[6] | h[7] | h[8] | h[9]) & 0x80) != 0) {
        return 0;
    }
    // Example: size bytes 0, 0, 2, 44 make 2 * 128 + 44 = 300. The total may exceed the buffer, so
    // the caller has to compare it with what is left.
    const std::size_t body = std::size_t{h[6]} << 21 | std::size_t{h[7]} << 14 |
                             std::size_t{h[8]} << 7 | std::size_t{h[9]};
    return 10 + body + ((h[5] & 0x10) != 0 ? 10 : 0);
}

// Where the audio ends once trailing ID3v1, APEv2 and appended ID3v2 tags are
// set aside.
std::size_t EndWithoutTrailingTags(Bytes data) {
    std::size_t end = data.size();
    // Goes round again after each removal because one tag can hide another: an APE tag is seen
    // only once the ID3v1 tag behind it is gone. Each repeat has shortened `end`, so the loop
    // finishes.
    for (bool trimmed = true; trimmed;) {
        trimmed = false;
        if (end >= 128 && StartsWith(data.first(end), end - 128, "TAG")) {
            end -= 128;
            trimmed = true;
        }
        if (end >= 32 && StartsWith(data.first(end), end - 32, "APETAGEX")) {
            const std::uint8_t* footer = data.data() + end - 32;
            // The stored size covers items and footer but not the header, whose presence is the
            // top flag bit. With 50 bytes of items: 82 + 32 = 114. The sum is 32-bit; if it wraps
            // it is at most 31, which the next check rejects.
            const std::size_t size = LittleEndian32(footer + 12) +
                                     ((LittleEndian32(footer + 20) & 0x80000000u) != 0 ? 32 : 0);
            if (size >= 32 && size <= end) {
                end -= size;
                trimmed = true;
            }
        }
        if (end >= 10 && StartsWith(data.first(end), end - 10, "3DI")) {
            const std::uint8_t* footer = data.data() + end - 10;
            if (((footer[6] | footer[7] | footer[8] | footer[9]) & 0x80) == 0) {
                // The 20 stands for the header and the footer, ten bytes each, which the stored
                // size leaves out.
                const std::size_t size =
                    20 + (std::size_t{footer[6]} << 21 | std::size_t{footer[7]} << 14 |
                          std::size_t{footer[8]} << 7 | std::size_t{footer[9]});
                if (size <= end) {
                    end -= size;
                    trimmed = true;
                }
            }
        }
    }
    return end;
}

} // namespace

std::optional<std::string> FindMpegAudioProblem(Bytes whole) {
    std::size_t pos = 0;
    // Handles several tags in a row. A tag is never smaller than ten bytes, so 0 clearly means
    // that none is left.
    while (const std::size_t tag = Id3v2Size(whole, pos)) {
        if (tag > whole.size() - pos) {
            return "the file is cut off inside its ID3v2 tag";
        }
        pos += tag;
    }
    while (pos < whole.size() && whole[pos] == 0) {
        ++pos;
    }
    // A file that is nothing but an ID3v2 tag with a footer is matched from both ends: pos is then
    // at the end and the trimmed end at 0. Taking the larger keeps pos within data.
    const Bytes data = whole.first(std::max(pos, EndWithoutTrailingTags(whole)));

    // The stream normally starts right after the tag; a header there whose
    // frame runs past the end means a file of a single, cut-off frame.
    auto first = ParseHeader(data, pos);
    if (!first) {
        // Away from the expected place a header must be confirmed by what follows it, since chance
        // bytes in junk can look like one.
        pos = FindFrame(data, pos, nullptr);
        if (pos == kNotFound) {
            return "it is neither a WAV file nor MPEG audio (no MPEG audio frame found)";
        }
        first = ParseHeader(data, pos);
    }
    const auto announced = AnnouncedFrameCount(data, pos, *first);

    std::size_t frames = 0;
    while (pos < data.size()) {
        const std::size_t left = data.size() - pos;
        const auto frame = ParseHeader(data, pos);
        if (frame && SameStream(*first, *frame)) {
            if (frame->length > left) {
                // data begins where the whole buffer does, so pos is also the byte offset in the
                // file.
                return "the file is cut off (the MPEG audio frame at byte " + std::to_string(pos) +
                       " needs " + std::to_string(frame->length) + " bytes, only " +
                       std::to_string(left) + " remain)";
            }
            pos += frame->length;
            ++frames;
            continue;
        }
        // With fewer than four bytes left ParseHeader can't succeed, so the start of a header is
        // recognised here by its set bits. The left == 1 test comes first to avoid reading a
        // second byte that isn't there.
        if (left < 4 && data[pos] == 0xFF && (left == 1 || (data[pos + 1] & 0xE0) == 0xE0)) {
            return "the file is cut off inside the header of its last MPEG audio frame";
        }
        // Junk between frames: carry on from the next frame, if there is one.
        pos = FindFrame(data, pos + 1, &*first);
        if (pos == kNotFound) {
            break;
        }
    }
    // The first frame has been counted by now, so the subtraction can't go below zero; it removes
    // the Xing/Info frame itself. Announcing 6 with 7 frames present passes, with 6 present it is
    // a cut. Extra frames are accepted.
    if (announced && frames - 1 < *announced) {
        return "the file is cut off (its header announces " + std::to_string(*announced) +
               " MPEG audio frames, only " + std::to_string(frames - 1) + " are present)";
    }
    return std::nullopt;
}

} // namespace horavel::sound
