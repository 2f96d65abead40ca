// SPDX-FileCopyrightText: 2026 Horavel maintainers
// SPDX-License-Identifier: MIT
#include "output_closer.h"

#include <utility>

namespace horavel {

OutputCloser::~OutputCloser() {
    Wait();
}

void OutputCloser::Close(std::unique_ptr<AudioDevice> output) {
    if (!output) {
        return;
    }
    output->Silence();
    // Assigning over a joinable std::thread would terminate the program, so the earlier close is
    // joined first; Silence comes before this wait, which may block.
    Wait();
    closing_ = std::thread([output = std::move(output)]() mutable { output.reset(); });
}

void OutputCloser::Wait() {
    if (closing_.joinable()) {
        closing_.join();
    }
}

} // namespace horavel
