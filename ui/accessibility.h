// How the programs' own pieces present themselves to screen readers (AT-SPI
// on Linux), beyond the names and descriptions every widget carries.
#pragma once

class QWidget;

namespace horavel::ui {

// Registers the factory that gives spin buttons and notifications their
// accessible interfaces. Safe to call again; the pieces that need it do.
void InstallAccessibleFactory();

// Exposes widget as a notification: a screen reader speaks its accessible
// name each time it becomes visible.
void ExposeAsNotification(QWidget* widget);

} // namespace horavel::ui
