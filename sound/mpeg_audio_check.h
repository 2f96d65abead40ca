// Checks that a buffer holds a whole MPEG audio stream (MP3 and its layer I
// and II relatives). Decoders play whatever frames they find, so a file cut
// off part way would otherwise open as a shorter sound without complaint.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace horavel::sound {

// Nothing when `data` is a complete MPEG audio stream, optionally wrapped in
// ID3v2 / ID3v1 / APE tags; otherwise a short description of what is wrong,
// phrased to follow "Cannot open sound file "...": ".
std::optional<std::string> FindMpegAudioProblem(std::span<const std::uint8_t> data);

} // namespace horavel::sound
