// SPDX-FileCopyrightText: 2026 Horavel maintainers
// SPDX-License-Identifier: MIT
#include "platform_choice.h"

#include <cstdlib>

namespace horavel::ui {
namespace {
// Reads the session's variables, picks a platform from them alone and hands the result to Qt
// through QT_QPA_PLATFORM, which Qt reads when the application object is constructed.
std::string Variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}
} // namespace

SessionEnvironment SessionEnvironment::FromProcess() {
    // The order must match the struct's fields, which are filled by position.
    return {Variable("QT_QPA_PLATFORM"), Variable("WAYLAND_DISPLAY"), Variable("DISPLAY"),
            Variable("XDG_SESSION_TYPE")};
}

std::string PreferredDeskPlatform(const SessionEnvironment& environment) {
    if (!environment.qtQpaPlatform.empty() || environment.display.empty())
        return {};
    // Qt itself picks Wayland when either says the session is one.
    const bool wayland =
        !environment.waylandDisplay.empty() || environment.sessionType == "wayland";
    // With WAYLAND_DISPLAY=wayland-0 and DISPLAY=:0 this gives "xcb;wayland"; with DISPLAY=:0
    // alone and no Wayland session type, it gives nothing.
    return wayland ? "xcb;wayland" : "";
}

void PreferX11OnWayland() {
    const std::string platform = PreferredDeskPlatform(SessionEnvironment::FromProcess());
    // The final 1 overwrites a variable that is set but empty.
    if (!platform.empty())
        setenv("QT_QPA_PLATFORM", platform.c_str(), 1);
}

} // namespace horavel::ui
