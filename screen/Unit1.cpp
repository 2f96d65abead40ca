// SPDX-FileCopyrightText: 2026 Horavel maintainers
// SPDX-License-Identifier: MIT
#include "Unit1.h"

#include "contact.h"
#include "context_menu.h"
#include "digits.h"
#include "fields.h"
#include "fonts.h"
#include "guard.h"
#include "message_box.h"
#include "picture.h"
#include "screen_cover.h"
#include "spin_button.h"
#include "timer.h"
#include "window_manager.h"

#include <QAction>
#include <QFocusEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <limits>
#include <string>
#include <tuple>

using horavel::RequireShowable;
using horavel::TotalSeconds;
using horavel::ui::Text;
namespace ui = horavel::ui;

namespace {

constexpr int kDigitPixels = 160;

// How far the digits' ink must move to sit in the middle of a box. The Hei
// faces put their digits far down their line, so that a 160-pixel digit drawn
// at the top of a 152-pixel box loses its foot, and the thickened strokes of
// a face without a bold style lean to the right. The ten digits are drawn as a
// label would draw them and the union of their ink is measured.
QPoint DigitInkShift(const QFont& font, const QSize& box) {
    QImage image(box * 3, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const QRect area(QPoint(box.width(), box.height()), box);
    {
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(Qt::white);
        for (char digit = '0'; digit <= '9'; ++digit)
            painter.drawText(area, Qt::AlignHCenter | Qt::AlignTop | Qt::TextDontClip,
                             QString(QLatin1Char(digit)));
    }
    int left = image.width(), right = -1, top = image.height(), bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(line[x]) == 0)
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    if (right < 0)
        return {};
    const QRect ink = QRect(QPoint(left, top), QPoint(right, bottom)).translated(-area.topLeft());
    return {(box.width() - ink.width()) / 2 - ink.left(),
            (box.height() - ink.height()) / 2 - ink.top()};
}

// Moves a label's top-aligned, centred text by shift. A negative margin
// widens the text area evenly on every side, which lifts the text and keeps
// it centred across; a contents margin on one side moves the centre by half
// its width, and one at the top lowers the text.
void ShiftText(QLabel* label, const QPoint& shift) {
    label->setMargin(std::min(0, shift.y()));
    label->setContentsMargins(std::max(0, 2 * shift.x()), std::max(0, shift.y()),
                              std::max(0, -2 * shift.x()), 0);
}

QLabel* CreateDigit(QWidget* parent, const QRect& geometry) {
    QLabel* label = ui::CreateDigitLabel(parent, geometry, kDigitPixels);
    // All six boxes and fonts are alike: the digits are measured once.
    static const QPoint shift = DigitInkShift(label->font(), geometry.size());
    ShiftText(label, shift);
    return label;
}

// Selects the whole text whenever the field gets the focus from the keyboard
// or from the program. A mouse click places the caret where it lands, and the
// focus coming back after a menu or another window leaves the selection as it
// was, since the field never lost its place in the window.
class SelectAllOnFocus : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FocusIn) {
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason != Qt::MouseFocusReason && reason != Qt::PopupFocusReason &&
                reason != Qt::ActiveWindowFocusReason) {
                if (auto* field = qobject_cast<QLineEdit*>(watched))
                    field->selectAll();
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

QLineEdit* CreateTimeField(QWidget* parent, const QRect& geometry, const QString& text,
                           QObject* selectAll) {
    QLineEdit* field = ui::CreateSettingField(parent, geometry, text, 32);
    field->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    field->setMaxLength(std::numeric_limits<int>::max());
    field->setFocusPolicy(Qt::StrongFocus);
    field->installEventFilter(selectAll);
    return field;
}

} // namespace

TForm1::TForm1(QWidget* parent) : Form(Qt::FramelessWindowHint, parent) {
    buildLayout();
    buildMenu();
    ui::Guarded([this] { FormCreate(this); });
}

TForm1::~TForm1() = default;

void TForm1::buildMenu() {
    PopupMenu1 = ui::CreateContextMenu(this);
    std::tie(N1, N2, N3, N4) =
        ui::AddTimingItems(PopupMenu1, this, &TForm1::N1Click, &TForm1::N2Click,
                           QStringLiteral("定制"), &TForm1::N4Click);
    N5 = PopupMenu1->addSeparator();
    X1 = ui::AddMenuItem(PopupMenu1, this, QStringLiteral("退出(&X)"), QKeySequence(),
                         &TForm1::X1Click);
}

void TForm1::buildLayout() {
    setGeometry(kNormalBounds);

    // The picture covers the whole window; past its 1024 x 768 pixels the
    // window's own colour shows.
    Image1 = new ui::Picture(this);
    Image1->setAccessibleName(QStringLiteral("倒计时背景"));
    Image1->setGeometry(rect());
    Image1->setJpegFile(QStringLiteral(":/horavel/screen_background.jpg"));
    Image1->setFillsBox(true);

    // Made in the layout's order, which is also their drawing order; left to
    // right they are Label6 Label5 (hours), Label4 Label3 (minutes), Label2
    // Label1 (seconds).
    Label1 = CreateDigit(this, QRect(800, 296, 110, 152));
    Label2 = CreateDigit(this, QRect(678, 296, 110, 152));
    Label3 = CreateDigit(this, QRect(510, 296, 110, 152));
    Label5 = CreateDigit(this, QRect(218, 296, 110, 152));
    Label6 = CreateDigit(this, QRect(98, 296, 110, 152));
    Label4 = CreateDigit(this, QRect(386, 296, 110, 152));

    Digits.Attach(this, {Label6, Label5, Label4, Label3, Label2, Label1});

    Label7 = new QLabel(QStringLiteral("右键菜单开始"), this);
    Label7->setGeometry(24, 656, 265, 29);
    Label7->setFont(ui::PlainFont(24));
    Label7->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    auto* selectAll = new SelectAllOnFocus(this);
    Edit3 = CreateTimeField(this, QRect(226, 48, 63, 37), QStringLiteral("0"), selectAll);
    Edit2 = CreateTimeField(this, QRect(474, 48, 63, 37), QStringLiteral("1"), selectAll);
    Edit1 = CreateTimeField(this, QRect(746, 48, 63, 37), QStringLiteral("0"), selectAll);
    UpDown3 = ui::CreateSpinFor(Edit3, QRect(289, 48, 16, 37), 24, 0);
    UpDown2 = ui::CreateSpinFor(Edit2, QRect(537, 48, 16, 37), 59, 1);
    UpDown1 = ui::CreateSpinFor(Edit1, QRect(809, 48, 16, 37), 59, 0);
    ui::NameTimeFields({Edit3, Edit2, Edit1}, {UpDown3, UpDown2, UpDown1});

    setTabOrder(Edit1, Edit2);
    setTabOrder(Edit2, Edit3);
    // The window opens with the seconds field focused and its text selected.
    Edit1->setFocus(Qt::OtherFocusReason);
    Edit1->selectAll();

    Timer1 = new ui::Timer(1000, false, this);
    Timer2 = new ui::Timer(250, true, this);
    ui::BindTimer(Timer1, this, &TForm1::Timer1Timer);
    ui::BindTimer(Timer2, this, &TForm1::Timer2Timer);
}

void TForm1::FormCreate(QObject*) {
    Core.RemainingSeconds = TotalSeconds(Text(Edit3), Text(Edit2), Text(Edit1));
    Core.ShowRemaining();
}

void TForm1::Timer1Timer(QObject*) {
    Core.Tick();
}

// The watcher ends the run once the count has reached zero.
void TForm1::Timer2Timer(QObject*) {
    if (Core.RemainingSeconds == 0)
        Timer1->setEnabled(false);
}

void TForm1::N1Click(QObject*) {
    const std::int32_t total = TotalSeconds(Text(Edit3), Text(Edit2), Text(Edit1));
    // A count with no digits to show is refused before anything changes, so a
    // running count goes on.
    RequireShowable(total);
    Core.RemainingSeconds = total;
    Core.ShowRemaining();
    // A running tick keeps its beat: the new count goes down on the next one.
    Timer1->setEnabled(true);
}

void TForm1::N2Click(QObject*) {
    Timer1->setEnabled(false);
}

void TForm1::N4Click(QObject*) {
    ui::ShowMessage(ui::ContactMessage());
}

void TForm1::X1Click(QObject*) {
    close();
}

void TForm1::FormClose(QObject*) {
    Timer1->setEnabled(false);
}

void TForm1::resizeEvent(QResizeEvent* event) {
    Image1->setGeometry(rect());
    QWidget::resizeEvent(event);
}

void TForm1::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (firstExposeSeen_)
        return;
    ui::FillUnpaintedEdges(this);
    // With nobody to maximise it, the window takes the screen before it is
    // first mapped, so that its first frame is already the full one.
    if (!ui::WindowsArePlaced())
        fillScreenUnlessMaximised();
    if (windowHandle())
        windowHandle()->installEventFilter(this);
}

// A window manager maps a window that asks to be maximised at its maximised
// size, so the first time the window is on the screen it shows whether one
// did. Without one the window covers the screen by itself.
bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (watched == windowHandle() && event->type() == QEvent::Expose && !firstExposeSeen_ &&
        windowHandle()->isExposed()) {
        firstExposeSeen_ = true;
        windowHandle()->removeEventFilter(this);
        QTimer::singleShot(0, this, [this] { fillScreenUnlessMaximised(); });
    }
    return QWidget::eventFilter(watched, event);
}

void TForm1::fillScreenUnlessMaximised() {
    if ((windowState() & Qt::WindowMaximized) && geometry() == kNormalBounds && screen()) {
        setGeometry(screen()->geometry());
        ui::CoverScreenExactly(this);
    }
}
