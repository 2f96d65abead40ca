// SPDX-FileCopyrightText: 2026 Horavel maintainers
// SPDX-License-Identifier: MIT
// Application start-up shared by both programs: the title every box carries,
// the main icon, the metadata, Qt's own texts in Chinese and the caret's rest.
#pragma once

#include <QString>

class QApplication;

namespace horavel::ui {

// The executable's file name without its directory, cut at its first ".",
// with every character after the first lower-cased.
QString TitleFromExecutable(const QString& path);

// The program's title, set by InitApplication.
QString ProgramTitle();

// Everything the process sets up once, before the first window: the title,
// the icon (once the first window has been drawn) and the metadata: the
// version, the maker and the desktop entry the windows belong to. Loads Qt's
// own texts (the fields' editing menu, the boxes' buttons) in Simplified
// Chinese, whatever the user's locale, lets the caret stop blinking after a
// while without input, has Qt thicken the Hei digits at every size, and
// installs the pieces' accessible interfaces.
void InitApplication(QApplication& app, const QString& version,
                     const QString& desktopEntry = QString());

} // namespace horavel::ui
