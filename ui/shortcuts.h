// SPDX-FileCopyrightText: 2026 Horavel maintainers
// SPDX-License-Identifier: MIT
// A focused QLineEdit claims Ctrl+C (and other editing keys) before the
// window's shortcuts see them. The windows here want their own Ctrl+P,
// Ctrl+S and Ctrl+C to act wherever the focus is, so the fields let go of
// any key that one of the window's actions uses as its shortcut.
#pragma once

class QWidget;

namespace horavel::ui {

// Call once the window's actions and fields exist.
void PreferWindowShortcuts(QWidget* window);

} // namespace horavel::ui
