// SPDX-FileCopyrightText: 2026 Horavel maintainers
// SPDX-License-Identifier: MIT
// Which of Qt's window-system platforms horavel_desk runs on. On a Wayland
// session a program cannot keep its window above the others or choose where
// it opens; through XWayland, as an X11 client, it can.
#pragma once

#include <string>

namespace horavel::ui {

// The variables the choice depends on; an unset variable is empty.
struct SessionEnvironment {
    std::string qtQpaPlatform;  // QT_QPA_PLATFORM: the user's own choice
    std::string waylandDisplay; // WAYLAND_DISPLAY
    std::string display;        // DISPLAY: an X server, XWayland on a Wayland session
    std::string sessionType;    // XDG_SESSION_TYPE

    static SessionEnvironment FromProcess();
};

// The platform to ask Qt for: X11 first (falling back to Wayland should the
// X server be out of reach) on a Wayland session that offers XWayland, unless
// the user has chosen one. Empty leaves Qt's own choice.
std::string PreferredDeskPlatform(const SessionEnvironment& environment);

#ifdef __linux__
// Applies the choice to this process; called before the QApplication is made.
void PreferX11OnWayland();
#else
// Elsewhere there is one window system to run on.
inline void PreferX11OnWayland() {}
#endif

} // namespace horavel::ui
