// SPDX-FileCopyrightText: 2026 Horavel maintainers
// SPDX-License-Identifier: MIT
// A run of the real desk window with the real player, which prints the
// moment (CLOCK_MONOTONIC, ns) of every Play the cue event makes:
//
//   play <ns>
//
// then "end" once the banner has shown and the last sound has had time to be
// heard. Started by bench/cue_onsets.py in a folder of test sounds, with a
// sound server whose output it records, so that each cue's onset in the
// recording can be set against the tick that played it.
//
//   cue_times [SECONDS [REMINDER]]   (default 7 and 6: a reminder and five chimes)
//   cue_times stop FILE TIMES        (FILE played and stopped 0.6 s in, TIMES
//                                     times, with "play <ns>" and "stop <ns>")
#include "Unit1.h"
#include "application.h"
#include "horavel_build.h"
#include "picture.h"
#include "spin_button.h"

#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>

namespace {

long long NowNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

class CueClock : public horavel::MediaPlayer {
public:
    CueClock() : player_(horavel::CreateSdlMediaPlayer()) {}
    void Open() override {
        player_->FileName = FileName;
        player_->Open();
    }
    void Play() override {
        std::printf("play %lld\n", NowNs());
        std::fflush(stdout);
        player_->Play();
    }
    void Stop() override { player_->Stop(); }
    void Close() override { player_->Close(); }
    void Prepare() override { player_->Prepare(); }
    bool IsOpen() const override { return player_->IsOpen(); }

private:
    std::unique_ptr<horavel::MediaPlayer> player_;
};

} // namespace

// The player alone: how soon the sound stops after Stop.
int PlayAndStop(const char* file, int times) {
    auto player = horavel::CreateSdlMediaPlayer();
    player->FileName = file;
    player->Open();
    for (int i = 0; i < times; ++i) {
        std::printf("play %lld\n", NowNs());
        std::fflush(stdout);
        player->Play();
        timespec wait{0, 600000000};
        nanosleep(&wait, nullptr);
        std::printf("stop %lld\n", NowNs());
        std::fflush(stdout);
        player->Stop();
        player->Close();
        player->Open();
        wait = {1, 0};
        nanosleep(&wait, nullptr);
    }
    std::printf("end\n");
    return 0;
}

int main(int argc, char* argv[]) {
    if (argc > 3 && std::string(argv[1]) == "stop")
        return PlayAndStop(argv[2], std::atoi(argv[3]));
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 7;
    const int reminder = argc > 2 ? std::atoi(argv[2]) : 6;
    QApplication app(argc, argv);
    horavel::ui::InitApplication(app, QStringLiteral(HORAVEL_DESK_VERSION),
                                 QStringLiteral("io.horavel.Desk"));
    TForm1 form(std::make_unique<CueClock>());
    form.show();
    form.UpDown3->setPosition(0);
    form.UpDown2->setPosition(seconds / 60);
    form.UpDown1->setPosition(seconds % 60);
    form.UpDown4->setPosition(reminder);

    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!form.Image2->isVisibleTo(&form))
            return;
        watch.stop();
        QTimer::singleShot(1500, [] {
            std::printf("end\n");
            std::fflush(stdout);
            QCoreApplication::quit();
        });
    });
    // A moment for the window to settle before the run starts.
    QTimer::singleShot(500, [&] {
        form.N1Click(form.N1);
        watch.start(50);
    });
    return app.exec();
}
