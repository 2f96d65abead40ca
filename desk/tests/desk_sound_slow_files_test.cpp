// SPDX-FileCopyrightText: 2026 Horavel maintainers
// SPDX-License-Identifier: MIT
// The desk with its sounds on a slow and on a stalled file system (a FUSE
// file system of the tests' own, tests/support/slow_fs.py): the window goes
// on answering, within 100 ms at every moment, while the player's thread
// waits for the files. A file found unplayable only after Start's Open has
// returned is reported in an error box all the same, and leaves nothing
// open.
#include "Unit1.h"
#include "application.h"
#include "box_recorder.h"
#include "horavel_build.h"
#include "picture.h"
#include "sound_test_support.h"
#include "spin_button.h"
#include "timer.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QtTest>

#include <unistd.h>

namespace ui = horavel::ui;
namespace soundtest = horavel::soundtest;

namespace {

// The longest the event loop went without running a 5 ms timer while this
// lived.
class LoopWatch {
public:
    LoopWatch() {
        since_.start();
        QObject::connect(&timer_, &QTimer::timeout,
                         [this] { longest_ = std::max(longest_, since_.restart()); });
        timer_.start(5);
    }
    qint64 Longest() const { return longest_; }

private:
    QTimer timer_;
    QElapsedTimer since_;
    qint64 longest_ = 0;
};

} // namespace

class DeskSoundSlowFilesTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        if (geteuid() != 0 || !QFile::exists(QStringLiteral("/dev/fuse")))
            QSKIP("needs root and /dev/fuse for a file system of the test's own");
        soundtest::RunIn(source_.Path(),
                         "mkdir WAV && sox -n -r 44100 -c 1 -b 16 s.wav synth 0.3 sine 440 vol 0.5"
                         " && lame --quiet s.wav WAV/Sound.mp3"
                         " && sox -n -r 44100 -c 1 -b 16 WAV/Ding.wav synth 0.25 sine 880 vol 0.5"
                         " && echo 'not a sound at all' > WAV/Bad.wav"
                         " && cp s.wav WAV/Quick.mp3");
        QDir(QString::fromStdString(mount_.Path().string())).mkdir(QStringLiteral("m"));
        fs_.start(QStringLiteral("/usr/bin/python3"),
                  {QStringLiteral(HORAVEL_SLOW_FS), QString::fromStdString(source_.Path()),
                   Mounted(), QString::fromStdString(control_.Path().string())});
        QVERIFY(fs_.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(Mounted() + QStringLiteral("/WAV/Ding.wav")), 10000);
        previous_ = QDir::currentPath();
        QDir::setCurrent(Mounted());
    }

    void cleanupTestCase() {
        QFile::remove(Control(QStringLiteral("stall")));
        QDir::setCurrent(previous_);
        if (fs_.state() != QProcess::NotRunning) {
            QProcess::execute(QStringLiteral("fusermount3"), {QStringLiteral("-u"), Mounted()});
            fs_.waitForFinished(10000);
        }
    }

    void cleanup() {
        QFile::remove(Control(QStringLiteral("stall")));
        SetDelay(0);
    }

    // Each open and read takes 200 ms: start-up, Start, the reminder and the
    // chimes all wait for the files, the window for none of them.
    void aSlowFileSystemHoldsNoStep_data() {
        QTest::addColumn<bool>("stalled");
        QTest::newRow("200 ms per read") << false;
        QTest::newRow("stalled") << true;
    }
    void aSlowFileSystemHoldsNoStep() {
        QFETCH(bool, stalled);
        horavel::test::BoxRecorder boxes;
        SetDelay(0.2);
        QFile stall(Control(QStringLiteral("stall")));
        if (stalled)
            QVERIFY(stall.open(QIODevice::WriteOnly));
        QElapsedTimer step;
        step.start();
        {
            TForm1 form;
            QVERIFY2(step.elapsed() < 100,
                     qPrintable(QStringLiteral("start-up took %1 ms").arg(step.elapsed())));
            LoopWatch watch;
            SetRun(form);
            step.restart();
            form.N1Click(form.N1);
            QVERIFY2(step.elapsed() < 100,
                     qPrintable(QStringLiteral("Start took %1 ms").arg(step.elapsed())));
            QTRY_VERIFY_WITH_TIMEOUT(form.Image2->isVisibleTo(&form), 15000);
            QVERIFY2(watch.Longest() < 100,
                     qPrintable(QStringLiteral("the window waited %1 ms").arg(watch.Longest())));
            // The files wanted are still to be read: the steps counted them
            // open and ended the run as usual.
            QVERIFY(!form.Timer1->isEnabled());
            if (stalled)
                QVERIFY(boxes.texts().isEmpty());
            step.restart();
        }
        // The player gives its thread a second to let go, then leaves it to
        // the file system.
        QVERIFY2(step.elapsed() < 1500,
                 qPrintable(QStringLiteral("closing took %1 ms").arg(step.elapsed())));
        if (!stalled)
            QVERIFY2(boxes.texts().isEmpty(), qPrintable(boxes.texts().join('\n')));
    }

    // The program itself, started with its sounds stalled: SIGTERM ends its
    // main thread at once. Its player's thread sits in the file system's
    // open, which the file system has taken and not answered: the kernel
    // keeps that thread, and with it the process and its open files (the
    // window's connection among them), until the answer comes, whatever the
    // signal, SIGKILL too.
    void sigtermEndsTheProgramWithItsFilesStalled() {
        QFile stall(Control(QStringLiteral("stall")));
        QVERIFY(stall.open(QIODevice::WriteOnly));
        QProcess desk;
        desk.setWorkingDirectory(Mounted());
        desk.start(QCoreApplication::applicationDirPath() + QStringLiteral("/horavel_desk"));
        QVERIFY(desk.waitForStarted());
        QTest::qWait(1500);
        QCOMPARE(desk.state(), QProcess::Running);
        const QString main = QStringLiteral("/proc/%1/stat").arg(desk.processId());
        const auto mainEnded = [&main] {
            QFile stat(main);
            if (!stat.open(QIODevice::ReadOnly))
                return true;
            const QByteArray line = stat.readAll();
            // The state follows the name, which is in parentheses.
            return line.mid(line.lastIndexOf(')') + 2, 1) == "Z";
        };
        QVERIFY(!mainEnded());
        QElapsedTimer ending;
        ending.start();
        desk.terminate();
        QTRY_VERIFY_WITH_TIMEOUT(mainEnded(), 3000);
        qInfo("SIGTERM ended the main thread in %lld ms", ending.elapsed());
        QFile::remove(Control(QStringLiteral("stall")));
        QVERIFY2(desk.waitForFinished(5000), "the program outlived its stalled open");
    }

    // The chime is no sound, but a slow file system tells so only after the
    // Open has returned (some 0.4 s later: an open and a read): the failure
    // is shown as it would have been at its Open, and the end of the run,
    // with nothing open, says so. A chime whose Open the player's thread had
    // no time to try before the next one (it was reading the reminder at
    // 200 ms a read) is not reported: it was closed before it was tried.
    void aFailureFoundLateIsReportedAndLeavesNothingOpen() {
        horavel::test::BoxRecorder boxes;
        for (const auto& [from, to] : {std::pair{"WAV/Bad.wav", "WAV/Ding.wav"},
                                       std::pair{"WAV/Quick.mp3", "WAV/Sound.mp3"}}) {
            QFile::remove(QString::fromStdString(source_ / to));
            QVERIFY(QFile::copy(QString::fromStdString(source_ / from),
                                QString::fromStdString(source_ / to)));
        }
        SetDelay(0.2);
        {
            TForm1 form;
            SetRun(form);
            form.N1Click(form.N1);
            QTRY_VERIFY_WITH_TIMEOUT(form.Image2->isVisibleTo(&form), 15000);
            QTRY_VERIFY_WITH_TIMEOUT(!boxes.texts().isEmpty() &&
                                         boxes.texts().last() ==
                                             QStringLiteral("No MCI device open."),
                                     5000);
            QVERIFY(!form.MediaPlayer1->IsOpen());
        }
        const QString failed =
            QStringLiteral("Cannot open sound file \"WAV/Ding.wav\": Format not recognised.");
        const QStringList texts = boxes.texts();
        QVERIFY2(texts.size() >= 3 && texts.size() <= 6, qPrintable(texts.join('\n')));
        for (int box = 0; box + 1 < texts.size(); ++box)
            QVERIFY2(texts[box] == failed, qPrintable(texts.join('\n')));
    }

private:
    QString Mounted() const { return QString::fromStdString((mount_.Path() / "m").string()); }
    QString Control(const QString& name) const {
        return QString::fromStdString(control_.Path().string()) + '/' + name;
    }
    void SetDelay(double seconds) {
        QFile delay(Control(QStringLiteral("delay")));
        QVERIFY(delay.open(QIODevice::WriteOnly | QIODevice::Truncate));
        delay.write(QByteArray::number(seconds));
    }
    // 0:00:07 with the reminder at 6, as the fields' buttons set it.
    static void SetRun(TForm1& form) {
        form.UpDown2->setPosition(0);
        form.UpDown1->setPosition(7);
        form.UpDown4->setPosition(6);
    }

    soundtest::ScratchDir source_;
    soundtest::ScratchDir mount_;
    soundtest::ScratchDir control_;
    QProcess fs_;
    QString previous_;
};

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ui::InitApplication(app, QStringLiteral(HORAVEL_DESK_VERSION));
    DeskSoundSlowFilesTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "desk_sound_slow_files_test.moc"
