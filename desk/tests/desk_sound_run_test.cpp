// SPDX-FileCopyrightText: 2026 Horavel maintainers
// SPDX-License-Identifier: MIT
// A real run with the real player, heard through SDL's disk output. The
// count starts a second before its first cue, so Start has the player make
// its output ready: one output runs from then to the end of the run, and
// every cue is placed on it, the first as the rest, with no output to start
// between a Play and its sound. Each chime cuts off the one before, and the
// end of the run closes the output, silencing the last chime.
#include "Unit1.h"
#include "application.h"
#include "box_recorder.h"
#include "horavel_build.h"
#include "message_box.h"
#include "picture.h"
#include "sound_test_support.h"
#include "spin_button.h"
#include "timer.h"

#include <QDir>
#include <QtTest>

#include <map>
#include <set>
#include <string>

namespace ui = horavel::ui;
namespace soundtest = horavel::soundtest;

class DeskSoundRunTest : public QObject {
    Q_OBJECT

private slots:
    void remindsChimesAndTheEndSilencesThem() {
        if (qEnvironmentVariable("SDL_AUDIODRIVER") != QLatin1String("disk"))
            QSKIP("needs SDL_AUDIODRIVER=disk (run it through ctest)");
        horavel::test::BoxRecorder boxes;

        // A short reminder, and a chime far longer than a second: only the
        // next chime and the end of the run can cut one short.
        soundtest::ScratchDir folder;
        soundtest::RunIn(folder.Path(), "mkdir WAV && sox -n -r 44100 -c 1 -b 16 WAV/Ding.wav "
                                        "synth 3 sine 880 vol 0.5 && "
                                        "sox -n -r 44100 -c 1 -b 16 s.wav synth 0.2 sine 440 "
                                        "vol 0.5 && lame --quiet s.wav WAV/Sound.mp3");
        const QString previous = QDir::currentPath();
        QDir::setCurrent(QString::fromStdString(folder.Path().string()));

        soundtest::DiskRecorder recorder;
        std::map<int, bool> openAfterCue;
        std::set<std::string> outputsAtStart;
        std::map<int, std::set<std::string>> outputsAt;
        QString order;
        {
            TForm1 form;
            QVERIFY(form.MediaPlayer1->IsOpen());
            QVERIFY2(!soundtest::OutputOpen(), "the reminder is opened, not played");
            connect(form.Timer1, &ui::Timer::timeout, [&] { order += 'T'; });
            connect(form.Timer2, &ui::Timer::timeout, [&] {
                order += 'C';
                const int count = form.Core.RemainingSeconds;
                if (count == 0) {
                    openAfterCue[count] = !soundtest::OutputBecomes(false);
                    return;
                }
                openAfterCue[count] = soundtest::OutputOpen();
                outputsAt[count] = soundtest::OutputThreads();
            });
            form.UpDown2->setPosition(0);
            form.UpDown1->setPosition(7);
            form.UpDown4->setPosition(6);
            form.N1Click(form.N1);
            QVERIFY2(soundtest::OutputBecomes(true), "Start made no output ready");
            outputsAtStart = soundtest::OutputThreads();
            QTRY_VERIFY_WITH_TIMEOUT(form.Image2->isVisibleTo(&form), 15000);
            QVERIFY(!form.Timer1->isEnabled());
        }
        QDir::setCurrent(previous);
        QVERIFY2(boxes.texts().isEmpty(), qPrintable(boxes.texts().join('\n')));

        // Every second brings the tick first, then the cue event.
        QCOMPARE(order, QStringLiteral("TCTCTCTCTCTCTC"));
        for (int count = 6; count >= 1; --count) {
            QVERIFY2(openAfterCue.at(count),
                     qPrintable(QStringLiteral("no output at %1").arg(count)));
            QVERIFY2(outputsAt.at(count) == outputsAtStart,
                     qPrintable(QStringLiteral("another output at %1").arg(count)));
        }
        QVERIFY2(!openAfterCue.at(0), "the end of the run left the output open");

        // One take: the second of silence before the reminder, the reminder
        // (0.2 s at 440 Hz), then 5 to 1, a chime each, cut off a second later
        // by the next one, the last by the end of the run. The disk output
        // keeps time by sleeping a whole number of milliseconds for each
        // buffer, so its seconds are some hundredths off.
        const soundtest::Recording heard = recorder.Take(recorder.Current(), 48000, 2);
        const QByteArray described = QByteArray::fromStdString(soundtest::Describe(heard));
        const auto runs = heard.LoudRuns();
        QVERIFY2(runs.size() == 2, described); // the reminder, then the chimes one into the next
        QVERIFY2(runs[0].first > 0.8 && runs[0].first < 1.25, described);
        QVERIFY2(std::abs(runs[0].second - runs[0].first - 0.2) < 0.03, described);
        QVERIFY2(std::abs(heard.Frequency(runs[0].first + 0.03, runs[0].second - 0.03) - 440) < 15,
                 described);
        const double chimesFrom = runs[1].first;
        QVERIFY2(std::abs(chimesFrom - runs[0].first - 1) < 0.1, described);
        QVERIFY2(std::abs(runs[1].second - chimesFrom - 5) < 0.4, described);
        for (int chime = 0; chime < 5; ++chime) {
            const double from = chimesFrom + chime * (runs[1].second - chimesFrom) / 5;
            QVERIFY2(std::abs(heard.Frequency(from + 0.1, from + 0.8) - 880) < 30, described);
        }
    }
};

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ui::InitApplication(app, QStringLiteral(HORAVEL_DESK_VERSION));
    DeskSoundRunTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "desk_sound_run_test.moc"
