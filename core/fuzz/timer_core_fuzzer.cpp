// SPDX-FileCopyrightText: 2026 Horavel maintainers
// SPDX-License-Identifier: MIT
// Feeds arbitrary bytes to ParseInteger and TotalSeconds and checks what they
// give against a reading of the same text made with <regex> and the C library.
//
// The whole input is one field for ParseInteger; split at '\n' it is also the
// hours, minutes and seconds fields for TotalSeconds (missing fields are empty).

#include "timer_core.h"

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <regex>
#include <string>
#include <string_view>

namespace {

using horavel::EConvertError;

[[noreturn]] void Fail(const char* what, std::string_view input, const std::string& detail) {
    std::fprintf(stderr, "property broken: %s\n  input: '%.*s'\n  %s\n", what,
                 static_cast<int>(input.size()), input.data(), detail.c_str());
    std::abort();
}

// What a field's text should read as, or nothing if it should be refused.
std::optional<std::int32_t> Expected(const std::string& text) {
    static const std::regex decimal("^ *([+-]?)([0-9]+)$");
    static const std::regex hex("^ *([+-]?)(?:\\$|x|X|0x|0X)([0-9a-fA-F]+)$");
    std::smatch m;
    if (std::regex_match(text, m, decimal)) {
        errno = 0;
        char* end = nullptr;
        const long long v = std::strtoll(text.c_str(), &end, 10);
        if (*end != '\0')
            Fail("strtoll did not read a whole decimal field", text, "");
        if (errno == ERANGE || v < std::numeric_limits<std::int32_t>::min() ||
            v > std::numeric_limits<std::int32_t>::max())
            return std::nullopt;
        return static_cast<std::int32_t>(v);
    }
    if (std::regex_match(text, m, hex)) {
        std::string digits = m[2].str();
        digits.erase(0, digits.find_first_not_of('0'));
        if (digits.size() > 8)
            return std::nullopt;
        std::uint32_t pattern =
            digits.empty() ? 0u
                           : static_cast<std::uint32_t>(std::strtoull(digits.c_str(), nullptr, 16));
        if (m[1].str() == "-")
            pattern = 0u - pattern;
        return static_cast<std::int32_t>(pattern);
    }
    return std::nullopt;
}

// The h:m:s text of a count, parts truncated toward zero.
std::string Joined(std::int64_t count) {
    const std::int64_t h = count / 3600;
    const std::int64_t m = (count - h * 3600) / 60;
    const std::int64_t s = count - h * 3600 - m * 60;
    return std::to_string(h) + ":" + std::to_string(m) + ":" + std::to_string(s);
}

std::string NotAnInteger(const std::string& text) {
    return "'" + text + "' is not a valid integer value";
}

// Checks ParseInteger on one field and returns what it gave, or its message.
struct Reading {
    std::optional<std::int32_t> value;
    std::string message;
};

Reading CheckParse(const std::string& text) {
    const std::optional<std::int32_t> expected = Expected(text);
    Reading r;
    try {
        r.value = horavel::ParseInteger(text);
    } catch (const EConvertError& e) {
        r.message = e.what();
    } catch (...) {
        Fail("ParseInteger threw something other than EConvertError", text, "");
    }

    if (r.value) {
        if (!expected)
            Fail("ParseInteger accepted a text it should refuse", text,
                 "gave " + std::to_string(*r.value));
        if (*r.value != *expected)
            Fail("ParseInteger read the wrong value", text,
                 "gave " + std::to_string(*r.value) + ", expected " + std::to_string(*expected));
        const std::string back = std::to_string(*r.value);
        std::int32_t again = 0;
        try {
            again = horavel::ParseInteger(back);
        } catch (...) {
            Fail("the decimal text of a result does not read back", text, back);
        }
        if (again != *r.value)
            Fail("the decimal text of a result reads back differently", text, back);
    } else {
        if (expected)
            Fail("ParseInteger refused a text it should accept", text,
                 "expected " + std::to_string(*expected));
        // what() is a C string: a text holding a NUL byte is quoted up to it.
        if (r.message != NotAnInteger(text).c_str())
            Fail("ParseInteger's message is not the text quoted", text, r.message);
    }
    return r;
}

void CheckTotal(const std::string& input, const std::string& h, const std::string& m,
                const std::string& s) {
    // The first field refused decides the message; only then is the total checked.
    std::string expectedMessage;
    std::int64_t total = 0;
    for (const auto& [field, scale] : {std::pair{&h, 3600}, std::pair{&m, 60}, std::pair{&s, 1}}) {
        const Reading r = CheckParse(*field);
        if (!r.value) {
            expectedMessage = r.message;
            break;
        }
        total += static_cast<std::int64_t>(*r.value) * scale;
    }
    const bool fits = total >= std::numeric_limits<std::int32_t>::min() &&
                      total <= std::numeric_limits<std::int32_t>::max();
    if (expectedMessage.empty() && !fits)
        expectedMessage = "'" + Joined(total) + "' is not a valid time";

    std::optional<std::int32_t> got;
    std::string message;
    try {
        got = horavel::TotalSeconds(h, m, s);
    } catch (const EConvertError& e) {
        message = e.what();
    } catch (...) {
        Fail("TotalSeconds threw something other than EConvertError", input, "");
    }

    if (!expectedMessage.empty()) {
        if (got)
            Fail("TotalSeconds accepted fields it should refuse", input, expectedMessage);
        if (message != expectedMessage)
            Fail("TotalSeconds gave the wrong message", input,
                 "gave " + message + ", expected " + expectedMessage);
        return;
    }
    if (!got)
        Fail("TotalSeconds refused fields it should accept", input, message);
    if (*got != total)
        Fail("TotalSeconds is not the sum", input,
             "gave " + std::to_string(*got) + ", expected " + std::to_string(total));

    // A showable total renders as its own HH:NN:SS.
    struct : horavel::DigitSink {
        void ShowSlot(int, char) override {}
        void ShowTime(std::string_view) override {}
    } nowhere;
    horavel::TimerCore core(nowhere);
    core.RemainingSeconds = *got;
    if (*got >= 0 && *got <= horavel::TimerCore::kMaxShownSeconds) {
        core.ShowRemaining();
        char want[16];
        std::snprintf(want, sizeof want, "%02d:%02d:%02d", *got / 3600, *got % 3600 / 60,
                      *got % 60);
        if (core.TimeText() != want)
            Fail("ShowRemaining rendered the wrong text", input, core.TimeText());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    CheckParse(input);

    std::string fields[3];
    std::size_t start = 0;
    for (int i = 0; i < 3 && start <= input.size(); ++i) {
        const std::size_t end = i < 2 ? input.find('\n', start) : std::string::npos;
        fields[i] = input.substr(start, end == std::string::npos ? end : end - start);
        start = end == std::string::npos ? input.size() + 1 : end + 1;
    }
    CheckTotal(input, fields[0], fields[1], fields[2]);
    return 0;
}
