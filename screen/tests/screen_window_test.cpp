// SPDX-FileCopyrightText: 2026 Horavel maintainers
// SPDX-License-Identifier: MIT
// The screen window as it opens: its layout, its fields and spin buttons, the
// focus, and which menu a right-click opens.
#include "Unit1.h"
#include "application.h"
#include "box_recorder.h"
#include "horavel_build.h"
#include "picture.h"
#include "screen_test_support.h"
#include "spin_button.h"
#include "timer.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QTest>
#include <QWindow>
#include <algorithm>
#include <limits>

using namespace screen_test;
namespace ui = horavel::ui;

namespace {

// Looks a widget up by the name the tables below use. QTest fills a test's table before it runs
// the test, when no form exists yet, so a row can carry a name but not a pointer. Image1 is not in
// the list; tests reach it directly.
QWidget* Element(TForm1& form, const QString& name) {
    const std::pair<const char*, QWidget*> elements[] = {
        {"Label1", form.Label1},   {"Label2", form.Label2},   {"Label3", form.Label3},
        {"Label4", form.Label4},   {"Label5", form.Label5},   {"Label6", form.Label6},
        {"Label7", form.Label7},   {"Edit1", form.Edit1},     {"Edit2", form.Edit2},
        {"Edit3", form.Edit3},     {"UpDown1", form.UpDown1}, {"UpDown2", form.UpDown2},
        {"UpDown3", form.UpDown3},
    };
    for (const auto& [elementName, widget] : elements)
        if (name == QLatin1String(elementName))
            return widget;
    // An unknown name gives null, which a caller has to check before it uses the widget.
    return nullptr;
}

// Null both for an unknown name and for a name that belongs to a label or a field, since
// qobject_cast passes null through and rejects other types.
ui::SpinButton* Spin(TForm1& form, const QString& name) {
    return qobject_cast<ui::SpinButton*>(Element(form, name));
}

// The box around the drawn pixels of a widget painted on a transparent
// ground, without its parent's background.
QRect InkBounds(QWidget* widget) {
    // A new QImage holds undefined pixels, so it must be filled before painting; after that, an
    // alpha above zero means the widget drew there.
    QImage image(widget->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // Giving DrawChildren alone leaves out DrawWindowBackground, which render() includes by
    // default. With the background painted, the ink could fill the whole box and the measurement
    // would say nothing about the text.
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    // Starts as a null rectangle: uniting it with the first inked pixel gives just that pixel, and
    // a widget that draws nothing returns an empty rectangle, which callers test with isEmpty().
    QRect ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0)
                ink |= QRect(x, y, 1, 1);
    return ink;
}

// The sign of `steps` picks the half of the button and its size the number of clicks. On a 16 by
// 37 button, -3 means three clicks at (8, 27), in the lower half, and 4 means four at (8, 9). Zero
// clicks nothing.
void Click(ui::SpinButton* spin, int steps) {
    const QPoint up(spin->width() / 2, spin->height() / 4);
    const QPoint down(spin->width() / 2, spin->height() * 3 / 4);
    for (int i = 0; i < std::abs(steps); ++i)
        QTest::mouseClick(spin, Qt::LeftButton, {}, steps > 0 ? up : down);
}

} // namespace

// QTest runs the private slots in the order declared, calling a slot named with `_data` first to
// fill the table for its namesake, which then runs once per row. Every test builds its own TForm1,
// so no text, focus or countdown carries over from one to the next.
class ScreenWindowTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();

    void opensShowingTheFieldsTotal();
    void opensMaximisedAndRestoresToItsNormalBounds();
    void everyControlHasAnAccessibleNameAndTheTimeReadsAsOneText();
    void draggingThePictureLeavesTheWindowInPlace();
    void elementsKeepTheirPlacesWhenTheWindowResizes_data();
    void elementsKeepTheirPlacesWhenTheWindowResizes();
    void pictureIsDrawnUnscaledAtTheTopLeft();
    void digitsSitInsideTheirBoxes_data();
    void digitsSitInsideTheirBoxes();
    void digitsAreDrawnBold();
    void hintFitsItsBox();
    void fieldsTakeAnyTextOfAnyLength();
    void tabCyclesTheFieldsSelectingTheirText();
    void onlyAMouseClickKeepsTheTextUnselected();
    void spinButtonsStopAtTheirLimits_data();
    void spinButtonsStopAtTheirLimits();
    void spinButtonStepsFromItsOwnPositionPastAFieldThatIsNoNumber_data();
    void spinButtonStepsFromItsOwnPositionPastAFieldThatIsNoNumber();
    void upAndDownKeysStepTheField();
    void rightClickOutsideTheFieldsOpensTheMenuAtThePointer_data();
    void rightClickOutsideTheFieldsOpensTheMenuAtThePointer();
    void rightClickInAFieldOpensItsEditingMenu();
};

// QTest calls this once before the first test, so the application is set up before any form is
// constructed. The cast holds because QTEST_MAIN at the foot creates a QApplication, not a plain
// QCoreApplication.
void ScreenWindowTest::initTestCase() {
    ui::InitApplication(*static_cast<QApplication*>(QCoreApplication::instance()),
                        QStringLiteral(HORAVEL_SCREEN_VERSION));
}

void ScreenWindowTest::everyControlHasAnAccessibleNameAndTheTimeReadsAsOneText() {
    TForm1 form;
    QVERIFY(screen_test::ShowActive(form));
    // Direct children only: the widgets Qt builds inside a control, for instance within a line
    // edit, are its own affair and need no name here.
    for (QWidget* child : form.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        QAccessibleInterface* control = QAccessible::queryAccessibleInterface(child);
        QVERIFY(control);
        QVERIFY2(!control->text(QAccessible::Name).isEmpty(), child->metaObject()->className());
    }
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(&form);
    QCOMPARE(window->text(QAccessible::Description), QStringLiteral("00:01:00"));
    QAccessibleInterface* seconds = QAccessible::queryAccessibleInterface(form.Label1);
    QCOMPARE(seconds->text(QAccessible::Name), QStringLiteral("秒个位 0"));
    form.N1Click(form.N1);
    // Emitting the signal by hand moves the countdown one second without waiting for the timer. No
    // events are processed between the start and the checks, so a real tick cannot slip in and
    // take a second one.
    emit form.Timer1->timeout();
    QCOMPARE(window->text(QAccessible::Description), QStringLiteral("00:00:59"));
    QCOMPARE(seconds->text(QAccessible::Name), QStringLiteral("秒个位 9"));
    // Going from 60 to 59 seconds also changes the minutes digit from 1 to 0, so a label whose
    // text changes on the same tick must have its spoken name updated too.
    QCOMPARE(QAccessible::queryAccessibleInterface(form.Label3)->text(QAccessible::Name),
             QStringLiteral("分钟个位 0"));

    // The always-visible spin buttons step their fields for a screen reader.
    QAccessibleInterface* minutes = QAccessible::queryAccessibleInterface(form.UpDown2);
    QCOMPARE(minutes->role(), QAccessible::SpinBox);
    QCOMPARE(minutes->valueInterface()->maximumValue().toInt(), 59);
    // The minutes field opens at 1, so one increase has to show 2 both in the field and as the
    // control's value.
    minutes->actionInterface()->doAction(QAccessibleActionInterface::increaseAction());
    QCOMPARE(form.Edit2->text(), QStringLiteral("2"));
    QCOMPARE(minutes->valueInterface()->currentValue().toInt(), 2);
}

void ScreenWindowTest::opensShowingTheFieldsTotal() {
    // Made before the form and read at the end, so the check for boxes covers the form's
    // construction as well as its showing.
    horavel::test::BoxRecorder recorder;
    TForm1 form;
    QVERIFY(ShowActive(form));

    // The fields open at 0 hours, 1 minute and 0 seconds: 60 seconds in all, read as 00 01 00 from
    // Label6 to Label1.
    QCOMPARE(Digits(form), QStringLiteral("000100"));
    QCOMPARE(form.Core.RemainingSeconds, 60);
    QCOMPARE(form.Edit3->text(), QStringLiteral("0"));
    QCOMPARE(form.Edit2->text(), QStringLiteral("1"));
    QCOMPARE(form.Edit1->text(), QStringLiteral("0"));
    QCOMPARE(QApplication::focusWidget(), form.Edit1);
    QCOMPARE(form.Edit1->selectedText(), QStringLiteral("0"));
    QVERIFY(form.Label7->isVisible());
    QCOMPARE(form.Label7->text(), QStringLiteral("右键菜单开始"));

    // Only Timer2 runs at opening. Timer1, with its interval of one second, has to stay off until
    // a countdown is started.
    QVERIFY(!form.Timer1->isEnabled());
    QCOMPARE(form.Timer1->interval(), 1000);
    QVERIFY(form.Timer2->isEnabled());
    QCOMPARE(form.Timer2->interval(), 250);

    // The desktop names the window after the program, as the boxes are titled.
    QCOMPARE(form.windowHandle()->title(), ui::ProgramTitle());
    QCOMPARE(ui::ProgramTitle(), ui::TitleFromExecutable(QCoreApplication::applicationFilePath()));
    QVERIFY(form.windowFlags().testFlag(Qt::FramelessWindowHint));
    QVERIFY(recorder.boxes.empty());
}

void ScreenWindowTest::opensMaximisedAndRestoresToItsNormalBounds() {
    TForm1 form;
    form.showMaximized();
    // The window system may apply the maximised state some time after the call, so the size is
    // polled for rather than compared once; the same holds for the return to normal below.
    QTRY_COMPARE(form.geometry(), form.screen()->availableGeometry());
    QCOMPARE(form.Image1->geometry(), form.rect());
    // Checked while still maximised: the bounds to go back to must already be the normal ones, not
    // the full-screen ones.
    QCOMPARE(form.normalGeometry(), TForm1::kNormalBounds);

    form.showNormal();
    QTRY_COMPARE(form.geometry(), TForm1::kNormalBounds);
    QCOMPARE(form.Image1->geometry(), QRect(0, 0, 1021, 724));
}

void ScreenWindowTest::draggingThePictureLeavesTheWindowInPlace() {
    TForm1 form;
    QVERIFY(ShowActive(form));
    const QPoint place = form.pos();
    // Events sent to the QWindow are routed by Qt to the widget under the pointer, as real ones
    // are. The point (500, 600) has only the picture under it.
    QWindow* window = form.windowHandle();
    QTest::mousePress(window, Qt::LeftButton, {}, QPoint(500, 600));
    for (int step = 1; step <= 5; ++step)
        QTest::mouseMove(window, QPoint(500 + 20 * step, 600 + 10 * step));
    QTest::mouseRelease(window, Qt::LeftButton, {}, QPoint(600, 650));
    // Handles whatever the drag left queued, so that a move still pending would show in the
    // position compared next.
    QCoreApplication::processEvents();
    QCOMPARE(form.pos(), place);
}

void ScreenWindowTest::elementsKeepTheirPlacesWhenTheWindowResizes_data() {
    // Bounds are in the window's own coordinates. Each spin button starts where its field ends:
    // Edit3 at 226 and 63 wide puts UpDown3 at 289, and likewise 474 + 63 = 537 and 746 + 63 =
    // 809.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("bounds");
    QTest::newRow("Label1") << "Label1" << QRect(800, 296, 110, 152);
    QTest::newRow("Label2") << "Label2" << QRect(678, 296, 110, 152);
    QTest::newRow("Label3") << "Label3" << QRect(510, 296, 110, 152);
    QTest::newRow("Label4") << "Label4" << QRect(386, 296, 110, 152);
    QTest::newRow("Label5") << "Label5" << QRect(218, 296, 110, 152);
    QTest::newRow("Label6") << "Label6" << QRect(98, 296, 110, 152);
    QTest::newRow("Label7") << "Label7" << QRect(24, 656, 265, 29);
    QTest::newRow("Edit3") << "Edit3" << QRect(226, 48, 63, 37);
    QTest::newRow("Edit2") << "Edit2" << QRect(474, 48, 63, 37);
    QTest::newRow("Edit1") << "Edit1" << QRect(746, 48, 63, 37);
    QTest::newRow("UpDown3") << "UpDown3" << QRect(289, 48, 16, 37);
    QTest::newRow("UpDown2") << "UpDown2" << QRect(537, 48, 16, 37);
    QTest::newRow("UpDown1") << "UpDown1" << QRect(809, 48, 16, 37);
}

void ScreenWindowTest::elementsKeepTheirPlacesWhenTheWindowResizes() {
    QFETCH(QString, name);
    QFETCH(QRect, bounds);
    TForm1 form;
    form.show();
    QWidget* element = Element(form, name);
    QVERIFY(element);
    // At 640 by 480 some elements lie wholly outside the window, such as Label1 at x 800 and
    // Label7 at y 656. They must keep their places all the same, and isVisible() stays true
    // because it tells whether a widget is shown, not whether it is in view.
    for (const QSize size : {QSize(1021, 724), QSize(1920, 1080), QSize(640, 480)}) {
        form.resize(size);
        // Would fail if the form had a minimum size larger than the one asked for, in which case
        // the checks after it would be made at the wrong size.
        QCOMPARE(form.size(), size);
        QCOMPARE(element->geometry(), bounds);
        QVERIFY(element->isVisible());
        QCOMPARE(form.Image1->geometry(), QRect(QPoint(0, 0), size));
    }
}

void ScreenWindowTest::pictureIsDrawnUnscaledAtTheTopLeft() {
    TForm1 form;
    form.resize(1920, 1080);
    form.show();
    const QImage shown = form.grab().toImage();
    // The fields end at y 85 and the digits begin at y 296, so the rows from 100 up to 289
    // compared below cross nothing but the picture.
    const QImage picture = form.Image1->image();
    QCOMPARE(picture.size(), QSize(1024, 768));

    // A band across the picture with no element on it shows the picture's
    // own pixels, one for one.
    for (int y = 100; y < 290; y += 3)
        for (int x = 0; x < 1024; ++x)
            QCOMPARE(
                qRgb(qRed(shown.pixel(x, y)), qGreen(shown.pixel(x, y)), qBlue(shown.pixel(x, y))),
                picture.pixel(x, y));

    // Past the picture lies the window's button-face colour.
    const QRgb face = form.palette().color(QPalette::Button).rgb();
    // The picture covers columns 0 to 1023 and rows 0 to 767, so x 1024 and y 768 are the first
    // pixels beyond it. The check at 1023 further down shows that the picture reaches its full
    // width.
    QCOMPARE(shown.pixel(1024, 100), face);
    QCOMPARE(shown.pixel(500, 768), face);
    QCOMPARE(shown.pixel(1919, 1079), face);
    QVERIFY(shown.pixel(1023, 100) != face);
}

void ScreenWindowTest::digitsSitInsideTheirBoxes_data() {
    QTest::addColumn<QString>("digit");
    // Each row is named after its digit. newRow() copies the name, so the temporary byte array may
    // go at the end of the statement.
    for (char digit = '0'; digit <= '9'; ++digit)
        QTest::newRow(QByteArray(1, digit).constData()) << QString(QLatin1Char(digit));
}

void ScreenWindowTest::digitsSitInsideTheirBoxes() {
    QFETCH(QString, digit);
    TForm1 form;
    form.show();
    for (QLabel* label :
         {form.Label1, form.Label2, form.Label3, form.Label4, form.Label5, form.Label6}) {
        QCOMPARE(label->font().pixelSize(), 160);
        QVERIFY(label->font().bold());
        // Set on the label directly, so all ten digits are measured in all six places without
        // running a countdown to reach them.
        label->setText(digit);
        const QRect ink = InkBounds(label);
        QVERIFY(!ink.isEmpty());
        // Clear of every edge, so nothing of the digit is cut off, and close to
        // the middle of the box both ways.
        QVERIFY2(ink.top() > 0 && ink.bottom() < label->height() - 1 && ink.left() > 0 &&
                     ink.right() < label->width() - 1,
                 qPrintable(QStringLiteral("ink %1,%2 %3x%4")
                                .arg(ink.x())
                                .arg(ink.y())
                                .arg(ink.width())
                                .arg(ink.height())));
        // Compares the gap above the ink with the gap below. QRect::bottom() is the last row
        // inside, hence the 1: in a box 152 high, ink from row 20 to row 130 leaves 20 above and
        // 152 - 1 - 130 = 21 below, a difference of 1.
        QVERIFY(std::abs(ink.top() - (label->height() - 1 - ink.bottom())) <= 4);
        QVERIFY(std::abs(ink.left() - (label->width() - 1 - ink.right())) <= 6);
        // A digit is drawn large: most of a 110 x 152 box.
        QVERIFY(ink.height() > 100);
    }
}

// The sum of a widget's ink, painted on a transparent ground.
static qint64 InkWeight(QWidget* widget) {
    QImage image(widget->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    // Summing alpha instead of counting pixels lets a half-covered edge pixel count for half, so
    // slightly thicker strokes show in the result whatever the text's colour.
    qint64 weight = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            weight += qAlpha(image.pixel(x, y));
    return weight;
}

void ScreenWindowTest::digitsAreDrawnBold() {
    TForm1 form;
    form.show();
    const qint64 bold = InkWeight(form.Label1);
    QFont regular = form.Label1->font();
    // Only the weight changes on a copy of the label's own font, so both measurements draw the
    // same digit in the same family and size. Bold must then exceed plain by more than a quarter:
    // a plain weight of 400000 needs a bold one above 500000.
    regular.setBold(false);
    form.Label1->setFont(regular);
    const qint64 plain = InkWeight(form.Label1);
    // The faces here have no bold style: the strokes must be thickened even
    // at 160 pixels.
    QVERIFY2(bold > plain * 5 / 4, qPrintable(QStringLiteral("%1 vs %2").arg(bold).arg(plain)));
}

void ScreenWindowTest::hintFitsItsBox() {
    TForm1 form;
    form.show();
    QCOMPARE(form.Label7->font().pixelSize(), 24);
    QVERIFY(!form.Label7->font().bold());
    const QRect ink = InkBounds(form.Label7);
    QVERIFY(!ink.isEmpty());
    // The hint starts at the left edge, so its ink may even touch column 0. On the right it only
    // has to end before the last column, as a text shorter than its box may stop anywhere.
    QVERIFY(ink.left() <= 3);
    QVERIFY(ink.top() > 0);
    QVERIFY(ink.bottom() < form.Label7->height() - 1);
    QVERIFY(ink.right() < form.Label7->width() - 1);
}

void ScreenWindowTest::fieldsTakeAnyTextOfAnyLength() {
    TForm1 form;
    QVERIFY(ShowActive(form));
    for (QLineEdit* field : {form.Edit1, form.Edit2, form.Edit3}) {
        QVERIFY(!field->isReadOnly());
        QVERIFY(!field->hasFrame());
        // Equal minimum and maximum sizes make the field's size fixed, so no text, however long,
        // can stretch it.
        QCOMPARE(field->minimumSize(), field->maximumSize());
        QCOMPARE(field->palette().color(QPalette::Base), QColor(Qt::white));
        QCOMPARE(field->palette().color(QPalette::Text), QColor(Qt::black));
        QCOMPARE(field->font().pixelSize(), 32);

        // Arriving by Tab selects the old text, so the keys typed next replace it. Without the
        // selection the opening digit would remain beside them and the comparison would fail.
        field->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(field, QStringLiteral("ab-$ 9"));
        QCOMPARE(field->text(), QStringLiteral("ab-$ 9"));

        // Longer than the 32767 characters a field holds unless told otherwise.
        const QString longText(40000, QLatin1Char('7'));
        // QLineEdit cuts text given to setText() at its maximum length, so getting all 40000
        // characters back shows that the limit was raised.
        field->setText(longText);
        QCOMPARE(field->text(), longText);
    }
}

void ScreenWindowTest::tabCyclesTheFieldsSelectingTheirText() {
    TForm1 form;
    form.Edit2->setText(QStringLiteral("123"));
    QVERIFY(ShowActive(form));
    QCOMPARE(QApplication::focusWidget(), form.Edit1);

    const std::pair<QLineEdit*, QString> forward[] = {
        {form.Edit2, QStringLiteral("123")},
        {form.Edit3, QStringLiteral("0")},
        {form.Edit1, QStringLiteral("0")},
    };
    for (const auto& [field, text] : forward) {
        // The key goes to whichever widget has the focus now, so each pass starts where the last
        // one ended. The third Tab comes back to Edit1, which shows that labels and spin buttons
        // are not stops on the way.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), field);
        QCOMPARE(field->selectedText(), text);
    }
    // Backwards from Edit1 the cycle wraps to Edit3 first and only then reaches Edit2.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), form.Edit3);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), form.Edit2);
    QCOMPARE(form.Edit2->selectedText(), QStringLiteral("123"));
}

void ScreenWindowTest::onlyAMouseClickKeepsTheTextUnselected() {
    TForm1 form;
    form.Edit2->setText(QStringLiteral("45"));
    form.Edit3->setText(QStringLiteral("12"));
    QVERIFY(ShowActive(form));

    QTest::mouseClick(form.Edit2, Qt::LeftButton, {}, QPoint(4, form.Edit2->height() / 2));
    QCOMPARE(QApplication::focusWidget(), form.Edit2);
    QVERIFY(!form.Edit2->hasSelectedText());

    // Clicks on the picture or a spin button leave the focus where it is.
    QTest::mouseClick(form.Image1, Qt::LeftButton, {}, QPoint(500, 600));
    QTest::mouseClick(form.UpDown1, Qt::LeftButton, {}, QPoint(8, 8));
    QCOMPARE(QApplication::focusWidget(), form.Edit2);

    // Focus given by code carries no Tab reason. QLineEdit by itself selects its text only for
    // Tab, Backtab or a shortcut, so the selection expected here has to come from the form.
    form.Edit3->setFocus();
    QCOMPARE(QApplication::focusWidget(), form.Edit3);
    QCOMPARE(form.Edit3->selectedText(), QStringLiteral("12"));
}

void ScreenWindowTest::spinButtonsStopAtTheirLimits_data() {
    QTest::addColumn<QString>("spin");
    QTest::addColumn<QString>("start");
    QTest::addColumn<int>("steps");
    QTest::addColumn<QString>("expected");
    // 22 and four steps would make 26: the first two clicks reach 24 and the other two must change
    // nothing. The other limits work alike, with 57 + 4 stopping at 59 and 1 - 3 at 0.
    QTest::newRow("hours up to 24") << "UpDown3"
                                    << "22" << 4 << "24";
    QTest::newRow("hours down to 0") << "UpDown3"
                                     << "1" << -3 << "0";
    QTest::newRow("minutes up to 59") << "UpDown2"
                                      << "57" << 4 << "59";
    QTest::newRow("minutes down to 0") << "UpDown2"
                                       << "1" << -2 << "0";
    // Starts on the limit itself, so even the first click has nowhere to go.
    QTest::newRow("seconds up to 59") << "UpDown1"
                                      << "59" << 1 << "59";
    QTest::newRow("seconds down to 0") << "UpDown1"
                                       << "0" << -1 << "0";
    QTest::newRow("seconds one up") << "UpDown1"
                                    << "0" << 1 << "1";
}

void ScreenWindowTest::spinButtonsStopAtTheirLimits() {
    QFETCH(QString, spin);
    QFETCH(QString, start);
    QFETCH(int, steps);
    QFETCH(QString, expected);
    TForm1 form;
    QVERIFY(ShowActive(form));
    ui::SpinButton* button = Spin(form, spin);
    QVERIFY(button);
    // The text is put in the field, not in the button, so the clicks have to pick their starting
    // value up from there.
    button->associate()->setText(start);

    Click(button, steps);
    QCOMPARE(button->associate()->text(), expected);
    // The button's own position must agree with the text, because it is what the next step starts
    // from when the field holds no usable number.
    QCOMPARE(button->position(), expected.toInt());
    QCOMPARE(QApplication::focusWidget(), form.Edit1);
}

void ScreenWindowTest::spinButtonStepsFromItsOwnPositionPastAFieldThatIsNoNumber_data() {
    QTest::addColumn<QString>("spin");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("steps");
    QTest::addColumn<QString>("expected");
    // The button's position is still the opening value, 1 for minutes, so a step up from letters
    // gives 2 and a step down from an empty field gives 0.
    QTest::newRow("letters") << "UpDown2"
                             << "abc" << 1 << "2";
    QTest::newRow("empty") << "UpDown2"
                           << "" << -1 << "0";
    // 100 is above the limit of 24 and is ignored, not clamped: the step goes from the opening
    // position 0 to 1, where clamping would have left 24.
    QTest::newRow("past the range") << "UpDown3"
                                    << "100" << 1 << "1";
    QTest::newRow("below the range") << "UpDown1"
                                     << "-30" << 1 << "1";
}

void ScreenWindowTest::spinButtonStepsFromItsOwnPositionPastAFieldThatIsNoNumber() {
    QFETCH(QString, spin);
    QFETCH(QString, text);
    QFETCH(int, steps);
    QFETCH(QString, expected);
    TForm1 form;
    QVERIFY(ShowActive(form));
    ui::SpinButton* button = Spin(form, spin);
    button->associate()->setText(text);

    Click(button, steps);
    QCOMPARE(button->associate()->text(), expected);
}

void ScreenWindowTest::upAndDownKeysStepTheField() {
    TForm1 form;
    QVERIFY(ShowActive(form));
    form.Edit3->setFocus(Qt::TabFocusReason);
    form.Edit3->setText(QStringLiteral("23"));
    QTest::keyClick(form.Edit3, Qt::Key_Up);
    QCOMPARE(form.Edit3->text(), QStringLiteral("24"));
    // A second Up at the limit must not be remembered: the Down after it gives 23 at once, not 24
    // again.
    QTest::keyClick(form.Edit3, Qt::Key_Up);
    QCOMPARE(form.Edit3->text(), QStringLiteral("24"));
    QTest::keyClick(form.Edit3, Qt::Key_Down);
    QCOMPARE(form.Edit3->text(), QStringLiteral("23"));
}

void ScreenWindowTest::rightClickOutsideTheFieldsOpensTheMenuAtThePointer_data() {
    QTest::addColumn<QPoint>("at");
    // Points are in the window's coordinates. Those on elements fall inside the bounds tabled
    // above: (850, 350) in Label1, (60, 668) in Label7 and (544, 55) in UpDown2.
    QTest::newRow("picture") << QPoint(500, 600);
    QTest::newRow("picture's top bar") << QPoint(40, 20);
    QTest::newRow("digit") << QPoint(850, 350);
    QTest::newRow("hint") << QPoint(60, 668);
    QTest::newRow("spin button") << QPoint(544, 55);
    QTest::newRow("past the picture") << QPoint(1010, 720);
}

void ScreenWindowTest::rightClickOutsideTheFieldsOpensTheMenuAtThePointer() {
    QFETCH(QPoint, at);
    TForm1 form;
    // Placed so that the pointer is well inside the screen and the menu fits
    // below and right of it.
    const QPoint pointer(100, 100);
    // Shifts the window so that the clicked point lands on the same screen position in every row.
    // For the digit at (850, 350) the window goes to (-750, -250), partly off the screen.
    form.move(pointer - at);
    QVERIFY(ShowActive(form));
    // Confirms that the window system really put the window there; otherwise a wrong menu position
    // further on could be the window's fault and not the menu's.
    QCOMPARE(form.mapToGlobal(at), pointer);

    QTest::mouseClick(form.windowHandle(), Qt::RightButton, {}, at);
    QTRY_VERIFY(form.PopupMenu1->isVisible());
    QCOMPARE(form.PopupMenu1->pos(), pointer);

    struct Item {
        QAction* action;
        const char* caption;
        QKeySequence shortcut;
    };
    const Item items[] = {
        {form.N1, "开始计时(&P)", QKeySequence(Qt::CTRL | Qt::Key_P)},
        {form.N2, "停止计时(&S)", QKeySequence(Qt::CTRL | Qt::Key_S)},
        {form.N3, "", QKeySequence()},
        {form.N4, "定制", QKeySequence(Qt::CTRL | Qt::Key_C)},
        {form.N5, "", QKeySequence()},
        {form.X1, "退出(&X)", QKeySequence()},
    };
    const QList<QAction*> shown = form.PopupMenu1->actions();
    // A failed QCOMPARE leaves the test, so the loop after it never indexes past the end of a
    // shorter list.
    QCOMPARE(shown.size(), 6);
    for (int i = 0; i < 6; ++i) {
        QCOMPARE(shown[i], items[i].action);
        QCOMPARE(shown[i]->isSeparator(), i == 2 || i == 4);
        QCOMPARE(shown[i]->text(), QString::fromUtf8(items[i].caption));
        QCOMPARE(shown[i]->shortcut(), items[i].shortcut);
        // Qt can leave shortcuts out of context menus, depending on the platform, so having a
        // shortcut set does not yet mean that the user sees it.
        QVERIFY(shown[i]->isShortcutVisibleInContextMenu());
        QVERIFY(shown[i]->isVisible() && shown[i]->isEnabled());
    }
    // An open popup takes the mouse and keyboard input, so it is closed, and seen to be closed,
    // before the form goes and the next row starts.
    form.PopupMenu1->close();
    QTRY_VERIFY(!form.PopupMenu1->isVisible());
}

void ScreenWindowTest::rightClickInAFieldOpensItsEditingMenu() {
    TForm1 form;
    QVERIFY(ShowActive(form));
    QTest::mouseClick(form.windowHandle(), Qt::RightButton, {}, form.Edit2->geometry().center());
    // A line edit builds its menu when asked and the form holds no pointer to it, so it is found
    // as the application's active popup.
    QTRY_VERIFY(QApplication::activePopupWidget() != nullptr);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QVERIFY(menu);
    QVERIFY(menu != form.PopupMenu1);
    QVERIFY(!form.PopupMenu1->isVisible());
    // The field's own menu: the standard editing commands, in Chinese.
    const QList<QAction*> actions = menu->actions();
    // Compares only the start of the text, as QLineEdit may add a tab and the shortcut after the
    // caption.
    QVERIFY(std::any_of(actions.begin(), actions.end(), [](const QAction* action) {
        return action->text().startsWith(QStringLiteral("粘贴(&P)"));
    }));
    menu->close();
    QTRY_VERIFY(QApplication::activePopupWidget() == nullptr);
}

// Creates the QApplication and runs the class's slots. The include after it brings in the moc
// output, which has to be compiled here because the Q_OBJECT class is defined in this source and
// not in a header.
QTEST_MAIN(ScreenWindowTest)
#include "screen_window_test.moc"
