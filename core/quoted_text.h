// SPDX-FileCopyrightText: 2026 Horavel maintainers
// SPDX-License-Identifier: MIT
// How a message quotes a text the user typed or pasted. A field holds any
// text, however long; an error box can show only what a reader can take in,
// and laying out a pasted 10 MB text would keep the window busy for a minute.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace horavel {

// A text of up to this many characters is quoted whole.
inline constexpr std::size_t kQuotedTextWholeChars = 100;
// A longer one keeps this many characters at each end.
inline constexpr std::size_t kQuotedTextEndChars = 40;

// The UTF-8 text itself, or, past kQuotedTextWholeChars characters, its
// start and its end around how long it was:
//   "<first 40> ... [10485760 characters] ... <last 40>".
// Characters are Unicode code points; the cuts fall between them.
std::string QuotedText(std::string_view text);

} // namespace horavel
