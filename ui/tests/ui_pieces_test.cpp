// SPDX-FileCopyrightText: 2026 Horavel maintainers
// SPDX-License-Identifier: MIT
// The shared window pieces on their own: the program title, the error box
// text, the boxes as drawn, Qt's own texts, the guard, the JPEG decoder with
// bad input, the timer's beat and the desk's choice of window system.
#include "application.h"
#include "box_recorder.h"
#include "guard.h"
#include "jpeg_decoder.h"
#include "message_box.h"
#include "paint_counter.h"
#include "picture.h"
#include "platform_choice.h"
#include "timer.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QIcon>
#include <QImageReader>
#include <QImageWriter>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

#ifdef Q_OS_LINUX
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace ui = horavel::ui;

namespace {

// Lets the process take only `more` bytes of address space beyond what it
// has, until it goes out of scope. Where that cannot be told (another system,
// or AddressSanitizer's shadow memory), it does nothing.
class AddressSpaceLimit {
public:
    // The limit is worked out from the current size: the first number in statm is the process's
    // address space in pages. With 50000 pages of 4096 bytes and 512 MiB more, the limit becomes
    // 204800000 + 536870912 = 741670912 bytes.
    explicit AddressSpaceLimit(unsigned long more) {
#if defined(Q_OS_LINUX) && !defined(__SANITIZE_ADDRESS__)
        QFile statm(QStringLiteral("/proc/self/statm"));
        // The limits in force are read here, before anything changes. If either call fails, set_
        // stays false and the destructor leaves the limits alone.
        if (!statm.open(QIODevice::ReadOnly) || getrlimit(RLIMIT_AS, &before_) != 0)
            return;
        const unsigned long pages = statm.readAll().split(' ').value(0).toULong();
        // The copy keeps the hard limit and only the soft one is lowered. An ordinary process may
        // raise its soft limit again up to the hard one, but could not take back a lowered hard
        // limit.
        rlimit limited = before_;
        limited.rlim_cur = pages * static_cast<unsigned long>(sysconf(_SC_PAGESIZE)) + more;
        // The system can refuse the new limit, for instance when it lies above the hard one. Then
        // nothing has changed and nothing is put back.
        set_ = setrlimit(RLIMIT_AS, &limited) == 0;
#else
        (void)more;
#endif
    }
    // Runs on every way out of the scope, including the early return of a failed QCOMPARE and a
    // thrown exception, so later tests get their full address space back.
    ~AddressSpaceLimit() {
#if defined(Q_OS_LINUX) && !defined(__SANITIZE_ADDRESS__)
        if (set_)
            setrlimit(RLIMIT_AS, &before_);
#endif
    }
    // A copy would put the old limit back when the first of the two objects ends, while the other
    // still counts on the lower one.
    AddressSpaceLimit(const AddressSpaceLimit&) = delete;
    AddressSpaceLimit& operator=(const AddressSpaceLimit&) = delete;

private:
#if defined(Q_OS_LINUX) && !defined(__SANITIZE_ADDRESS__)
    rlimit before_{};
    bool set_ = false;
#endif
};

// Gives the whole JPEG file as bytes, which tests use as it is or cut short to make bad input.
// qFatal ends the program, so callers need not check for an empty result.
QByteArray DeskPicture() {
    QFile file(QStringLiteral(":/horavel/desk_background.jpg"));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("the desk picture is not embedded");
    return file.readAll();
}

// A menu entry's caption without its shortcut.
QString Caption(const QAction* action) {
    // Qt puts the shortcut after a tab, so "撤消(&U)\tCtrl+Z" gives "撤消(&U)". A text without a tab
    // comes back whole.
    return action->text().section(QLatin1Char('\t'), 0, 0);
}
} // namespace

// Qt Test runs the private slots in the order they are declared, once for each row where a slot of
// the same name with _data supplies rows. The icon test has to stay first among those that show a
// window, because it waits for the first frame.
class UiPiecesTest : public QObject {
    Q_OBJECT

private:
    // The boxes asked for during the current test or row, oldest first, each as its kind and then
    // its text. The presenter set in init() fills it.
    QStringList boxes_;
    QIcon iconBeforeAnyWindow_;

private slots:
    void initTestCase() {
        ui::InitApplication(*qobject_cast<QApplication*>(QCoreApplication::instance()),
                            QStringLiteral("0"));
        // Kept now because the state is gone once a window has been drawn; the first test then
        // checks that this icon was still null.
        iconBeforeAnyWindow_ = QApplication::windowIcon();
    }

    // The icon is read once the first window has been drawn, not before.
    void theIconComesWithTheFirstFrame() {
        QVERIFY(iconBeforeAnyWindow_.isNull());
        QWidget window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Exposure does not promise that the icon is already set, so the check is repeated while
        // events are handled.
        QTRY_VERIFY(!QApplication::windowIcon().isNull());
        const QList<QSize> sizes = QApplication::windowIcon().availableSizes();
        for (const int size : {32, 48, 64, 96, 128})
            QVERIFY2(sizes.contains(QSize(size, size)), qPrintable(QString::number(size)));
        // This window has no icon of its own, so Qt answers with the application's.
        QVERIFY(!window.windowIcon().pixmap(32).isNull());
    }

    // Qt Test calls this before each test function and each data row. Boxes are recorded instead
    // of opened, so a test can go on without anyone to press the button, and each row starts with
    // an empty list.
    void init() {
        boxes_.clear();
        ui::SetMessagePresenter([this](ui::MessageKind kind, const QString&, const QString& text) {
            boxes_ << (kind == ui::MessageKind::Error ? "error: " : "plain: ") + text;
        });
    }
    // The recorder holds a pointer to this object, so it is taken out again after each test or
    // row.
    void cleanup() { ui::SetMessagePresenter({}); }

    // Both texts look like rich text, so a box that interpreted tags or entities would show
    // something else. Both also end in a letter, yet only the error gains a full stop.
    void boxesShowTheirTextExactlyAsGiven_data() {
        QTest::addColumn<bool>("error");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("error naming a field with tags")
            << true << "'<b>x</b>' is not a valid integer value"
            << "'<b>x</b>' is not a valid integer value.";
        QTest::newRow("plain message with an entity") << false << "<i>a</i> &amp; b<br>c"
                                                      << "<i>a</i> &amp; b<br>c";
    }
    void boxesShowTheirTextExactlyAsGiven() {
        QFETCH(bool, error);
        QFETCH(QString, message);
        QFETCH(QString, shown);
        // The recorder from init() would catch the message before any box opened. Without it the
        // real box appears, and its title, label, format and buttons can be read.
        ui::SetMessagePresenter({});
        const horavel::test::OpenBox box = horavel::test::ReadBoxOpenedBy([&] {
            if (error)
                ui::ShowErrorBox(message);
            else
                ui::ShowMessage(message);
        });
        QVERIFY(box.found);
        QCOMPARE(box.title, ui::ProgramTitle());
        QCOMPARE(box.label, shown);
        QCOMPARE(box.format, Qt::PlainText);
        // Qt's own button text is Chinese, as the program's are.
        QCOMPARE(box.buttons, QStringList{QStringLiteral("确定")});
    }

    void fieldsEditingMenuIsChinese() {
        QLineEdit field(QStringLiteral("abc"));
        // Qt hands the menu over to the caller, so the unique_ptr deletes it, also when a
        // comparison below fails and returns early.
        const std::unique_ptr<QMenu> menu(field.createStandardContextMenu());
        QStringList captions;
        for (const QAction* action : menu->actions()) {
            if (!action->isSeparator())
                captions << Caption(action);
        }
        // The order counts as well as the words. The letters after the ampersands are the access
        // keys and belong to the compared text.
        QCOMPARE(captions, (QStringList{QStringLiteral("撤消(&U)"), QStringLiteral("重做(&R)"),
                                        QStringLiteral("剪切(&T)"), QStringLiteral("复制(&C)"),
                                        QStringLiteral("粘贴(&P)"), QStringLiteral("删除"),
                                        QStringLiteral("全选")}));
    }

    // The first four columns are the environment, the last is the expected choice, where empty
    // means that Qt decides. X11 comes first only if the user named no platform, an X display
    // exists, and either the Wayland display or the session type points to Wayland.
    void deskPrefersX11OnAWaylandSessionWithXWayland_data() {
        QTest::addColumn<QString>("qpa");
        QTest::addColumn<QString>("wayland");
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("session");
        QTest::addColumn<QString>("chosen");
        const QString x11First = QStringLiteral("xcb;wayland");
        QTest::newRow("wayland with xwayland") << ""
                                               << "wayland-0"
                                               << ":0"
                                               << "wayland" << x11First;
        QTest::newRow("wayland display alone says so") << ""
                                                       << "wayland-1"
                                                       << ":1"
                                                       << "" << x11First;
        QTest::newRow("session type alone says so") << ""
                                                    << ""
                                                    << ":0"
                                                    << "wayland" << x11First;
        // With no X display there is nothing for xcb to connect to, so the choice stays empty
        // although both signs of Wayland are there.
        QTest::newRow("wayland without xwayland") << ""
                                                  << "wayland-0"
                                                  << ""
                                                  << "wayland"
                                                  << "";
        QTest::newRow("x11 session") << ""
                                     << ""
                                     << ":0"
                                     << "x11"
                                     << "";
        QTest::newRow("x11 without a session type") << ""
                                                    << ""
                                                    << ":0"
                                                    << ""
                                                    << "";
        QTest::newRow("user chose wayland") << "wayland"
                                            << "wayland-0"
                                            << ":0"
                                            << "wayland"
                                            << "";
        QTest::newRow("user chose xcb") << "xcb"
                                        << "wayland-0"
                                        << ":0"
                                        << "wayland"
                                        << "";
        QTest::newRow("user chose offscreen") << "offscreen"
                                              << ""
                                              << ""
                                              << ""
                                              << "";
        QTest::newRow("nothing at all") << ""
                                        << ""
                                        << ""
                                        << ""
                                        << "";
    }
    // The values are passed in as a structure, so the rows need not touch the process's real
    // variables. The next test covers those.
    void deskPrefersX11OnAWaylandSessionWithXWayland() {
#ifndef Q_OS_LINUX
        QSKIP("X11 and Wayland sessions exist only on Linux");
#else
        QFETCH(QString, qpa);
        QFETCH(QString, wayland);
        QFETCH(QString, display);
        QFETCH(QString, session);
        QFETCH(QString, chosen);
        const ui::SessionEnvironment environment{qpa.toStdString(), wayland.toStdString(),
                                                 display.toStdString(), session.toStdString()};
        QCOMPARE(QString::fromStdString(ui::PreferredDeskPlatform(environment)), chosen);
#endif
    }

    void deskPlatformChoiceReachesQtsVariable() {
#ifndef Q_OS_LINUX
        QSKIP("X11 and Wayland sessions exist only on Linux");
#else
        const QByteArray names[] = {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "DISPLAY",
                                    "XDG_SESSION_TYPE"};
        // An optional tells an unset variable from one set to an empty text; qgetenv gives an
        // empty result for both, and restoring must not turn the first into the second.
        QList<std::optional<QByteArray>> saved;
        for (const QByteArray& name : names)
            saved << (qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name))
                                                      : std::nullopt);
        // A failed QCOMPARE returns from the function at once, so the variables are restored by a
        // scope guard rather than by lines at the end.
        auto restore = qScopeGuard([&] {
            for (int i = 0; i < saved.size(); ++i) {
                if (saved[i])
                    qputenv(names[i], *saved[i]);
                else
                    qunsetenv(names[i]);
            }
        });

        // The test run may itself have been started with a platform named here, which would count
        // as the user's choice and hide the result.
        qunsetenv("QT_QPA_PLATFORM");
        qputenv("WAYLAND_DISPLAY", "wayland-0");
        qputenv("DISPLAY", ":0");
        // This leaves WAYLAND_DISPLAY as the only sign of a Wayland session, so that unsetting it
        // further down is enough to make the session look like X11.
        qunsetenv("XDG_SESSION_TYPE");
        ui::PreferX11OnWayland();
        QCOMPARE(qgetenv("QT_QPA_PLATFORM"), QByteArray("xcb;wayland"));

        // The user's own choice stays.
        qputenv("QT_QPA_PLATFORM", "wayland");
        ui::PreferX11OnWayland();
        QCOMPARE(qgetenv("QT_QPA_PLATFORM"), QByteArray("wayland"));

        // An X11 session is left to Qt.
        qunsetenv("QT_QPA_PLATFORM");
        qunsetenv("WAYLAND_DISPLAY");
        ui::PreferX11OnWayland();
        // The variable has to be absent, not just empty, so an empty choice must not be written to
        // it.
        QVERIFY(!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"));
#endif
    }

    // For "/opt/HORAVEL.Desk.exe" the folder is dropped, "HORAVEL.Desk.exe" is cut at the first
    // dot to "HORAVEL", and all but the first letter are lowered, giving "Horavel". The first
    // letter is kept as it is, so "horavel_desk" is not capitalised.
    void titleComesFromTheExecutable_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("title");
        QTest::newRow("linux") << "/usr/bin/horavel_desk"
                               << "horavel_desk";
        QTest::newRow("windows") << "C:/Programs/Horavel.exe"
                                 << "Horavel";
        QTest::newRow("cut at the first dot") << "/opt/HORAVEL.Desk.exe"
                                              << "Horavel";
        QTest::newRow("first kept, rest lowered") << "/bin/MyTimer"
                                                  << "Mytimer";
        QTest::newRow("one character") << "/bin/X"
                                       << "X";
    }
    void titleComesFromTheExecutable() {
        QFETCH(QString, path);
        QFETCH(QString, title);
        QCOMPARE(ui::TitleFromExecutable(path), title);
    }

    // Letters, digits and Chinese characters at the end gain an ASCII full stop. A full stop, a
    // parenthesis or a space at the end gains nothing, and an empty text stays empty.
    void errorBoxEndsWithAFullStopOnlyAfterLettersAndSuch_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("letter") << "'abc' is not a valid integer value"
                                << "'abc' is not a valid integer value.";
        QTest::newRow("digit") << "code 5"
                               << "code 5.";
        QTest::newRow("chinese") << "时间到"
                                 << "时间到.";
        QTest::newRow("full stop") << "done."
                                   << "done.";
        QTest::newRow("parenthesis") << "(see above)"
                                     << "(see above)";
        QTest::newRow("space") << "trailing "
                               << "trailing ";
        QTest::newRow("empty") << ""
                               << "";
    }
    void errorBoxEndsWithAFullStopOnlyAfterLettersAndSuch() {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        QCOMPARE(ui::ErrorBoxText(message), shown);
    }

    void guardTurnsErrorsIntoBoxes() {
        bool after = false;
        ui::Guarded([&] {
            throw std::runtime_error("No MCI device open");
            after = true;
        });
        // The exception ends the guarded action where it was thrown, and Guarded itself returns
        // normally with the message already recorded.
        QVERIFY(!after);
        QCOMPARE(boxes_, QStringList{"error: No MCI device open."});

        // From a timer, the box waits until the handler has returned.
        ui::GuardedLater([] { throw std::runtime_error("later"); });
        // Still one box straight after the call: the second is shown only when the event loop
        // runs, which the QTRY_COMPARE below lets it do.
        QCOMPARE(boxes_.size(), 1);
        QTRY_COMPARE(boxes_.size(), 2);
        QCOMPARE(boxes_.last(), QStringLiteral("error: later."));
    }

    void decodesTheEmbeddedPictureAtNaturalSize() {
        const QImage image = ui::DecodeJpeg(DeskPicture());
        QCOMPARE(image.size(), QSize(201, 119));
        QCOMPARE(image.format(), QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                QCOMPARE(qAlpha(image.pixel(x, y)), 255);
        // The Windows build's Qt has no JPEG reader of its own to compare with.
        if (!QImageReader::supportedImageFormats().contains("jpg"))
            QSKIP("this Qt reads no JPEG itself");
        // The same pixels as Qt's own reader gives, in the right order.
        const QImage reference =
            QImage::fromData(DeskPicture(), "JPG").convertToFormat(QImage::Format_RGB32);
        // Checked before the loops, which use the same coordinates in both pictures.
        QCOMPARE(reference.size(), image.size());
        // The largest difference in any one colour channel. Decoders may round differently, so up
        // to 2 is accepted: (100, 50, 20) against (101, 50, 18) gives 2. Swapped red and blue
        // would give far more wherever the two differ clearly.
        int worst = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb a = image.pixel(x, y), b = reference.pixel(x, y);
                worst = std::max({worst, std::abs(qRed(a) - qRed(b)),
                                  std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
            }
        QVERIFY2(worst <= 2, qPrintable(QString::number(worst)));
    }

    // Each row has to end in EInvalidGraphic, whether the fault shows in the first bytes or only
    // after part of the picture. A decoder that filled in missing rows would fail the row cut in
    // half.
    void badPicturesAreReportedNotFatal_data() {
        QTest::addColumn<QByteArray>("data");
        const QByteArray good = DeskPicture();
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("not a jpeg") << QByteArray("GIF89a and some more bytes here");
        QTest::newRow("header only") << good.left(200);
        QTest::newRow("cut in half") << good.left(good.size() / 2);
        QByteArray badMarker = good;
        badMarker[2] = char(0x00); // no marker after the start of image
        QTest::newRow("broken marker") << badMarker;
    }
    void badPicturesAreReportedNotFatal() {
        QFETCH(QByteArray, data);
        QVERIFY_THROWS_EXCEPTION(ui::EInvalidGraphic, ui::DecodeJpeg(data));
    }

    // A header claiming a huge picture is refused before the decoder sets
    // aside memory for it: a progressive picture would otherwise have room
    // for all of its coefficients made at once.
    void aHugePictureIsRefusedFromItsHeader_data() {
        QTest::addColumn<bool>("progressive");
        QTest::newRow("baseline") << false;
        QTest::newRow("progressive") << true;
    }
    // A real 16 by 16 JPEG is written first and only the size in its header is changed, so the
    // size is what the decoder has to object to.
    void aHugePictureIsRefusedFromItsHeader() {
        QFETCH(bool, progressive);
        if (!QImageWriter::supportedImageFormats().contains("jpg"))
            QSKIP("this Qt writes no JPEG itself");
        QImage small(16, 16, QImage::Format_RGB32);
        small.fill(Qt::gray);
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpg");
        writer.setProgressiveScanWrite(progressive);
        QVERIFY(writer.write(small));
        QByteArray data = buffer.data();
        // The frame header: marker, length, precision, then height and width.
        const qsizetype frame = data.indexOf(progressive ? "\xFF\xC2" : "\xFF\xC0");
        // indexOf gives -1 when the marker is not found, and 0 is the place of the start of image
        // marker.
        QVERIFY(frame > 0);
        // Two bytes of marker, two of length and one of precision put the height at offset 5 and
        // the width at 7. Both are stored high byte first, so 00 10 for 16 becomes EA 60.
        for (const qsizetype at : {frame + 5, frame + 7}) {
            data[at] = char(0xEA); // 60000 = 0xEA60
            data[at + 1] = char(0x60);
        }
        // Half a gigabyte more address space than the test already has: a
        // decoder that makes room for the picture first fails for want of it.
        const AddressSpaceLimit limit(512ul << 20);
        QString refusal;
        try {
            ui::DecodeJpeg(data);
        } catch (const ui::EInvalidGraphic& error) {
            refusal = QString::fromUtf8(error.what());
        }
        // The exact text sets this refusal apart from other decoding errors. If nothing was
        // thrown, the text is still empty and the comparison fails.
        QCOMPARE(refusal, QStringLiteral("JPEG error: picture too large"));
    }

    void aBadPictureShowsOneBoxAndDrawsNothing() {
        ui::Picture picture;
        picture.resize(50, 50);
        picture.setJpegData(DeskPicture().left(300));
        picture.show();
        QVERIFY(QTest::qWaitForWindowExposed(&picture));
        picture.repaint();
        QTRY_COMPARE(boxes_.size(), 1);
        QVERIFY2(boxes_[0].startsWith("error: JPEG error"), qPrintable(boxes_[0]));
        // Painting again and then handling events for a while gives a second box the chance to
        // appear, so the count after it shows that the failure is reported once and not at each
        // paint.
        picture.repaint();
        QTest::qWait(50);
        QCOMPARE(boxes_.size(), 1);
        QVERIFY(!picture.isDecoded());
    }

    // A background picture paints its whole box: the picture at the top left,
    // the window colour past it (everywhere when it cannot be decoded), and
    // what lies beneath gets no paint at all.
    void aBackgroundPictureFillsItsBox_data() {
        QTest::addColumn<bool>("decodable");
        QTest::newRow("picture") << true;
        QTest::newRow("bad picture") << false;
    }
    void aBackgroundPictureFillsItsBox() {
        QFETCH(bool, decodable);
        QWidget window;
        window.resize(260, 160);
        QPalette colours = window.palette();
        colours.setColor(QPalette::Window, QColor(10, 200, 30));
        window.setPalette(colours);
        window.setAutoFillBackground(true);
        horavel::test::PaintCounter beneath;
        // Watches the events sent to the window behind the picture, to tell whether it is asked to
        // paint.
        window.installEventFilter(&beneath);
        ui::Picture picture(&window);
        picture.setGeometry(window.rect());
        picture.setJpegData(decodable ? DeskPicture() : DeskPicture().left(300));
        picture.setFillsBox(true);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The box has to arrive within this row, while the recorder is still in place.
        if (!decodable)
            QTRY_COMPARE(boxes_.size(), 1);
        // This has to come before grab(), which renders the window itself and so sends it a paint
        // event.
        QCOMPARE(beneath.paints, 0);
        const QImage shown = window.grab().toImage().convertToFormat(QImage::Format_RGB32);

        const QImage expected = ui::DecodeJpeg(DeskPicture());
        // The picture is 201 by 119, so (200, 118) is its last pixel, (201, 0) the first column to
        // its right and (0, 119) the first row below it. (259, 159) is the far corner of the 260
        // by 160 window.
        for (const QPoint& at :
             {QPoint(0, 0), QPoint(200, 118), QPoint(201, 0), QPoint(0, 119), QPoint(259, 159)}) {
            const bool inPicture = decodable && expected.rect().contains(at);
            const QRgb want = inPicture ? expected.pixel(at) : QColor(10, 200, 30).rgb();
            QCOMPARE(QColor(shown.pixel(at)), QColor(want));
        }
    }

    void enablingARunningTimerKeepsItsBeat() {
        ui::Timer timer(1000, false);
        QVERIFY(!timer.isEnabled());
        QCOMPARE(timer.remainingTime(), -1);
        timer.setEnabled(true);
        QTest::qWait(300);
        timer.setEnabled(true);
        // About 700 ms should be left after waiting 300 of 1000. Had the second setEnabled(true)
        // restarted the timer, it would be close to 1000, so 900 separates the two cases.
        QVERIFY2(timer.remainingTime() < 900, qPrintable(QString::number(timer.remainingTime())));
        timer.setEnabled(false);
        QVERIFY(!timer.isEnabled());
    }
};

// Supplies main() and creates the QApplication that initTestCase() fetches through
// QCoreApplication::instance().
QTEST_MAIN(UiPiecesTest)
#include "ui_pieces_test.moc"
