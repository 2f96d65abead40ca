// Where horavel_desk's start-up goes, timed inside a copy of its main():
// the dynamic loading before main() (when started by bench_launch, which
// passes its start time in BENCH_SPAWN_MONO_NS), QApplication, the
// application set-up, the window's construction (which opens the reminder
// sound: SDL audio start-up and MP3 decoding), show() and the first expose
// and paint. With --silent-player the window gets a player that does
// nothing, so the difference is the sound player's share.
//
// Prints one line at the first frame, then idles until it is ended.
#include "Unit1.h"
#include "application.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWindow>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

double NowMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) * 1e-6;
}

class SilentPlayer : public horavel::MediaPlayer {
public:
    void Open() override { open_ = true; }
    void Play() override {}
    void Stop() override {}
    void Close() override { open_ = false; }
    bool IsOpen() const override { return open_; }

private:
    bool open_ = false;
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

} // namespace

int main(int argc, char* argv[]) {
    const double main = NowMs();
    const bool silent = argc > 1 && !std::strcmp(argv[1], "--silent-player");
    double spawn = main;
    if (const char* env = std::getenv("BENCH_SPAWN_MONO_NS"))
        spawn = std::atof(env) * 1e-6;

    QApplication app(argc, argv);
    const double appDone = NowMs();
    horavel::ui::InitApplication(app, QStringLiteral("2.0.0.1"), QStringLiteral("io.horavel.Desk"));
    const double initDone = NowMs();
    TForm1 form(silent ? std::make_unique<SilentPlayer>() : nullptr);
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
                    "form_ms=%.1f show_ms=%.1f to_expose_ms=%.1f to_paint_ms=%.1f "
                    "frame_done_ms=%.1f\n",
                    silent ? "silent" : "sdl", main - spawn, appDone - main, initDone - appDone,
                    formDone - initDone, shown - formDone, frame.expose - shown,
                    frame.paint - frame.expose, done - spawn);
        std::fflush(stdout);
        poll.stop();
    });
    poll.start(0);
    return app.exec();
}
