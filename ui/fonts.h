// SPDX-FileCopyrightText: 2026 Horavel maintainers
// SPDX-License-Identifier: MIT
// Faces for the programs' texts. "黑体" is the Windows bold Hei face; on
// Linux the WenQuanYi faces stand in for it.
#pragma once

#include <QFont>

namespace horavel::ui {

// A Hei face whose characters are pixelHeight pixels high.
QFont HeiFont(int pixelHeight, bool bold);

// The windows' plain face, with a Chinese-capable fallback.
QFont PlainFont(int pixelHeight);

} // namespace horavel::ui
