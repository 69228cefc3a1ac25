// SPDX-License-Identifier: GPL-3.0-or-later
#include "Task.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <memory>

namespace zindel {

namespace {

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
    int column = 0;
};

// Where a register's name is read: R1 to R8, in either case.
constexpr const char* kRegisterNames = "die Register heißen R1 bis R8";

std::string Quoted(const std::string& text) {
    return "'" + text + "'";
}

// The tokens of one line, its comment left out; columns count characters from 1.
std::vector<Token> Tokenize(std::string_view line, int lineNo) {
    std::vector<Token> tokens;
    int column = 1;
    std::size_t i = 0;
    const auto advance = [&](std::size_t bytes) {
        for (std::size_t k = 0; k < bytes; ++k)
            if ((static_cast<unsigned char>(line[i + k]) & 0xC0) != 0x80)
                ++column;
        i += bytes;
    };
    while (i < line.size()) {
        const char c = line[i];
        if (c == '#')
            break;
        if (c == ' ' || c == '\t') {
            advance(1);
            continue;
        }
        Token token;
        token.column = column;
        const auto isWordChar = [](char ch) {
            return std::isalnum(static_cast<unsigned char>(ch)) || ch == '_';
        };
        if (std::isdigit(static_cast<unsigned char>(c))) {
            std::size_t end = i;
            while (end < line.size() && std::isdigit(static_cast<unsigned char>(line[end]))) {
                const int digit = line[end] - '0';
                if (token.value > (std::numeric_limits<std::int64_t>::max() - digit) / 10)
                    token.tooLarge = true;
                else
                    token.value = token.value * 10 + digit;
                ++end;
            }
            token.kind = Kind::Number;
            token.text = std::string(line.substr(i, end - i));
            advance(end - i);
        } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
            std::size_t end = i;
            while (end < line.size() && isWordChar(line[end]))
                ++end;
            token.text = std::string(line.substr(i, end - i));
            const bool isRegister =
                token.text.size() > 1 && (c == 'R' || c == 'r') &&
                std::all_of(token.text.begin() + 1, token.text.end(),
                            [](char ch) { return std::isdigit(static_cast<unsigned char>(ch)); });
            token.kind = isRegister ? Kind::Register : Kind::Word;
            if (isRegister) {
                const std::string digits = token.text.substr(1);
                token.value = digits.size() > 3 ? 1000 : std::stoi(digits);
            }
            advance(end - i);
        } else if (line.substr(i, 2) == "->") {
            token.kind = Kind::Arrow;
            token.text = "->";
            advance(2);
        } else if (line.substr(i, 2) == "..") {
            token.kind = Kind::Range;
            token.text = "..";
            advance(2);
        } else {
            static constexpr std::pair<char, Kind> kSingles[] = {
                {'=', Kind::Equals}, {'+', Kind::Plus},   {'-', Kind::Minus},
                {'*', Kind::Times},  {'/', Kind::Divide}, {'%', Kind::Remainder},
                {'(', Kind::Open},   {')', Kind::Close},  {',', Kind::Comma}};
            const auto single = std::find_if(std::begin(kSingles), std::end(kSingles),
                                             [c](const auto& s) { return s.first == c; });
            std::size_t length = 1;
            while (i + length < line.size() &&
                   (static_cast<unsigned char>(line[i + length]) & 0xC0) == 0x80)
                ++length;
            token.text = std::string(line.substr(i, length));
            if (single == std::end(kSingles))
                throw TaskError(lineNo, column,
                                "unerwartetes Zeichen " + Quoted(token.text) +
                                    "; eine Fallzeile sieht so aus: R1=3 R2=4 -> R3=12");
            token.kind = single->second;
            advance(1);
        }
        tokens.push_back(std::move(token));
    }
    Token end;
    end.column = column;
    tokens.push_back(end);
    return tokens;
}

// An integer expression over numbers and the start values of the registers.
class Expression {
public:
    enum class Op {
        Number,
        Register,
        Negate,
        Add,
        Subtract,
        Multiply,
        Divide,
        Remainder,
        Min,
        Max
    };
    struct Node {
        Op op;
        std::int64_t value = 0; // a number, or a register's index from 0
        int left = -1, right = -1;
        int column = 0;
    };

    int Add(Node node) {
        nodes_.push_back(node);
        return static_cast<int>(nodes_.size()) - 1;
    }
    void SetRoot(int root) { root_ = root; }

    // The value for the start values; a division by zero or a value beyond 64 bits is the
    // task's mistake, named with the case.
    std::int64_t Evaluate(const TaskCase& c, int line) const { return Evaluate(root_, c, line); }

private:
    static std::string AtStart(const TaskCase& c) {
        return (c.named.empty() ? " " : " bei ") + StartValues(c);
    }

    std::int64_t Evaluate(int index, const TaskCase& c, int line) const {
        const Node& n = nodes_[static_cast<std::size_t>(index)];
        const auto overflow = [&]() -> std::int64_t {
            throw TaskError(line, n.column,
                            "der Wert wird zu groß für diese Rechnung" + AtStart(c));
        };
        if (n.op == Op::Number)
            return n.value;
        if (n.op == Op::Register)
            return c.start[static_cast<std::size_t>(n.value)];
        const std::int64_t a = Evaluate(n.left, c, line);
        if (n.op == Op::Negate)
            return a == std::numeric_limits<std::int64_t>::min() ? overflow() : -a;
        const std::int64_t b = Evaluate(n.right, c, line);
        std::int64_t result = 0;
        switch (n.op) {
        case Op::Add:
            return __builtin_add_overflow(a, b, &result) ? overflow() : result;
        case Op::Subtract:
            return __builtin_sub_overflow(a, b, &result) ? overflow() : result;
        case Op::Multiply:
            return __builtin_mul_overflow(a, b, &result) ? overflow() : result;
        case Op::Divide:
        case Op::Remainder:
            if (b == 0)
                throw TaskError(line, n.column, "Division durch 0" + AtStart(c));
            if (a == std::numeric_limits<std::int64_t>::min() && b == -1)
                return overflow();
            return n.op == Op::Divide ? a / b : a % b;
        case Op::Min:
            return std::min(a, b);
        case Op::Max:
            return std::max(a, b);
        default:
            return overflow();
        }
    }

    std::vector<Node> nodes_;
    int root_ = -1;
};

bool IsWord(const Token& t, const char* word) {
    if (t.kind != Kind::Word || t.text.size() != std::char_traits<char>::length(word))
        return false;
    for (std::size_t i = 0; i < t.text.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(t.text[i])) != word[i])
            return false;
    return true;
}

// Reads one line of tokens.
class LineParser {
public:
    LineParser(std::vector<Token> tokens, int line) : tokens_(std::move(tokens)), line_(line) {}

    const Token& Peek() const { return tokens_[at_]; }
    const Token& Next() { return tokens_[at_ < tokens_.size() - 1 ? at_++ : at_]; }
    [[noreturn]] void Fail(const Token& t, const std::string& message) const {
        throw TaskError(line_, t.column, message);
    }

    int RegisterIndex(const Token& t) const {
        if (t.value < 1 || t.value > kRegisters)
            Fail(t, Quoted(t.text) + " gibt es nicht; " + kRegisterNames);
        return static_cast<int>(t.value) - 1;
    }

    std::int32_t StartValue(const std::string& reg) {
        const Token& first = Peek();
        bool negative = false;
        if (first.kind == Kind::Minus || first.kind == Kind::Plus) {
            negative = first.kind == Kind::Minus;
            Next();
        }
        const Token& number = Next();
        if (number.kind != Kind::Number)
            Fail(number,
                 "nach " + Quoted(reg + "=") + " steht eine Zahl wie 5 oder ein Bereich wie 0..6");
        if (number.tooLarge || number.value > kRegisterMax)
            Fail(number, "ein Register hält Zahlen von -2147483647 bis 2147483647");
        return static_cast<std::int32_t>(negative ? -number.value : number.value);
    }

    // expression := term { ('+' | '-') term }
    int Sum(Expression& e) {
        int left = Product(e);
        while (Peek().kind == Kind::Plus || Peek().kind == Kind::Minus) {
            const Token& op = Next();
            const int right = Product(e);
            left = e.Add({op.kind == Kind::Plus ? Expression::Op::Add : Expression::Op::Subtract, 0,
                          left, right, op.column});
        }
        return left;
    }

private:
    // term := factor { ('*' | '/' | '%') factor }
    int Product(Expression& e) {
        int left = Factor(e);
        while (Peek().kind == Kind::Times || Peek().kind == Kind::Divide ||
               Peek().kind == Kind::Remainder) {
            const Token& op = Next();
            const int right = Factor(e);
            const auto kind = op.kind == Kind::Times    ? Expression::Op::Multiply
                              : op.kind == Kind::Divide ? Expression::Op::Divide
                                                        : Expression::Op::Remainder;
            left = e.Add({kind, 0, left, right, op.column});
        }
        return left;
    }

    // factor := number | register | ('-' | '+') factor | '(' expression ')'
    //         | ('min' | 'max') '(' expression ',' expression ')'
    int Factor(Expression& e) {
        const Token& t = Next();
        switch (t.kind) {
        case Kind::Number:
            if (t.tooLarge)
                Fail(t, "die Zahl " + t.text + " ist zu groß");
            return e.Add({Expression::Op::Number, t.value, -1, -1, t.column});
        case Kind::Register:
            return e.Add({Expression::Op::Register, RegisterIndex(t), -1, -1, t.column});
        case Kind::Minus:
            return e.Add({Expression::Op::Negate, 0, Factor(e), -1, t.column});
        case Kind::Plus:
            return Factor(e);
        case Kind::Open: {
            const int inner = Sum(e);
            Expect(Kind::Close, "hier fehlt ')' zur Klammer in Spalte " + std::to_string(t.column));
            return inner;
        }
        case Kind::Word:
            if (IsWord(t, "min") || IsWord(t, "max")) {
                const std::string usage = "zum Beispiel " + t.text + "(R1,R2)";
                Expect(Kind::Open,
                       "nach " + Quoted(t.text) + " stehen zwei Werte in Klammern, " + usage);
                const int a = Sum(e);
                Expect(Kind::Comma,
                       t.text + " braucht zwei Werte, durch ein Komma getrennt, " + usage);
                const int b = Sum(e);
                Expect(Kind::Close, "hier fehlt ')' nach dem zweiten Wert, " + usage);
                return e.Add({IsWord(t, "min") ? Expression::Op::Min : Expression::Op::Max, 0, a, b,
                              t.column});
            }
            Fail(t, "unbekanntes Wort " + Quoted(t.text) +
                        "; ein Ausdruck rechnet mit Zahlen, R1 bis R8, + - * / %, Klammern, "
                        "min(a,b) und max(a,b)");
        default:
            Fail(t, t.kind == Kind::End
                        ? std::string("hier fehlt ein Wert: eine Zahl, ein Register wie R1 oder "
                                      "eine Rechnung wie R1*R2")
                        : "statt " + Quoted(t.text) +
                              " steht hier ein Wert: eine Zahl, ein Register wie R1 oder eine "
                              "Rechnung wie R1*R2");
        }
    }

    void Expect(Kind kind, const std::string& message) {
        if (Peek().kind != kind)
            Fail(Peek(), message);
        Next();
    }

    std::vector<Token> tokens_;
    std::size_t at_ = 0;
    int line_;
};

struct Input {
    int reg;
    std::int32_t from, to;
};

// Checks that text is UTF-8; gives the line and column of the first byte that is not.
void CheckUtf8(std::string_view text) {
    int line = 1, column = 1;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80                   ? 1
                                   : lead >= 0xF0 && lead < 0xF5 ? 4
                                   : lead >= 0xE0                ? 3
                                   : lead >= 0xC2                ? 2
                                                                 : 0;
        bool valid = length > 0 && i + length <= text.size();
        for (std::size_t k = 1; valid && k < length; ++k)
            valid = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
        if (!valid)
            throw TaskError(line, column,
                            "die Datei ist nicht in UTF-8 geschrieben; speichern Sie sie im "
                            "Editor als UTF-8");
        if (lead == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
        i += length;
    }
}

} // namespace

std::vector<TaskCase> ReadTask(std::string_view text) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    CheckUtf8(text);

    std::vector<TaskCase> cases;
    std::uint64_t stepLimit = kDefaultStepLimit;
    int lineNo = 0;
    while (!text.empty()) {
        ++lineNo;
        const auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);

        LineParser p(Tokenize(line, lineNo), lineNo);
        if (p.Peek().kind == Kind::End)
            continue;
        if (IsWord(p.Peek(), "schritte")) {
            p.Next();
            const Token& n = p.Next();
            constexpr std::uint64_t kMost = 1000000000000;
            if (n.kind != Kind::Number)
                p.Fail(n, "nach 'schritte' steht die größte Zahl von Schritten je Fall, zum "
                          "Beispiel: schritte 100000");
            if (n.tooLarge || n.value < 1 || std::uint64_t(n.value) > kMost)
                p.Fail(n, "die Schrittzahl liegt zwischen 1 und 1000000000000");
            if (p.Peek().kind != Kind::End)
                p.Fail(p.Peek(), "nach 'schritte " + n.text + "' steht nichts mehr");
            stepLimit = std::uint64_t(n.value);
            continue;
        }
        if (p.Peek().kind != Kind::Register && p.Peek().kind != Kind::Arrow)
            p.Fail(p.Peek(), "eine Zeile ist ein Fall wie 'R1=3 R2=4 -> R3=12' oder "
                             "'schritte 100000'; statt " +
                                 Quoted(p.Peek().text) + " steht hier ein Register wie R1");

        // The start values, each a number or a range.
        std::vector<Input> inputs;
        std::uint64_t combinations = 1;
        while (p.Peek().kind == Kind::Register) {
            const Token reg = p.Next();
            const int index = p.RegisterIndex(reg);
            if (std::any_of(inputs.begin(), inputs.end(),
                            [&](const Input& in) { return in.reg == index; }))
                p.Fail(reg, reg.text + " hat in dieser Zeile schon einen Startwert");
            if (p.Next().kind != Kind::Equals)
                p.Fail(reg, "nach " + Quoted(reg.text) + " folgt '=' und der Startwert, etwa " +
                                reg.text + "=3");
            Input in{index, p.StartValue(reg.text), 0};
            in.to = in.from;
            if (p.Peek().kind == Kind::Range) {
                const Token range = p.Next();
                in.to = p.StartValue(reg.text);
                if (in.to < in.from)
                    p.Fail(range,
                           "der Bereich " + std::to_string(in.from) + ".." + std::to_string(in.to) +
                               " ist leer; der kleinere Wert steht vorn: " + std::to_string(in.to) +
                               ".." + std::to_string(in.from));
                combinations *= std::uint64_t(std::int64_t(in.to) - in.from + 1);
                if (combinations > kMostCasesPerLine)
                    p.Fail(range, "diese Zeile ergäbe mehr als 1000000 Fälle; teilen Sie die "
                                  "Bereiche auf mehrere Zeilen auf");
            }
            inputs.push_back(in);
        }
        if (p.Peek().kind != Kind::Arrow)
            p.Fail(p.Peek(), "hier fehlt '->': links stehen die Startwerte, rechts die erwarteten "
                             "Werte, etwa R1=3 R2=4 -> R3=12");
        p.Next();

        // The expected values, each an expression over the start values.
        std::vector<std::pair<int, std::unique_ptr<Expression>>> expectations;
        while (p.Peek().kind != Kind::End) {
            const Token reg = p.Next();
            if (reg.kind != Kind::Register)
                p.Fail(reg, "rechts von '->' steht ein erwarteter Wert wie R3=12 oder "
                            "R3=R1*R2; statt " +
                                Quoted(reg.text) + " steht hier ein Register wie R1");
            const int index = p.RegisterIndex(reg);
            if (std::any_of(expectations.begin(), expectations.end(),
                            [&](const auto& x) { return x.first == index; }))
                p.Fail(reg, reg.text + " hat in dieser Zeile schon einen erwarteten Wert");
            if (p.Next().kind != Kind::Equals)
                p.Fail(reg, "nach " + Quoted(reg.text) +
                                " folgt '=' und der erwartete Wert, etwa " + reg.text + "=12");
            auto expression = std::make_unique<Expression>();
            expression->SetRoot(p.Sum(*expression));
            expectations.emplace_back(index, std::move(expression));
        }

        // Every combination of the ranges, the first start value changing slowest.
        std::vector<std::int32_t> values;
        for (const Input& in : inputs)
            values.push_back(in.from);
        for (;;) {
            TaskCase c;
            c.line = lineNo;
            c.stepLimit = stepLimit;
            for (std::size_t k = 0; k < inputs.size(); ++k) {
                c.start[static_cast<std::size_t>(inputs[k].reg)] = values[k];
                c.named.emplace_back(inputs[k].reg, values[k]);
            }
            for (const auto& [reg, expression] : expectations)
                c.expected.emplace_back(reg, expression->Evaluate(c, lineNo));
            cases.push_back(std::move(c));
            std::size_t k = inputs.size();
            while (k > 0 && values[k - 1] == inputs[k - 1].to) {
                values[k - 1] = inputs[k - 1].from;
                --k;
            }
            if (k == 0)
                break;
            ++values[k - 1];
        }
    }
    if (cases.empty())
        throw TaskError(std::max(lineNo, 1), 1,
                        "die Aufgabe hat keinen Fall; ein Fall sieht so aus: R1=3 R2=4 -> R3=12");
    return cases;
}

} // namespace zindel
