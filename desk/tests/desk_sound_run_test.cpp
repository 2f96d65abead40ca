// A short real run with the real player, heard through SDL's disk output:
// the chimes sound in the last seconds and the end of the run silences them.
#include "Unit1.h"
#include "application.h"
#include "message_box.h"
#include "picture.h"
#include "sound_test_support.h"
#include "spin_button.h"
#include "timer.h"

#include <QDir>
#include <QtTest>
#include <SDL_mixer.h>

namespace ui = horavel::ui;
namespace soundtest = horavel::soundtest;

class DeskSoundRunTest : public QObject {
    Q_OBJECT

private slots:
    void chimesSoundAndTheEndSilencesThem() {
        if (qEnvironmentVariable("SDL_AUDIODRIVER") != QLatin1String("disk"))
            QSKIP("needs SDL_AUDIODRIVER=disk (run it through ctest)");
        QStringList boxes;
        ui::SetMessagePresenter(
            [&boxes](ui::MessageKind, const QString&, const QString& text) { boxes << text; });

        // A chime far longer than a second: only the end of the run can cut
        // the last one short.
        soundtest::ScratchDir folder;
        soundtest::RunIn(folder.Path(), "mkdir WAV && sox -n -r 44100 -c 1 -b 16 WAV/Ding.wav "
                                        "synth 3 sine 880 vol 0.5 && "
                                        "sox -n -r 44100 -c 1 -b 16 s.wav synth 0.5 sine 440 && "
                                        "lame --quiet s.wav WAV/Sound.mp3");
        const QString previous = QDir::currentPath();
        QDir::setCurrent(QString::fromStdString(folder.Path().string()));

        int rate = 0;
        std::uint16_t format = 0;
        int channels = 0;
        QString order;
        {
            TForm1 form;
            QVERIFY(form.MediaPlayer1->IsOpen());
            Mix_QuerySpec(&rate, &format, &channels);
            connect(form.Timer1, &ui::Timer::timeout, [&order] { order += 'T'; });
            connect(form.Timer2, &ui::Timer::timeout, [&order] { order += 'C'; });
            form.UpDown2->setPosition(0);
            form.UpDown1->setPosition(3);
            form.N1Click(form.N1);
            QTRY_VERIFY_WITH_TIMEOUT(form.Image2->isVisibleTo(&form), 10000);
            QVERIFY(!form.Timer1->isEnabled());
            QTest::qWait(600);
        }
        QDir::setCurrent(previous);
        ui::SetMessagePresenter({});
        QVERIFY2(boxes.isEmpty(), qPrintable(boxes.join('\n')));

        // Every second brings the tick first, then the cue event.
        QCOMPARE(order, QStringLiteral("TCTCTC"));

        const soundtest::Recording heard = soundtest::ReadRecording(rate, format, channels);
        const auto runs = heard.LoudRuns();
        QVERIFY(!runs.empty());
        QString described;
        for (const auto& [from, to] : runs)
            described += QStringLiteral("[%1, %2) ").arg(from).arg(to);
        // The chimes of counts 2 and 1 ring for about two seconds in all,
        // though the file alone would go on for three after the last one.
        QVERIFY2(heard.LoudSeconds() > 1.5 && heard.LoudSeconds() < 2.5, qPrintable(described));
        const auto [lastFrom, lastTo] = runs.back();
        QVERIFY2(heard.Frequency(lastFrom + 0.1, lastTo - 0.1) > 850 &&
                     heard.Frequency(lastFrom + 0.1, lastTo - 0.1) < 910,
                 qPrintable(described));
        const double recorded = double(heard.samples.size()) / heard.rate;
        QVERIFY2(recorded - lastTo > 0.4, qPrintable(described + QString::number(recorded)));
    }
};

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ui::InitApplication(app, QStringLiteral("2.0.0.1"));
    DeskSoundRunTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "desk_sound_run_test.moc"
