// SPDX-FileCopyrightText: 2026 Horavel maintainers
// SPDX-License-Identifier: MIT
// The icon as a desktop's icon theme gets it: every bitmap is the size its
// name says, a clock face on a tile with transparent corners, and the
// scalable icon is the same drawing.
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QtTest>

#include <cstdlib>

namespace {

QString IconPath(const QString& name) {
    return QStringLiteral(HORAVEL_ICONS_DIR "/") + name;
}

struct Difference {
    double mean;     // mean channel difference, 0 to 255
    double farShare; // share of pixels with a channel more than 64 apart
};

Difference Compare(const QImage& a, const QImage& b) {
    const QImage x = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    double sum = 0;
    long far = 0;
    for (int row = 0; row < x.height(); ++row)
        for (int col = 0; col < x.width(); ++col) {
            const QRgb p = x.pixel(col, row), q = y.pixel(col, row);
            const int d[] = {std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                             std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))};
            sum += d[0] + d[1] + d[2] + d[3];
            far += (d[0] > 64 || d[1] > 64 || d[2] > 64 || d[3] > 64) ? 1 : 0;
        }
    const double pixels = static_cast<double>(x.width()) * x.height();
    return {sum / (4 * pixels), far / pixels};
}

} // namespace

class IconsTest : public QObject {
    Q_OBJECT

private slots:
    void bitmapsAreTheirSize_data() {
        QTest::addColumn<int>("size");
        for (int size : {16, 22, 24, 32, 48, 64, 96, 128, 256})
            QTest::addRow("%d", size) << size;
    }
    void bitmapsAreTheirSize() {
        QFETCH(int, size);
        const QImage icon(IconPath(QStringLiteral("horavel_%1.png").arg(size)));
        QVERIFY(!icon.isNull());
        QCOMPARE(icon.size(), QSize(size, size));
        QVERIFY(icon.hasAlphaChannel());
        const int last = size - 1;
        for (const QPoint corner :
             {QPoint(0, 0), QPoint(last, 0), QPoint(0, last), QPoint(last, last)})
            QCOMPARE(qAlpha(icon.pixel(corner)), 0);
        // The face is white and opaque between the centre and half past seven,
        // where no hand, tick or numeral lies.
        const int off = size * 11 / 100;
        const QRgb face = icon.pixel(size / 2 - 1 - off, size / 2 + off);
        QCOMPARE(qAlpha(face), 255);
        QVERIFY2(qRed(face) > 200 && qGreen(face) > 200 && qBlue(face) > 200,
                 qPrintable(QColor(face).name()));
    }

    void scalableIconIsTheSameDrawing_data() {
        QTest::addColumn<int>("size");
        QTest::newRow("256") << 256;
        QTest::newRow("128") << 128;
    }
    void scalableIconIsTheSameDrawing() {
        QFETCH(int, size);
        QSvgRenderer svg(IconPath(QStringLiteral("horavel.svg")));
        QVERIFY(svg.isValid());
        QCOMPARE(svg.defaultSize(), QSize(256, 256));
        QImage drawn(size, size, QImage::Format_ARGB32_Premultiplied);
        drawn.fill(Qt::transparent);
        {
            QPainter painter(&drawn);
            svg.render(&painter);
        }
        const QImage bitmap(IconPath(QStringLiteral("horavel_%1.png").arg(size)));
        QCOMPARE(bitmap.size(), drawn.size());
        const Difference difference = Compare(drawn, bitmap);
        qInfo("mean channel difference %.2f, %.2f%% of pixels far apart", difference.mean,
              100 * difference.farShare);
        QVERIFY(difference.mean < 4.0);
        QVERIFY(difference.farShare < 0.03);
    }
};

QTEST_GUILESS_MAIN(IconsTest)
#include "icons_test.moc"
