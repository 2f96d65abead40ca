// SPDX-FileCopyrightText: 2026 Horavel maintainers
// SPDX-License-Identifier: MIT
#include "contact.h"

#include "horavel_build.h"

namespace horavel::ui {

QString ContactMessage() {
    return QStringLiteral("如特殊要求,需要定制,请联系QQ: ") +
           QStringLiteral(HORAVEL_CONTACT_NUMBER);
}

} // namespace horavel::ui
