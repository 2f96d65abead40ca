// SPDX-FileCopyrightText: 2026 Horavel maintainers
// SPDX-License-Identifier: MIT
#include "form.h"

#include "application.h"
#include "fonts.h"
#include "guard.h"

#include <QCloseEvent>

namespace horavel::ui {

// Sets up what the main windows share and, on closing, runs the derived window's FormClose before
// accepting the event.
Form::Form(Qt::WindowFlags flags, QWidget* parent) : QWidget(parent, Qt::Window | flags) {
    setWindowTitle(ProgramTitle());
    setAccessibleName(QStringLiteral("剩余时间"));
    setFont(PlainFont(11));
    QPalette colours = palette();
    // Automatic filling paints with the Window role, so the button colour is copied into it.
    colours.setColor(QPalette::Window, colours.color(QPalette::Button));
    setPalette(colours);
    setAutoFillBackground(true);
}

void Form::closeEvent(QCloseEvent* event) {
    // Guarded swallows whatever FormClose throws, so the accept below is reached every time.
    Guarded([this] { FormClose(this); });
    event->accept();
}

} // namespace horavel::ui
