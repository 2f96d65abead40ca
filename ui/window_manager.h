// SPDX-FileCopyrightText: 2026 Horavel maintainers
// SPDX-License-Identifier: MIT
// Whether something else places and sizes this program's windows.
#pragma once

namespace horavel::ui {

// A window manager on an X display, found by the check window it names on the
// root window, or the compositor of any other window system. When it cannot
// be told, the answer is yes.
#ifdef __linux__
bool WindowsArePlaced();
#else
// Elsewhere the system itself places and sizes every window.
inline bool WindowsArePlaced() {
    return true;
}
#endif

} // namespace horavel::ui
