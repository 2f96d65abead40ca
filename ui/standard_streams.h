// SPDX-FileCopyrightText: 2026 Horavel maintainers
// SPDX-License-Identifier: MIT
// Standard input, output and error that are open before anything else is.
#pragma once

namespace horavel::ui {

#ifdef __linux__
// Opens /dev/null on each of the file descriptors 0, 1 and 2 that is closed.
// A program started with a standard stream closed ("2>&-", as some launchers
// and service managers do) would otherwise give that number to the next file
// or socket it opens, the X connection among them, and a library's warning
// written to "stderr" would land in the X protocol stream. Called first thing
// in main, before any library opens anything. Without a /dev/null to open,
// the program carries on as it was started.
void OpenClosedStandardStreams();
#else
// A Windows program's standard handles are no file descriptors of its own.
inline void OpenClosedStandardStreams() {}
#endif

} // namespace horavel::ui
