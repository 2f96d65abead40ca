// SPDX-FileCopyrightText: 2026 Horavel maintainers
// SPDX-License-Identifier: MIT
// Where horavel_desk's start-up goes, timed inside a copy of its main():
// the dynamic loading before main() (when started by bench_launch, which
// passes its start time in BENCH_SPAWN_MONO_NS), QApplication, the
// application set-up, the window's construction (of which sound_open_ms
// opening, that is decoding, the reminder sound), show() and the first
// expose and paint. With --silent-player the window gets a player that does
// nothing, so the difference is the sound player's share.
//
// Prints one line at the first frame, then idles until it is ended. --play
// then plays the reminder sound for a moment, stops it, plays it on, stops
// and closes it while it sounds, and prints how long the user-interface
// thread spent in Play, Stop and Close and the longest of them, the longest
// gap of a 1 ms timer while these steps ran (which a busy machine's
// scheduling widens too), and how long it was from the last Stop until the
// player had closed its output. With --quit the program ends after that
// line.
//
//   desk_phases [--silent-player] [--play [--quit]]
#include "Unit1.h"
#include "application.h"
#include "audio_output.h"
#include "horavel_build.h"
#include "silent_player.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <utility>

namespace {

double NowMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) * 1e-6;
}

// The real player, with the time each step takes.
class TimedPlayer : public horavel::MediaPlayer {
public:
    TimedPlayer() : player_(horavel::CreateSdlMediaPlayer()) {}
    void Open() override {
        player_->FileName = FileName;
        openMs += Timed([&] { player_->Open(); });
    }
    void Play() override {
        playMs += Timed([&] { player_->Play(); });
    }
    void Stop() override {
        stopMs += Timed([&] { player_->Stop(); });
    }
    void Close() override {
        closeMs += Timed([&] { player_->Close(); });
    }
    void Prepare() override {
        prepareMs += Timed([&] { player_->Prepare(); });
    }
    bool IsOpen() const override { return player_->IsOpen(); }

    double openMs = 0, playMs = 0, stopMs = 0, closeMs = 0, prepareMs = 0;

private:
    static double Timed(const std::function<void()>& step) {
        const double start = NowMs();
        step();
        return NowMs() - start;
    }
    std::unique_ptr<horavel::MediaPlayer> player_;
};

class FirstFrame : public QObject {
public:
    double expose = 0, paint = 0;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Expose && expose == 0)
            expose = NowMs();
        if (event->type() == QEvent::Paint && paint == 0)
            paint = NowMs();
        return QObject::eventFilter(watched, event);
    }
};

// The longest gap between the firings of a 1 ms timer: how long the event
// loop was held.
class StallWatch : public QObject {
public:
    StallWatch() {
        connect(&timer_, &QTimer::timeout, this, [this] {
            const double now = NowMs();
            if (last_ > 0 && now - last_ > longest)
                longest = now - last_;
            last_ = now;
        });
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.start(1);
    }
    double longest = 0;

private:
    QTimer timer_;
    double last_ = 0;
};

// Prepares as a run's last seconds do and plays the reminder for 300 ms on
// the output made ready, and stops it; plays it on from there for 200 ms,
// stops it again and closes it; waits for the output to close, which Stop
// does at once (after Close alone it plays silence for a moment).
void PlayForAMoment(TimedPlayer& player, bool quit) {
    auto* stalls = new StallWatch;
    player.Prepare();
    player.Play();
    const double firstPlay = player.playMs;
    QTimer::singleShot(300, [&player, firstPlay, stalls, quit] {
        player.Stop();
        const double stop = player.stopMs;
        player.Play();
        QTimer::singleShot(200, [&player, firstPlay, stop, stalls, quit] {
            // Let the output open before it is closed.
            if (!horavel::test::SdlOutputOpen())
                std::printf("note: the output was not open 200 ms after Play\n");
            const double stopMs = player.stopMs;
            player.Stop();
            const double closed = NowMs();
            const double secondStop = player.stopMs - stopMs;
            player.Close();
            auto* watch = new QTimer;
            QObject::connect(
                watch, &QTimer::timeout,
                [&player, firstPlay, stop, secondStop, stalls, quit, closed, watch] {
                    if (horavel::test::SdlOutputOpen())
                        return;
                    watch->deleteLater();
                    std::printf("play play_ms=%.1f stop_ms=%.1f resume_ms=%.1f close_ms=%.1f "
                                "prepare_ms=%.1f longest_step_ms=%.1f "
                                "loop_longest_gap_ms=%.1f stop_to_closed_ms=%.1f\n",
                                firstPlay, stop, player.playMs - firstPlay, player.closeMs,
                                player.prepareMs,
                                std::max({firstPlay, stop, secondStop, player.playMs - firstPlay,
                                          player.closeMs, player.prepareMs}),
                                stalls->longest, NowMs() - closed);
                    std::fflush(stdout);
                    delete stalls;
                    if (quit)
                        QCoreApplication::quit();
                });
            watch->start(5);
        });
    });
}

} // namespace

int main(int argc, char* argv[]) {
    const double main = NowMs();
    bool silent = false, play = false, quit = false;
    for (int i = 1; i < argc; ++i) {
        silent = silent || !std::strcmp(argv[i], "--silent-player");
        play = play || !std::strcmp(argv[i], "--play");
        quit = quit || !std::strcmp(argv[i], "--quit");
    }
    double spawn = main;
    if (const char* env = std::getenv("BENCH_SPAWN_MONO_NS"))
        spawn = std::atof(env) * 1e-6;

    QApplication app(argc, argv);
    const double appDone = NowMs();
    horavel::ui::InitApplication(app, QStringLiteral(HORAVEL_DESK_VERSION),
                                 QStringLiteral("io.horavel.Desk"));
    const double initDone = NowMs();
    TimedPlayer* timed = nullptr;
    std::unique_ptr<horavel::MediaPlayer> player;
    if (silent) {
        player = std::make_unique<horavel::test::SilentPlayer>();
    } else {
        auto real = std::make_unique<TimedPlayer>();
        timed = real.get();
        player = std::move(real);
    }
    TForm1 form(std::move(player));
    const double formDone = NowMs();

    FirstFrame frame;
    app.installEventFilter(&frame);
    form.show();
    const double shown = NowMs();
    bool reported = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (reported || frame.paint == 0)
            return;
        // The paint that was seen has been handled and flushed by now.
        const double done = NowMs();
        reported = true;
        std::printf("phases player=%s pre_main_ms=%.1f qapplication_ms=%.1f init_app_ms=%.1f "
                    "form_ms=%.1f sound_open_ms=%.1f show_ms=%.1f to_expose_ms=%.1f "
                    "to_paint_ms=%.1f frame_done_ms=%.1f\n",
                    silent ? "silent" : "sdl", main - spawn, appDone - main, initDone - appDone,
                    formDone - initDone, timed ? timed->openMs : 0.0, shown - formDone,
                    frame.expose - shown, frame.paint - frame.expose, done - spawn);
        std::fflush(stdout);
        poll.stop();
        if (play && timed)
            QTimer::singleShot(500, [&] { PlayForAMoment(*timed, quit); });
    });
    poll.start(0);
    return app.exec();
}
