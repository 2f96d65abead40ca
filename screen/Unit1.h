// SPDX-FileCopyrightText: 2026 Horavel maintainers
// SPDX-License-Identifier: MIT
// horavel_screen's window: a borderless countdown that fills the screen for a
// projector and is driven from its context menu.
#pragma once

#include "digits.h"
#include "form.h"
#include "timer_core.h"

#include <QRect>

class TForm1 : public horavel::ui::Form {
    Q_OBJECT
public:
    // Builds the window from its layout and runs FormCreate.
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    horavel::ui::Picture* Image1;     // background picture, filling the window
    QLabel* Label1;                   // 秒 seconds, units digit (rightmost)
    QLabel* Label2;                   // 秒 seconds, tens digit
    QLabel* Label3;                   // 分钟 minutes, units digit
    QLabel* Label4;                   // 分钟 minutes, tens digit
    QLabel* Label5;                   // 小时 hours, units digit
    QLabel* Label6;                   // 小时 hours, tens digit (leftmost)
    QLabel* Label7;                   // 右键菜单开始 hint: start from the right-click menu
    QLineEdit* Edit1;                 // 秒 seconds field
    QLineEdit* Edit2;                 // 分钟 minutes field
    QLineEdit* Edit3;                 // 小时 hours field
    horavel::ui::SpinButton* UpDown1; // 秒 seconds spin button, 0 to 59
    horavel::ui::SpinButton* UpDown2; // 分钟 minutes spin button, 0 to 59
    horavel::ui::SpinButton* UpDown3; // 小时 hours spin button, 0 to 24
    horavel::ui::Timer* Timer1;       // one-second tick counting down
    horavel::ui::Timer* Timer2;       // 250 ms watcher: ends the run at zero
    QMenu* PopupMenu1;                // the right-click menu
    QAction* N1;                      // 开始计时 start timing (Ctrl+P)
    QAction* N2;                      // 停止计时 stop timing (Ctrl+S)
    QAction* N3;                      // separator
    QAction* N4;                      // 定制 customise (Ctrl+C)
    QAction* N5;                      // separator
    QAction* X1;                      // 退出 exit

    // The six digits the count is rendered into, and the count itself.
    horavel::ui::DigitDisplay Digits;
    horavel::TimerCore Core{Digits};

    void FormCreate(QObject* Sender);  // shows the fields' time
    void Timer1Timer(QObject* Sender); // the tick: one second less, digits redrawn
    void Timer2Timer(QObject* Sender); // the watcher: turns the tick off at zero
    void N1Click(QObject* Sender);     // 开始计时 start: counts down from the fields as typed
    void N2Click(QObject* Sender);     // 停止计时 stop: the tick off, the digits kept
    void N4Click(QObject* Sender);     // 定制 customise: the contact message
    void X1Click(QObject* Sender);     // 退出 exit: closes the window
    void FormClose(QObject* Sender) override; // the window closes: the tick off, nothing saved

    // The window's place and size when it is not maximised.
    static constexpr QRect kNormalBounds{139, 153, 1021, 724};

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildLayout();
    void buildMenu();
    void fillScreenUnlessMaximised();

    bool firstExposeSeen_ = false;
};
