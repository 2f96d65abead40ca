// SPDX-FileCopyrightText: 2026 Horavel maintainers
// SPDX-License-Identifier: MIT
// What assistive technology sees of the shared pieces: spin buttons with a
// value, a range and actions; the notification role of a banner; digits that
// read as their slot and the digit, left to right whatever order they were
// made and drawn in; read-only fields that say so. Qt sends no change events without a
// screen reader's bus; those are proven under a real one (tests/e2e).
#include "accessibility.h"
#include "digits.h"
#include "fields.h"
#include "picture.h"
#include "spin_button.h"

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>
#include <algorithm>
#include <array>
#include <limits>
#include <map>
#include <utility>

namespace ui = horavel::ui;

namespace {

// A field with its spin button from 0 to 59 at 5, as both programs make them.
struct SpinFixture {
    QWidget window;
    QLineEdit* field;
    ui::SpinButton* spin;
    // Owned by Qt's accessibility cache, so the fixture never deletes it.
    QAccessibleInterface* access;

    SpinFixture() {
        field = ui::CreateSettingField(&window, QRect(0, 0, 40, 20), QStringLiteral("5"), 11);
        spin = ui::CreateSpinFor(field, QRect(40, 0, 16, 20), 59, 5);
        spin->setAccessibleName(QStringLiteral("调整秒"));
        window.show();
        access = QAccessible::queryAccessibleInterface(spin);
    }
    QAccessibleValueInterface* value() const { return access->valueInterface(); }
    QAccessibleActionInterface* actions() const { return access->actionInterface(); }
};

} // namespace

// Each test builds its own window, so no widget state passes from one to the next; only the
// accessible factory is shared.
class AccessibilityTest : public QObject {
    Q_OBJECT

private slots:
    // Must run before any interface is asked for: Qt consults its factories when an object's
    // interface is first made and then keeps that one.
    void initTestCase() { ui::InstallAccessibleFactory(); }

    void spinButtonIsASpinButtonWithItsValueAndRange() {
        SpinFixture f;
        // Checked before use, because the calls below go through this pointer.
        QVERIFY(f.access);
        QCOMPARE(f.access->role(), QAccessible::SpinBox);
        QCOMPARE(f.access->text(QAccessible::Name), QStringLiteral("调整秒"));
        QVERIFY(f.value());
        QCOMPARE(f.value()->currentValue().toInt(), 5);
        QCOMPARE(f.value()->minimumValue().toInt(), 0);
        QCOMPARE(f.value()->maximumValue().toInt(), 59);
        QCOMPARE(f.value()->minimumStepSize().toInt(), 1);
        QCOMPARE(f.access->text(QAccessible::Value), QStringLiteral("5"));
        QVERIFY(f.actions());
        // The order counts as well: increase comes before decrease.
        QCOMPARE(f.actions()->actionNames(),
                 QStringList({QAccessibleActionInterface::increaseAction(),
                              QAccessibleActionInterface::decreaseAction()}));
    }

    void actionsStepLikeTheArrowsAndStopAtTheEnds_data() {
        QTest::addColumn<int>("start");
        QTest::addColumn<QStringList>("actions");
        QTest::addColumn<int>("end");
        const QString up = QAccessibleActionInterface::increaseAction();
        const QString down = QAccessibleActionInterface::decreaseAction();
        QTest::newRow("up") << 5 << QStringList{up} << 6;
        QTest::newRow("up, down, down") << 5 << QStringList{up, down, down} << 4;
        QTest::newRow("up at the top") << 59 << QStringList{up} << 59;
        // The first step is stopped at 0 and leaves no debt, so the next one gives 1. A position
        // that had slipped to -1 would end at 0.
        QTest::newRow("down at the bottom") << 0 << QStringList{down, up} << 1;
        // A name that matches neither action must change nothing and must not fall back to a step.
        QTest::newRow("unknown action") << 5 << QStringList{QStringLiteral("Dance")} << 5;
    }
    void actionsStepLikeTheArrowsAndStopAtTheEnds() {
        QFETCH(int, start);
        QFETCH(QStringList, actions);
        QFETCH(int, end);
        SpinFixture f;
        // Sets the field's text too, so the first action starts from this number and not from the
        // fixture's 5.
        f.spin->setPosition(start);
        for (const QString& action : actions)
            f.actions()->doAction(action);
        // The position, the field and the accessible value are compared separately, since a step
        // has to bring all three to the same number.
        QCOMPARE(f.spin->position(), end);
        QCOMPARE(f.field->text(), QString::number(end));
        QCOMPARE(f.value()->currentValue().toInt(), end);
    }

    void settingTheValueIsHeldToTheRange_data() {
        QTest::addColumn<QVariant>("wanted");
        QTest::addColumn<int>("end");
        QTest::newRow("inside") << QVariant(30) << 30;
        // The fraction is cut off, not rounded, which would give 13.
        QTest::newRow("fraction") << QVariant(12.7) << 12;
        // Far beyond what an int holds, so it gives 59 only if the clamp comes before the
        // conversion.
        QTest::newRow("above") << QVariant(1e12) << 59;
        QTest::newRow("below") << QVariant(-3) << 0;
        // The last two rows are refused outright, so the fixture's 5 stays instead of moving to an
        // end of the range.
        QTest::newRow("not a number") << QVariant(QStringLiteral("abc")) << 5;
        QTest::newRow("nan") << QVariant(std::numeric_limits<double>::quiet_NaN()) << 5;
    }
    void settingTheValueIsHeldToTheRange() {
        QFETCH(QVariant, wanted);
        QFETCH(int, end);
        SpinFixture f;
        f.value()->setCurrentValue(wanted);
        QCOMPARE(f.spin->position(), end);
        QCOMPARE(f.field->text(), QString::number(end));
    }

    void theValueIsTheNumberTypedInTheField() {
        SpinFixture f;
        // Setting the text does not tell the spin button: its own position is still 5 here, while
        // the value already reads 30.
        f.field->setText(QStringLiteral("30"));
        QCOMPARE(f.value()->currentValue().toInt(), 30);
        f.actions()->doAction(QAccessibleActionInterface::increaseAction());
        // Stepping from the stale position would have given 6.
        QCOMPARE(f.field->text(), QStringLiteral("31"));
        // Text that is no value within the range leaves the position as it was.
        f.field->setText(QStringLiteral("x"));
        // Falls back to 31 and not to 5, because the step above made the typed number the
        // position.
        QCOMPARE(f.value()->currentValue().toInt(), 31);
    }

    void hiddenSpinButtonTakesNoInput() {
        SpinFixture f;
        // Only the arrows are hidden; the window and the field stay visible.
        f.spin->hide();
        f.actions()->doAction(QAccessibleActionInterface::increaseAction());
        // 40 lies within the range, so only the check for hidden arrows can keep it out. Both ways
        // in are tried, the action and the value.
        f.value()->setCurrentValue(40);
        QCOMPARE(f.spin->position(), 5);
        QCOMPARE(f.field->text(), QStringLiteral("5"));
        // The interface still answers while hidden, and says that it is invisible.
        QVERIFY(f.access->state().invisible);
    }

    void notificationRoleHoldsEvenIfAskedForBeforeTheMark() {
        QWidget window;
        auto* banner = new ui::Picture(&window);
        banner->setAccessibleName(QStringLiteral("时间到"));
        // Asked for before it is marked, as anything on the bus may do.
        QCOMPARE(QAccessible::queryAccessibleInterface(banner)->role(), QAccessible::Client);
        // The query above has already made Qt create and keep an interface for the banner, so the
        // mark has to take effect despite that.
        ui::ExposeAsNotification(banner);
        // An explicit hide outlasts showing the parent, so the banner stays hidden when the window
        // appears.
        banner->hide();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QAccessibleInterface* access = QAccessible::queryAccessibleInterface(banner);
        QCOMPARE(access->role(), QAccessible::Notification);
        QCOMPARE(access->text(QAccessible::Name), QStringLiteral("时间到"));
        QVERIFY(access->state().invisible);
        QAccessibleInterface* parent = QAccessible::queryAccessibleInterface(&window);
        // A hidden banner is still listed among the window's children.
        QCOMPARE(parent->indexOfChild(access), 0);

        banner->show();
        // The interface fetched before show() is used again, so its state has to be read live from
        // the widget.
        QVERIFY(!access->state().invisible);
        // Other pictures keep their plain role.
        auto* other = new ui::Picture(&window);
        // This picture is made after the banner was marked, which shows that the mark belongs to
        // one widget and not to the class.
        QCOMPARE(QAccessible::queryAccessibleInterface(other)->role(), QAccessible::Client);
    }

    void digitsReadAsTheirSlotAndTheirDigit() {
        QWidget window;
        std::array<QLabel*, 6> digits{};
        // The loop variable is a reference to the pointer, so the assignment fills the array
        // itself.
        for (QLabel*& digit : digits)
            digit = new QLabel(QStringLiteral("0"), &window);
        ui::NameDigits(digits);
        // The array runs from the tens of hours to the units of seconds, and the names are given
        // by index.
        const QStringList named = {"小时十位 0", "小时个位 0", "分钟十位 0",
                                   "分钟个位 0", "秒十位 0",   "秒个位 0"};
        for (int i = 0; i < 6; ++i)
            QCOMPARE(QAccessible::queryAccessibleInterface(digits[i])->text(QAccessible::Name),
                     named[i]);

        // Read in pairs this is 00:01:07, so index 3 gets the 1 and index 5 the 7.
        const char shown[] = "000107";
        for (int i = 0; i < 6; ++i)
            ui::ShowDigit(digits[i], shown[i]);
        // The spoken name must follow the new digit, not keep the 0 it was given with.
        QCOMPARE(QAccessible::queryAccessibleInterface(digits[3])->text(QAccessible::Name),
                 QStringLiteral("分钟个位 1"));
        QCOMPARE(QAccessible::queryAccessibleInterface(digits[5])->text(QAccessible::Name),
                 QStringLiteral("秒个位 7"));
        QCOMPARE(digits[5]->text(), QStringLiteral("7"));
    }

    // The window's description is the time the core finished rendering, set
    // once all six digits show it, in whatever order the slots were written.
    void theWindowReadsTheFinishedTimeWhateverOrderTheSlotsCame() {
        for (const bool rightToLeft : {true, false}) {
            QWidget window;
            std::array<QLabel*, 6> digits{};
            for (QLabel*& digit : digits)
                digit = new QLabel(QStringLiteral("0"), &window);
            ui::DigitDisplay display;
            display.Attach(&window, digits);
            // Gives the description a known starting value, which the loop below expects to find
            // unchanged.
            display.ShowTime("00:00:00");

            const char shown[] = "123456";
            for (int i = 0; i < 6; ++i) {
                // Slots count from 1 and the string from 0. Going right to left, the first pass
                // writes '6' to slot 6; the other way, it writes '1' to slot 1.
                const int slot = rightToLeft ? 6 - i : i + 1;
                display.ShowSlot(slot, shown[slot - 1]);
                // Holds after the sixth slot too: writing digits alone never changes the
                // description, so a half-written time such as 00:00:56 is not read out.
                QCOMPARE(window.accessibleDescription(), QStringLiteral("00:00:00"));
            }
            // Only this call publishes the new time, after every slot has been written.
            display.ShowTime("12:34:56");
            QCOMPARE(window.accessibleDescription(), QStringLiteral("12:34:56"));
            for (int i = 0; i < 6; ++i)
                QCOMPARE(digits[i]->text(), QString(QLatin1Char(shown[i])));
            QCOMPARE(QAccessible::queryAccessibleInterface(digits[0])->text(QAccessible::Name),
                     QStringLiteral("小时十位 1"));
        }
    }

    // The screen timer makes its digits in this order, which is also the
    // order they are drawn in; a picture lies below them and a hint above.
    void digitsAreReadLeftToRightWhateverOrderTheyAreDrawnIn() {
        QWidget window;
        window.setAccessibleName(QStringLiteral("剩余时间"));
        // Taken before the digits are named, to show below that naming them leaves the window's
        // role alone.
        const QAccessible::Role plainRole = QAccessible::queryAccessibleInterface(&window)->role();
        auto* picture = new ui::Picture(&window);
        // Left edges in the order of creation. Sorted they are 98, 218, 386, 510, 678 and 800, so
        // the digit made first is the last one read.
        const int lefts[] = {800, 678, 510, 218, 98, 386};
        std::map<int, QLabel*> byLeft;
        for (int left : lefts) {
            auto* digit = new QLabel(QStringLiteral("0"), &window);
            digit->setGeometry(left, 296, 110, 152);
            byLeft[left] = digit;
        }
        auto* hint = new QLabel(QStringLiteral("右键菜单开始"), &window);
        // A copy of the child list in its present order, compared again at the end.
        const QObjectList drawn = window.children();
        std::array<QLabel*, 6> leftToRight{};
        // std::map iterates by ascending key, so the digits come out from left to right.
        std::transform(byLeft.begin(), byLeft.end(), leftToRight.begin(),
                       [](const auto& entry) { return entry.second; });
        ui::NameDigits(leftToRight);

        QAccessibleInterface* access = QAccessible::queryAccessibleInterface(&window);
        QCOMPARE(access->role(), plainRole);
        QCOMPARE(access->text(QAccessible::Name), QStringLiteral("剩余时间"));
        // The picture, six digits and the hint: reordering must neither drop a child nor list one
        // twice.
        QCOMPARE(access->childCount(), 8);
        QStringList read;
        for (int i = 0; i < access->childCount(); ++i) {
            QAccessibleInterface* child = access->child(i);
            // Looking up a child's index must undo child(i), or a screen reader moving between
            // siblings would lose its place.
            QCOMPARE(access->indexOfChild(child), i);
            QCOMPARE(child->parent()->object(), &window);
            read << child->text(QAccessible::Name);
        }
        // The first entry is empty because the picture was given no name.
        QCOMPARE(read, QStringList({QString(), "小时十位 0", "小时个位 0", "分钟十位 0",
                                    "分钟个位 0", "秒十位 0", "秒个位 0", "右键菜单开始"}));
        // Compared by object, since an empty name alone would not prove that this is the picture.
        QCOMPARE(access->child(0)->object(), picture);
        QCOMPARE(access->child(7)->object(), hint);
        // Nothing moved in the drawing order.
        QCOMPARE(window.children(), drawn);
    }

    void readOnlyFieldIsReadOnlyTextNotEditable() {
        QWidget window;
        QLineEdit* field =
            ui::CreateSettingField(&window, QRect(0, 0, 40, 20), QStringLiteral("5"), 11);
        field->setAccessibleName(QStringLiteral("秒"));
        // Asked for before the field is made read-only, as anything on the bus may do.
        QVERIFY(QAccessible::queryAccessibleInterface(field)->state().editable);
        ui::MakeReadOnly(field);
        // Left editable as a control, to show at the end that only the marked field changes.
        QLineEdit* editable =
            ui::CreateSettingField(&window, QRect(0, 30, 40, 20), QStringLiteral("1"), 11);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QAccessibleInterface* access = QAccessible::queryAccessibleInterface(field);
        // The role stays that of a text field; the state flags below are what tell it apart from
        // an editable one.
        QCOMPARE(access->role(), QAccessible::EditableText);
        QCOMPARE(access->text(QAccessible::Name), QStringLiteral("秒"));
        QCOMPARE(access->text(QAccessible::Value), QStringLiteral("5"));
        QVERIFY(access->state().readOnly);
        QVERIFY(!access->state().editable);
        // Without this interface, assistive technology has no call for changing the text, whatever
        // the flags say.
        QVERIFY(!access->editableTextInterface());
        QAccessibleTextInterface* text = access->textInterface();
        QVERIFY(text);
        QCOMPARE(text->characterCount(), 1);
        QCOMPARE(text->text(0, -1), QStringLiteral("5"));
        // Read-only text can still be selected, and a selection made through the interface must
        // reach the widget itself.
        text->setSelection(0, 0, 1);
        QCOMPARE(field->selectedText(), QStringLiteral("5"));
        int start = -1, end = -1;
        // Reads the selection back the other way; the -1 start values cannot pass for an answer.
        text->selection(0, &start, &end);
        QCOMPARE(std::pair(start, end), std::pair(0, 1));
        // The rectangle is in screen coordinates, so the field's own is mapped to the screen
        // before comparing.
        QVERIFY(
            text->characterRect(0).intersects(QRect(field->mapToGlobal(QPoint()), field->size())));
        // The point is at x 39 of a field 40 wide, past its single digit, so the answer is offset
        // 1, the end of the text.
        QCOMPARE(text->offsetAtPoint(field->mapToGlobal(QPoint(field->width() - 1, 10))), 1);

        // The keyboard types nothing either.
        QTest::keyClicks(field, QStringLiteral("9"));
        QCOMPARE(field->text(), QStringLiteral("5"));

        // An editable field keeps Qt's own interface.
        QAccessibleInterface* other = QAccessible::queryAccessibleInterface(editable);
        QVERIFY(other->state().editable);
        QVERIFY(!other->state().readOnly);
        QVERIFY(other->editableTextInterface());
    }
};

QTEST_MAIN(AccessibilityTest)
#include "accessibility_test.moc"
