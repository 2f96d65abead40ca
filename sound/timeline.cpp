// SPDX-FileCopyrightText: 2026 Horavel maintainers
// SPDX-License-Identifier: MIT
#include "timeline.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace horavel {
namespace {

// How many of the latest requests the clock is read from: enough that a
// thread let run late for a few buffers in a row moves nothing, few enough
// that an output that ran dry has its new clock within a fraction of a
// second.
constexpr std::size_t kClockRequests = 16;

} // namespace

void Timeline::Reset(int rate, std::size_t frameBytes) {
    const std::lock_guard lock(mutex_);
    rate_ = rate;
    frameBytes_ = frameBytes;
    bytes_.clear();
    taken_ = 0;
    scheduled_ = false;
    handed_ = 0;
    clocked_ = false;
    recent_.clear();
}

void Timeline::Begin(std::vector<std::uint8_t> bytes, Clock::time_point at) {
    const std::lock_guard lock(mutex_);
    bytes_ = std::move(bytes);
    taken_ = 0;
    scheduled_ = true;
    startAt_ = at;
}

void Timeline::Append(const std::uint8_t* bytes, std::size_t size) {
    const std::lock_guard lock(mutex_);
    // What has been handed out goes once it is the larger part.
    if (taken_ > bytes_.size() / 2) {
        bytes_.erase(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(taken_));
        taken_ = 0;
    }
    bytes_.insert(bytes_.end(), bytes, bytes + size);
}

std::vector<std::uint8_t> Timeline::Withdraw() {
    const std::lock_guard lock(mutex_);
    std::vector<std::uint8_t> left(bytes_.begin() + static_cast<std::ptrdiff_t>(taken_),
                                   bytes_.end());
    bytes_.clear();
    taken_ = 0;
    scheduled_ = false;
    return left;
}

std::size_t Timeline::Waiting() const {
    const std::lock_guard lock(mutex_);
    return bytes_.size() - taken_;
}

void Timeline::Pull(std::uint8_t* out, std::size_t size, Clock::time_point now) {
    const std::lock_guard lock(mutex_);
    const std::size_t frames = frameBytes_ ? size / frameBytes_ : 0;
    if (frames == 0) {
        std::memset(out, 0, size);
        return;
    }
    const auto framesToTime = [this](double frames) {
        return std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double>(frames / rate_));
    };
    // A frame is heard no sooner than it is handed out, so each request
    // bounds when frame 0 was heard. Requests come late by however long the
    // audio thread waited to be let run, and early by however much the
    // output and the sound server hold, which grows for a while after an
    // output opens (the server gives it more room as it runs). Neither
    // changes when a frame is heard. The clock is the earliest of the last
    // few bounds, so that a late request or a few in a row move nothing, and
    // it never moves back, so that a growing hold moves nothing; when all of
    // the last few bounds are later, the output ran dry, its sound is heard
    // that much later from then on, and the clock moves on with it.
    const Clock::time_point bound = now - framesToTime(static_cast<double>(handed_));
    recent_.push_back(bound);
    if (recent_.size() > kClockRequests) {
        recent_.pop_front();
    }
    const Clock::time_point earliest = *std::min_element(recent_.begin(), recent_.end());
    if (!clocked_ || earliest > zero_) {
        zero_ = earliest;
        clocked_ = true;
    }
    std::size_t silent = 0;
    if (scheduled_) {
        const double at = std::chrono::duration<double>(startAt_ - zero_).count() * rate_;
        const double ahead = at - static_cast<double>(handed_);
        silent = ahead <= 0 ? 0 : std::min(frames, static_cast<std::size_t>(ahead));
    }
    const std::size_t available = (bytes_.size() - taken_) / frameBytes_;
    const std::size_t sounding = std::min(frames - silent, available);
    std::memset(out, 0, size);
    if (sounding > 0) {
        std::memcpy(out + silent * frameBytes_, bytes_.data() + taken_, sounding * frameBytes_);
        taken_ += sounding * frameBytes_;
        // Once begun, a sound plays on without a gap.
        scheduled_ = false;
    }
    handed_ += frames;
}

} // namespace horavel
