// The shared window pieces on their own: the program title, the error box
// text, the guard, the JPEG decoder with bad input, and the timer's beat.
#include "application.h"
#include "guard.h"
#include "jpeg_decoder.h"
#include "message_box.h"
#include "picture.h"
#include "timer.h"

#include <QFile>
#include <QtTest>
#include <stdexcept>

namespace ui = horavel::ui;

namespace {
QByteArray DeskPicture() {
    QFile file(QStringLiteral(":/horavel/desk_background.jpg"));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("the desk picture is not embedded");
    return file.readAll();
}
} // namespace

class UiPiecesTest : public QObject {
    Q_OBJECT

private:
    QStringList boxes_;

private slots:
    void init() {
        boxes_.clear();
        ui::SetMessagePresenter([this](ui::MessageKind kind, const QString&, const QString& text) {
            boxes_ << (kind == ui::MessageKind::Error ? "error: " : "plain: ") + text;
        });
    }
    void cleanup() { ui::SetMessagePresenter({}); }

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
        QVERIFY(!after);
        QCOMPARE(boxes_, QStringList{"error: No MCI device open."});

        // From a timer, the box waits until the handler has returned.
        ui::GuardedLater([] { throw std::runtime_error("later"); });
        QCOMPARE(boxes_.size(), 1);
        QTRY_COMPARE(boxes_.size(), 2);
        QCOMPARE(boxes_.last(), QStringLiteral("error: later."));
    }

    void decodesTheEmbeddedPictureAtNaturalSize() {
        const QImage image = ui::DecodeJpeg(DeskPicture());
        QCOMPARE(image.size(), QSize(201, 119));
        QVERIFY(!image.hasAlphaChannel());
    }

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

    void aBadPictureShowsOneBoxAndDrawsNothing() {
        ui::Picture picture;
        picture.resize(50, 50);
        picture.setJpegData(DeskPicture().left(300));
        picture.show();
        QVERIFY(QTest::qWaitForWindowExposed(&picture));
        picture.repaint();
        QTRY_COMPARE(boxes_.size(), 1);
        QVERIFY2(boxes_[0].startsWith("error: JPEG error"), qPrintable(boxes_[0]));
        picture.repaint();
        QTest::qWait(50);
        QCOMPARE(boxes_.size(), 1);
        QVERIFY(!picture.isDecoded());
    }

    void enablingARunningTimerKeepsItsBeat() {
        ui::Timer timer(1000, false);
        QVERIFY(!timer.isEnabled());
        QCOMPARE(timer.remainingTime(), -1);
        timer.setEnabled(true);
        QTest::qWait(300);
        timer.setEnabled(true);
        QVERIFY2(timer.remainingTime() < 900, qPrintable(QString::number(timer.remainingTime())));
        timer.setEnabled(false);
        QVERIFY(!timer.isEnabled());
    }
};

QTEST_MAIN(UiPiecesTest)
#include "ui_pieces_test.moc"
