// SPDX-FileCopyrightText: 2026 Horavel maintainers
// SPDX-License-Identifier: MIT
// What a long paste into horavel_screen's minutes field costs, offscreen:
// the paste (Ctrl+V), a repaint of the field, and Ctrl+P up to its error box
// (the real box, closed once shown), each as time and as the process's peak
// resident memory after it. One size per process, since a peak only grows;
// run it for a short text beside the long ones:
//
//   QT_QPA_PLATFORM=offscreen long_paste CHARACTERS      prints key=value lines
#include "Unit1.h"
#include "application.h"
#include "horavel_build.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>

namespace {

long PeakMib() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: long_paste CHARACTERS\n");
        return 2;
    }
    const long characters = std::atol(argv[1]);
    QApplication app(argc, argv);
    horavel::ui::InitApplication(app, QStringLiteral(HORAVEL_SCREEN_VERSION),
                                 QStringLiteral("io.horavel.Screen"));
    TForm1 form;
    form.show();
    form.activateWindow();
    if (!QTest::qWaitForWindowActive(&form)) {
        std::fprintf(stderr, "long_paste: the window did not become active\n");
        return 1;
    }
    QApplication::processEvents();
    std::printf("characters=%ld\npeak_at_start_mib=%ld\n", characters, PeakMib());

    // Not a number, whatever its length: Start refuses it with a box.
    QGuiApplication::clipboard()->setText(QString(characters - 1, QLatin1Char('7')) +
                                          QLatin1Char('x'));
    form.Edit2->setFocus(Qt::TabFocusReason);
    QElapsedTimer clock;
    clock.start();
    QTest::keyClick(form.Edit2, Qt::Key_V, Qt::ControlModifier);
    std::printf("paste_ms=%lld\n", clock.elapsed());
    QGuiApplication::clipboard()->clear();
    clock.restart();
    form.Edit2->repaint();
    std::printf("first_paint_ms=%lld\n", clock.elapsed());
    clock.restart();
    constexpr int kRepaints = 5;
    for (int i = 0; i < kRepaints; ++i)
        form.Edit2->repaint();
    std::printf("repaint_ms=%lld\npeak_after_paste_mib=%ld\n", clock.elapsed() / kRepaints,
                PeakMib());

    qint64 boxMs = -1;
    qsizetype boxTextLength = 0;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            boxMs = clock.elapsed();
            boxTextLength = box->text().size();
            box->done(QMessageBox::Ok);
        }
    });
    poll.start(1);
    clock.restart();
    QTest::keyClick(form.Edit2, Qt::Key_P, Qt::ControlModifier);
    while (boxMs < 0)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    std::printf("box_ms=%lld\nbox_text_characters=%lld\npeak_after_box_mib=%ld\n", boxMs,
                static_cast<long long>(boxTextLength), PeakMib());
    return form.Edit2->text().size() == characters ? 0 : 1;
}
