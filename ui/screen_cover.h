// SPDX-FileCopyrightText: 2026 Horavel maintainers
// SPDX-License-Identifier: MIT
// A window that covers its whole screen at any scale. At a fractional scale
// (QT_SCALE_FACTOR=1.4 on a 1920 x 1080 screen) no whole number of logical
// pixels is the screen's size: Qt makes such a window one screen pixel short
// in each direction, and when a window manager maximises it to the screen's
// size, Qt paints one pixel short of its right and bottom edges. On X11 these
// close the gap; elsewhere they do nothing.
#pragma once

class QWidget;

namespace horavel::ui {

#ifdef __linux__
// Once the window has its native window: wherever Qt does not paint it, the
// window system fills it with the window's own background colour.
void FillUnpaintedEdges(QWidget* window);

// The window, whose geometry has just been set to its screen's, made exactly
// as large as the screen in the screen's own pixels.
void CoverScreenExactly(QWidget* window);
#else
inline void FillUnpaintedEdges(QWidget*) {}
inline void CoverScreenExactly(QWidget*) {}
#endif

} // namespace horavel::ui
