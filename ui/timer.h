// SPDX-FileCopyrightText: 2026 Horavel maintainers
// SPDX-License-Identifier: MIT
// A window timer that is either enabled or not. Enabling a timer that is
// already running leaves its beat alone; QTimer::start() would restart it.
#pragma once

#include <QObject>
#include <QTimer>

namespace horavel::ui {

class Timer : public QObject {
    Q_OBJECT
public:
    Timer(int intervalMs, bool enabled, QObject* parent = nullptr);

    void setEnabled(bool enabled);
    bool isEnabled() const { return timer_.isActive(); }
    int interval() const { return timer_.interval(); }
    // Milliseconds until the next event, or -1 when disabled.
    int remainingTime() const { return timer_.remainingTime(); }

signals:
    void timeout();

private:
    QTimer timer_;
};

} // namespace horavel::ui
