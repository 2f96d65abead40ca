// SPDX-FileCopyrightText: 2026 Horavel maintainers
// SPDX-License-Identifier: MIT
// Every event handler runs inside Guarded: an error leaves the handler at
// once and is shown in the error box, and the program carries on with the
// next event. Exceptions never reach Qt's event loop.
#pragma once

#include "message_box.h"

#include <QObject>
#include <exception>
#include <utility>

namespace horavel::ui {

template <typename Handler> void Guarded(Handler&& handler) noexcept {
    try {
        std::forward<Handler>(handler)();
    } catch (const std::exception& error) {
        ShowErrorBox(QString::fromUtf8(error.what()));
    } catch (...) {
        ShowErrorBox(QStringLiteral("Unknown error"));
    }
}

// For timer events: the box opens once the handler has returned, so that
// the timer goes on firing behind it and a later failure stacks a new box
// on top (Qt does not let a timer fire again while its own handler waits).
template <typename Handler> void GuardedLater(Handler&& handler) noexcept {
    try {
        std::forward<Handler>(handler)();
    } catch (const std::exception& error) {
        ShowErrorBoxLater(QString::fromUtf8(error.what()));
    } catch (...) {
        ShowErrorBoxLater(QStringLiteral("Unknown error"));
    }
}

// Connects a signal to a handler of the form `void Handler(QObject* Sender)`.
template <typename Sender, typename Signal, typename Form>
QMetaObject::Connection Bind(Sender* sender, Signal signal, Form* form,
                             void (Form::*handler)(QObject*)) {
    return QObject::connect(sender, signal, form, [sender, form, handler] {
        Guarded([&] { (form->*handler)(sender); });
    });
}

// Connects a timer to a handler of the form `void Handler(QObject* Sender)`.
template <typename Timer, typename Form>
QMetaObject::Connection BindTimer(Timer* timer, Form* form, void (Form::*handler)(QObject*)) {
    return QObject::connect(timer, &Timer::timeout, form, [timer, form, handler] {
        GuardedLater([&] { (form->*handler)(timer); });
    });
}

} // namespace horavel::ui
