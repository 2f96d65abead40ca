// SPDX-FileCopyrightText: 2026 Horavel maintainers
// SPDX-License-Identifier: MIT
// Decodes a baseline JPEG into 32-bit opaque pixels (QImage::Format_RGB32),
// the form they are drawn in, at its natural size.
// Not Qt's own reader: that one accepts a truncated JPEG, and this one refuses it.
#pragma once

#include <QByteArray>
#include <QImage>
#include <stdexcept>

namespace horavel::ui {

// A picture that cannot be decoded; what() names libjpeg's complaint.
class EInvalidGraphic : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Throws EInvalidGraphic for anything that is not a whole, valid JPEG.
QImage DecodeJpeg(const QByteArray& data);

} // namespace horavel::ui
