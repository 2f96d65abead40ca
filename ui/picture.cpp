#include "picture.h"

#include "jpeg_decoder.h"
#include "message_box.h"

#include <QFile>
#include <QMouseEvent>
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
        // 32-bit pixels draw straight to the screen; 24-bit ones would be
        // converted again on every paint, the per-second digit updates too.
        image_ = DecodeJpeg(data_).convertToFormat(QImage::Format_RGB32);
        decoded_ = true;
        data_.clear();
    }
    return image_;
}

void Picture::paintEvent(QPaintEvent*) {
    if (failed_ || (data_.isEmpty() && !decoded_))
        return;
    try {
        QPainter painter(this);
        painter.drawImage(QPoint(0, 0), image());
    } catch (const std::exception& error) {
        // A box cannot open in the middle of a paint; report it just after,
        // once, and leave the element blank.
        failed_ = true;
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
