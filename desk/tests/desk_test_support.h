// SPDX-FileCopyrightText: 2026 Horavel maintainers
// SPDX-License-Identifier: MIT
// What the desk window's suites share: the six digits as they read on the
// window ("00 01 05").
#pragma once

#include "Unit1.h"

#include <QLabel>
#include <QString>

namespace desk_test {

inline QString Digits(const TForm1& form) {
    return form.Label6->text() + form.Label5->text() + " " + form.Label4->text() +
           form.Label3->text() + " " + form.Label2->text() + form.Label1->text();
}

} // namespace desk_test
