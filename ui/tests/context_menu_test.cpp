// SPDX-FileCopyrightText: 2026 Horavel maintainers
// SPDX-License-Identifier: MIT
// The window's context menu from the keyboard: Shift+F10 and the Menu key
// open it wherever the focus is on the window, a field included, under the
// focused field or at the window's top-left corner, with its first item ready
// for Enter; the right mouse button in a field still opens the field's own
// editing menu, and other keys open nothing.
#include "context_menu.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QtTest>

namespace ui = horavel::ui;

namespace {

// A window with a picture-like label and a field, and a menu of two items.
class Form : public QWidget {
public:
    Form() : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint) {
        setGeometry(100, 80, 300, 200);
        setFocusPolicy(Qt::StrongFocus);
        label = new QLabel(QStringLiteral("0"), this);
        label->setGeometry(10, 100, 40, 40);
        field = new QLineEdit(QStringLiteral("5"), this);
        field->setGeometry(40, 20, 60, 24);
        menu = ui::CreateContextMenu(this);
        start = ui::AddMenuItem(menu, this, QStringLiteral("开始计时(&P)"),
                                QKeySequence(Qt::CTRL | Qt::Key_P), &Form::StartClick);
        menu->addSeparator();
        ui::AddMenuItem(menu, this, QStringLiteral("退出(&X)"), QKeySequence(), &Form::StartClick);
    }
    void StartClick(QObject*) { ++started; }

    QLabel* label;
    QLineEdit* field;
    QMenu* menu;
    QAction* start;
    int started = 0;
};

struct Shown {
    Form form;
    Shown() {
        form.show();
        form.activateWindow();
        if (!QTest::qWaitForWindowActive(&form))
            qFatal("the window did not become active");
    }
    ~Shown() {
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
    }
};

} // namespace

class ContextMenuTest : public QObject {
    Q_OBJECT

private slots:
    void keysOpenTheWindowsMenuWhereverTheFocusIs_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<bool>("inField");
        QTest::newRow("Shift+F10 in the field")
            << int(Qt::Key_F10) << Qt::KeyboardModifiers(Qt::ShiftModifier) << true;
        QTest::newRow("Menu in the field") << int(Qt::Key_Menu) << Qt::KeyboardModifiers() << true;
        QTest::newRow("Shift+F10 on the window")
            << int(Qt::Key_F10) << Qt::KeyboardModifiers(Qt::ShiftModifier) << false;
        QTest::newRow("Menu on the window")
            << int(Qt::Key_Menu) << Qt::KeyboardModifiers() << false;
    }
    void keysOpenTheWindowsMenuWhereverTheFocusIs() {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(bool, inField);
        Shown shown;
        Form& form = shown.form;
        QWidget* focus = inField ? static_cast<QWidget*>(form.field) : &form;
        focus->setFocus(Qt::OtherFocusReason);
        QTRY_VERIFY(focus->hasFocus());

        QTest::keyClick(focus, Qt::Key(key), modifiers);
        QTRY_COMPARE(QApplication::activePopupWidget(), form.menu);
        const QPoint expected = inField ? form.field->mapToGlobal(QPoint(0, form.field->height()))
                                        : form.mapToGlobal(QPoint(0, 0));
        QCOMPARE(form.menu->pos(), expected);
        QCOMPARE(form.menu->activeAction(), form.start);
        // The field kept its text and the key typed nothing.
        QCOMPARE(form.field->text(), QStringLiteral("5"));

        // Enter chooses the first item, and the focus comes back where it was.
        QTest::keyClick(form.menu, Qt::Key_Return);
        QTRY_VERIFY(!form.menu->isVisible());
        QCOMPARE(form.started, 1);
        QTRY_VERIFY(focus->hasFocus());
    }

    // What Qt's X11 and Windows platforms make of the Menu key: a context-menu
    // event for the focused element, which a field would answer with its own menu.
    void aKeyboardContextMenuEventInAFieldOpensTheWindowsMenu() {
        Shown shown;
        Form& form = shown.form;
        form.field->setFocus();
        QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(5, 5),
                                form.field->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(form.field, &event);
        QTRY_COMPARE(QApplication::activePopupWidget(), form.menu);
        QCOMPARE(form.menu->pos(), form.field->mapToGlobal(QPoint(0, form.field->height())));

        // The key press that comes with it finds the menu open and leaves it be.
        const QPoint at = form.menu->pos();
        QTest::keyClick(form.field, Qt::Key_Menu);
        QCOMPARE(QApplication::activePopupWidget(), form.menu);
        QCOMPARE(form.menu->pos(), at);
    }

    void theRightButtonInAFieldOpensTheFieldsOwnMenu() {
        Shown shown;
        Form& form = shown.form;
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                                form.field->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(form.field, &event);
        QTRY_VERIFY(QApplication::activePopupWidget());
        auto* opened = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(opened);
        QVERIFY(opened != form.menu);
        QVERIFY(!form.menu->isVisible());
    }

    void otherKeysOpenNothing_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::newRow("F10") << int(Qt::Key_F10) << Qt::KeyboardModifiers();
        QTest::newRow("Ctrl+Shift+F10")
            << int(Qt::Key_F10) << (Qt::ControlModifier | Qt::ShiftModifier);
        QTest::newRow("Shift+F9") << int(Qt::Key_F9) << Qt::KeyboardModifiers(Qt::ShiftModifier);
        QTest::newRow("Shift+Menu")
            << int(Qt::Key_Menu) << Qt::KeyboardModifiers(Qt::ShiftModifier);
    }
    void otherKeysOpenNothing() {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        Shown shown;
        Form& form = shown.form;
        form.field->setFocus();
        QTest::keyClick(form.field, Qt::Key(key), modifiers);
        QApplication::processEvents();
        QVERIFY(!QApplication::activePopupWidget());
        // Typing still reaches the field.
        form.field->selectAll();
        QTest::keyClicks(form.field, QStringLiteral("7"));
        QCOMPARE(form.field->text(), QStringLiteral("7"));
    }
};

QTEST_MAIN(ContextMenuTest)
#include "context_menu_test.moc"
