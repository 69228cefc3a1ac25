// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The words of a task file's line: registers, numbers, words, operators, with their columns.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zindel::task {

enum class Kind {
    Register,
    Number,
    Word,
    Arrow,
    Equals,
    Range,
    Plus,
    Minus,
    Times,
    Divide,
    Remainder,
    Open,
    Close,
    Comma,
    End
};

struct Token {
    Kind kind = Kind::End;
    std::string text;
    std::int64_t value = 0; // a number's value, a register's number
    bool tooLarge = false;  // a number beyond 64 bits
    int column = 0;         // in characters, from 1
};

// The tokens of one line, its comment left out, ending with an End token. Throws TaskError for
// a character that begins no token.
std::vector<Token> Tokenize(std::string_view line, int lineNo);

// Whether a token is the word, in any case.
bool IsWord(const Token& token, std::string_view word);

std::string Quoted(const std::string& text);

} // namespace zindel::task
