// SPDX-FileCopyrightText: 2026 Horavel maintainers
// SPDX-License-Identifier: MIT
// Watches one top-level X window and the windows inside it, and prints the
// moment (CLOCK_MONOTONIC, ns) of every drawing that reaches them, with its
// rectangle in the top-level window's own pixels:
//
//   paint <ns> <x> <y> <w> <h>
//
// The X server reports each drawing (DAMAGE, raw rectangles) as it does it,
// so the moment is when the pixels changed on the screen, read without
// polling the picture. Runs until standard input closes or the window goes.
// Started by bench/wine/onsets.py, which tells the desk's digit changes from
// the rectangles.
//
//   paint_times WINDOW_ID
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <poll.h>
#include <time.h>
#include <unistd.h>

namespace {

long long NowNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

bool gone = false;

int NoteErrors(Display*, XErrorEvent* e) {
    // A window of the program may vanish while it is being looked at.
    if (e->error_code == BadWindow || e->error_code == BadDrawable)
        gone = true;
    return 0;
}

struct Offset {
    int x = 0, y = 0;
};

// Damage on `w` and every window inside it, each with where it sits in `top`.
void WatchTree(Display* dpy, Window top, Window w, std::map<Drawable, Offset>& offsets) {
    Offset at;
    Window child = 0;
    XTranslateCoordinates(dpy, w, top, 0, 0, &at.x, &at.y, &child);
    offsets[w] = at;
    XDamageCreate(dpy, w, XDamageReportRawRectangles);
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(dpy, w, &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count; ++i)
            WatchTree(dpy, top, children[i], offsets);
        if (children)
            XFree(children);
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: paint_times WINDOW_ID\n");
        return 2;
    }
    const Window top = std::strtoul(argv[1], nullptr, 0);
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) {
        std::fprintf(stderr, "paint_times: cannot open the display\n");
        return 1;
    }
    XSetErrorHandler(NoteErrors);
    int damageEvent = 0, damageError = 0;
    if (!XDamageQueryExtension(dpy, &damageEvent, &damageError)) {
        std::fprintf(stderr, "paint_times: the X server has no DAMAGE extension\n");
        return 1;
    }
    std::map<Drawable, Offset> offsets;
    XSelectInput(dpy, top, StructureNotifyMask);
    WatchTree(dpy, top, top, offsets);
    XSync(dpy, False);
    if (gone) {
        std::fprintf(stderr, "paint_times: no window %s\n", argv[1]);
        return 1;
    }
    std::printf("watching %zu windows\n", offsets.size());
    std::fflush(stdout);
    for (;;) {
        while (XPending(dpy)) {
            XEvent ev;
            XNextEvent(dpy, &ev);
            const long long now = NowNs();
            if (ev.type == DestroyNotify && ev.xdestroywindow.window == top)
                return 0;
            if (ev.type != damageEvent + XDamageNotify)
                continue;
            const auto& d = reinterpret_cast<const XDamageNotifyEvent&>(ev);
            const Offset at = offsets[d.drawable];
            std::printf("paint %lld %d %d %d %d\n", now, d.area.x + at.x, d.area.y + at.y,
                        d.area.width, d.area.height);
        }
        std::fflush(stdout);
        pollfd p[2] = {{ConnectionNumber(dpy), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
        poll(p, 2, -1);
        if (p[1].revents & (POLLIN | POLLHUP)) {
            char buffer[64];
            if (read(STDIN_FILENO, buffer, sizeof buffer) <= 0)
                return 0;
        }
    }
}
