// SPDX-FileCopyrightText: 2026 Horavel maintainers
// SPDX-License-Identifier: MIT
// A picture element: draws a JPEG at its natural size at the top-left corner,
// never stretched, and leaves the rest of its box to whatever lies beneath
// (or, as a window's background, paints it in the window colour).
// The picture is decoded once, when it is first drawn.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QWidget>

namespace horavel::ui {

class Picture : public QWidget {
    Q_OBJECT
public:
    explicit Picture(QWidget* parent = nullptr);

    // Reads the JPEG's bytes (a resource path or a file); decoding waits for
    // the first draw.
    void setJpegFile(const QString& path);
    void setJpegData(const QByteArray& data);

    // For a picture that is the window's background: the rest of its box is
    // painted in the window colour by the picture itself, so that what lies
    // beneath is never painted first only to be covered.
    void setFillsBox(bool fills);

    bool isDecoded() const { return decoded_; }
    // Decodes now if not done yet; throws EInvalidGraphic.
    const QImage& image();

signals:
    // Every press of a mouse button, the second press of a double-click too.
    void mouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint position);
    // A left press and release on the picture.
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QByteArray data_;
    QImage image_;
    bool decoded_ = false;
    bool failed_ = false;
    bool leftPressed_ = false;
};

} // namespace horavel::ui
