// SPDX-FileCopyrightText: 2026 Horavel maintainers
// SPDX-License-Identifier: MIT
// The sound cues over whole runs, driven second by second without waiting:
// in every second the tick comes first, then the cue event. What the player
// is asked to do is recorded against the count the cue event found.
#include "Unit1.h"
#include "application.h"
#include "box_recorder.h"
#include "guard.h"
#include "horavel_build.h"
#include "message_box.h"
#include "picture.h"
#include "recording_player.h"
#include "spin_button.h"
#include "timer.h"

#include <QLabel>
#include <QLineEdit>
#include <QtTest>
#include <map>

namespace ui = horavel::ui;

namespace {

struct Run {
    QString cues; // "60: Play; 5: Close, Open WAV/Ding.wav, Play; ..."
    QStringList boxes;
    int seconds = 0;
    bool bannerShown = false;
    bool timersOff = false;
    QString digits;
    // Where the player was told a Play is coming: "S" for Start, then the
    // counts found by the cue events that told it.
    QStringList prepared;
};

QString Chime(int count) {
    return QStringLiteral("%1: Close, Open WAV/Ding.wav, Play").arg(count);
}
// Joins the chimes from `from` down to `to`. When `from` is below `to` the loop never runs and the
// result is an empty string, as with Chimes(5, 6), so callers that add a separator have to allow
// for that.
QString Chimes(int from = 5, int to = 1) {
    QStringList parts;
    for (int count = from; count >= to; --count)
        parts << Chime(count);
    return parts.join("; ");
}

class Fixture {
public:
    Fixture() { form = std::make_unique<TForm1>(std::make_unique<RecordingPlayer>(&log)); }
    ~Fixture() { form.reset(); }

    void set(int hours, int minutes, int seconds, int reminder) {
        form->UpDown3->setPosition(hours);
        form->UpDown2->setPosition(minutes);
        form->UpDown1->setPosition(seconds);
        form->UpDown4->setPosition(reminder);
    }

    // Start (as the menu runs it), then whole seconds until the cue timer
    // stops or `limit` seconds have passed.
    Run start(int limit = 100000) {
        recorder_.boxes.clear();
        log.steps.clear();
        const int prepares = log.prepares;
        ui::Guarded([this] { form->N1Click(form->N1); });
        QCoreApplication::processEvents();
        const bool prepared = log.prepares != prepares;
        Run run = carryOn(limit);
        if (prepared)
            run.prepared.prepend(QStringLiteral("S"));
        return run;
    }

    // Whole seconds of the run under way.
    Run carryOn(int limit = 100000) {
        Run run;
        std::map<int, QStringList, std::greater<>> cues;
        while (form->Timer2->isEnabled() && run.seconds < limit) {
            emit form->Timer1->timeout();
            const int found = form->Core.RemainingSeconds;
            const std::size_t before = log.steps.size();
            const int prepares = log.prepares;
            emit form->Timer2->timeout();
            QCoreApplication::processEvents();
            if (log.prepares != prepares)
                run.prepared << QString::number(found);
            for (std::size_t i = before; i < log.steps.size(); ++i)
                cues[found] << QString::fromStdString(log.steps[i]);
            ++run.seconds;
        }
        QStringList parts;
        for (const auto& [count, steps] : cues)
            parts << QStringLiteral("%1: %2").arg(count).arg(steps.join(", "));
        run.cues = parts.join("; ");
        run.boxes = recorder_.texts();
        run.bannerShown = form->Image2->isVisibleTo(form.get());
        run.timersOff = !form->Timer1->isEnabled() && !form->Timer2->isEnabled();
        run.digits = form->Label6->text() + form->Label5->text() + form->Label4->text() +
                     form->Label3->text() + form->Label2->text() + form->Label1->text();
        return run;
    }

    // Public so that tests can make files go missing and read the raw steps. The player holds a
    // pointer to it, so it has to outlive the form.
    RecordingPlayer::Log log;
    std::unique_ptr<TForm1> form;

private:
    horavel::test::BoxRecorder recorder_;
};

} // namespace

class DeskCuesTest : public QObject {
    Q_OBJECT

private slots:
    void wholeRuns_data() {
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("reminder");
        QTest::addColumn<QStringList>("missing");
        QTest::addColumn<QString>("cues");
        QTest::addColumn<QStringList>("boxes");

        const QString end = QStringLiteral("0: Stop");
        const QStringList none;
        QTest::newRow("the stored run: 65 s, reminder 60")
            << 65 << 60 << none << "60: Play; " + Chimes() + "; " + end << none;
        // Reminders that fall on a chime's count share its cue event. With reminder 3 the text is
        // the chimes 5 and 4, then "3: Play, Close, Open WAV/Ding.wav, Play", then the chimes 2
        // and 1.
        for (int reminder = 1; reminder <= 5; ++reminder) {
            // The reminder plays whatever is open, and the chime cuts it off.
            QString cues = Chimes(5, reminder + 1);
            // With reminder 5 no chime comes before it, so the separator is left out.
            cues += (cues.isEmpty() ? "" : "; ") +
                    QStringLiteral("%1: Play, Close, Open WAV/Ding.wav, Play").arg(reminder);
            // With reminder 1 no chime follows, and adding an empty Chimes(0, 1) would leave a
            // stray separator.
            if (reminder > 1)
                cues += "; " + Chimes(reminder - 1, 1);
            QTest::addRow("reminder %d", reminder)
                << 65 << reminder << none << cues + "; " + end << none;
        }
        QTest::newRow("reminder 0: played and stopped at once")
            << 65 << 0 << none << Chimes() + "; 0: Play, Stop" << none;
        // The tick comes first, so a reminder equal to the whole span is never found.
        QTest::newRow("reminder equal to the span")
            << 65 << 65 << none << Chimes() + "; " + end << none;
        QTest::newRow("reminder above the span")
            << 30 << 600 << none << Chimes() + "; " + end << none;
        // The only tick leaves the count at 0 and the cue event stops the run, so even an empty
        // span takes one second.
        QTest::newRow("a span of 0 ends at the first cue") << 0 << 60 << none << end << none;
        // The first tick takes 3 to 2 before any cue event, so the chime for 3 is not heard and
        // neither is the reminder at 60.
        QTest::newRow("a span of 3 s") << 3 << 60 << none << Chimes(2, 1) + "; " + end << none;

        const QStringList noChime = {"WAV/Ding.wav"};
        const QString cannot = QStringLiteral("Cannot open WAV/Ding.wav.");
        const QString noDevice = QStringLiteral("No MCI device open.");
        // The chime at 5 closes the reminder sound and then fails to open its own, so from 4 on
        // there is nothing left to close. Five failed opens and the Stop with no device make six
        // boxes.
        QTest::newRow("chime missing")
            << 65 << 60 << noChime
            << "60: Play; 5: Close, Open WAV/Ding.wav; 4: Open WAV/Ding.wav; "
               "3: Open WAV/Ding.wav; 2: Open WAV/Ding.wav; 1: Open WAV/Ding.wav; 0: Stop"
            << QStringList{cannot, cannot, cannot, cannot, cannot, noDevice};
        // At 0 both Play and Stop find no device. Each gives a box of its own, so the failed
        // reminder must not keep the end of the run from being reached.
        QTest::newRow("chime missing, reminder 0")
            << 65 << 0 << noChime
            << "5: Close, Open WAV/Ding.wav; 4: Open WAV/Ding.wav; 3: Open WAV/Ding.wav; "
               "2: Open WAV/Ding.wav; 1: Open WAV/Ding.wav; 0: Play, Stop"
            << QStringList{cannot, cannot, cannot, cannot, cannot, noDevice, noDevice};
        // At 3 the failed Play ends the cue event before the chime is tried. That count gives "No
        // MCI device open." in place of "Cannot open", and the chimes try again at 2 and 1.
        QTest::newRow("chime missing, reminder 3")
            << 65 << 3 << noChime
            << "5: Close, Open WAV/Ding.wav; 4: Open WAV/Ding.wav; 3: Play; "
               "2: Open WAV/Ding.wav; 1: Open WAV/Ding.wav; 0: Stop"
            << QStringList{cannot, cannot, noDevice, cannot, cannot, noDevice};
    }

    void wholeRuns() {
        QFETCH(int, total);
        QFETCH(int, reminder);
        QFETCH(QStringList, missing);
        QFETCH(QString, cues);
        QFETCH(QStringList, boxes);

        Fixture fixture;
        // Splits the span over the three spin buttons: 65 becomes 0 hours, 1 minute and 5 seconds.
        fixture.set(total / 3600, total / 60 % 60, total % 60, reminder);
        for (const QString& file : missing)
            fixture.log.missing.insert(file.toStdString());
        const Run run = fixture.start();

        QCOMPARE(run.cues, cues);
        QCOMPARE(run.boxes, boxes);
        // The run ends in the second whose tick shows 00:00:00, failures or not.
        QCOMPARE(run.seconds, std::max(total, 1));
        QVERIFY(run.bannerShown);
        QVERIFY(run.timersOff);
        QCOMPARE(run.digits, QStringLiteral("000000"));
        QCOMPARE(fixture.form->Core.RemainingSeconds, 0);
    }

    // The player is told a Play is coming in the second before each cue
    // that plays a sound, from Start when the first cue is one, and never
    // for the end of the run.
    void eachSoundIsPreparedForASecondAhead_data() {
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("reminder");
        QTest::addColumn<QString>("prepared");
        QTest::newRow("65 s, reminder 60") << 65 << 60 << "61 6 5 4 3 2";
        QTest::newRow("7 s, reminder 6: the first cue a second after Start")
            << 7 << 6 << "S 6 5 4 3 2";
        QTest::newRow("3 s") << 3 << 60 << "S 2";
        QTest::newRow("reminder 0: played and stopped at the end") << 65 << 0 << "6 5 4 3 2";
        QTest::newRow("reminder 3, with the chime") << 65 << 3 << "6 5 4 3 2";
        QTest::newRow("a span of 0") << 0 << 60 << "";
    }

    void eachSoundIsPreparedForASecondAhead() {
        QFETCH(int, total);
        QFETCH(int, reminder);
        QFETCH(QString, prepared);
        Fixture fixture;
        fixture.set(total / 3600, total / 60 % 60, total % 60, reminder);
        QCOMPARE(fixture.start().prepared.join(' '), prepared);
    }

    // The file goes missing only after the form has opened it, so construction succeeds and Start
    // is what fails. The stored span of 65 stays on the count, but the player has been closed.
    void withoutTheReminderSoundNoRunStarts() {
        Fixture fixture;
        fixture.log.missing.insert("WAV/Sound.mp3");
        const Run run = fixture.start();
        QCOMPARE(run.boxes, QStringList{"Cannot open WAV/Sound.mp3."});
        QCOMPARE(run.seconds, 0);
        QVERIFY(!fixture.form->Timer1->isEnabled());
        QCOMPARE(fixture.form->Core.RemainingSeconds, 65);
        QVERIFY(!fixture.form->MediaPlayer1->IsOpen());

        // A second recorder, started while the fixture's own is alive, takes the boxes from here
        // on, so the earlier one does not show up in its list.
        horavel::test::BoxRecorder boxes;
        ui::Guarded([&] { fixture.form->N2Click(fixture.form->N2); });
        QCOMPARE(boxes.texts(), QStringList{"No MCI device open."});
        QVERIFY(!fixture.form->Timer1->isEnabled());
        QVERIFY(!fixture.form->Timer2->isEnabled());
    }

    void aFailedStartDuringARunLetsItGoOn() {
        Fixture fixture;
        fixture.set(0, 0, 20, 10);
        fixture.start(5); // five seconds into the run: 15 left
        QCOMPARE(fixture.form->Core.RemainingSeconds, 15);

        // The reminder sound has gone missing: Start fails after closing the
        // player, and the run carries on with nothing open.
        fixture.log.missing.insert("WAV/Sound.mp3");
        horavel::test::BoxRecorder boxes;
        ui::Guarded([&] { fixture.form->N1Click(fixture.form->N1); });
        QCOMPARE(boxes.texts(), QStringList{"Cannot open WAV/Sound.mp3."});
        QVERIFY(fixture.form->Timer1->isEnabled());
        QCOMPARE(fixture.form->Core.RemainingSeconds, 15);

        // Leaves only the steps made after the failed Start, so the count below covers the rest of
        // the run.
        fixture.log.steps.clear();
        while (fixture.form->Timer2->isEnabled()) {
            emit fixture.form->Timer1->timeout();
            emit fixture.form->Timer2->timeout();
            QCoreApplication::processEvents();
        }
        // The reminder finds nothing open; the chimes open their own file.
        QCOMPARE(boxes.texts(), (QStringList{"Cannot open WAV/Sound.mp3.", "No MCI device open."}));
        // One open for each count from 5 to 1. The last one stays open until the end, so the final
        // Stop adds no further box.
        QCOMPARE(std::count(fixture.log.steps.begin(), fixture.log.steps.end(),
                            std::string("Open WAV/Ding.wav")),
                 5);
        QVERIFY(fixture.form->Image2->isVisibleTo(fixture.form.get()));
    }

    void aReminderChangedDuringARunCountsAtOnce() {
        Fixture fixture;
        // A reminder of 600 lies above the span and cannot fire, which leaves the first ten
        // seconds without a cue.
        fixture.set(0, 0, 30, 600);
        fixture.start(10); // 20 left
        fixture.form->UpDown4->setPosition(12);
        QCOMPARE(fixture.carryOn().cues, "12: Play; " + Chimes() + "; 0: Stop");

        // A value the count has already passed gives no reminder in this run.
        fixture.form->UpDown4->setPosition(600);
        // Starts again from the 30 seconds still set, so 20 are left when the reminder becomes 25.
        fixture.start(10);
        fixture.form->UpDown4->setPosition(25);
        QCOMPARE(fixture.carryOn().cues, Chimes() + "; 0: Stop");
    }

    void stopDuringTheReminderSilencesIt() {
        Fixture fixture;
        fixture.set(0, 1, 5, 60);
        // The fifth second finds 60 and plays the reminder. The sixth finds 59 and asks for
        // nothing, so Play is still the last step.
        fixture.start(6); // the reminder has just started playing
        QCOMPARE(fixture.log.steps.back(), std::string("Play"));
        fixture.form->N2Click(fixture.form->N2);
        QCOMPARE(fixture.log.steps.back(), std::string("Stop"));
        fixture.form->N1Click(fixture.form->N1);
        // Only the last two steps matter: a new Start closes the player and opens the reminder
        // sound again without playing it.
        const std::vector<std::string> tail(fixture.log.steps.end() - 2, fixture.log.steps.end());
        QCOMPARE(tail, (std::vector<std::string>{"Close", "Open WAV/Sound.mp3"}));
    }
};

// The application is set up before the tests build any window, and the result of qExec becomes the
// exit code, which is 0 only when nothing failed.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ui::InitApplication(app, QStringLiteral(HORAVEL_DESK_VERSION));
    DeskCuesTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "desk_cues_test.moc"
