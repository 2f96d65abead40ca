// SPDX-FileCopyrightText: 2026 Horavel maintainers
// SPDX-License-Identifier: MIT
// The contact text that Help (desk) and Customise (screen) show.
#pragma once

#include <QString>

namespace horavel::ui {

// "如特殊要求,需要定制,请联系QQ: " followed by the build's contact number.
QString ContactMessage();

} // namespace horavel::ui
