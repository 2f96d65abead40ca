// SPDX-FileCopyrightText: 2026 Horavel maintainers
// SPDX-License-Identifier: MIT
// A media player for tests: records every step it is asked to take and
// fails to open the files it is told are missing, as the real one would.
#pragma once

#include "media_player.h"

#include <set>
#include <string>
#include <vector>

class RecordingPlayer : public horavel::MediaPlayer {
public:
    struct Log {
        std::vector<std::string> steps;
        std::set<std::string> missing;
        // Prepares are counted apart: they come between the steps.
        int prepares = 0;
    };

    explicit RecordingPlayer(Log* log) : log_(log) {}

    void Open() override {
        Close();
        log_->steps.push_back("Open " + FileName);
        if (log_->missing.count(FileName))
            throw horavel::EMediaError("Cannot open " + FileName);
        open_ = FileName;
    }
    void Play() override {
        log_->steps.push_back("Play");
        RequireOpen();
    }
    void Stop() override {
        log_->steps.push_back("Stop");
        RequireOpen();
    }
    void Close() override {
        if (!open_.empty())
            log_->steps.push_back("Close");
        open_.clear();
    }
    void Prepare() override { ++log_->prepares; }
    bool IsOpen() const override { return !open_.empty(); }

private:
    void RequireOpen() const {
        if (open_.empty())
            throw horavel::EMediaError("No MCI device open");
    }

    Log* log_;
    std::string open_;
};
