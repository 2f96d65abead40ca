// SPDX-FileCopyrightText: 2026 Horavel maintainers
// SPDX-License-Identifier: MIT
#include "timer.h"

namespace horavel::ui {

Timer::Timer(int intervalMs, bool enabled, QObject* parent) : QObject(parent) {
    // A precise timer schedules each beat from the previous one, so late
    // events do not push the following ones back.
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(intervalMs);
    connect(&timer_, &QTimer::timeout, this, &Timer::timeout);
    setEnabled(enabled);
}

void Timer::setEnabled(bool enabled) {
    if (enabled && !timer_.isActive())
        timer_.start();
    else if (!enabled)
        timer_.stop();
}

} // namespace horavel::ui
