// A real run with the real player, heard through SDL's disk output: the
// reminder sounds and its output closes by itself once it has ended, the
// chimes sound in the last seconds, each cutting off the one before, and the
// end of the run silences the last one.
#include "Unit1.h"
#include "application.h"
#include "box_recorder.h"
#include "horavel_version.h"
#include "message_box.h"
#include "picture.h"
#include "sound_test_support.h"
#include "spin_button.h"
#include "timer.h"

#include <QDir>
#include <QtTest>

#include <map>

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

        // Each cue event gets a take of its own for the output it opens: the
        // player opens it on its own thread a moment after the cue event,
        // so the take is named at the tick just before.
        soundtest::DiskRecorder recorder;
        std::map<int, int> takeOfCue;
        std::map<int, bool> playingAfterCue;
        std::map<int, bool> playingAfterTick;
        QString order;
        {
            TForm1 form;
            QVERIFY(form.MediaPlayer1->IsOpen());
            QVERIFY2(!soundtest::OutputOpen(), "the reminder is opened, not played");
            connect(form.Timer1, &ui::Timer::timeout, [&] {
                order += 'T';
                const int count = form.Core.RemainingSeconds;
                playingAfterTick[count] = soundtest::OutputOpen();
                recorder.Next();
                takeOfCue[count] = recorder.Current();
            });
            connect(form.Timer2, &ui::Timer::timeout, [&] {
                order += 'C';
                const int count = form.Core.RemainingSeconds;
                // The reminder at 7 and the chimes open an output; the end
                // of the run closes it.
                const bool plays = count == 7 || (count >= 1 && count <= 5);
                playingAfterCue[count] = count == 0 ? !soundtest::OutputBecomes(false)
                                         : plays    ? soundtest::OutputBecomes(true)
                                                    : soundtest::OutputOpen();
            });
            form.UpDown2->setPosition(0);
            form.UpDown1->setPosition(8);
            form.UpDown4->setPosition(7);
            form.N1Click(form.N1);
            QTRY_VERIFY_WITH_TIMEOUT(form.Image2->isVisibleTo(&form), 15000);
            QVERIFY(!form.Timer1->isEnabled());
        }
        QDir::setCurrent(previous);
        QVERIFY2(boxes.texts().isEmpty(), qPrintable(boxes.texts().join('\n')));

        // Every second brings the tick first, then the cue event.
        QCOMPARE(order, QStringLiteral("TCTCTCTCTCTCTCTC"));
        QCOMPARE(takeOfCue.size(), std::size_t(8));

        auto take = [&](int cue) { return recorder.Take(takeOfCue.at(cue), 44100, 1); };
        auto described = [](const soundtest::Recording& heard) {
            return QByteArray::fromStdString(soundtest::Describe(heard));
        };

        // 7: the reminder, which ends by itself; its output is closed without
        // waiting for the next media step, well before the next tick.
        const soundtest::Recording reminder = take(7);
        QCOMPARE(reminder.LoudRuns().size(), std::size_t(1));
        const auto [from, to] = reminder.LoudRuns().front();
        QVERIFY2(to - from > 0.15 && to - from < 0.3, described(reminder));
        QVERIFY2(std::abs(reminder.Frequency(from + 0.03, to - 0.03) - 440) < 20,
                 described(reminder));
        QVERIFY(playingAfterCue.at(7));
        QVERIFY2(!playingAfterTick.at(6), "the reminder's output is still open a second later");
        QVERIFY(take(6).samples.empty());
        QVERIFY(!playingAfterTick.at(5));

        // 5 to 1: a chime each, cut off by the next one about a second later.
        // The disk output is paced by its audio thread's sleeps, so on a busy
        // machine it writes less than the time that passed, never more: the
        // take is well short of the 3 s chime, and not cut at once.
        for (int cue = 5; cue >= 1; --cue) {
            const soundtest::Recording chime = take(cue);
            QVERIFY2(chime.LoudRuns().size() == 1, described(chime));
            QVERIFY2(chime.LoudSeconds() > 0.5 && chime.LoudSeconds() < 1.15, described(chime));
            const auto [start, end] = chime.LoudRuns().front();
            QVERIFY2(std::abs(chime.Frequency(start + 0.1, end - 0.1) - 880) < 30,
                     described(chime));
            QVERIFY(playingAfterTick.at(cue - 1));
        }
        // 0: the end of the run closes the output.
        QVERIFY(!playingAfterCue.at(0));
        QVERIFY(take(0).samples.empty());
    }
};

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ui::InitApplication(app, QStringLiteral(HORAVEL_DESK_VERSION));
    DeskSoundRunTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "desk_sound_run_test.moc"
