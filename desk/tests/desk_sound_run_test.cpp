// SPDX-FileCopyrightText: 2026 Horavel maintainers
// SPDX-License-Identifier: MIT
// A real run with the real player, heard through SDL's disk output: the
// reminder and the chimes each open an output of their own with the sound
// at its start; each chime cuts off the one before, and the end of the run
// closes the last output, silencing the last chime.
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
        std::map<int, int> takeOf;
        std::set<std::string> outputsBefore;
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
                // Each cue's output has opened its take once its thread
                // runs; the next output records to a take of its own.
                openAfterCue[count] = soundtest::NewOutputOpens(outputsBefore);
                outputsBefore = soundtest::OutputThreads();
                takeOf[count] = recorder.Current();
                recorder.Next();
            });
            form.UpDown2->setPosition(0);
            form.UpDown1->setPosition(7);
            form.UpDown4->setPosition(6);
            form.N1Click(form.N1);
            QTRY_VERIFY_WITH_TIMEOUT(form.Image2->isVisibleTo(&form), 15000);
            QVERIFY(!form.Timer1->isEnabled());
        }
        QDir::setCurrent(previous);
        QVERIFY2(boxes.texts().isEmpty(), qPrintable(boxes.texts().join('\n')));

        // Every second brings the tick first, then the cue event.
        QCOMPARE(order, QStringLiteral("TCTCTCTCTCTCTC"));
        for (int count = 6; count >= 1; --count)
            QVERIFY2(openAfterCue.at(count),
                     qPrintable(QStringLiteral("no output at %1").arg(count)));
        QVERIFY2(!openAfterCue.at(0), "the end of the run left the output open");

        // The reminder, 0.2 s at 440 Hz; then 5 to 1, a chime each, cut off
        // a second later by the next one, the last by the end of the run.
        // Each begins with its output's stream, behind at most the one
        // buffer (23 ms) of silence that SDL 2 may write while the new
        // output is still paused.
        for (int count = 6; count >= 1; --count) {
            const soundtest::Recording heard = recorder.Take(takeOf.at(count), 44100, 1);
            const QByteArray described = QStringLiteral("at %1: ").arg(count).toUtf8() +
                                         QByteArray::fromStdString(soundtest::Describe(heard));
            const auto runs = heard.LoudRuns();
            QVERIFY2(runs.size() == 1, described);
            const auto [from, to] = runs.front();
            QVERIFY2(from < 0.03, described);
            const double hertz = count == 6 ? 440 : 880;
            QVERIFY2(std::abs(heard.Frequency(from + 0.03, to - 0.03) - hertz) < hertz / 30,
                     described);
            if (count == 6)
                QVERIFY2(to - from > 0.15 && to - from < 0.25, described);
            else
                QVERIFY2(to - from > 0.85 && to - from < 1.1, described);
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
