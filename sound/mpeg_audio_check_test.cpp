/*
 * Exercises FindMpegAudioProblem on byte streams built in memory, so no sound files are needed.
 * Frames made of real headers and filler are joined with hand-built tags, then cut, wrapped or
 * spoiled, and the returned text is compared with the expected wording. The frame lengths are
 * written out as numbers in the tests, which makes them an independent check on the lengths the
 * checker computes.
 */
#include "mpeg_audio_check.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace horavel::sound {
namespace {

using Bytes = std::vector<std::uint8_t>;

// One kind of stream. Length and padding must agree with the header bytes, or the generated frames
// would not meet end to end.
struct Layout {
    const char* name;
    std::array<std::uint8_t, 4> header; // unpadded
    std::size_t length;                 // of an unpadded frame
    std::size_t padding;                // what the padding bit adds
};

const Layout kLayouts[] = {
    {"MPEG-1 layer III 128 kbit/s 44.1 kHz", {0xFF, 0xFB, 0x90, 0x00}, 417, 1},
    {"MPEG-1 layer II 128 kbit/s 48 kHz", {0xFF, 0xFD, 0x84, 0x00}, 384, 1},
    {"MPEG-1 layer I 128 kbit/s 44.1 kHz", {0xFF, 0xFF, 0x40, 0x00}, 136, 4},
    {"MPEG-2 layer III 64 kbit/s 22.05 kHz mono", {0xFF, 0xF3, 0x80, 0xC0}, 208, 1},
    {"MPEG-2.5 layer III 16 kbit/s 8 kHz mono", {0xFF, 0xE3, 0x28, 0xC0}, 144, 1},
};

// `count` frames, every third one padded; the frame boundaries go to `starts`.
Bytes Frames(const Layout& layout, int count, std::set<std::size_t>* starts = nullptr) {
    Bytes out;
    for (int i = 0; i < count; ++i) {
        if (starts) {
            // Records offsets where a frame begins, including 0 but not the end of the last frame.
            starts->insert(out.size());
        }
        const bool padded = i % 3 == 2;
        // The filler is never 0xFF, so no false header can arise inside a frame.
        Bytes frame(layout.length + (padded ? layout.padding : 0), 0x55);
        std::copy(layout.header.begin(), layout.header.end(), frame.begin());
        if (padded) {
            // This is the padding bit of the header; without it the checker would expect the next
            // frame one slot too early.
            frame[2] |= 0x02;
        }
        out.insert(out.end(), frame.begin(), frame.end());
    }
    return out;
}

Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& part : parts) {
        out.insert(out.end(), part.begin(), part.end());
    }
    return out;
}

using namespace std::string_literals;

Bytes Head(const Bytes& bytes, std::size_t n) {
    return Bytes(bytes.begin(), bytes.begin() + n);
}

// Copies the full length of the string, NUL bytes included.
Bytes Text(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

// `body` counts neither the header nor the footer, so the tag is body + 10 bytes long, or body +
// 20 with a footer. Sizes need to fit in 28 bits, seven per byte: 300 is stored as 0, 0, 2, 44.
Bytes Id3v2(std::size_t body, bool footer = false) {
    Bytes tag = {'I', 'D', '3', 4, 0, std::uint8_t(footer ? 0x10 : 0)};
    tag.push_back(std::uint8_t(body >> 21 & 0x7F));
    tag.push_back(std::uint8_t(body >> 14 & 0x7F));
    tag.push_back(std::uint8_t(body >> 7 & 0x7F));
    tag.push_back(std::uint8_t(body & 0x7F));
    tag.resize(tag.size() + body, 'x');
    if (footer) {
        // The footer repeats the header's version, flags and size, with the three letters
        // reversed; that is how a tag is recognised from its end.
        Bytes foot(tag.begin(), tag.begin() + 10);
        foot[0] = '3';
        foot[1] = 'D';
        foot[2] = 'I';
        tag.insert(tag.end(), foot.begin(), foot.end());
    }
    return tag;
}

Bytes Id3v1() {
    Bytes tag = Text("TAGReminder");
    // An ID3v1 tag has a fixed size of 128 bytes and is found by its distance from the end.
    tag.resize(128, 0);
    return tag;
}

// An APEv2 tag of `items` bytes of items, with header and footer.
Bytes Ape(std::size_t items) {
    auto block = [items](bool header) {
        Bytes b = Text("APETAGEX");
        // The size field counts the items and one 32-byte block, not the header. The top flag bit
        // says that the tag has a header, and 0x20000000 marks the block that is the header.
        const std::uint32_t fields[] = {2000, std::uint32_t(items + 32), 1,
                                        0x80000000u | (header ? 0x20000000u : 0u)};
        for (std::uint32_t v : fields) {
            for (int i = 0; i < 4; ++i) {
                b.push_back(std::uint8_t(v >> (8 * i)));
            }
        }
        b.resize(32, 0);
        return b;
    };
    return Cat({block(true), Bytes(items, 'a'), block(false)});
}

// False for nullopt too, so a stream that passes does not count as cut off.
bool IsCutOff(const std::optional<std::string>& problem) {
    return problem && problem->find("cut off") != std::string::npos;
}

TEST(MpegAudioCheck, WholeStreamsPassAndEveryCutInsideAFrameIsFound) {
    for (const Layout& layout : kLayouts) {
        SCOPED_TRACE(layout.name);
        std::set<std::size_t> starts;
        const Bytes stream = Frames(layout, 7, &starts);
        EXPECT_EQ(FindMpegAudioProblem(stream), std::nullopt);
        // Tries each shorter length from one byte upward. A cut one to three bytes into a later
        // frame leaves part of a header, which must be reported as a cut as well.
        for (std::size_t cut = 1; cut < stream.size(); ++cut) {
            const auto problem = FindMpegAudioProblem(std::span(stream).first(cut));
            if (starts.count(cut)) {
                // A stream cut between frames is a shorter, whole stream.
                EXPECT_EQ(problem, std::nullopt) << "cut at " << cut;
            } else if (cut < 4) {
                // Not even one whole header.
                EXPECT_TRUE(problem.has_value()) << "cut at " << cut;
            } else {
                EXPECT_TRUE(IsCutOff(problem)) << "cut at " << cut << ": " << problem.value_or("");
            }
        }
    }
}

TEST(MpegAudioCheck, TagsJunkAndPaddingAroundTheFramesAreAllowedButDoNotHideACut) {
    const Bytes frames = Frames(kLayouts[0], 5);
    // The fifth frame keeps 317 of its 417 bytes. The 37 trailing zeros of one case bring that to
    // 354, still too few to complete it.
    const Bytes cut(frames.begin(), frames.end() - 100);
    struct Case {
        const char* name;
        Bytes before;
        Bytes after;
    };
    // The junk case holds a false header: FF FB and the next two characters read as a 130-byte
    // frame, but what follows 130 bytes later is filler, so it is not confirmed and the search
    // goes on to the real frame.
    const Case cases[] = {
        {"ID3v2 tag", Id3v2(300), {}},
        {"ID3v2 tag with footer, then zero padding", Cat({Id3v2(40, true), Bytes(64, 0)}), {}},
        {"two ID3v2 tags", Cat({Id3v2(20), Id3v2(30)}), {}},
        {"ID3v1 tag", {}, Id3v1()},
        {"APEv2 tag then ID3v1 tag", Id3v2(10), Cat({Ape(50), Id3v1()})},
        {"appended ID3v2 tag", {}, Id3v2(25, true)},
        {"trailing zeros", {}, Bytes(37, 0)},
        {"junk before the first frame", Text("not audio \xFF\xFB at all"s), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FindMpegAudioProblem(Cat({c.before, frames, c.after})), std::nullopt);
        EXPECT_TRUE(IsCutOff(FindMpegAudioProblem(Cat({c.before, cut, c.after}))));
    }
}

TEST(MpegAudioCheck, TheInfoFrameCountRevealsACutBetweenFrames) {
    // An encoder's Info frame first, announcing the 6 frames after it.
    Bytes stream = Frames(kLayouts[0], 7);
    const std::size_t tag = 4 + 32; // after MPEG-1 stereo side information
    // The four letters, then flags with bit 0 set to say that a count follows, then the count, 6,
    // highest byte first.
    const Bytes info = {'I', 'n', 'f', 'o', 0, 0, 0, 1, 0, 0, 0, 6};
    std::copy(info.begin(), info.end(), stream.begin() + tag);

    EXPECT_EQ(FindMpegAudioProblem(stream), std::nullopt);
    const std::size_t lastFrame = 417; // unpadded
    // Removes exactly the seventh frame. The rest ends on a frame boundary, so the count in the
    // Info frame is the sole sign of the cut: five frames follow it instead of six.
    const auto problem = FindMpegAudioProblem(std::span(stream).first(stream.size() - lastFrame));
    ASSERT_TRUE(IsCutOff(problem));
    EXPECT_NE(problem->find("announces 6"), std::string::npos) << *problem;
}

TEST(MpegAudioCheck, DataWithoutWholeFramesIsRefused) {
    const Bytes good = Frames(kLayouts[0], 4);
    // Repeats the header at 417-byte steps, where good frames would start, so each spoiled header
    // is refused for its own bits and not for its position.
    auto withHeader = [](std::array<std::uint8_t, 4> header) {
        Bytes b;
        for (int i = 0; i < 4; ++i) {
            Bytes frame(417, 0x55);
            std::copy(header.begin(), header.end(), frame.begin());
            b.insert(b.end(), frame.begin(), frame.end());
        }
        return b;
    };
    struct Case {
        const char* name;
        Bytes data;
        const char* says;
    };
    // The overrunning tag is 510 bytes long and loses its last byte. In the noise case FF FB 90 00
    // is a valid header, but its 417 bytes don't fit in the text, so it isn't taken for a frame.
    const Case cases[] = {
        {"nothing", {}, "no MPEG audio frame"},
        {"text", Text("Hello, this is not a sound.\n"), "no MPEG audio frame"},
        {"only an ID3v2 tag", Id3v2(200), "no MPEG audio frame"},
        {"only an ID3v1 tag", Id3v1(), "no MPEG audio frame"},
        {"ID3v2 tag running past the end", Head(Id3v2(500), 509), "inside its ID3v2 tag"},
        {"a single frame, cut", Head(good, 300), "cut off"},
        {"reserved version", withHeader({0xFF, 0xEB, 0x90, 0x00}), "no MPEG audio frame"},
        {"reserved layer", withHeader({0xFF, 0xF9, 0x90, 0x00}), "no MPEG audio frame"},
        {"bad bit rate", withHeader({0xFF, 0xFB, 0xF0, 0x00}), "no MPEG audio frame"},
        {"reserved sample rate", withHeader({0xFF, 0xFB, 0x9C, 0x00}), "no MPEG audio frame"},
        {"reserved emphasis", withHeader({0xFF, 0xFB, 0x90, 0x02}), "no MPEG audio frame"},
        {"free format", withHeader({0xFF, 0xFB, 0x00, 0x00}), "no MPEG audio frame"},
        {"sync bytes in noise", Text("noise \xFF\xFB\x90\x00 then \xFF\xFB\x90 and \xFF\xFF"s),
         "no MPEG audio frame"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto problem = FindMpegAudioProblem(c.data);
        // Stops the test here when no problem is reported, since the next line dereferences the
        // result.
        ASSERT_TRUE(problem.has_value());
        EXPECT_NE(problem->find(c.says), std::string::npos) << *problem;
    }
}

} // namespace
} // namespace horavel::sound
