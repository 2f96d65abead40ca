// horavel_desk's window: a small always-on-top timer that is dragged around
// by its picture and driven from its context menu.
#pragma once

#include "media_player.h"
#include "timer_core.h"

#include <QPoint>
#include <QWidget>
#include <memory>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;

namespace horavel::ui {
class Picture;
class SpinButton;
class Timer;
} // namespace horavel::ui

class TForm1 : public QWidget {
    Q_OBJECT
public:
    // Builds the window from its layout and runs FormCreate; the player is
    // the real one unless a test hands in its own.
    explicit TForm1(std::unique_ptr<horavel::MediaPlayer> player = nullptr,
                    QWidget* parent = nullptr);
    ~TForm1() override;

    horavel::ui::Picture* Image1;
    QLabel* Label1;
    horavel::ui::Timer* Timer1;
    horavel::ui::Timer* Timer2;
    QMenu* PopupMenu1;
    QAction* N1;
    QAction* N2;
    QAction* N3;
    QLineEdit* Edit1;
    QAction* N4;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label5;
    QLabel* Label6;
    QLabel* Label4;
    horavel::ui::SpinButton* UpDown1;
    QLineEdit* Edit2;
    QLineEdit* Edit3;
    horavel::ui::SpinButton* UpDown2;
    horavel::ui::SpinButton* UpDown3;
    QAction* N5;
    QAction* N6;
    QAction* C1;
    QLineEdit* Edit4;
    horavel::ui::SpinButton* UpDown4;
    std::unique_ptr<horavel::MediaPlayer> MediaPlayer1;
    horavel::ui::Picture* Image2;
    QAction* N7;
    QAction* N8;

    // The count of seconds left and its rendering into the six digits.
    horavel::TimerCore Core;

    void Timer1Timer(QObject* Sender);
    void Timer2Timer(QObject* Sender);
    void FormCreate(QObject* Sender);
    void N1Click(QObject* Sender);
    void N2Click(QObject* Sender);
    void N4Click(QObject* Sender);
    void FormClose(QObject* Sender);
    void N6Click(QObject* Sender);
    void Image1MouseDown(QObject* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift,
                         int X, int Y);
    void C1Click(QObject* Sender);
    void N8Click(QObject* Sender);

    // Where the window first opens: centred on the rectangle spanning all
    // monitors, never above or left of it.
    static QPoint CentredPlace(const QRect& desktop, const QSize& window);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildLayout();
    void buildMenu();
    void showDigit(int slot, char digit);

    // Moving the window by hand when no window manager takes the move.
    bool dragging_ = false;
    QPoint dragPressGlobal_;
    QPoint dragWindowStart_;
    QPoint lastPressGlobal_;
};
