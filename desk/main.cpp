// SPDX-FileCopyrightText: 2026 Horavel maintainers
// SPDX-License-Identifier: MIT
#include "Unit1.h"
#include "application.h"
#include "horavel_build.h"
#include "platform_choice.h"
#include "standard_streams.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    horavel::ui::OpenClosedStandardStreams();
    // Staying on top needs X11; on a Wayland session the desk goes through XWayland.
    horavel::ui::PreferX11OnWayland();
    QApplication app(argc, argv);
    horavel::ui::InitApplication(app, QStringLiteral(HORAVEL_DESK_VERSION),
                                 QStringLiteral("io.horavel.Desk"));

    TForm1 Form1;
    Form1.show();
    // Without a window manager nobody gives the new window the keyboard, and
    // its shortcuts would stay deaf until the first click.
    Form1.activateWindow();
    app.exec();
    return 0;
}
