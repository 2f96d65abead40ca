// SPDX-FileCopyrightText: 2026 Horavel maintainers
// SPDX-License-Identifier: MIT
#include "Unit1.h"

#include "accessibility.h"
#include "contact.h"
#include "context_menu.h"
#include "digits.h"
#include "fields.h"
#include "guard.h"
#include "message_box.h"
#include "picture.h"
#include "spin_button.h"
#include "timer.h"

#include <QAction>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QWindow>
#include <algorithm>
#include <exception>
#include <tuple>
#include <utility>

using horavel::ParseInteger;
using horavel::TotalSeconds;
using horavel::ui::Text;
namespace ui = horavel::ui;

namespace {

constexpr char ReminderSound[] = "WAV/Sound.mp3";
constexpr char Chime[] = "WAV/Ding.wav";

// The counts the cue event chimes at: the last five seconds.
bool ChimesAt(int count) {
    return count > 0 && count < 6;
}

QLineEdit* CreateTimeField(QWidget* parent, const QRect& geometry, const QString& text) {
    QLineEdit* field = ui::CreateSettingField(parent, geometry, text, 11);
    ui::MakeReadOnly(field);
    field->setFocusPolicy(Qt::ClickFocus);
    return field;
}

// The spin buttons wait to be asked for.
ui::SpinButton* CreateSpin(QLineEdit* field, const QRect& geometry, int maximum, int position) {
    ui::SpinButton* spin = ui::CreateSpinFor(field, geometry, maximum, position);
    spin->setVisible(false);
    return spin;
}

} // namespace

TForm1::TForm1(std::unique_ptr<horavel::MediaPlayer> player, QWidget* parent)
    : Form(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint, parent),
      MediaPlayer1(player ? std::move(player) : horavel::CreateSdlMediaPlayer()) {
    // An Open the player could not answer in time fails later, from its
    // own thread; the error box says so as it would have at the Open.
    MediaPlayer1->OnLateFailure = [](const std::string& message) {
        ui::ShowErrorBoxLater(QString::fromStdString(message));
    };
    buildLayout();
    buildMenu();

    const QRect desktop = QGuiApplication::primaryScreen()
                              ? QGuiApplication::primaryScreen()->virtualGeometry()
                              : QRect(0, 0, 0, 0);
    move(CentredPlace(desktop, size()));

    ui::Guarded([this] { FormCreate(this); });
}

TForm1::~TForm1() = default;

void TForm1::buildLayout() {
    setFixedSize(202, 120);
    setFocusPolicy(Qt::StrongFocus);

    Image1 = new ui::Picture(this);
    Image1->setGeometry(0, 0, 202, 120);
    Image1->setJpegFile(QStringLiteral(":/horavel/desk_background.jpg"));
    Image1->setFillsBox(true);
    Image1->setAccessibleName(QStringLiteral("倒计时背景"));
    Image1->installEventFilter(this);
    connect(Image1, &ui::Picture::mouseDown, this,
            [this](Qt::MouseButton button, Qt::KeyboardModifiers shift, QPoint at) {
                ui::Guarded([&] { Image1MouseDown(Image1, button, shift, at.x(), at.y()); });
            });

    // Digits left to right: tens and units of hours, minutes, seconds.
    Label6 = ui::CreateDigitLabel(this, QRect(10, 51, 25, 25), 21);
    Label5 = ui::CreateDigitLabel(this, QRect(36, 51, 25, 25), 21);
    Label4 = ui::CreateDigitLabel(this, QRect(73, 51, 25, 25), 21);
    Label3 = ui::CreateDigitLabel(this, QRect(100, 51, 25, 25), 21);
    Label2 = ui::CreateDigitLabel(this, QRect(137, 51, 25, 25), 21);
    Label1 = ui::CreateDigitLabel(this, QRect(164, 51, 25, 25), 21);
    Digits.Attach(this, {Label6, Label5, Label4, Label3, Label2, Label1});

    Image2 = new ui::Picture(this);
    Image2->setGeometry(41, 85, 131, 26);
    Image2->setJpegFile(QStringLiteral(":/horavel/desk_banner.jpg"));
    Image2->setCursor(Qt::PointingHandCursor);
    Image2->setAccessibleName(QStringLiteral("时间到"));
    // A screen reader says "时间到" when the banner appears at the end of a run.
    ui::ExposeAsNotification(Image2);
    Image2->setVisible(false);
    ui::Bind(Image2, &ui::Picture::clicked, this, &TForm1::N8Click);

    Edit3 = CreateTimeField(this, QRect(26, 9, 20, 11), QStringLiteral("0"));
    Edit2 = CreateTimeField(this, QRect(84, 9, 20, 11), QStringLiteral("1"));
    Edit1 = CreateTimeField(this, QRect(141, 9, 20, 11), QStringLiteral("5"));
    UpDown3 = CreateSpin(Edit3, QRect(46, 9, 16, 11), 24, 0);
    UpDown2 = CreateSpin(Edit2, QRect(104, 9, 16, 11), 59, 1);
    UpDown1 = CreateSpin(Edit1, QRect(161, 9, 16, 11), 59, 5);
    ui::NameTimeFields({Edit3, Edit2, Edit1}, {UpDown3, UpDown2, UpDown1});

    Edit4 = new QLineEdit(QStringLiteral("60"), this);
    Edit4->setGeometry(80, 88, 33, 21);
    ui::MakeReadOnly(Edit4);
    Edit4->setFocusPolicy(Qt::StrongFocus);
    Edit4->setVisible(false);
    UpDown4 = CreateSpin(Edit4, QRect(113, 88, 16, 21), 600, 60);
    Edit4->setAccessibleName(QStringLiteral("提醒时间（秒）"));
    UpDown4->setAccessibleName(QStringLiteral("调整提醒时间"));

    Timer1 = new ui::Timer(1000, false, this);
    Timer2 = new ui::Timer(1000, false, this);
    // Both beats have the same period and the tick timer is enabled first;
    // Qt fires due timers in the order they were started, so in every second
    // the tick comes before the cue event. The cue events of a run of T
    // seconds thus find T-1, ..., 1, 0: a reminder equal to T is never
    // found, and the run ends in the same second that shows 00:00:00.
    ui::BindTimer(Timer1, this, &TForm1::Timer1Timer);
    ui::BindTimer(Timer2, this, &TForm1::Timer2Timer);
}

void TForm1::buildMenu() {
    PopupMenu1 = ui::CreateContextMenu(this);
    std::tie(N1, N2, N3, N4) =
        ui::AddTimingItems(PopupMenu1, this, &TForm1::N1Click, &TForm1::N2Click,
                           QStringLiteral("时间设置(&C)"), &TForm1::N4Click);
    C1 = ui::AddMenuItem(PopupMenu1, this, QStringLiteral("提醒设置(&T)"), QKeySequence(),
                         &TForm1::C1Click);
    N5 = PopupMenu1->addSeparator();
    N8 =
        ui::AddMenuItem(PopupMenu1, this, QStringLiteral("帮助"), QKeySequence(), &TForm1::N8Click);
    N7 = PopupMenu1->addSeparator();
    N6 = ui::AddMenuItem(PopupMenu1, this, QStringLiteral("退出(&X)"), QKeySequence(),
                         &TForm1::N6Click);
}

QPoint TForm1::CentredPlace(const QRect& desktop, const QSize& window) {
    const int left = std::max(0, (desktop.width() - window.width()) / 2);
    const int top = std::max(0, (desktop.height() - window.height()) / 2);
    return desktop.topLeft() + QPoint(left, top);
}

void TForm1::FormCreate(QObject*) {
    MediaPlayer1->FileName = ReminderSound;
    MediaPlayer1->Open();
    Core.RemainingSeconds = TotalSeconds(Text(Edit3), Text(Edit2), Text(Edit1));
    Core.ShowRemaining();
}

void TForm1::Timer1Timer(QObject*) {
    Core.Tick();
}

void TForm1::Timer2Timer(QObject*) {
    PrepareCue(Core.RemainingSeconds - 1);

    std::exception_ptr reminderFailure;
    try {
        if (ParseInteger(Text(Edit4)) == Core.RemainingSeconds)
            MediaPlayer1->Play();
    } catch (...) {
        // At zero the run still ends; the failure is reported once it has.
        if (Core.RemainingSeconds != 0)
            throw;
        reminderFailure = std::current_exception();
    }

    if (ChimesAt(Core.RemainingSeconds)) {
        MediaPlayer1->Close();
        MediaPlayer1->FileName = Chime;
        MediaPlayer1->Open();
        MediaPlayer1->Play();
    }

    if (Core.RemainingSeconds == 0) {
        Timer1->setEnabled(false);
        Timer2->setEnabled(false);
        Image2->setVisible(true);
        if (reminderFailure)
            ui::GuardedLater([&] { std::rethrow_exception(reminderFailure); });
        MediaPlayer1->Stop();
    }
}

void TForm1::PrepareCue(int count) {
    bool reminder = false;
    try {
        reminder = ParseInteger(Text(Edit4)) == count;
    } catch (const horavel::EConvertError&) {
        // The cue event itself reports the field.
    }
    if (ChimesAt(count) || (count > 0 && reminder))
        MediaPlayer1->Prepare();
}

void TForm1::N1Click(QObject*) {
    Image2->setVisible(false);
    MediaPlayer1->Close();
    MediaPlayer1->FileName = ReminderSound;
    MediaPlayer1->Open();
    if (UpDown1->isVisibleTo(this)) {
        UpDown1->setVisible(false);
        UpDown2->setVisible(false);
        UpDown3->setVisible(false);
    }
    if (Edit4->isVisibleTo(this)) {
        Edit4->setVisible(false);
        UpDown4->setVisible(false);
    }
    Core.RemainingSeconds = TotalSeconds(Text(Edit3), Text(Edit2), Text(Edit1));
    Core.ShowRemaining();
    Timer1->setEnabled(true);
    Timer2->setEnabled(true);
    PrepareCue(Core.RemainingSeconds - 1);
}

void TForm1::N2Click(QObject*) {
    Timer1->setEnabled(false);
    Timer2->setEnabled(false);
    MediaPlayer1->Stop();
}

void TForm1::N4Click(QObject*) {
    const bool show = !UpDown1->isVisibleTo(this);
    UpDown1->setVisible(show);
    UpDown2->setVisible(show);
    UpDown3->setVisible(show);
}

void TForm1::C1Click(QObject*) {
    const bool show = !Edit4->isVisibleTo(this);
    Edit4->setVisible(show);
    UpDown4->setVisible(show);
}

void TForm1::N8Click(QObject*) {
    ui::ShowMessage(ui::ContactMessage());
}

void TForm1::N6Click(QObject*) {
    close();
}

// Nothing is kept between runs: the count, the fields and the place are
// forgotten when the window closes.
void TForm1::FormClose(QObject*) {}

void TForm1::Image1MouseDown(QObject*, Qt::MouseButton Button, Qt::KeyboardModifiers, int, int) {
    if (Button != Qt::LeftButton)
        return;
    // The window manager moves the window as if its title bar were dragged.
    QWindow* window = windowHandle();
    if (window && window->startSystemMove())
        return;
    // Without one, the window follows the pointer until the button is released.
    dragging_ = true;
    dragPressGlobal_ = lastPressGlobal_;
    dragWindowStart_ = pos();
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Image1) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            lastPressGlobal_ = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
            break;
        case QEvent::MouseMove:
            if (dragging_) {
                const QPoint now = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
                move(dragWindowStart_ + (now - dragPressGlobal_));
            }
            break;
        case QEvent::MouseButtonRelease:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
                dragging_ = false;
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}
