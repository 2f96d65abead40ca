// SPDX-FileCopyrightText: 2026 Horavel maintainers
// SPDX-License-Identifier: MIT
#include "caret_rest.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace horavel::ui {
namespace {

// Only a widget that takes typed text draws a blinking caret; a read-only
// field does not.
bool CaretShown() {
    const QWidget* focused = QApplication::focusWidget();
    return focused && focused->testAttribute(Qt::WA_InputMethodEnabled);
}

} // namespace

CaretRest::CaretRest(std::chrono::milliseconds delay, QObject* parent) : QObject(parent) {
    delay_.setSingleShot(true);
    delay_.setInterval(delay);
    connect(&delay_, &QTimer::timeout, this, &CaretRest::rest);
    qApp->installEventFilter(this);
    if (CaretShown())
        delay_.start();
}

CaretRest::~CaretRest() {
    wake();
}

bool CaretRest::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::Wheel:
    case QEvent::InputMethod:
    case QEvent::FocusIn:
        wake();
        // Each input starts the wait again; restarting a timer is cheap.
        // Without a caret to blink there is nothing to wait for.
        if (CaretShown())
            delay_.start();
        else
            delay_.stop();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

// A flash time of zero keeps the caret drawn without a blink timer; the
// fields pick the change up at once.
void CaretRest::rest() {
    if (resting_)
        return;
    flashTime_ = QApplication::cursorFlashTime();
    if (flashTime_ == 0)
        return;
    resting_ = true;
    QApplication::setCursorFlashTime(0);
}

void CaretRest::wake() {
    if (!resting_)
        return;
    resting_ = false;
    QApplication::setCursorFlashTime(flashTime_);
}

} // namespace horavel::ui
