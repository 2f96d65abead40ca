// SPDX-FileCopyrightText: 2026 Horavel maintainers
// SPDX-License-Identifier: MIT
// The floor the start-up, memory and CPU figures are compared with: the least
// a Qt 6 Widgets program does to show a frameless 202 x 120 window with one
// label, and then sit idle.
//
//   bench_floor [--count] [--full-screen] [--watch]
//
// --count: the label counts down once a second from a 1000 ms precise timer
// (the least a counting window can do). --full-screen: the window covers the
// screen (the floor for a full-screen window's backing store and first paint).
// --watch: a 250 ms precise timer that does nothing runs beside (the least a
// window that must look at its count four times a second costs).
#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <cstring>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    bool count = false, fullScreen = false, watch = false;
    for (int i = 1; i < argc; ++i) {
        count = count || !std::strcmp(argv[i], "--count");
        fullScreen = fullScreen || !std::strcmp(argv[i], "--full-screen");
        watch = watch || !std::strcmp(argv[i], "--watch");
    }

    QWidget window(nullptr, Qt::Window | Qt::FramelessWindowHint);
    if (fullScreen && window.screen())
        window.setGeometry(window.screen()->geometry());
    else
        window.setFixedSize(202, 120);
    QLabel label(QStringLiteral("01:01:05"), &window);
    label.setGeometry(0, 0, 202, 120);
    label.setAlignment(Qt::AlignCenter);

    int left = 3600 + 65;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(1000);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        --left;
        label.setText(QStringLiteral("%1:%2:%3")
                          .arg(left / 3600, 2, 10, QLatin1Char('0'))
                          .arg(left / 60 % 60, 2, 10, QLatin1Char('0'))
                          .arg(left % 60, 2, 10, QLatin1Char('0')));
    });
    if (count)
        tick.start();
    QTimer watcher;
    watcher.setTimerType(Qt::PreciseTimer);
    watcher.setInterval(250);
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        if (left == 0)
            tick.stop();
    });
    if (watch)
        watcher.start();

    window.show();
    return app.exec();
}
