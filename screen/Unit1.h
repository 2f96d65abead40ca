// horavel_screen's window: a borderless countdown that fills the screen for a
// projector and is driven from its context menu.
#pragma once

#include "timer_core.h"

#include <QRect>
#include <QWidget>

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
    // Builds the window from its layout and runs FormCreate.
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    horavel::ui::Picture* Image1;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    QLabel* Label5;
    QLabel* Label6;
    QLabel* Label7;
    QLineEdit* Edit1;
    QLineEdit* Edit2;
    QLineEdit* Edit3;
    horavel::ui::SpinButton* UpDown1;
    horavel::ui::SpinButton* UpDown2;
    horavel::ui::SpinButton* UpDown3;
    horavel::ui::Timer* Timer1;
    horavel::ui::Timer* Timer2;
    QMenu* PopupMenu1;
    QAction* N1;
    QAction* N2;
    QAction* N3;
    QAction* N4;
    QAction* N5;
    QAction* X1;

    // The count of seconds left and its rendering into the six digits.
    horavel::TimerCore Core;

    void FormCreate(QObject* Sender);
    void Timer1Timer(QObject* Sender);
    void Timer2Timer(QObject* Sender);
    void N1Click(QObject* Sender);
    void N2Click(QObject* Sender);
    void N4Click(QObject* Sender);
    void X1Click(QObject* Sender);
    void FormClose(QObject* Sender);

    // The window's place and size when it is not maximised.
    static constexpr QRect NormalBounds{139, 153, 1021, 724};

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildLayout();
    void buildMenu();
    void showDigit(int slot, char digit);
    void fillScreenUnlessMaximised();

    bool firstExposeSeen_ = false;
};
