// SPDX-FileCopyrightText: 2026 Horavel maintainers
// SPDX-License-Identifier: MIT
// The screen window's commands: Start, Stop, Customise, Exit and their
// shortcuts, the one-second tick and the watcher that ends a run at zero.
#include "Unit1.h"
#include "application.h"
#include "box_recorder.h"
#include "contact.h"
#include "horavel_build.h"
#include "screen_test_support.h"
#include "timer.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWindow>

using namespace screen_test;
namespace ui = horavel::ui;

namespace {

// Edit3 holds the hours and Edit1 the seconds, so the arguments run opposite to the field numbers.
// The text goes in as given, beyond the spin ranges or not numeric at all, and nothing is started:
// the new values count only from the next Start.
void SetFields(TForm1& form, const QString& hours, const QString& minutes, const QString& seconds) {
    form.Edit3->setText(hours);
    form.Edit2->setText(minutes);
    form.Edit1->setText(seconds);
}

// The digits of a count below one hour.
QString MinutesAndSeconds(int count) {
    // Hours are fixed at 00 and each part is padded to two digits, so 75 gives 000115. From 3600
    // on the minutes would no longer wrap, and the result would differ from the display.
    return QStringLiteral("00%1%2")
        .arg(count / 60, 2, 10, QLatin1Char('0'))
        .arg(count % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

// Each test builds its own window, whose fields open at 0, 1 and 0, so a Start without SetFields
// counts from 60. Tests of the counting emit the timers' timeout signals by hand, which runs the
// handlers at once and makes the counts exact. Tests of the timing let the real timers run in the
// event loop. Where a BoxRecorder stands, message boxes are checked through its list; the
// Customise test looks for the real box on the screen.
class ScreenCommandsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();

    void startCountsFromTheFieldsAsTyped_data();
    void startCountsFromTheFieldsAsTyped();
    void failedStartChangesNothingShown_data();
    void failedStartChangesNothingShown();
    void negativeTotalLeavesTheRunGoing();
    void tickCountsDownToZeroAndNoFurther();
    void stopKeepsTheCountAndStartBeginsAgainFromTheFields();
    void watcherStopsTheTickOnlyAtZero_data();
    void watcherStopsTheTickOnlyAtZero();
    void watcherEndsARunSoonAfterZero_data();
    void watcherEndsARunSoonAfterZero();
    void startDuringARunKeepsTheBeat();
    void customiseShowsTheContactWhileTheCountGoesOn();
    void shortcutsActFromAField_data();
    void shortcutsActFromAField();
    void closingAlwaysSucceedsAndStopsTheTick_data();
    void closingAlwaysSucceedsAndStopsTheTick();
};

void ScreenCommandsTest::initTestCase() {
    // The cast holds because QTEST_MAIN creates a QApplication when Qt Widgets is in use. Qt Test
    // calls initTestCase before the first test, so the title is set up by the time a window
    // exists.
    ui::InitApplication(*static_cast<QApplication*>(QCoreApplication::instance()),
                        QStringLiteral(HORAVEL_SCREEN_VERSION));
    // Later tests compare box titles with ProgramTitle(); with an empty title those comparisons
    // would prove little.
    QVERIFY(!ui::ProgramTitle().isEmpty());
}

void ScreenCommandsTest::startCountsFromTheFieldsAsTyped_data() {
    QTest::addColumn<QString>("hours");
    QTest::addColumn<QString>("minutes");
    QTest::addColumn<QString>("seconds");
    QTest::addColumn<QString>("digits");
    QTest::addColumn<int>("count");
    // 100 minutes are 6000 seconds, shown as 01 40 00. The spin button ends at 59, but Start reads
    // the text of the field and carries the surplus into the hours.
    QTest::newRow("minutes past the spin range") << "0"
                                                 << "100"
                                                 << "0"
                                                 << "014000" << 6000;
    // Only the total has to be showable, not each field: 3600 - 1800 = 1800 seconds, or 00 30 00.
    QTest::newRow("negative minutes off the hours") << "1"
                                                    << "-30"
                                                    << "0"
                                                    << "003000" << 1800;
    QTest::newRow("hours past the spin range") << "25"
                                               << "0"
                                               << "0"
                                               << "250000" << 90000;
    // 99 * 3600 + 59 * 60 + 59 = 359999, the last count that fits two digits of hours. One second
    // more is refused, as the failing cases below show.
    QTest::newRow("largest count shown") << "99"
                                         << "59"
                                         << "59"
                                         << "995959" << 359999;
    // Both hexadecimal prefixes are read, and so is a leading blank: $A is 10 minutes and 0x1F is
    // 31 seconds, 600 + 31 = 631 in all.
    QTest::newRow("blanks and hexadecimal") << "0"
                                            << " $A"
                                            << "0x1F"
                                            << "001031" << 631;
    // Zero has digits to show and is therefore accepted, unlike a negative total.
    QTest::newRow("zero") << "0"
                          << "0"
                          << "0"
                          << "000000" << 0;
}

void ScreenCommandsTest::startCountsFromTheFieldsAsTyped() {
    QFETCH(QString, hours);
    QFETCH(QString, minutes);
    QFETCH(QString, seconds);
    QFETCH(QString, digits);
    QFETCH(int, count);
    horavel::test::BoxRecorder recorder;
    TForm1 form;
    SetFields(form, hours, minutes, seconds);

    form.N1->trigger();
    QVERIFY(recorder.boxes.empty());
    QCOMPARE(Digits(form), digits);
    QCOMPARE(form.Core.RemainingSeconds, count);
    // This holds for the zero row too. Only the watcher turns the tick off, and its timer cannot
    // fire before the event loop runs again.
    QVERIFY(form.Timer1->isEnabled());
    QVERIFY(form.Timer2->isEnabled());
}

void ScreenCommandsTest::failedStartChangesNothingShown_data() {
    QTest::addColumn<QString>("hours");
    QTest::addColumn<QString>("minutes");
    QTest::addColumn<QString>("seconds");
    QTest::addColumn<bool>("running");
    QTest::addColumn<QString>("box");
    QTest::addColumn<int>("count");
    // A text that is no integer is quoted as typed, whereas a total out of range is named by its
    // carried sum: 99:59:60 becomes 100:0:0, and 0:1:-61 is 60 - 61 = -1 second, named 0:0:-1.
    // 600000 hours are 2160000000 seconds, more than the 2147483647 a signed 32-bit count can
    // hold.
    struct Case {
        const char* name;
        const char* hours;
        const char* minutes;
        const char* seconds;
        const char* box;
        // The count expected after the refused Start, which is the one from before it.
        int count;
    };
    // The run before the failure has ticked twice: 00 00 58.
    const Case cases[] = {
        {"letters in minutes, bad seconds too", "0", "abc", "1.5",
         "'abc' is not a valid integer value.", 58},
        {"hours named first", "x", "abc", "", "'x' is not a valid integer value.", 58},
        {"empty seconds", "0", "1", "", "'' is not a valid integer value.", 58},
        {"100 hours", "100", "0", "0", "'100:0:0' is not a valid time.", 58},
        {"one second past 99:59:59", "99", "59", "60", "'100:0:0' is not a valid time.", 58},
        {"past the 32-bit range", "600000", "0", "0", "'600000:0:0' is not a valid time.", 58},
        // A negative total has no digits either: refused before it is stored.
        {"negative total", "0", "0", "-5", "'0:0:-5' is not a valid time.", 58},
        {"negative hours", "-1", "0", "0", "'-1:0:0' is not a valid time.", 58},
        {"one second below zero", "0", "1", "-61", "'0:0:-1' is not a valid time.", 58},
    };
    // Each case runs twice, since a refused Start must neither stop a running tick nor set a
    // stopped one going.
    for (const Case& c : cases) {
        for (const bool running : {true, false}) {
            QTest::addRow("%s, %s", c.name, running ? "running" : "stopped")
                << c.hours << c.minutes << c.seconds << running << QString::fromUtf8(c.box)
                << c.count;
        }
    }
}

void ScreenCommandsTest::failedStartChangesNothingShown() {
    QFETCH(QString, hours);
    QFETCH(QString, minutes);
    QFETCH(QString, seconds);
    QFETCH(bool, running);
    QFETCH(QString, box);
    QFETCH(int, count);
    horavel::test::BoxRecorder recorder;
    TForm1 form;
    // The untouched fields give 60, and the two emitted ticks bring it to 58.
    form.N1->trigger();
    emit form.Timer1->timeout();
    emit form.Timer1->timeout();
    QCOMPARE(Digits(form), QStringLiteral("000058"));
    if (!running)
        form.N2->trigger();

    SetFields(form, hours, minutes, seconds);
    form.N1->trigger();

    // One box only, even where two fields are bad: the hours are read first, then the minutes,
    // then the seconds, and the first failure ends the Start.
    QCOMPARE(recorder.boxes.size(), 1);
    QCOMPARE(recorder.boxes[0].kind, ui::MessageKind::Error);
    QCOMPARE(recorder.boxes[0].title, ui::ProgramTitle());
    QCOMPARE(recorder.boxes[0].text, box);
    QCOMPARE(Digits(form), QStringLiteral("000058"));
    QCOMPARE(form.Core.RemainingSeconds, count);
    // The tick is as it was before the refused Start, on or off.
    QCOMPARE(form.Timer1->isEnabled(), running);
    QVERIFY(form.Timer2->isEnabled());
}

void ScreenCommandsTest::negativeTotalLeavesTheRunGoing() {
    horavel::test::BoxRecorder recorder;
    TForm1 form;
    form.N1->trigger();
    emit form.Timer1->timeout();
    SetFields(form, QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("-5"));
    form.N1->trigger();
    QCOMPARE(recorder.boxes.size(), 1);
    QCOMPARE(recorder.boxes[0].text, QStringLiteral("'0:0:-5' is not a valid time."));
    QCOMPARE(form.Core.RemainingSeconds, 59);

    // The display goes on counting instead of standing still.
    emit form.Timer2->timeout();
    // The watcher has just looked at 59. A negative count, had it been stored, would not have
    // equalled zero either, so the count itself is checked above and again after the next tick.
    QVERIFY(form.Timer1->isEnabled());
    emit form.Timer1->timeout();
    QCOMPARE(form.Core.RemainingSeconds, 58);
    QCOMPARE(Digits(form), QStringLiteral("000058"));
    // Lets queued events run, so that a box opened late would be counted as well.
    QCoreApplication::processEvents();
    QCOMPARE(recorder.boxes.size(), 1);
}

void ScreenCommandsTest::tickCountsDownToZeroAndNoFurther() {
    horavel::test::BoxRecorder recorder;
    TForm1 form;
    SetFields(form, QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("2"));
    form.N1->trigger();
    // From 3602 the ticks give 3601, 3600 and 3599, so the last step borrows through both minutes
    // and seconds.
    const char* const expected[] = {"010001", "010000", "005959"};
    for (const char* digits : expected) {
        emit form.Timer1->timeout();
        QCOMPARE(Digits(form), QLatin1String(digits));
    }

    SetFields(form, QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("1"));
    form.N1->trigger();
    emit form.Timer1->timeout();
    QCOMPARE(form.Core.RemainingSeconds, 0);
    // The watcher has not run, so the tick is still on and reaches the core at zero. The core
    // itself must hold the count there; otherwise a tick that came before the watcher would take
    // it to -1.
    emit form.Timer1->timeout();
    QCOMPARE(form.Core.RemainingSeconds, 0);
    QCOMPARE(Digits(form), QStringLiteral("000000"));
    QCoreApplication::processEvents();
    QVERIFY(recorder.boxes.empty());
}

void ScreenCommandsTest::stopKeepsTheCountAndStartBeginsAgainFromTheFields() {
    horavel::test::BoxRecorder recorder;
    TForm1 form;
    form.N1->trigger();
    for (int i = 0; i < 3; ++i)
        emit form.Timer1->timeout();

    form.N2->trigger();
    QVERIFY(!form.Timer1->isEnabled());
    QVERIFY(form.Timer2->isEnabled());
    QCOMPARE(form.Core.RemainingSeconds, 57);
    QCOMPARE(Digits(form), QStringLiteral("000057"));

    // Stop is no pause: Start reads the fields afresh and gives 60 again, not the 57 that was
    // left.
    form.N1->trigger();
    QVERIFY(form.Timer1->isEnabled());
    QCOMPARE(form.Core.RemainingSeconds, 60);
    QCOMPARE(Digits(form), QStringLiteral("000100"));
    QVERIFY(recorder.boxes.empty());
}

void ScreenCommandsTest::watcherStopsTheTickOnlyAtZero_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("tickAfter");
    QTest::newRow("zero") << 0 << false;
    QTest::newRow("one second") << 1 << true;
    QTest::newRow("a minute") << 60 << true;
    // The watcher tests for equality with zero, so a negative count does not end the run.
    QTest::newRow("negative") << -5 << true;
}

void ScreenCommandsTest::watcherStopsTheTickOnlyAtZero() {
    QFETCH(int, count);
    QFETCH(bool, tickAfter);
    TForm1 form;
    // Written straight into the core because Start would refuse the negative row.
    form.Core.RemainingSeconds = count;
    form.Timer1->setEnabled(true);
    emit form.Timer2->timeout();
    QCOMPARE(form.Timer1->isEnabled(), tickAfter);
    QVERIFY(form.Timer2->isEnabled());
}

void ScreenCommandsTest::watcherEndsARunSoonAfterZero_data() {
    QTest::addColumn<QString>("seconds");
    QTest::newRow("two seconds") << "2";
    // Here no tick brings the count to zero; it is there from the Start itself.
    QTest::newRow("a Start of zero") << "0";
}

void ScreenCommandsTest::watcherEndsARunSoonAfterZero() {
    QFETCH(QString, seconds);
    horavel::test::BoxRecorder recorder;
    TForm1 form;
    SetFields(form, QStringLiteral("0"), QStringLiteral("0"), seconds);

    QElapsedTimer clock;
    clock.start();
    qint64 zeroAt = -1;
    qint64 stoppedAt = -1;
    // Connected after the window's own handlers, so these see what they did.
    connect(form.Timer1, &ui::Timer::timeout, &form, [&] {
        // Only the first moment is kept, as later ticks may find zero again.
        if (form.Core.RemainingSeconds == 0 && zeroAt < 0)
            zeroAt = clock.elapsed();
    });
    connect(form.Timer2, &ui::Timer::timeout, &form, [&] {
        if (!form.Timer1->isEnabled() && stoppedAt < 0)
            stoppedAt = clock.elapsed();
    });

    form.N1->trigger();
    QVERIFY(form.Timer1->isEnabled());
    // Covers the Start of zero, where waiting for a tick would record the moment too late or not
    // at all.
    if (form.Core.RemainingSeconds == 0)
        zeroAt = clock.elapsed();

    QTRY_VERIFY_WITH_TIMEOUT(!form.Timer1->isEnabled(), 10000);
    QVERIFY(zeroAt >= 0);
    QVERIFY(stoppedAt >= zeroAt);
    // The watcher looks four times a second; well before the next tick would
    // be due, the run is over.
    QVERIFY2(stoppedAt - zeroAt < 800,
             qPrintable(QStringLiteral("stopped %1 ms after zero").arg(stoppedAt - zeroAt)));
    QCOMPARE(Digits(form), QStringLiteral("000000"));
    QCOMPARE(form.Core.RemainingSeconds, 0);
    QVERIFY(form.Timer2->isEnabled());
    QVERIFY(recorder.boxes.empty());
}

void ScreenCommandsTest::startDuringARunKeepsTheBeat() {
    horavel::test::BoxRecorder recorder;
    TForm1 form;
    form.N1->trigger();
    QSignalSpy ticks(form.Timer1, &ui::Timer::timeout);
    QVERIFY(ticks.wait(5000));
    QElapsedTimer sinceBeat;
    sinceBeat.start();
    QCOMPARE(form.Core.RemainingSeconds, 59);

    // Puts the second Start about 600 ms into the beat. A beat that is kept brings the next tick
    // some 400 ms later, one begun again after 1000 ms, and the 900 ms limit below tells the two
    // apart.
    QTest::qWait(600);
    // If a tick had already slipped in, the gap measured below would belong to another beat.
    QCOMPARE(ticks.size(), 1);
    form.Edit2->setText(QStringLiteral("2"));
    form.N1->trigger();
    const qint64 startedAt = sinceBeat.elapsed();
    QCOMPARE(form.Core.RemainingSeconds, 120);
    QCOMPARE(Digits(form), QStringLiteral("000200"));

    QVERIFY(ticks.wait(5000));
    const qint64 gap = sinceBeat.elapsed() - startedAt;
    QCOMPARE(form.Core.RemainingSeconds, 119);
    // Had Start begun the beat again, a whole second would pass first.
    QVERIFY2(gap < 900, qPrintable(QStringLiteral("next tick %1 ms after Start").arg(gap)));
    QVERIFY(recorder.boxes.empty());
}

void ScreenCommandsTest::customiseShowsTheContactWhileTheCountGoesOn() {
    TForm1 form;
    QVERIFY(ShowActive(form));
    form.N1->trigger();
    const int countAtOpen = form.Core.RemainingSeconds;

    bool found = false;
    QString title;
    QString text;
    // Starts as something other than the expected NoIcon, so the check cannot pass on a value that
    // was never read.
    QMessageBox::Icon icon = QMessageBox::Critical;
    QList<QAbstractButton*> buttons;
    QMessageBox::StandardButton button = QMessageBox::NoButton;
    QString buttonText;
    int countAtClose = -1;
    QString digitsAtClose;
    QTimer closer;
    closer.setSingleShot(true);
    connect(&closer, &QTimer::timeout, &form, [&] {
        // Taken while the box is still open, so the values show what the run did behind it.
        countAtClose = form.Core.RemainingSeconds;
        digitsAtClose = Digits(form);
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(widget);
            if (!box || !box->isVisible())
                continue;
            found = true;
            title = box->windowTitle();
            text = box->text();
            icon = box->icon();
            buttons = box->buttons();
            button = box->standardButton(buttons.value(0));
            buttonText = buttons.value(0)->text();
            box->done(QMessageBox::Ok);
        }
    });
    // Must be armed before the trigger, which does not return until the box is closed. 2500 ms
    // leaves room for two ticks, and the check asks for just one.
    closer.start(2500);
    form.N4->trigger();

    QVERIFY(found);
    QCOMPARE(text, ui::ContactMessage());
    QCOMPARE(title, ui::ProgramTitle());
    QCOMPARE(icon, QMessageBox::NoIcon);
    QCOMPARE(buttons.size(), 1);
    QCOMPARE(button, QMessageBox::Ok);
    QCOMPARE(buttonText, QStringLiteral("确定"));
    QVERIFY2(countAtClose <= countAtOpen - 1,
             qPrintable(QStringLiteral("%1 -> %2").arg(countAtOpen).arg(countAtClose)));
    QCOMPARE(digitsAtClose, MinutesAndSeconds(countAtClose));
    QVERIFY(form.Timer1->isEnabled());
}

void ScreenCommandsTest::shortcutsActFromAField_data() {
    QTest::addColumn<QString>("field");
    QTest::newRow("seconds") << "Edit1";
    QTest::newRow("minutes") << "Edit2";
    QTest::newRow("hours") << "Edit3";
}

void ScreenCommandsTest::shortcutsActFromAField() {
    QFETCH(QString, field);
    horavel::test::BoxRecorder recorder;
    TForm1 form;
    QVERIFY(ShowActive(form));
    QLineEdit* edit = field == QLatin1String("Edit1")   ? form.Edit1
                      : field == QLatin1String("Edit2") ? form.Edit2
                                                        : form.Edit3;
    edit->setFocus(Qt::TabFocusReason);
    QCOMPARE(QApplication::focusWidget(), edit);
    // The selection matters for Ctrl+C below: with text selected, a field that handled the key
    // itself would overwrite the clipboard.
    QVERIFY(edit->hasSelectedText());
    const QString before = edit->text();
    QGuiApplication::clipboard()->setText(QStringLiteral("sentinel"));

    QTest::keyClick(edit, Qt::Key_P, Qt::ControlModifier);
    QVERIFY(form.Timer1->isEnabled());
    QCOMPARE(form.Core.RemainingSeconds, 60);
    emit form.Timer1->timeout();

    QTest::keyClick(edit, Qt::Key_S, Qt::ControlModifier);
    QVERIFY(!form.Timer1->isEnabled());
    QCOMPARE(Digits(form), QStringLiteral("000059"));

    QTest::keyClick(edit, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(recorder.boxes.size(), 1);
    QCOMPARE(recorder.boxes[0].kind, ui::MessageKind::Plain);
    QCOMPARE(recorder.boxes[0].title, ui::ProgramTitle());
    QCOMPARE(recorder.boxes[0].text, ui::ContactMessage());
    // The sentinel is still there, so Ctrl+C went to the menu item and not to the field's own
    // copy.
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("sentinel"));
    QCOMPARE(edit->text(), before);
}

void ScreenCommandsTest::closingAlwaysSucceedsAndStopsTheTick_data() {
    QTest::addColumn<bool>("fromMenu");
    QTest::newRow("Exit") << true;
    QTest::newRow("close request") << false;
}

void ScreenCommandsTest::closingAlwaysSucceedsAndStopsTheTick() {
    QFETCH(bool, fromMenu);
    horavel::test::BoxRecorder recorder;
    TForm1 form;
    form.show();
    // The close request below goes through windowHandle(), which exists only once the window has
    // been created on the platform.
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.N1->trigger();
    // Text that Start would refuse: closing must neither read the fields nor open a box about
    // them.
    form.Edit1->setText(QStringLiteral("abc"));

    if (fromMenu)
        form.X1->trigger();
    else
        QVERIFY(form.windowHandle()->close());
    QVERIFY(!form.isVisible());
    // The count is still near 60, so it is the closing that turned the tick off and not the
    // watcher.
    QVERIFY(!form.Timer1->isEnabled());
    QVERIFY(recorder.boxes.empty());
}

QTEST_MAIN(ScreenCommandsTest)
#include "screen_commands_test.moc"
