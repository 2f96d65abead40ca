// SPDX-FileCopyrightText: 2026 Horavel maintainers
// SPDX-License-Identifier: MIT
#include "spin_button.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace horavel::ui {
namespace {
// Draws two stacked arrows and turns mouse presses, a held button and the field's Up and Down keys
// into steps of an integer kept within a range. All three kinds of input end in stepBy, which
// first takes over a valid number typed in the field, then clamps, rewrites the field and
// announces the result. setPosition and setRange change the position directly, without reading the
// field. The field is held by a weak pointer, so it may be destroyed before the spin button, which
// then goes on with its own position.
constexpr int kFirstRepeatDelayMs = 400;
// With the button held on an arrow for one second, the steps fall at about 0, 400, 480 and so on
// up to 960 ms, nine in all.
constexpr int kRepeatIntervalMs = 80;
} // namespace

SpinButton::SpinButton(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::ArrowCursor);
    connect(&repeat_, &QTimer::timeout, this, &SpinButton::repeat);
}

void SpinButton::setRange(int minimum, int maximum) {
    minimum_ = minimum;
    // A maximum below the minimum is raised to it, because std::clamp is undefined when its bounds
    // are reversed.
    maximum_ = std::max(minimum, maximum);
    // Clamps the current position to the new range; listeners hear of it only if that moves it.
    setPosition(position_);
}

void SpinButton::setPosition(int position) {
    position = std::clamp(position, minimum_, maximum_);
    // An unchanged position ends here, which also stops a listener that sets the same position
    // again from looping.
    if (position == position_)
        return;
    position_ = position;
    writeField();
    announcePosition();
    emit positionChanged(position_);
}

void SpinButton::setAssociate(QLineEdit* field) {
    // The old field must lose the filter, or its Up and Down keys would still pass through here.
    if (field_)
        field_->removeEventFilter(this);
    field_ = field;
    if (field_) {
        field_->installEventFilter(this);
        writeField();
    }
}

int SpinButton::value() const {
    if (field_) {
        bool ok = false;
        const int typed = field_->text().toInt(&ok, 10);
        if (ok && typed >= minimum_ && typed <= maximum_)
            return typed;
    }
    return position_;
}

void SpinButton::stepBy(int steps) {
    // Takes over the typed number first: with position 5 and "30" in the field, one step up gives
    // 31, not 6.
    position_ = value();
    // 64-bit so that a large step never overflows past the clamp.
    const long long wanted = static_cast<long long>(position_) + steps;
    const int next = static_cast<int>(std::clamp<long long>(wanted, minimum_, maximum_));
    const bool changed = next != position_;
    position_ = next;
    // Runs even at an end of the range, so text such as "x" or "007" is replaced by the plain
    // number.
    writeField();
    if (changed) {
        announcePosition();
        emit positionChanged(position_);
    }
}

void SpinButton::announcePosition() {
    // The event carries the new value, so position_ must be set before this is called.
    QAccessibleValueChangeEvent event(this, position_);
    QAccessible::updateAccessibility(&event);
}

void SpinButton::writeField() {
    if (!field_)
        return;
    const QString text = QString::number(position_);
    if (field_->text() != text)
        field_->setText(text);
}

SpinButton::Arrow SpinButton::arrowAt(const QPoint& point) const {
    if (!rect().contains(point))
        return Arrow::None;
    // At a height of 20, rows 0 to 9 are Up and rows 10 to 19 are Down.
    return point.y() < height() / 2 ? Arrow::Up : Arrow::Down;
}

void SpinButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    pressed_ = arrowAt(event->position().toPoint());
    if (pressed_ == Arrow::None)
        return;
    stepBy(pressed_ == Arrow::Up ? 1 : -1);
    repeat_.start(kFirstRepeatDelayMs);
    update();
}

void SpinButton::repeat() {
    // The timer was started with the longer first delay; from the first timeout on it runs at the
    // short interval.
    repeat_.setInterval(kRepeatIntervalMs);
    // Holding the button still but off the arrow pauses the repeat.
    if (pressed_ != Arrow::None && arrowAt(mapFromGlobal(QCursor::pos())) == pressed_)
        stepBy(pressed_ == Arrow::Up ? 1 : -1);
}

void SpinButton::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    pressed_ = Arrow::None;
    repeat_.stop();
    update();
}

bool SpinButton::eventFilter(QObject* watched, QEvent* event) {
    // The type is checked first: a field being destroyed still sends events
    // here, and by then it is no longer a QLineEdit.
    const auto* field =
        event->type() == QEvent::KeyPress ? qobject_cast<QLineEdit*>(watched) : nullptr;
    // While the arrows are hidden, the keys go on to the field untouched.
    if (field && field == field_.data() && isVisible()) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) {
            stepBy(key->key() == Qt::Key_Up ? 1 : -1);
            // Returning true keeps the key from the field once it has made a step.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void SpinButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset centres the one-pixel outline on whole pixels, so antialiasing does not
    // smear it over two.
    const QRectF whole = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal half = whole.height() / 2;
    const QPalette& colours = palette();

    for (const Arrow arrow : {Arrow::Up, Arrow::Down}) {
        const QRectF box(whole.left(), arrow == Arrow::Up ? whole.top() : whole.top() + half,
                         whole.width(), half);
        const bool down = pressed_ == arrow;
        QLinearGradient shade(box.topLeft(), box.bottomLeft());
        const QColor face = colours.color(QPalette::Button);
        shade.setColorAt(0, down ? face.darker(115) : face.lighter(108));
        shade.setColorAt(1, down ? face.darker(105) : face.darker(106));
        painter.setPen(colours.color(QPalette::Mid));
        painter.setBrush(shade);
        painter.drawRect(box);

        // The arrow scales with the box so that it stays crisp when tiny.
        const qreal w = std::max<qreal>(3, std::min(box.width() * 0.5, box.height() * 1.1));
        const qreal h = std::max<qreal>(2, w / 2);
        const QPointF centre = box.center() + (down ? QPointF(0.5, 0.5) : QPointF());
        QPainterPath triangle;
        if (arrow == Arrow::Up) {
            triangle.moveTo(centre.x() - w / 2, centre.y() + h / 2);
            triangle.lineTo(centre.x() + w / 2, centre.y() + h / 2);
            triangle.lineTo(centre.x(), centre.y() - h / 2);
        } else {
            triangle.moveTo(centre.x() - w / 2, centre.y() - h / 2);
            triangle.lineTo(centre.x() + w / 2, centre.y() - h / 2);
            triangle.lineTo(centre.x(), centre.y() + h / 2);
        }
        triangle.closeSubpath();
        painter.setPen(Qt::NoPen);
        painter.setBrush(isEnabled() ? colours.color(QPalette::ButtonText)
                                     : colours.color(QPalette::Mid));
        painter.drawPath(triangle);
    }
}

} // namespace horavel::ui
