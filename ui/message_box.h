// SPDX-FileCopyrightText: 2026 Horavel maintainers
// SPDX-License-Identifier: MIT
// The two boxes the programs show: the error box (stop icon) and the plain
// message box (no icon). Both are modal and titled with the program's title;
// their nested event loop keeps the timers running behind them.
#pragma once

#include <QString>
#include <functional>

namespace horavel::ui {

enum class MessageKind { Error, Plain };

// Tests replace the real boxes with a recorder; an empty function restores them.
using MessagePresenter =
    std::function<void(MessageKind kind, const QString& title, const QString& text)>;
void SetMessagePresenter(MessagePresenter presenter);

// The error's message with "." appended when its last character sorts after
// "." by code ("... is not a valid time" gets one, "...)" does not).
QString ErrorBoxText(const QString& message);

void ShowErrorBox(const QString& message);
void ShowMessage(const QString& text);

// Queues the error box to open from the event loop once the current event
// has been handled.
void ShowErrorBoxLater(const QString& message);

} // namespace horavel::ui
