// SPDX-FileCopyrightText: 2026 Horavel maintainers
// SPDX-License-Identifier: MIT
// A 10 MB paste into a setting field, then Start: the field keeps every
// character, and the error box names the text by its start, its end and its
// length, so that the box is one a reader can take in and opening it costs
// what any other box does.
#include "Unit1.h"
#include "application.h"
#include "horavel_build.h"
#include "screen_test_support.h"
#include "timer.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <sys/resource.h>

using namespace screen_test;

namespace {

// The process's peak resident memory so far, in KiB.
long PeakKib() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

class LongPasteTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        horavel::ui::InitApplication(*qApp, QStringLiteral(HORAVEL_SCREEN_VERSION),
                                     QStringLiteral("io.horavel.Screen"));
    }
    void startWithAHugePasteShowsItShortened();
};

void LongPasteTest::startWithAHugePasteShowsItShortened() {
    TForm1 form;
    QVERIFY(ShowActive(form));
    const QString pasted = QString(10 * 1024 * 1024, QLatin1Char('7')) + QLatin1Char('x');
    QGuiApplication::clipboard()->setText(pasted);
    form.Edit2->setFocus(Qt::TabFocusReason);
    QTest::keyClick(form.Edit2, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(form.Edit2->text().size(), pasted.size());
    QGuiApplication::clipboard()->clear();
    // The field drawn with its new text, which costs what it costs, before
    // the measure starts.
    form.Edit2->repaint();

    // The real box, read and closed as soon as it is up.
    QString shown;
    qint64 shownAfterMs = -1;
    QElapsedTimer sincePress;
    QTimer poll;
    connect(&poll, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            shownAfterMs = sincePress.elapsed();
            shown = box->text();
            box->done(QMessageBox::Ok);
        }
    });
    poll.start(5);
    const long peakBefore = PeakKib();
    sincePress.start();
    QTest::keyClick(form.Edit2, Qt::Key_P, Qt::ControlModifier);
    QTRY_VERIFY_WITH_TIMEOUT(shownAfterMs >= 0, 120000);
    const long addedKib = PeakKib() - peakBefore;
    qInfo("the box up %lld ms after Ctrl+P, the peak memory %ld KiB higher", shownAfterMs,
          addedKib);

    const QString sevens(40, QLatin1Char('7'));
    QCOMPARE(shown, QStringLiteral("'%1 ... [10485761 characters] ... %2x' is not a valid "
                                   "integer value.")
                        .arg(sevens, sevens.left(39)));
    QCOMPARE(form.Edit2->text(), pasted);
    QVERIFY(!form.Timer1->isEnabled());
    // Generous: laying out the whole text took a hundred megabytes more.
    QVERIFY2(addedKib < 48 * 1024, qPrintable(QString::number(addedKib)));
}

QTEST_MAIN(LongPasteTest)
#include "long_paste_test.moc"
