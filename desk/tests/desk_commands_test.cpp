// SPDX-FileCopyrightText: 2026 Horavel maintainers
// SPDX-License-Identifier: MIT
// The desk window's menu, shortcuts and commands: Start, Stop, the two
// setting modes, Help, Exit, and the spin buttons that set the span.
#include "Unit1.h"
#include "application.h"
#include "box_recorder.h"
#include "contact.h"
#include "desk_test_support.h"
#include "horavel_build.h"
#include "message_box.h"
#include "picture.h"
#include "recording_player.h"
#include "spin_button.h"
#include "timer.h"

#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QtTest>
#include <optional>

namespace ui = horavel::ui;
using Steps = std::vector<std::string>;

namespace {
using desk_test::Digits;

// Asks isVisibleTo(&form) rather than isVisible(), so the answer is right even in tests that never
// show the window. A mismatch is fatal and ends the whole test program, since no single test could
// go on sensibly from there.
bool TimeSettingShown(const TForm1& form) {
    const bool shown = form.UpDown1->isVisibleTo(&form);
    // The three spin buttons always come and go together.
    if (form.UpDown2->isVisibleTo(&form) != shown || form.UpDown3->isVisibleTo(&form) != shown)
        qFatal("time spin buttons out of step");
    return shown;
}

// Works as TimeSettingShown does, for the reminder field and its spin button: the field decides
// the answer and the button has to agree with it.
bool ReminderSettingShown(const TForm1& form) {
    const bool shown = form.Edit4->isVisibleTo(&form);
    if (form.UpDown4->isVisibleTo(&form) != shown)
        qFatal("reminder spin button out of step");
    return shown;
}
} // namespace

// Runs each command against a fresh window with a recording player. Most tests call the click
// handlers directly and emit the timers' timeout by hand, so that seconds pass without waiting.
// Tests about menus, keys and clicks show the window first, because those events have to travel
// through Qt.
class DeskCommandsTest : public QObject {
    Q_OBJECT

private:
    // Optional so that a test can drop the recorder midway and let the real message box appear.
    std::optional<horavel::test::BoxRecorder> recorder_;
    // Declared before form_ and so destroyed after it: the player inside the window holds a
    // pointer to this log.
    RecordingPlayer::Log log_;
    std::unique_ptr<TForm1> form_;

    // Valid between init() and cleanup() only; outside them form_ is empty.
    TForm1& form() { return *form_; }

    // Qt matches a window's shortcuts only while that window is active, so the tests that press
    // keys wait for activation, not just for the window to be shown.
    void showActive() {
        form().show();
        form().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form_.get()));
    }

private slots:
    // Runs before each test and before each data row. The recorder is in place before the window
    // is built, so that a box raised during construction would be caught too.
    void init() {
        recorder_.emplace();
        log_ = {};
        form_ = std::make_unique<TForm1>(std::make_unique<RecordingPlayer>(&log_));
        // Building the window already opens the reminder sound; dropping those steps leaves the
        // log with just what the test's own commands ask for.
        log_.steps.clear();
    }
    // The window goes first, while the recorder is still there to catch a late box. Resetting a
    // recorder that a test has already dropped does nothing.
    void cleanup() {
        form_.reset();
        recorder_.reset();
    }

    void rightClickOpensTheMenu() {
        showActive();
        // The click goes to the native window handle, so Qt finds the widget under the pointer and
        // makes the context menu event itself, as for a real press.
        QTest::mouseClick(form().windowHandle(), Qt::RightButton, {}, QPoint(100, 100));
        QTRY_VERIFY(form().PopupMenu1->isVisible());
        // It opens at the pointer.
        QCOMPARE(form().PopupMenu1->pos(), form().mapToGlobal(QPoint(100, 100)));

        QStringList captions;
        QStringList shortcuts;
        for (const QAction* action : form().PopupMenu1->actions()) {
            captions << (action->isSeparator() ? QStringLiteral("-") : action->text());
            // PortableText spells the keys the same way in every locale, so the expected list can
            // be literal.
            shortcuts << action->shortcut().toString(QKeySequence::PortableText);
        }
        QCOMPARE(captions, (QStringList{"开始计时(&P)", "停止计时(&S)", "-", "时间设置(&C)",
                                        "提醒设置(&T)", "-", "帮助", "-", "退出(&X)"}));
        QCOMPARE(shortcuts, (QStringList{"Ctrl+P", "Ctrl+S", "", "Ctrl+C", "", "", "", "", ""}));
        // The members' names do not follow the menu's order: C1 stands between N4 and N5, and N8
        // before N7. Comparing the actions themselves ties each caption above to its member.
        const QList<QAction*> expected = {form().N1, form().N2, form().N3, form().N4, form().C1,
                                          form().N5, form().N8, form().N7, form().N6};
        QCOMPARE(form().PopupMenu1->actions(), expected);

        // The access letter chooses its item while the menu is open.
        QTest::keyClick(form().PopupMenu1, Qt::Key_P);
        QTRY_VERIFY(!form().PopupMenu1->isVisible());
        QVERIFY(form().Timer1->isEnabled());
        QVERIFY(form().Timer2->isEnabled());
    }

    void rightClickOnADigitOpensTheMenuToo() {
        showActive();
        // geometry() is in the parent's coordinates, and the click below takes it as window
        // coordinates. The two agree as long as the label sits directly in the form.
        const QPoint onDigit = form().Label3->geometry().center();
        QTest::mouseClick(form().windowHandle(), Qt::RightButton, {}, onDigit);
        QTRY_VERIFY(form().PopupMenu1->isVisible());
        form().PopupMenu1->close();
    }

    void shortcutsActWithTheMenuClosed() {
        showActive();
        QTest::keyClick(&form(), Qt::Key_P, Qt::ControlModifier);
        QVERIFY(form().Timer1->isEnabled());
        QVERIFY(form().Timer2->isEnabled());

        QTest::keyClick(&form(), Qt::Key_C, Qt::ControlModifier);
        QVERIFY(TimeSettingShown(form()));

        QTest::keyClick(&form(), Qt::Key_S, Qt::ControlModifier);
        QVERIFY(!form().Timer1->isEnabled());
        QVERIFY(!form().Timer2->isEnabled());
        QVERIFY(!form().PopupMenu1->isVisible());
    }

    void ctrlCInAFieldTogglesTimeSettingAndCopiesNothing() {
        showActive();
        QGuiApplication::clipboard()->setText(QStringLiteral("sentinel"));
        QTest::mouseClick(form().Edit1, Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), form().Edit1);
        // With nothing selected a copy would leave the clipboard alone, and the sentinel would
        // survive even if the field had taken the key. A QLineEdit claims Ctrl+C for copying by
        // default.
        form().Edit1->selectAll();

        QTest::keyClick(form().Edit1, Qt::Key_C, Qt::ControlModifier);
        QVERIFY(TimeSettingShown(form()));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("sentinel"));

        // Ctrl+P and Ctrl+S from the field act on the window as well.
        QTest::keyClick(form().Edit1, Qt::Key_P, Qt::ControlModifier);
        QVERIFY(form().Timer1->isEnabled());
        QTest::keyClick(form().Edit1, Qt::Key_S, Qt::ControlModifier);
        QVERIFY(!form().Timer1->isEnabled());
    }

    void startCountsFromTheFields() {
        // Both setting modes are opened first, so that the checks below can see Start close them.
        form().N4Click(form().N4);
        form().C1Click(form().C1);
        form().UpDown2->setPosition(2);
        form().UpDown1->setPosition(30);
        form().N1Click(form().N1);

        // The hours field is left at 0, so the span is 2 * 60 + 30 = 150.
        QCOMPARE(form().Core.RemainingSeconds, 150);
        QCOMPARE(Digits(form()), QStringLiteral("00 02 30"));
        QVERIFY(form().Timer1->isEnabled());
        QVERIFY(form().Timer2->isEnabled());
        QVERIFY(!form().Image2->isVisibleTo(&form()));
        QVERIFY(!TimeSettingShown(form()));
        QVERIFY(!ReminderSettingShown(form()));
        // The reminder sound is reopened from its start, not played.
        QCOMPARE(log_.steps, (Steps{"Close", "Open WAV/Sound.mp3"}));
        QVERIFY(recorder_->boxes.isEmpty());

        // Emitting the signal runs one tick at once; the real timer, though enabled, gets no event
        // loop here to fire in.
        emit form().Timer1->timeout();
        QCOMPARE(form().Core.RemainingSeconds, 149);
        QCOMPARE(Digits(form()), QStringLiteral("00 02 29"));
    }

    void startDuringARunResetsTheCountButKeepsTheBeat() {
        form().N1Click(form().N1);
        // The window opens with 1 minute 5 seconds in its fields, so ten ticks take 65 down to 55.
        // Emitted ticks do not shift the timers' own schedule.
        for (int i = 0; i < 10; ++i)
            emit form().Timer1->timeout();
        QCOMPARE(form().Core.RemainingSeconds, 55);

        // After 300 ms a timer left running has about 700 ms to go, while a restarted one would
        // have about 1000. The limit of 900 below tells them apart with room for a slow machine.
        QTest::qWait(300);
        form().N1Click(form().N1);
        QCOMPARE(form().Core.RemainingSeconds, 65);
        QCOMPARE(Digits(form()), QStringLiteral("00 01 05"));
        // A restarted beat would be a whole second away again.
        QVERIFY2(form().Timer1->remainingTime() < 900,
                 qPrintable(QString::number(form().Timer1->remainingTime())));
        QVERIFY2(form().Timer2->remainingTime() < 900,
                 qPrintable(QString::number(form().Timer2->remainingTime())));
    }

    void stopKeepsTheCountAndStopsTheSound() {
        form().N1Click(form().N1);
        emit form().Timer1->timeout();
        // Drops the Close and Open that Start logged, so that only what Stop does remains.
        log_.steps.clear();

        form().N2Click(form().N2);
        QVERIFY(!form().Timer1->isEnabled());
        QVERIFY(!form().Timer2->isEnabled());
        QCOMPARE(form().Core.RemainingSeconds, 64);
        QCOMPARE(Digits(form()), QStringLiteral("00 01 04"));
        QCOMPARE(log_.steps, (Steps{"Stop"}));

        // A second Stop changes nothing more and reports nothing.
        form().N2Click(form().N2);
        QCOMPARE(form().Core.RemainingSeconds, 64);
        // Stop fails when the player has nothing open. The first Stop leaves the sound open, so
        // the second passes quietly.
        QVERIFY(recorder_->boxes.isEmpty());
    }

    void bannerStaysAfterStopAndGoesOnTheNextStart() {
        // A span of 0 gives the shortest run: the tick leaves the count at 0, and the cue event
        // that follows finds it there, shows the banner and turns both timers off.
        form().UpDown2->setPosition(0);
        form().UpDown1->setPosition(0);
        form().N1Click(form().N1);
        emit form().Timer1->timeout();
        emit form().Timer2->timeout();
        QVERIFY(form().Image2->isVisibleTo(&form()));
        QVERIFY(!form().Timer1->isEnabled());

        form().N2Click(form().N2);
        QVERIFY(form().Image2->isVisibleTo(&form()));
        QVERIFY(recorder_->boxes.isEmpty());

        form().N1Click(form().N1);
        QVERIFY(!form().Image2->isVisibleTo(&form()));
    }

    void settingModesToggle() {
        QVERIFY(!TimeSettingShown(form()));
        form().N4Click(form().N4);
        QVERIFY(TimeSettingShown(form()));
        form().N4Click(form().N4);
        QVERIFY(!TimeSettingShown(form()));

        form().C1Click(form().C1);
        QVERIFY(ReminderSettingShown(form()));
        QVERIFY(!TimeSettingShown(form()));
        form().C1Click(form().C1);
        QVERIFY(!ReminderSettingShown(form()));

        // Start outside time-setting mode leaves the spin buttons hidden.
        form().N1Click(form().N1);
        // Start hides the spin buttons rather than toggling them; a toggle would have brought them
        // up here.
        QVERIFY(!TimeSettingShown(form()));
        // The modes come and go during a run without touching the count.
        form().N4Click(form().N4);
        QVERIFY(form().Timer1->isEnabled());
        QCOMPARE(form().Core.RemainingSeconds, 65);
    }

    // "which" is the number in the spin button's name, counted from 1, and "maximum" its upper
    // end. The lower end is 0 in each row.
    void spinButtonsKeepToTheirRanges_data() {
        QTest::addColumn<int>("which");
        QTest::addColumn<int>("maximum");
        QTest::newRow("hours") << 3 << 24;
        QTest::newRow("minutes") << 2 << 59;
        QTest::newRow("seconds") << 1 << 59;
        QTest::newRow("reminder") << 4 << 600;
    }
    void spinButtonsKeepToTheirRanges() {
        QFETCH(int, which);
        QFETCH(int, maximum);
        const QList<QPair<ui::SpinButton*, QLineEdit*>> pairs = {{form().UpDown1, form().Edit1},
                                                                 {form().UpDown2, form().Edit2},
                                                                 {form().UpDown3, form().Edit3},
                                                                 {form().UpDown4, form().Edit4}};
        // The list starts at 0, so "hours" with 3 takes pairs[2], which is UpDown3 with Edit3.
        auto [spin, field] = pairs[which - 1];
        // Both modes are opened whichever row is running, so that the button under test is visible
        // and can be clicked.
        form().N4Click(form().N4);
        form().C1Click(form().C1);
        form().show();
        QVERIFY(QTest::qWaitForWindowExposed(&form()));

        // Starting one below the top, the first click reaches the maximum and the second tries to
        // pass it: for minutes 58, 59, 59.
        spin->setPosition(maximum - 1);
        QTest::mouseClick(spin, Qt::LeftButton, {}, QPoint(8, 2));
        QCOMPARE(field->text(), QString::number(maximum));
        QTest::mouseClick(spin, Qt::LeftButton, {}, QPoint(8, 2));
        QCOMPARE(field->text(), QString::number(maximum)); // no wrap to 0

        spin->setPosition(1);
        // Two pixels above the bottom edge lies in the down half, as two below the top edge lies
        // in the up half.
        QTest::mouseClick(spin, Qt::LeftButton, {}, QPoint(8, spin->height() - 2));
        QCOMPARE(field->text(), QStringLiteral("0"));
        QTest::mouseClick(spin, Qt::LeftButton, {}, QPoint(8, spin->height() - 2));
        QCOMPARE(field->text(), QStringLiteral("0"));

        // The arrow keys step a focused field while its spin button shows.
        field->setFocus();
        QTest::keyClick(field, Qt::Key_Up);
        QCOMPARE(field->text(), QStringLiteral("1"));
        // From 1 the first press gives 0 and the second has to stay there, so the keys respect the
        // range as the clicks do.
        QTest::keyClick(field, Qt::Key_Down);
        QTest::keyClick(field, Qt::Key_Down);
        QCOMPARE(field->text(), QStringLiteral("0"));
    }

    // The largest hours value makes 24 * 3600 = 86400 seconds. One tick leaves 86399, which
    // borrows through minutes and hours and changes every digit but the leftmost.
    void aTwentyFourHourSpanCounts() {
        form().UpDown3->setPosition(24);
        form().UpDown2->setPosition(0);
        form().UpDown1->setPosition(0);
        form().N1Click(form().N1);
        QVERIFY(recorder_->boxes.isEmpty());
        QCOMPARE(Digits(form()), QStringLiteral("24 00 00"));
        emit form().Timer1->timeout();
        QCOMPARE(Digits(form()), QStringLiteral("23 59 59"));
        QVERIFY(recorder_->boxes.isEmpty());
    }

    void helpShowsTheContactMessage() {
        form().N8Click(form().N8);
        QCOMPARE(recorder_->boxes.size(), 1);
        QCOMPARE(recorder_->boxes[0].kind, ui::MessageKind::Plain);
        QCOMPARE(recorder_->boxes[0].title, ui::ProgramTitle());
        QCOMPARE(recorder_->boxes[0].text, ui::ContactMessage());
        // The comparison with ContactMessage() would hold for whatever text it returned; the
        // literal pins how the message really begins.
        QVERIFY(
            recorder_->boxes[0].text.startsWith(QStringLiteral("如特殊要求,需要定制,请联系QQ: ")));
        QVERIFY(!form().Timer1->isEnabled());
    }

    void aClickOnTheBannerShowsHelp() {
        form().UpDown2->setPosition(0);
        form().UpDown1->setPosition(0);
        form().show();
        QVERIFY(QTest::qWaitForWindowExposed(&form()));
        form().N1Click(form().N1);
        // The count is 0 from the start, so the cue event ends the run without a tick before it.
        emit form().Timer2->timeout();
        QVERIFY(form().Image2->isVisible());
        const QPoint start = form().pos();

        QTest::mouseClick(form().Image2, Qt::LeftButton, {}, QPoint(60, 12));
        QCOMPARE(recorder_->boxes.size(), 1);
        QCOMPARE(recorder_->boxes[0].text, ui::ContactMessage());
        // A left press on the background picture starts moving the window; one on the banner must
        // not.
        QCOMPARE(form().pos(), start);
    }

    void helpDuringARunLetsTheCountGoOn() {
        // The real box: its nested loop keeps the timers firing behind it.
        recorder_.reset();
        form().N1Click(form().N1);
        const int before = form().Core.RemainingSeconds;
        QString seen;
        // Fires inside the box's nested event loop, after the ticks at about 1000 and 2000 ms,
        // hence the two seconds expected below. Accepting the box is what lets N8Click return; if
        // no box was up, "seen" stays empty and the comparison fails.
        QTimer::singleShot(2300, [&seen] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                seen = box->text();
                box->accept();
            }
        });
        form().N8Click(form().N8);
        QCOMPARE(seen, ui::ContactMessage());
        QVERIFY2(form().Core.RemainingSeconds <= before - 2,
                 qPrintable(QString::number(form().Core.RemainingSeconds)));
        // Without spaces the digits read as one number: 63 seconds left show as 00 01 03, so 103 =
        // 100 + 63 - 60. The formula holds for counts from 60 to 119, which covers the few ticks
        // after 65.
        QCOMPARE(Digits(form()).remove(' ').toInt(), 100 + form().Core.RemainingSeconds - 60);
    }

    void exitClosesTheWindow() {
        // A window that was never shown would pass the final check without Exit doing anything.
        showActive();
        form().N1Click(form().N1);
        form().N6Click(form().N6);
        QVERIFY(!form().isVisible());
    }
};

// Written out because InitApplication has to run on the application before a window is built. The
// test object holds no window until init(), and qExec returns the number of failures, so 0 means
// success.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ui::InitApplication(app, QStringLiteral(HORAVEL_DESK_VERSION));
    DeskCommandsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "desk_commands_test.moc"
