// SPDX-FileCopyrightText: 2026 Horavel maintainers
// SPDX-License-Identifier: MIT
// Runs the programs' timer set-up (ui::Timer, 1000 ms, Qt::PreciseTimer, the
// handlers bound with ui::BindTimer) and measures when each tick lands: tick n
// is due at start + n seconds. Prints the lateness of the last tick (the
// drift) and the 99th percentile of every tick's lateness, on the monotonic
// clock and on the wall clock.
//
//   tick_accuracy [--ticks N] [--second-ms M] [--each]
//
// --each also prints every tick's lateness, one a line.
// N ticks (600 by default: ten minutes). The second timer runs beside the tick
// as in the programs: 1000 ms for the desk's cue timer (the default), 250 for
// the screen's watcher, 0 for none.
#include "guard.h"
#include "timer.h"

#include <QApplication>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

namespace ui = horavel::ui;

namespace {

double Clock(clockid_t id) {
    timespec ts{};
    clock_gettime(id, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) * 1e-6;
}

struct Beat {
    double intervalMs = 1000;
    double startMono = 0, startReal = 0;
    std::vector<double> lateMono, lateReal; // ms past each due time

    void Record() {
        const double mono = Clock(CLOCK_MONOTONIC), real = Clock(CLOCK_REALTIME);
        const double due = static_cast<double>(lateMono.size() + 1) * intervalMs;
        lateMono.push_back(mono - startMono - due);
        lateReal.push_back(real - startReal - due);
    }
};

double Percentile(std::vector<double> values, double p) {
    if (values.empty())
        return NAN;
    std::sort(values.begin(), values.end());
    const auto rank = static_cast<std::size_t>(std::ceil(p / 100.0 * values.size()));
    return values[std::clamp<std::size_t>(rank, 1, values.size()) - 1];
}

class Harness : public QObject {
public:
    Harness(int ticks, int secondMs) : ticks_(ticks) {
        tickTimer_ = new ui::Timer(1000, false, this);
        ui::BindTimer(tickTimer_, this, &Harness::Timer1Timer);
        if (secondMs > 0) {
            secondTimer_ = new ui::Timer(secondMs, false, this);
            second_.intervalMs = secondMs;
            ui::BindTimer(secondTimer_, this, &Harness::Timer2Timer);
        }
    }

    void Start() {
        tick_.startMono = second_.startMono = Clock(CLOCK_MONOTONIC);
        tick_.startReal = second_.startReal = Clock(CLOCK_REALTIME);
        // The order of the programs: the tick first, then the second timer.
        tickTimer_->setEnabled(true);
        if (secondTimer_)
            secondTimer_->setEnabled(true);
    }

    void Timer1Timer(QObject*) {
        tick_.Record();
        if (static_cast<int>(tick_.lateMono.size()) == ticks_)
            QCoreApplication::quit();
    }

    void Timer2Timer(QObject*) { second_.Record(); }

    Beat tick_, second_;

private:
    int ticks_;
    ui::Timer* tickTimer_ = nullptr;
    ui::Timer* secondTimer_ = nullptr;
};

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    int ticks = 600;
    int secondMs = 1000;
    bool each = false;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--ticks") && i + 1 < argc)
            ticks = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--second-ms") && i + 1 < argc)
            secondMs = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--each"))
            each = true;
        else {
            std::fprintf(stderr, "usage: tick_accuracy [--ticks N] [--second-ms M] [--each]\n");
            return 2;
        }
    }
    if (ticks < 1) {
        std::fprintf(stderr, "tick_accuracy: --ticks must be at least 1\n");
        return 2;
    }

    Harness harness(ticks, secondMs);
    harness.Start();
    app.exec();

    const Beat& t = harness.tick_;
    const Beat& s = harness.second_;
    if (each)
        for (std::size_t i = 0; i < t.lateMono.size(); ++i)
            std::printf("tick %zu late_ms=%.3f\n", i + 1, t.lateMono[i]);
    std::printf("ticks=%zu drift_ms=%.3f drift_wall_ms=%.3f p99_late_ms=%.3f max_late_ms=%.3f "
                "min_late_ms=%.3f median_late_ms=%.3f second_timer_ms=%d second_fired=%zu "
                "second_p99_late_ms=%.3f second_drift_ms=%.3f\n",
                t.lateMono.size(), t.lateMono.back(), t.lateReal.back(), Percentile(t.lateMono, 99),
                Percentile(t.lateMono, 100), Percentile(t.lateMono, 0), Percentile(t.lateMono, 50),
                secondMs, s.lateMono.size(), Percentile(s.lateMono, 99),
                s.lateMono.empty() ? NAN : s.lateMono.back());
    return 0;
}
