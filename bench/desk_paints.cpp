// SPDX-FileCopyrightText: 2026 Horavel maintainers
// SPDX-License-Identifier: MIT
// Work per tick in horavel_desk's window: see paint_count.h. The sound
// player is a silent stand-in; the desk's cue timer fires once a second.
//
//   desk_paints [--seconds N]     (60 by default)
#include "Unit1.h"
#include "application.h"
#include "horavel_build.h"
#include "paint_count.h"
#include "picture.h"
#include "silent_player.h"
#include "spin_button.h"
#include "timer.h"

#include <QLineEdit>
#include <cstring>

int main(int argc, char* argv[]) {
    int seconds = 60;
    if (argc == 3 && !std::strcmp(argv[1], "--seconds"))
        seconds = std::atoi(argv[2]);
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    horavel::ui::InitApplication(app, QStringLiteral(HORAVEL_DESK_VERSION),
                                 QStringLiteral("io.horavel.Desk"));

    TForm1 form(std::make_unique<horavel::test::SilentPlayer>());
    bench::FormView view;
    // Left to right: tens and units of hours, minutes, seconds.
    view.digits = {form.Label6, form.Label5, form.Label4, form.Label3, form.Label2, form.Label1};
    view.names = {{&form, "TForm1"},         {form.Image1, "Image1"},   {form.Image2, "Image2"},
                  {form.Edit1, "Edit1"},     {form.Edit2, "Edit2"},     {form.Edit3, "Edit3"},
                  {form.Edit4, "Edit4"},     {form.UpDown1, "UpDown1"}, {form.UpDown2, "UpDown2"},
                  {form.UpDown3, "UpDown3"}, {form.UpDown4, "UpDown4"}};
    return bench::CountPaints(form, view, seconds, 1, "horavel_desk");
}
