// SPDX-FileCopyrightText: 2026 Horavel maintainers
// SPDX-License-Identifier: MIT
#include "quoted_text.h"
#include "timer_core.h"

#include <gtest/gtest.h>

#include <string>

namespace horavel {
namespace {

std::string Repeated(const std::string& piece, std::size_t times) {
    std::string text;
    for (std::size_t i = 0; i < times; ++i)
        text += piece;
    return text;
}

TEST(QuotedText, KeepsATextOfUpToAHundredCharactersWhole) {
    // The two texts of 100 characters sit right on the limit. The Chinese one takes 300 bytes, so
    // counting bytes would wrongly shorten it. The last text needs its explicit length of 3, or it
    // would end at the NUL byte.
    for (const std::string& text : {std::string(), std::string("abc"), Repeated("7", 100),
                                    Repeated("时", 100), std::string("a\0b", 3)})
        EXPECT_EQ(QuotedText(text), text);
}

TEST(QuotedText, ShortensALongerTextInItsMiddleAndSaysHowLongItWas) {
    // The first row is one character past the limit, the shortest text that gets cut: 40 + 21 + 40
    // = 101, and only the 21 in the middle go.
    const struct {
        const char* what;
        std::string text;
        std::string quoted;
    } cases[] = {
        {"101 characters", Repeated("a", 40) + Repeated("b", 21) + Repeated("c", 40),
         Repeated("a", 40) + " ... [101 characters] ... " + Repeated("c", 40)},
        // Cut between characters, each three bytes of UTF-8.
        {"Chinese", Repeated("时", 40) + Repeated("分", 70) + Repeated("秒", 40),
         Repeated("时", 40) + " ... [150 characters] ... " + Repeated("秒", 40)},
        {"a 10 MB paste", Repeated("1234567890", 1024 * 1024),
         Repeated("1234567890", 4) + " ... [10485760 characters] ... " + Repeated("1234567890", 4)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(QuotedText(c.text), c.quoted);
    }
}

TEST(QuotedText, AFieldTooLongToReadIsNamedShortenedInTheError) {
    // The blank at the end makes the text unreadable as a number. It also counts as character
    // 10485761 and takes one of the 40 places in the tail, which leaves 39 nines before it.
    const std::string pasted = Repeated("9", 10 * 1024 * 1024) + " ";
    try {
        ParseInteger(pasted);
        ADD_FAILURE() << "a text ending in a blank was read";
    } catch (const EConvertError& e) {
        EXPECT_EQ(std::string(e.what()), "'" + Repeated("9", 40) +
                                             " ... [10485761 characters] ... " + Repeated("9", 39) +
                                             " ' is not a valid integer value");
    }
}

} // namespace
} // namespace horavel
