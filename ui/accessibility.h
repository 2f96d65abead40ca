// SPDX-FileCopyrightText: 2026 Horavel maintainers
// SPDX-License-Identifier: MIT
// How the programs' own pieces present themselves to screen readers (AT-SPI
// on Linux), beyond the names and descriptions every widget carries.
#pragma once

#include <span>

class QLineEdit;
class QWidget;

namespace horavel::ui {

// Registers the factory that gives spin buttons, notifications, read-only
// fields and children read in order their accessible interfaces, once for
// the process (InitApplication does); safe to call again.
void InstallAccessibleFactory();

// Exposes widget as a notification: a screen reader speaks its accessible
// name each time it becomes visible.
void ExposeAsNotification(QWidget* widget);

// Makes field read-only, and says so to screen readers: read-only text, not
// editable text, which takes no typing from assistive technology either.
void MakeReadOnly(QLineEdit* field);

// A screen reader meets a widget's children in the order of its children
// list, which is also the order they are drawn in. The widgets in order, all
// children of one parent, take the places that they hold among the parent's
// accessible children in this order instead; the drawing order stays.
void ReadInOrder(std::span<QWidget* const> order);

} // namespace horavel::ui
