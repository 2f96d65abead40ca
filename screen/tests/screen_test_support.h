// SPDX-FileCopyrightText: 2026 Horavel maintainers
// SPDX-License-Identifier: MIT
// What the screen window's test suites share: reading the six digits and
// showing the window as the user finds it.
#pragma once

#include "Unit1.h"

#include <QApplication>
#include <QLabel>
#include <QString>
#include <QTest>

namespace screen_test {

// The digits as they read on the screen, left to right.
inline QString Digits(const TForm1& form) {
    return form.Label6->text() + form.Label5->text() + form.Label4->text() + form.Label3->text() +
           form.Label2->text() + form.Label1->text();
}

// Shows the window and makes it the active one, as the user would find it.
inline bool ShowActive(TForm1& form) {
    form.show();
    form.activateWindow();
    return QTest::qWaitFor([&] { return form.isActiveWindow(); }, 5000);
}

} // namespace screen_test
