// SPDX-FileCopyrightText: 2026 Horavel maintainers
// SPDX-License-Identifier: MIT
#include "Unit1.h"
#include "application.h"
#include "horavel_build.h"
#include "standard_streams.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    horavel::ui::OpenClosedStandardStreams();
    QApplication app(argc, argv);
    horavel::ui::InitApplication(app, QStringLiteral(HORAVEL_SCREEN_VERSION),
                                 QStringLiteral("io.horavel.Screen"));

    TForm1 Form1;
    Form1.showMaximized();
    // Without a window manager nobody gives the new window the keyboard, and
    // its shortcuts would stay deaf until the first click.
    Form1.activateWindow();
    app.exec();
    return 0;
}
