// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zindel {

// JSON written member by member into one string, for what a bridge tells the page. A member's
// name comes before its value; commas go in by themselves.
class JsonWriter {
public:
    JsonWriter& Open(char bracket) {
        Separate();
        text_ += bracket;
        first_ = true;
        return *this;
    }
    JsonWriter& Close(char bracket) {
        text_ += bracket;
        first_ = false;
        return *this;
    }
    JsonWriter& Name(std::string_view name) {
        String(name);
        text_ += ':';
        first_ = true;
        return *this;
    }
    JsonWriter& Number(int number) {
        Separate();
        text_ += std::to_string(number);
        return *this;
    }
    // Counts of steps, exact in JavaScript up to 2^53.
    JsonWriter& Number(std::uint64_t number) {
        Separate();
        text_ += std::to_string(number);
        return *this;
    }
    // UTF-8 passes; quotes, backslashes and control characters are escaped.
    JsonWriter& String(std::string_view string) {
        Separate();
        text_ += '"';
        for (const char c : string) {
            if (c == '"' || c == '\\') {
                text_ += '\\';
                text_ += c;
            } else if (static_cast<unsigned char>(c) < 0x20) {
                constexpr char kHex[] = "0123456789abcdef";
                text_ += "\\u00";
                text_ += kHex[(c >> 4) & 0xF];
                text_ += kHex[c & 0xF];
            } else {
                text_ += c;
            }
        }
        text_ += '"';
        return *this;
    }
    const std::string& Text() const { return text_; }

private:
    void Separate() {
        if (!first_)
            text_ += ',';
        first_ = false;
    }

    std::string text_;
    bool first_ = true;
};

} // namespace zindel
