// SPDX-FileCopyrightText: 2026 Horavel maintainers
// SPDX-License-Identifier: MIT
#include "quoted_text.h"

namespace horavel {
namespace {

// UTF-8 continuation bytes have the form 10xxxxxx, so a masked value of 0x80 marks a byte inside a
// character.
bool StartsCharacter(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
}

// The byte offset at which the character numbered `index` (from 0) starts.
std::size_t OffsetOfCharacter(std::string_view text, std::size_t index) {
    std::size_t seen = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        // The counter moves only on starting bytes, as && skips the rest.
        if (StartsCharacter(text[at]) && seen++ == index)
            return at;
    }
    return text.size();
}

} // namespace

std::string QuotedText(std::string_view text) {
    std::size_t characters = 0;
    for (const char byte : text)
        characters += StartsCharacter(byte) ? 1 : 0;
    if (characters <= kQuotedTextWholeChars)
        return std::string(text);
    const std::size_t headEnd = OffsetOfCharacter(text, kQuotedTextEndChars);
    // With 150 characters the tail starts at number 110. More than 100 characters against two ends
    // of 40 means head and tail cannot overlap.
    const std::size_t tailStart = OffsetOfCharacter(text, characters - kQuotedTextEndChars);
    return std::string(text.substr(0, headEnd)) + " ... [" + std::to_string(characters) +
           " characters] ... " + std::string(text.substr(tailStart));
}

} // namespace horavel
