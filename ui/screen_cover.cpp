// SPDX-FileCopyrightText: 2026 Horavel maintainers
// SPDX-License-Identifier: MIT
#include "screen_cover.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <xcb/xcb.h>

namespace horavel::ui {
namespace {

xcb_connection_t* Connection() {
    if (!qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// The largest length in screen pixels that Qt shows as `logical` pixels at
// this scale (it rounds): the screen's own length when the screen's logical
// size was made from it.
int LargestNative(int logical, qreal scale) {
    return static_cast<int>(std::ceil((logical + 0.5) * scale)) - 1;
}

} // namespace

void FillUnpaintedEdges(QWidget* window) {
    xcb_connection_t* connection = Connection();
    if (!connection)
        return;
    const std::uint32_t pixel = window->palette().color(QPalette::Window).rgba();
    xcb_change_window_attributes(connection, static_cast<xcb_window_t>(window->winId()),
                                 XCB_CW_BACK_PIXEL, &pixel);
    xcb_flush(connection);
}

void CoverScreenExactly(QWidget* window) {
    xcb_connection_t* connection = Connection();
    QScreen* screen = window->screen();
    if (!connection || !screen)
        return;
    // Qt keeps a screen's place in screen pixels and divides only its size.
    const QRect logical = screen->geometry();
    const qreal scale = window->devicePixelRatioF();
    const xcb_screen_t* root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const int width =
        std::min(LargestNative(logical.width(), scale), int(root->width_in_pixels) - logical.x());
    const int height =
        std::min(LargestNative(logical.height(), scale), int(root->height_in_pixels) - logical.y());
    const std::uint32_t values[] = {std::uint32_t(logical.x()), std::uint32_t(logical.y()),
                                    std::uint32_t(width), std::uint32_t(height)};
    xcb_configure_window(connection, static_cast<xcb_window_t>(window->winId()),
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                             XCB_CONFIG_WINDOW_HEIGHT,
                         values);
    xcb_flush(connection);
}

} // namespace horavel::ui
