// SPDX-FileCopyrightText: 2026 Horavel maintainers
// SPDX-License-Identifier: MIT
// The desk window as it opens: its size, place, pieces and fonts, the
// initial display, dragging, and start-up without the reminder sound.
#include "Unit1.h"
#include "application.h"
#include "box_recorder.h"
#include "desk_test_support.h"
#include "horavel_build.h"
#include "message_box.h"
#include "picture.h"
#include "recording_player.h"
#include "spin_button.h"
#include "timer.h"

#include <QAccessible>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QWindow>
#include <QtTest>
#include <optional>

namespace ui = horavel::ui;

using desk_test::Digits;

// Builds a fresh TForm1 for nearly every test and checks its state through its public controls,
// its Core and the boxes it raises. Most tests give the form a RecordingPlayer, so no sound files
// are touched and the player's steps can be read from a log. The two start-up tests at the end use
// the real player, whose relative file name makes the current folder matter. Screen tests show the
// form and wait for exposure before grabbing pixels or sending mouse events. Tests share nothing
// but the box recorder, which is renewed around each one.
class DeskWindowTest : public QObject {
    Q_OBJECT

private:
    // Optional so that its lifetime can be tied to one test instead of to the whole suite: init()
    // makes it before the form exists, so boxes raised in the form's constructor are caught too.
    std::optional<horavel::test::BoxRecorder> recorder_;

private slots:
    // Qt Test runs this before each test function and each data row, so a box counted in one test
    // can't show up in the next.
    void init() { recorder_.emplace(); }
    // Runs after a failed test as well, since a failing QCOMPARE or QVERIFY just returns from the
    // test function.
    void cleanup() { recorder_.reset(); }

    void opensIdleShowingTheStoredSpan() {
        // Declared before the form here and in the tests below: locals are destroyed in reverse
        // order, so the log outlives the player, which keeps a bare pointer to it.
        RecordingPlayer::Log log;
        TForm1 form(std::make_unique<RecordingPlayer>(&log));

        QVERIFY(recorder_->boxes.isEmpty());
        QCOMPARE(Digits(form), QStringLiteral("00 01 05"));
        // The same span is checked in three forms: 65 seconds in the core, 00:01:05 as text, and
        // 0, 1 and 5 in the hour, minute and second fields.
        QCOMPARE(form.Core.RemainingSeconds, 65);
        QCOMPARE(QString::fromStdString(form.Core.TimeText()), QStringLiteral("00:01:05"));
        QCOMPARE(form.Edit3->text(), QStringLiteral("0"));
        QCOMPARE(form.Edit2->text(), QStringLiteral("1"));
        QCOMPARE(form.Edit1->text(), QStringLiteral("5"));
        QCOMPARE(form.Edit4->text(), QStringLiteral("60"));
        QVERIFY(!form.Timer1->isEnabled());
        QVERIFY(!form.Timer2->isEnabled());
        QCOMPARE(form.Timer1->interval(), 1000);
        QCOMPARE(form.Timer2->interval(), 1000);
        // The reminder sound is opened, not played, when the window is made.
        QCOMPARE(log.steps, (std::vector<std::string>{"Open WAV/Sound.mp3"}));
        // RecordingPlayer counts as open only after an Open that didn't throw. As its Open closes
        // any earlier file first and logs that, the single step above also shows that nothing was
        // opened before.
        QVERIFY(form.MediaPlayer1->IsOpen());
    }

    void windowIsSmallFramelessAndOnTop() {
        RecordingPlayer::Log log;
        TForm1 form(std::make_unique<RecordingPlayer>(&log));
        form.show();
        // The native window has to exist before windowHandle() is used further down; until the
        // form is shown that pointer may be null.
        QVERIFY(QTest::qWaitForWindowExposed(&form));

        QCOMPARE(form.size(), QSize(202, 120));
        // Equal minimum and maximum sizes are what keep the window from being resized.
        QCOMPARE(form.minimumSize(), form.maximumSize());
        QVERIFY(form.windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(form.windowFlags() & Qt::WindowStaysOnTopHint);
        // The desktop names the window after the program, as the boxes are titled.
        QCOMPARE(form.windowHandle()->title(), ui::ProgramTitle());
        QCOMPARE(ui::ProgramTitle(),
                 ui::TitleFromExecutable(QCoreApplication::applicationFilePath()));
        // Nothing on the window takes the focus when it opens.
        QVERIFY(form.focusWidget() == nullptr || form.focusWidget() == &form);
    }

    // The expected corner is the desktop's origin plus half of what the window leaves free,
    // rounded down. For 1920 by 1080 that is (1920 - 202) / 2 = 859 and (1080 - 120) / 2 = 480;
    // for 1025 by 769, 823 / 2 gives 411 and 649 / 2 gives 324.
    void centresOnTheDesktop_data() {
        QTest::addColumn<QRect>("desktop");
        QTest::addColumn<QPoint>("expected");
        QTest::newRow("full hd") << QRect(0, 0, 1920, 1080) << QPoint(859, 480);
        QTest::newRow("odd sizes") << QRect(0, 0, 1025, 769) << QPoint(411, 324);
        // Both monitors count as one desktop, so the window straddles the seam: it starts at 1819
        // and is 202 wide, across x = 1920.
        QTest::newRow("two monitors") << QRect(0, 0, 3840, 1080) << QPoint(1819, 480);
        QTest::newRow("monitor left of primary")
            << QRect(-1280, 0, 3200, 1080) << QPoint(-1280 + 1499, 480);
        // Half of the free space would be negative here, -26 and -10, and would put the top-left
        // corner off the desktop, so the place is held at 0, 0.
        QTest::newRow("smaller than the window") << QRect(0, 0, 150, 100) << QPoint(0, 0);
    }
    void centresOnTheDesktop() {
        QFETCH(QRect, desktop);
        QFETCH(QPoint, expected);
        QCOMPARE(TForm1::CentredPlace(desktop, QSize(202, 120)), expected);
    }

    void opensAtTheCentreOfTheScreen() {
        RecordingPlayer::Log log;
        TForm1 form(std::make_unique<RecordingPlayer>(&log));
        form.show();
        // The virtual geometry spans the primary screen and its virtual siblings, matching the
        // multi-monitor rows above; the primary screen's own geometry would give another place on
        // such a desktop.
        const QRect desktop = QGuiApplication::primaryScreen()->virtualGeometry();
        QCOMPARE(form.pos(), TForm1::CentredPlace(desktop, QSize(202, 120)));
    }

    void piecesSitAtTheirPlaces() {
        RecordingPlayer::Log log;
        TForm1 form(std::make_unique<RecordingPlayer>(&log));

        QCOMPARE(form.Image1->geometry(), QRect(0, 0, 202, 120));
        // Listed from left to right, which is from Label6 down to Label1: tens of hours first,
        // units of seconds last. Digits() reads them in the same order.
        const QList<QPair<QLabel*, QRect>> digits = {
            {form.Label6, QRect(10, 51, 25, 25)},  {form.Label5, QRect(36, 51, 25, 25)},
            {form.Label4, QRect(73, 51, 25, 25)},  {form.Label3, QRect(100, 51, 25, 25)},
            {form.Label2, QRect(137, 51, 25, 25)}, {form.Label1, QRect(164, 51, 25, 25)}};
        for (const auto& [label, place] : digits) {
            QCOMPARE(label->geometry(), place);
            QVERIFY(label->font().bold());
            QCOMPARE(label->font().pixelSize(), 21);
            QCOMPARE(label->palette().color(QPalette::WindowText), QColor(Qt::white));
            QCOMPARE(label->alignment(), Qt::AlignHCenter | Qt::AlignTop);
            // A filled background would cover the tile painted in the picture behind the digit.
            QVERIFY(!label->autoFillBackground());
        }
        // The bold Hei face stands in for the Windows one.
        QVERIFY(QFontInfo(form.Label1->font()).family().contains("Hei"));

        // The banner spans x 41 to 171 and y 85 to 110, so the reminder field and its spin button
        // below lie inside its area. Both are hidden when the window opens.
        QCOMPARE(form.Image2->geometry(), QRect(41, 85, 131, 26));
        QCOMPARE(form.Edit3->geometry(), QRect(26, 9, 20, 11));
        QCOMPARE(form.Edit2->geometry(), QRect(84, 9, 20, 11));
        QCOMPARE(form.Edit1->geometry(), QRect(141, 9, 20, 11));
        // Each spin button starts where its field ends: 26 + 20 = 46 for the hours, and likewise
        // 104, 161 and, for the reminder, 80 + 33 = 113. Moving or widening a field means moving
        // its button too.
        QCOMPARE(form.UpDown3->geometry(), QRect(46, 9, 16, 11));
        QCOMPARE(form.UpDown2->geometry(), QRect(104, 9, 16, 11));
        QCOMPARE(form.UpDown1->geometry(), QRect(161, 9, 16, 11));
        QCOMPARE(form.Edit4->geometry(), QRect(80, 88, 33, 21));
        QCOMPARE(form.UpDown4->geometry(), QRect(113, 88, 16, 21));

        for (QLineEdit* field : {form.Edit1, form.Edit2, form.Edit3}) {
            QVERIFY(field->isReadOnly());
            QVERIFY(!field->hasFrame());
            QCOMPARE(field->focusPolicy(), Qt::ClickFocus);
            // The form isn't shown in this test, so isVisible() would be false for every child.
            // isVisibleTo() tells whether the child would appear once the form does.
            QVERIFY(field->isVisibleTo(&form));
        }
        QVERIFY(form.Edit4->isReadOnly());
        QVERIFY(form.Edit4->hasFrame());

        // Spin buttons, the reminder field and the banner wait to be asked for.
        for (QWidget* hidden : std::initializer_list<QWidget*>{
                 form.UpDown1, form.UpDown2, form.UpDown3, form.UpDown4, form.Edit4, form.Image2})
            QVERIFY(!hidden->isVisibleTo(&form));

        // Both ends of a range can be reached, so the hours go up to 24 and not 23.
        const QList<QPair<ui::SpinButton*, int>> ranges = {
            {form.UpDown3, 24}, {form.UpDown2, 59}, {form.UpDown1, 59}, {form.UpDown4, 600}};
        for (const auto& [spin, maximum] : ranges) {
            QCOMPARE(spin->minimum(), 0);
            QCOMPARE(spin->maximum(), maximum);
        }
        QCOMPARE(form.UpDown4->position(), 60);
    }

    void pictureSitsAtNaturalSizeOverTheButtonFace() {
        RecordingPlayer::Log log;
        TForm1 form(std::make_unique<RecordingPlayer>(&log));
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY(recorder_->boxes.isEmpty());

        // The picture is one pixel smaller than the 202 by 120 window each way. Unscaled, it
        // leaves column 201 and row 119 uncovered, which the checks below rely on.
        QCOMPARE(form.Image1->image().size(), QSize(201, 119));
        const QImage shot = form.grab().toImage();
        const QColor face = form.palette().color(QPalette::Button);
        // The last column and row are the window's own colour.
        QCOMPARE(shot.pixelColor(201, 5), face);
        QCOMPARE(shot.pixelColor(100, 119), face);
        // The band is dark charcoal at the top-left, the wood warm below.
        const QColor band = shot.pixelColor(3, 3);
        // Bounds rather than exact colours, so that small changes to the picture pass while a
        // missing or misplaced one is likely to fail.
        QVERIFY2(band.red() < 90 && band.green() < 90 && band.blue() < 100,
                 qPrintable(band.name()));
        const QColor wood = shot.pixelColor(5, 100);
        QVERIFY2(wood.red() > 150 && wood.red() > wood.blue() + 60, qPrintable(wood.name()));
    }

    void digitsAreDrawnWhiteOnTheTiles() {
        RecordingPlayer::Log log;
        TForm1 form(std::make_unique<RecordingPlayer>(&log));
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const QImage shot = form.grab().toImage();
        // Each digit box holds some near-white pixels: the digit stands on its tile.
        for (QLabel* label :
             {form.Label6, form.Label5, form.Label4, form.Label3, form.Label2, form.Label1}) {
            int white = 0;
            const QRect box = label->geometry();
            // QRect's bottom() and right() are the last row and column inside the box, hence <=.
            // Label6's box, for instance, runs over y 51 to 75 and x 10 to 34, 625 pixels in all,
            // of which more than 15 must be near white.
            for (int y = box.top(); y <= box.bottom(); ++y)
                for (int x = box.left(); x <= box.right(); ++x)
                    white += shot.pixelColor(x, y).lightness() > 220;
            QVERIFY2(white > 15, qPrintable(label->objectName() + QString::number(white)));
        }
    }

    void everyControlHasAnAccessibleNameAndTheTimeReadsAsOneText() {
        RecordingPlayer::Log log;
        TForm1 form(std::make_unique<RecordingPlayer>(&log));
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // Direct children alone are asked, so helper widgets nested inside a control need no name
        // of their own.
        for (QWidget* child : form.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            QAccessibleInterface* control = QAccessible::queryAccessibleInterface(child);
            QVERIFY(control);
            QVERIFY2(!control->text(QAccessible::Name).isEmpty(), child->metaObject()->className());
        }
        QAccessibleInterface* window = QAccessible::queryAccessibleInterface(&form);
        QCOMPARE(window->text(QAccessible::Description), QStringLiteral("00:01:05"));
        QAccessibleInterface* seconds = QAccessible::queryAccessibleInterface(form.Label1);
        // The name joins the digit's place, the units of the seconds, with its present value, so
        // it has to change with the display.
        QCOMPARE(seconds->text(QAccessible::Name), QStringLiteral("秒个位 5"));
        form.N1Click(form.N1);
        // Emitting the signal by hand runs one tick at once, without waiting a second: 65 becomes
        // 64. The interfaces fetched earlier are read again, which shows that they follow the
        // display.
        emit form.Timer1->timeout();
        QCOMPARE(window->text(QAccessible::Description), QStringLiteral("00:01:04"));
        QCOMPARE(seconds->text(QAccessible::Name), QStringLiteral("秒个位 4"));

        // The banner is a notification, announced when it appears.
        QAccessibleInterface* banner = QAccessible::queryAccessibleInterface(form.Image2);
        QCOMPARE(banner->role(), QAccessible::Notification);
        QCOMPARE(banner->text(QAccessible::Name), QStringLiteral("时间到"));
        QVERIFY(banner->state().invisible);

        // The hidden spin buttons take no input until time setting shows them.
        QAccessibleInterface* hours = QAccessible::queryAccessibleInterface(form.UpDown3);
        QCOMPARE(hours->role(), QAccessible::SpinBox);
        QCOMPARE(hours->valueInterface()->maximumValue().toInt(), 24);
        // The same action is sent twice, before and after time setting is entered. The field stays
        // at 0 the first time and goes to 1 the second, so the difference comes from N4Click
        // alone.
        hours->actionInterface()->doAction(QAccessibleActionInterface::increaseAction());
        QCOMPARE(form.Edit3->text(), QStringLiteral("0"));
        form.N4Click(form.N4);
        hours->actionInterface()->doAction(QAccessibleActionInterface::increaseAction());
        QCOMPARE(form.Edit3->text(), QStringLiteral("1"));
    }

    void leftPressOnThePictureDragsTheWindow() {
        RecordingPlayer::Log log;
        TForm1 form(std::make_unique<RecordingPlayer>(&log));
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const QPoint start = form.pos();

        // Offscreen there is no window manager to take the move, so the window
        // follows the pointer itself until the button is released.
        QTest::mousePress(form.Image1, Qt::LeftButton, {}, QPoint(20, 100));
        QMouseEvent move(QEvent::MouseMove, QPointF(50, 110),
                         QPointF(form.Image1->mapToGlobal(QPoint(20, 100)) + QPoint(30, 10)),
                         Qt::NoButton, Qt::LeftButton, {});
        // The global point was worked out while the window still stood at its start, as the
        // pressed point plus (30, 10), so the window must move by just that much.
        QCoreApplication::sendEvent(form.Image1, &move);
        QCOMPARE(form.pos(), start + QPoint(30, 10));

        QTest::mouseRelease(form.Image1, Qt::LeftButton, {}, QPoint(50, 110));
        const QPoint afterRelease = form.pos();
        // No button is held in this move. A drag that outlived the release would shift the window
        // here.
        QMouseEvent later(QEvent::MouseMove, QPointF(80, 110),
                          QPointF(form.Image1->mapToGlobal(QPoint(80, 110))), Qt::NoButton,
                          Qt::NoButton, {});
        QCoreApplication::sendEvent(form.Image1, &later);
        QCOMPARE(form.pos(), afterRelease);
    }

    void otherButtonsDoNotDrag_data() {
        QTest::addColumn<int>("button");
        QTest::newRow("right") << int(Qt::RightButton);
        QTest::newRow("middle") << int(Qt::MiddleButton);
    }
    void otherButtonsDoNotDrag() {
        QFETCH(int, button);
        RecordingPlayer::Log log;
        TForm1 form(std::make_unique<RecordingPlayer>(&log));
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const QPoint start = form.pos();
        // The handler is called directly first, then reached through a real press, so its own
        // choice of button is tested as well as the way events get to it.
        form.Image1MouseDown(form.Image1, Qt::MouseButton(button), {}, 20, 100);
        QTest::mousePress(form.Image1, Qt::MouseButton(button), {}, QPoint(20, 100));
        QMouseEvent move(QEvent::MouseMove, QPointF(60, 110),
                         QPointF(form.Image1->mapToGlobal(QPoint(60, 110))), Qt::NoButton,
                         Qt::MouseButton(button), {});
        QCoreApplication::sendEvent(form.Image1, &move);
        QTest::mouseRelease(form.Image1, Qt::MouseButton(button), {}, QPoint(60, 110));
        QCOMPARE(form.pos(), start);
    }

    void aPressOnADigitDoesNotDrag() {
        RecordingPlayer::Log log;
        TForm1 form(std::make_unique<RecordingPlayer>(&log));
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const QPoint start = form.pos();
        // The digit lies over the picture and takes the press itself, so the picture's drag must
        // not start, even with the left button.
        QTest::mousePress(form.Label3, Qt::LeftButton, {}, QPoint(10, 10));
        QMouseEvent move(QEvent::MouseMove, QPointF(40, 20),
                         QPointF(form.Label3->mapToGlobal(QPoint(40, 20))), Qt::NoButton,
                         Qt::LeftButton, {});
        QCoreApplication::sendEvent(form.Label3, &move);
        QTest::mouseRelease(form.Label3, Qt::LeftButton, {}, QPoint(40, 20));
        QCOMPARE(form.pos(), start);
    }

    void startsWithoutTheReminderSoundShowingZero() {
        // The real player, in a folder with no WAV/ beside it.
        QTemporaryDir empty;
        QVERIFY(empty.isValid());
        const QString previous = QDir::currentPath();
        // The player's file name is relative, so the current folder decides whether the sound is
        // found. It is put back right after the form is built and before any check: a failing
        // check returns early and would leave later tests in a deleted folder.
        QDir::setCurrent(empty.path());
        TForm1 form;
        QDir::setCurrent(previous);

        QCOMPARE(recorder_->boxes.size(), 1);
        QCOMPARE(recorder_->boxes[0].kind, ui::MessageKind::Error);
        QCOMPARE(recorder_->boxes[0].title, ui::ProgramTitle());
        QVERIFY2(recorder_->boxes[0].text.contains(QStringLiteral("WAV/Sound.mp3")),
                 qPrintable(recorder_->boxes[0].text));
        QVERIFY(recorder_->boxes[0].text.endsWith('.'));
        QVERIFY(!form.MediaPlayer1->IsOpen());
        // With the reminder sound missing, the stored 65 seconds are not taken up: the core stays
        // at 0 with an empty text, while the labels still read as zeros.
        QCOMPARE(form.Core.RemainingSeconds, 0);
        QVERIFY(form.Core.TimeText().empty());
        QCOMPARE(Digits(form), QStringLiteral("00 00 00"));
        QVERIFY(!form.Timer1->isEnabled());
    }

    void opensTheRealReminderSoundBesideTheProgram() {
        // The test runs from the folder the build puts the programs and WAV/ in.
        TForm1 form;
        // The message may be evaluated even when the check passes, so the first box is read only
        // if there is one.
        QVERIFY2(recorder_->boxes.isEmpty(),
                 recorder_->boxes.isEmpty() ? "" : qPrintable(recorder_->boxes[0].text));
        // This says that the open was accepted, not that the sound has been decoded: the
        // slow-files suite shows the real player counting files as open while they are still to be
        // read.
        QVERIFY(form.MediaPlayer1->IsOpen());
        QCOMPARE(QString::fromStdString(form.MediaPlayer1->FileName),
                 QStringLiteral("WAV/Sound.mp3"));
    }
};

// Written out instead of using Qt Test's own main so that InitApplication runs after the
// QApplication exists and before any form is built. The result of qExec becomes the exit code,
// which is 0 when no test failed.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ui::InitApplication(app, QStringLiteral(HORAVEL_DESK_VERSION));
    DeskWindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "desk_window_test.moc"
