// SPDX-License-Identifier: GPL-3.0-or-later
#include "TaskLexer.h"

#include "Task.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <utility>

namespace zindel::task {

namespace {

// Cuts one line into tokens in a single pass from left to right. Tokens skips blanks and stops at
// a '#', and Next picks Number, Word or Symbol by the first character. Each of these finds where
// its token ends and hands the length to Take, which moves the byte position and the column
// together. The column is noted before the token is read, so messages point at its start.
bool IsDigit(char c) {
    return std::isdigit(static_cast<unsigned char>(c));
}

bool IsWordChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

bool IsContinuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Reads a line from left to right, counting columns in characters.
class Lexer {
public:
    Lexer(std::string_view line, int lineNo) : line_(line), lineNo_(lineNo) {}

    std::vector<Token> Tokens() {
        std::vector<Token> tokens;
        while (at_ < line_.size() && line_[at_] != '#') {
            if (line_[at_] == ' ' || line_[at_] == '\t')
                Advance(1);
            else
                tokens.push_back(Next());
        }
        // The End token carries the column where the line or its comment begins to hold nothing
        // more, so a message about something missing has a place to point at.
        Token end;
        end.column = column_;
        tokens.push_back(end);
        return tokens;
    }

private:
    Token Next() {
        Token token;
        token.column = column_;
        const char c = line_[at_];
        if (IsDigit(c))
            Number(token);
        else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_')
            Word(token);
        else
            Symbol(token);
        return token;
    }

    void Number(Token& token) {
        std::size_t end = at_;
        for (; end < line_.size() && IsDigit(line_[end]); ++end) {
            const int digit = line_[end] - '0';
            // Tests before multiplying, so the sum cannot overflow. With 922337203685477580 read
            // so far, a 7 still fits and an 8 does not. Once tooLarge is set, value means nothing,
            // but the loop goes on so that the token takes in all its digits.
            if (token.value > (std::numeric_limits<std::int64_t>::max() - digit) / 10)
                token.tooLarge = true;
            else
                token.value = token.value * 10 + digit;
        }
        token.kind = Kind::Number;
        Take(token, end - at_);
    }

    // A word, or a register: R or r and digits.
    void Word(Token& token) {
        std::size_t end = at_;
        while (end < line_.size() && IsWordChar(line_[end]))
            ++end;
        Take(token, end - at_);
        // The length test keeps a lone R a word, since all_of is true for no digits. R1a is a word
        // too, as every character after the R must be a digit.
        const bool isRegister = token.text.size() > 1 &&
                                (token.text[0] == 'R' || token.text[0] == 'r') &&
                                std::all_of(token.text.begin() + 1, token.text.end(), IsDigit);
        token.kind = isRegister ? Kind::Register : Kind::Word;
        if (isRegister) {
            const std::string digits = token.text.substr(1);
            // Four or more digits become 1000 without calling stoi, which throws for a number
            // beyond int. The parser then refuses 1000 as it does any register that does not
            // exist.
            token.value = digits.size() > 3 ? 1000 : std::stoi(digits);
        }
    }

    void Symbol(Token& token) {
        const std::string_view two = line_.substr(at_, 2);
        // Pairs are tried before single characters, or the '-' of "->" would become a Minus.
        if (two == "->" || two == "..") {
            token.kind = two == "->" ? Kind::Arrow : Kind::Range;
            Take(token, 2);
            return;
        }
        static constexpr std::pair<char, Kind> kSingles[] = {
            {'=', Kind::Equals}, {'+', Kind::Plus},   {'-', Kind::Minus},
            {'*', Kind::Times},  {'/', Kind::Divide}, {'%', Kind::Remainder},
            {'(', Kind::Open},   {')', Kind::Close},  {',', Kind::Comma}};
        const char c = line_[at_];
        const auto single = std::find_if(std::begin(kSingles), std::end(kSingles),
                                         [c](const auto& s) { return s.first == c; });
        if (single == std::end(kSingles)) {
            std::size_t length = 1; // the whole character, for the message
            while (at_ + length < line_.size() && IsContinuation(line_[at_ + length]))
                ++length;
            throw TaskError(lineNo_, column_,
                            "unerwartetes Zeichen " +
                                Quoted(std::string(line_.substr(at_, length))) +
                                "; eine Fallzeile sieht so aus: R1=3 R2=4 -> R3=12");
        }
        token.kind = single->second;
        Take(token, 1);
    }

    void Take(Token& token, std::size_t bytes) {
        // The text is copied first, because Advance moves at_.
        token.text = std::string(line_.substr(at_, bytes));
        Advance(bytes);
    }

    void Advance(std::size_t bytes) {
        // Counts the bytes that begin a character; at_ must stay put until the loop has read them
        // all.
        for (std::size_t k = 0; k < bytes; ++k)
            column_ += !IsContinuation(line_[at_ + k]);
        at_ += bytes;
    }

    std::string_view line_;
    int lineNo_;
    std::size_t at_ = 0;
    int column_ = 1;
};

} // namespace

std::vector<Token> Tokenize(std::string_view line, int lineNo) {
    return Lexer(line, lineNo).Tokens();
}

// Only the token is lowered, so word must be given in lower case: "min" matches MIN. The sizes are
// compared first because std::equal reads as many characters from the token as word has.
bool IsWord(const Token& token, std::string_view word) {
    return token.kind == Kind::Word && token.text.size() == word.size() &&
           std::equal(word.begin(), word.end(), token.text.begin(), [](char w, char t) {
               return w == std::tolower(static_cast<unsigned char>(t));
           });
}

std::string Quoted(const std::string& text) {
    return "'" + text + "'";
}

} // namespace zindel::task
