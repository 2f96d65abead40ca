// SPDX-FileCopyrightText: 2026 Horavel maintainers
// SPDX-License-Identifier: MIT
#include "picture.h"

#include "jpeg_decoder.h"
#include "message_box.h"

#include <QFile>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>

namespace horavel::ui {

Picture::Picture(QWidget* parent) : QWidget(parent) {}

void Picture::setJpegFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EInvalidGraphic("Cannot open picture " + path.toStdString());
    setJpegData(file.readAll());
}

void Picture::setJpegData(const QByteArray& data) {
    data_ = data;
    image_ = QImage();
    decoded_ = false;
    failed_ = false;
    update();
}

const QImage& Picture::image() {
    if (!decoded_) {
        // Decoded as 32-bit pixels, which draw straight to the screen; 24-bit
        // ones would be converted again on every paint.
        image_ = DecodeJpeg(data_);
        decoded_ = true;
        data_.clear();
    }
    return image_;
}

void Picture::setFillsBox(bool fills) {
    setAttribute(Qt::WA_OpaquePaintEvent, fills);
    update();
}

void Picture::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    // The window colour goes everywhere the picture does not, and everywhere
    // while there is no picture to draw.
    auto fillOutside = [&](const QRect& drawn) {
        if (testAttribute(Qt::WA_OpaquePaintEvent))
            for (const QRect& part : event->region().subtracted(drawn))
                painter.fillRect(part, palette().window());
    };
    if (failed_ || (data_.isEmpty() && !decoded_)) {
        fillOutside(QRect());
        return;
    }
    try {
        const QImage& picture = image();
        fillOutside(picture.rect());
        painter.drawImage(QPoint(0, 0), picture);
    } catch (const std::exception& error) {
        // A box cannot open in the middle of a paint; report it just after,
        // once, and leave the element blank.
        failed_ = true;
        fillOutside(QRect());
        const QString message = QString::fromUtf8(error.what());
        QTimer::singleShot(0, [message] { ShowErrorBox(message); });
    }
}

void Picture::mousePressEvent(QMouseEvent* event) {
    leftPressed_ = event->button() == Qt::LeftButton;
    emit mouseDown(event->button(), event->modifiers(), event->position().toPoint());
}

void Picture::mouseDoubleClickEvent(QMouseEvent* event) {
    mousePressEvent(event);
}

void Picture::mouseReleaseEvent(QMouseEvent* event) {
    const bool click = leftPressed_ && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    leftPressed_ = false;
    if (click)
        emit clicked();
}

} // namespace horavel::ui
