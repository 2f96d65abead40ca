// Faces for the programs' texts. "黑体" is the Windows bold Hei face; on
// Linux the WenQuanYi faces stand in for it.
#pragma once

#include <QFont>

class QLabel;
class QRect;
class QWidget;

namespace horavel::ui {

// A Hei face whose characters are pixelHeight pixels high.
QFont HeiFont(int pixelHeight, bool bold);

// The windows' plain face, with a Chinese-capable fallback.
QFont PlainFont(int pixelHeight);

// A fixed-size, transparent, one-line label showing "0" in white bold Hei,
// centred across its box and placed at its top.
QLabel* CreateDigitLabel(QWidget* parent, const QRect& geometry, int pixelHeight);

} // namespace horavel::ui
