// SPDX-FileCopyrightText: 2026 Horavel maintainers
// SPDX-License-Identifier: MIT
#include "timeline.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace horavel {

void Timeline::Reset(int rate, std::size_t frameBytes) {
    const std::lock_guard lock(mutex_);
    rate_ = rate;
    frameBytes_ = frameBytes;
    bytes_.clear();
    taken_ = 0;
    scheduled_ = false;
    handed_ = 0;
    clocked_ = false;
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
    // A frame is heard no sooner than it is handed out. The latest of these
    // bounds is the clock: the first request of a new output sets it, and a
    // request that comes late (the output ran dry, the sound server started
    // it late) moves it on; one that comes early, with the output's buffers
    // full, tells nothing new.
    const Clock::time_point bound = now - framesToTime(static_cast<double>(handed_));
    if (!clocked_ || bound > zero_) {
        zero_ = bound;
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
