// Application start-up shared by both programs: the title every box carries
// and the main icon.
#pragma once

#include <QString>

class QApplication;

namespace horavel::ui {

// The executable's file name without its directory, cut at its first ".",
// with every character after the first lower-cased.
QString TitleFromExecutable(const QString& path);

// The program's title, set by InitApplication.
QString ProgramTitle();

// Sets the title, the icon (once the first window has been drawn) and the
// metadata: the version, the maker and the desktop entry the windows belong to. Qt's own texts (the
// fields' editing menu, the boxes' buttons) are Simplified Chinese, whatever the user's locale. The
// caret stops blinking after a while without input.
void InitApplication(QApplication& app, const QString& version,
                     const QString& desktopEntry = QString());

} // namespace horavel::ui
