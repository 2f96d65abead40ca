// SPDX-FileCopyrightText: 2026 Horavel maintainers
// SPDX-License-Identifier: MIT
// The caret blinks while the user is busy, stops blinking but stays drawn
// once the program has been left alone, and blinks again at the next key.
#include "caret_rest.h"
#include "paint_counter.h"

#include <QApplication>
#include <QLineEdit>
#include <QtTest>

namespace ui = horavel::ui;

namespace {

// Counts the field's paints while qWait keeps the event loop, and with it the blink timer,
// running. The filter comes off before the local counter is destroyed.
int PaintsOver(QLineEdit& field, int ms) {
    horavel::test::PaintCounter counter;
    field.installEventFilter(&counter);
    QTest::qWait(ms);
    field.removeEventFilter(&counter);
    return counter.paints;
}

} // namespace

class CaretRestTest : public QObject {
    Q_OBJECT

private slots:
    void restsAfterTheDelayAndWakesAtTheNextKey() {
        // A full cycle of 200 ms toggles the caret about every 100 ms, so 600 ms leaves ample room
        // for the two paints asked for below.
        QApplication::setCursorFlashTime(200);
        QLineEdit field(QStringLiteral("15"));
        field.resize(80, 30);
        field.show();
        field.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&field));
        field.setFocus();
        // Clears the selection, so that no highlighted text adds to the difference between the
        // images.
        field.end(false);
        field.clearFocus();
        QApplication::processEvents();
        const QImage withoutCaret = field.grab().toImage();
        field.setFocus();

        {
            // The delay outlasts the 600 ms count that follows, so resting cannot begin during it.
            ui::CaretRest rest(std::chrono::milliseconds(1500));
            QVERIFY2(PaintsOver(field, 600) >= 2, "the caret blinks while the user is busy");
            QTRY_VERIFY_WITH_TIMEOUT(rest.resting(), 3000);
            QCOMPARE(QApplication::cursorFlashTime(), 0);
            // Handles repaints still pending from the change, which would otherwise spoil the
            // count of 0.
            QApplication::processEvents();
            QCOMPARE(PaintsOver(field, 500), 0);
            const QImage resting = field.grab().toImage();
            QVERIFY2(resting != withoutCaret, "the resting caret is still drawn");

            QTest::keyClick(&field, Qt::Key_Left);
            QVERIFY(!rest.resting());
            QCOMPARE(QApplication::cursorFlashTime(), 200);
            QVERIFY2(PaintsOver(field, 600) >= 2, "the caret blinks again after a key");
            QTRY_VERIFY_WITH_TIMEOUT(rest.resting(), 3000);
        }
        // The block above ends while the caret rests, so this shows that destroying the CaretRest
        // restores the flash time.
        QCOMPARE(QApplication::cursorFlashTime(), 200);
    }

    // With no field to type in, nothing waits and nothing wakes the program.
    void waitsOnlyWhileACaretIsShown() {
        QApplication::setCursorFlashTime(200);
        QLineEdit field(QStringLiteral("15"));
        field.setReadOnly(true);
        field.show();
        field.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&field));
        field.setFocus();
        ui::CaretRest rest(std::chrono::milliseconds(100));
        QTest::mouseClick(&field, Qt::LeftButton);
        // Three times the delay, so a wait wrongly started by the click would have run out.
        QTest::qWait(300);
        QVERIFY(!rest.resting());
        QCOMPARE(QApplication::cursorFlashTime(), 200);

        field.setReadOnly(false);
        QTest::mouseClick(&field, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(rest.resting(), 3000);
    }

    // A desktop that does not blink the caret at all is left as it is.
    void leavesASteadyCaretAlone() {
        QApplication::setCursorFlashTime(0);
        ui::CaretRest rest(std::chrono::milliseconds(50));
        QTest::qWait(200);
        // The flash time is 0 whether resting or not, so only this check tells the two apart.
        QVERIFY(!rest.resting());
        QCOMPARE(QApplication::cursorFlashTime(), 0);
    }
};

int main(int argc, char** argv) {
    // Widgets need the application object, so it is made before the tests run and outlives them.
    QApplication app(argc, argv);
    CaretRestTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "caret_rest_test.moc"
