// SPDX-FileCopyrightText: 2026 Horavel maintainers
// SPDX-License-Identifier: MIT
// Closes outputs away from the player's thread. SDL's close of an output
// waits for the output's own thread to end, which first waits out what the
// output holds (two buffers, some 100 to 250 ms): the player's thread goes
// on meanwhile, answering Opens and opening the next output at once.
//
// Invariants: every output handed to Close() is silenced first and closed
// by the time Wait() returns or this goes; at most one closing thread runs
// at a time (each Close() joins the one before), and none runs at rest.
#pragma once

#include "audio_device.h"

#include <memory>
#include <thread>

namespace horavel {

class OutputCloser {
public:
    OutputCloser() = default;
    ~OutputCloser();
    OutputCloser(const OutputCloser&) = delete;
    OutputCloser& operator=(const OutputCloser&) = delete;

    void Close(std::unique_ptr<AudioDevice> output);
    // Until every output handed over is closed: before SDL's audio stops.
    void Wait();
    // An output handed over may still be open.
    bool Busy() const { return closing_.joinable(); }

private:
    std::thread closing_;
};

} // namespace horavel
