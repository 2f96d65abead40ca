// SPDX-FileCopyrightText: 2026 Horavel maintainers
// SPDX-License-Identifier: MIT
// horavel_desk's window: a small always-on-top timer that is dragged around
// by its picture and driven from its context menu.
#pragma once

#include "digits.h"
#include "form.h"
#include "media_player.h"
#include "timer_core.h"

#include <QPoint>
#include <memory>

class TForm1 : public horavel::ui::Form {
    Q_OBJECT
public:
    // Builds the window from its layout and runs FormCreate; the player is
    // the real one unless a test hands in its own.
    explicit TForm1(std::unique_ptr<horavel::MediaPlayer> player = nullptr,
                    QWidget* parent = nullptr);
    ~TForm1() override;

    horavel::ui::Picture* Image1;                       // background picture; drag moves window
    QLabel* Label1;                                     // 秒 seconds, units digit (rightmost)
    horavel::ui::Timer* Timer1;                         // one-second tick counting down
    horavel::ui::Timer* Timer2;                         // cue timer: reminder, chimes, 时间到
    QMenu* PopupMenu1;                                  // the right-click menu
    QAction* N1;                                        // 开始计时 start timing (Ctrl+P)
    QAction* N2;                                        // 停止计时 stop timing (Ctrl+S)
    QAction* N3;                                        // separator
    QLineEdit* Edit1;                                   // 秒 seconds field
    QAction* N4;                                        // 时间设置 time setting (Ctrl+C)
    QLabel* Label2;                                     // 秒 seconds, tens digit
    QLabel* Label3;                                     // 分 minutes, units digit
    QLabel* Label5;                                     // 时 hours, units digit
    QLabel* Label6;                                     // 时 hours, tens digit (leftmost)
    QLabel* Label4;                                     // 分 minutes, tens digit
    horavel::ui::SpinButton* UpDown1;                   // 秒 seconds spin button, 0 to 59
    QLineEdit* Edit2;                                   // 分 minutes field
    QLineEdit* Edit3;                                   // 时 hours field
    horavel::ui::SpinButton* UpDown2;                   // 分 minutes spin button, 0 to 59
    horavel::ui::SpinButton* UpDown3;                   // 时 hours spin button, 0 to 24
    QAction* N5;                                        // separator
    QAction* N6;                                        // 退出 exit
    QAction* C1;                                        // 提醒设置 reminder setting
    QLineEdit* Edit4;                                   // reminder threshold field, seconds left
    horavel::ui::SpinButton* UpDown4;                   // reminder spin button, 0 to 600
    std::unique_ptr<horavel::MediaPlayer> MediaPlayer1; // reminder sound and chimes player
    horavel::ui::Picture* Image2;                       // 时间到 banner; a click is 帮助 help
    QAction* N7;                                        // separator
    QAction* N8;                                        // 帮助 help: the contact message

    // The six digits the count is rendered into, and the count itself.
    horavel::ui::DigitDisplay Digits;
    horavel::TimerCore Core{Digits};

    void Timer1Timer(QObject* Sender); // the tick: one second less, digits redrawn
    void Timer2Timer(QObject* Sender); // the cues: reminder, chimes, and at zero the run's end
    void FormCreate(QObject* Sender);  // opens the reminder sound and shows the fields' time
    void N1Click(QObject* Sender);     // 开始计时 start: counts down from the fields
    void N2Click(QObject* Sender);     // 停止计时 stop: both timers off, the sound stopped
    void N4Click(QObject* Sender);     // 时间设置 time setting: toggles the three spin buttons
    void FormClose(QObject* Sender) override; // the window closes; nothing is saved
    void N6Click(QObject* Sender);            // 退出 exit: closes the window
    void Image1MouseDown(QObject* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift,
                         int X, int Y); // a left press on the picture starts moving the window
    void C1Click(QObject* Sender);      // 提醒设置 reminder setting: toggles the reminder field
    void N8Click(QObject* Sender);      // 帮助 help, also from the banner: the contact message

    // Where the window first opens: centred on the rectangle spanning all
    // monitors, never above or left of it.
    static QPoint CentredPlace(const QRect& desktop, const QSize& window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildLayout();
    void buildMenu();
    // The cue event to come finds `count`: if it plays a sound, the player
    // makes ready for it now, so that it is heard on its beat.
    void PrepareCue(int count);

    // Moving the window by hand when no window manager takes the move.
    bool dragging_ = false;
    QPoint dragPressGlobal_;
    QPoint dragWindowStart_;
    QPoint lastPressGlobal_;
};
