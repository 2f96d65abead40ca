// SPDX-FileCopyrightText: 2026 Horavel maintainers
// SPDX-License-Identifier: MIT
// What both programs' main windows have in common: the title task switchers
// show, the name a screen reader announces, the plain face, the buttons'
// colour wherever the picture does not reach, and a close handler that runs
// whenever the window closes. The pieces a window's layout is made of are
// declared here for the windows' own headers.
#pragma once

#include <QWidget>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;

namespace horavel::ui {

class Picture;
class SpinButton;
class Timer;

class Form : public QWidget {
    Q_OBJECT
public:
    explicit Form(Qt::WindowFlags flags, QWidget* parent = nullptr);

    // Runs inside Guarded each time the window closes, by Exit or any close
    // request; the window closes even when it fails.
    virtual void FormClose(QObject* Sender) = 0;

protected:
    void closeEvent(QCloseEvent* event) override;
};

} // namespace horavel::ui
