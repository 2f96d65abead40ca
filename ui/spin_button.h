// SPDX-FileCopyrightText: 2026 Horavel maintainers
// SPDX-License-Identifier: MIT
// A vertical pair of arrows bound to a text field. It holds an integer
// position within its range, steps it by 1 (no wrap-around), repeats while an
// arrow is held, and writes the position into its field as plain decimal
// text. The Up and Down keys in the field step it while the arrows are shown.
#pragma once

#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace horavel::ui {

class SpinButton : public QWidget {
    Q_OBJECT
public:
    explicit SpinButton(QWidget* parent = nullptr);

    void setRange(int minimum, int maximum);
    int minimum() const { return minimum_; }
    int maximum() const { return maximum_; }

    void setPosition(int position);
    int position() const { return position_; }

    void setAssociate(QLineEdit* field);
    QLineEdit* associate() const { return field_; }

    // The value the arrows step from: the field's number when it is one
    // within the range, the spin button's own position otherwise.
    int value() const;

    // Steps from the field's value when it is a number within the range, and
    // from the spin button's own position otherwise; rewrites the field.
    void stepBy(int steps);

signals:
    void positionChanged(int position);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Arrow { None, Up, Down };
    Arrow arrowAt(const QPoint& point) const;
    void repeat();
    void writeField();
    void announcePosition();

    int minimum_ = 0;
    int maximum_ = 100;
    int position_ = 0;
    QPointer<QLineEdit> field_;
    Arrow pressed_ = Arrow::None;
    QTimer repeat_;
};

} // namespace horavel::ui
