// SPDX-FileCopyrightText: 2026 Horavel maintainers
// SPDX-License-Identifier: MIT
// The text caret stops blinking once the user has left the program alone for
// a while, as GNOME's own programs do: a blinking caret wakes a window that
// sits on a desk all day several times a second for nothing.
#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>

namespace horavel::ui {

class CaretRest : public QObject {
public:
    // How long the caret blinks after the last key, click or wheel turn.
    static constexpr std::chrono::milliseconds kDefaultDelay{10000};

    // Watches the whole application's input; the caret stays drawn while it
    // rests, and the next input makes it blink again.
    explicit CaretRest(std::chrono::milliseconds delay = kDefaultDelay, QObject* parent = nullptr);
    ~CaretRest() override;

    bool resting() const { return resting_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rest();
    void wake();

    QTimer delay_;
    int flashTime_ = 0;
    bool resting_ = false;
};

} // namespace horavel::ui
