// SPDX-FileCopyrightText: 2026 Horavel maintainers
// SPDX-License-Identifier: MIT
// Counts the work one second of counting does in a program's window: builds
// the real TForm1 on the offscreen platform, starts it as Ctrl+P does, stops
// its timers and then drives it by hand, one second at a time: the tick
// timer's timeout once and the second timer's as often as it fires in a
// second. After each second the event loop runs until the repaint is done,
// and every paint event of every widget is counted with its area. The thread's
// CPU time over those loops, less that of the same loops without a tick, is
// the CPU time of a tick and its repaint.
#pragma once

#include "paint_counter.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QWidget>
#include <array>
#include <cstdio>
#include <ctime>
#include <map>
#include <string>
#include <vector>

namespace bench {

inline double ThreadCpuUs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e6 + static_cast<double>(ts.tv_nsec) * 1e-3;
}

using horavel::test::PaintCounter;

// The six digit labels, left to right, and a name for every widget.
struct FormView {
    std::array<QLabel*, 6> digits{};
    std::map<QWidget*, std::string> names;

    std::string Name(QWidget* w) const {
        const auto it = names.find(w);
        return it != names.end() ? it->second : w->metaObject()->className();
    }
};

template <typename Form>
int CountPaints(Form& form, const FormView& view, int seconds, int secondTimerFires,
                const char* program) {
    form.show();
    if (!QTest::qWaitForWindowExposed(&form)) {
        std::fprintf(stderr, "%s: the window was never exposed\n", program);
        return 1;
    }
    QTest::qWait(200);
    form.N1Click(&form);
    form.Timer1->setEnabled(false);
    form.Timer2->setEnabled(false);
    QTest::qWait(200);

    PaintCounter counter;
    qApp->installEventFilter(&counter);
    long long changedDigits = 0, digitPaints = 0, unchangedDigitPaints = 0, digitArea = 0;
    long long otherPaints = 0, otherArea = 0;
    double cpuUs = 0;
    std::map<std::string, PaintCounter::Count> others;
    for (int s = 0; s < seconds; ++s) {
        std::array<QString, 6> before;
        for (std::size_t i = 0; i < 6; ++i)
            before[i] = view.digits[i]->text();
        counter.counts.clear();
        const double cpu0 = ThreadCpuUs();
        emit form.Timer1->timeout();
        for (int i = 0; i < secondTimerFires; ++i)
            emit form.Timer2->timeout();
        QTest::qWait(40);
        cpuUs += ThreadCpuUs() - cpu0;
        for (const auto& [widget, count] : counter.counts) {
            bool isDigit = false;
            for (std::size_t i = 0; i < 6; ++i) {
                if (widget != view.digits[i])
                    continue;
                isDigit = true;
                digitPaints += count.events;
                digitArea += count.area;
                if (view.digits[i]->text() == before[i])
                    unchangedDigitPaints += count.events;
            }
            if (!isDigit) {
                otherPaints += count.events;
                otherArea += count.area;
                PaintCounter::Count& o = others[view.Name(widget)];
                o.events += count.events;
                o.area += count.area;
            }
        }
        for (std::size_t i = 0; i < 6; ++i)
            changedDigits += view.digits[i]->text() != before[i] ? 1 : 0;
    }
    qApp->removeEventFilter(&counter);
    // The same loop without a tick: what the waiting itself costs.
    const double idle0 = ThreadCpuUs();
    for (int s = 0; s < seconds; ++s)
        QTest::qWait(40);
    cpuUs -= ThreadCpuUs() - idle0;

    const double n = seconds;
    std::printf("program=%s seconds=%d changed_digits_per_tick=%.3f digit_paints_per_tick=%.3f "
                "unchanged_digit_paints=%lld digit_px_per_tick=%.0f other_paints_per_tick=%.3f "
                "other_px_per_tick=%.0f cpu_us_per_tick=%.0f others=",
                program, seconds, changedDigits / n, digitPaints / n, unchangedDigitPaints,
                digitArea / n, otherPaints / n, otherArea / n, cpuUs / n);
    bool first = true;
    for (const auto& [name, count] : others) {
        std::printf("%s%s:%.3f/%.0fpx", first ? "" : ",", name.c_str(), count.events / n,
                    count.area / n);
        first = false;
    }
    if (others.empty())
        std::printf("none");
    std::printf("\n");
    return 0;
}

} // namespace bench
