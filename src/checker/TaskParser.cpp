// SPDX-License-Identifier: GPL-3.0-or-later
#include "TaskParser.h"

#include <algorithm>
#include <optional>

namespace zindel::task {

namespace {

// Where a register's name is read: R1 to R8, in either case.
constexpr const char* kRegisterNames = "die Register heißen R1 bis R8";

// Brackets, signs and calls nest the parser once each, and the parts of a calculation nest its
// evaluation: a line of some 100000 would overflow the stack. No task needs a tenth of these.
constexpr int kMostNesting = 100;
// Catches long chains that need no brackets: Sum loops over them without nesting, yet each
// operator puts the tree so far one level lower. 1+1+... with 200 summands has depth 200 and
// passes; one more is refused.
constexpr int kMostDepth = 200;
constexpr const char* kTooDeep = "die Rechnung ist zu tief verschachtelt oder zu lang (mehr als "
                                 "100 Klammern oder Vorzeichen ineinander, mehr als 200 Stufen); "
                                 "schreiben Sie sie kürzer";

// A recursive descent parser that decides by looking one token ahead. File cuts the text into
// lines, and Line loads one line's tokens for the rule methods, which consume them through Next
// and Expect. Operands are added to the Expression before their operator. The first mistake leaves
// through Fail as a TaskError, so the caller gets all cases or none.
class Parser {
public:
    std::vector<CaseLine> File(std::string_view text) {
        std::vector<CaseLine> lines;
        int lineNo = 0;
        while (!text.empty()) {
            ++lineNo;
            const auto end = text.find('\n');
            std::string_view line = text.substr(0, end);
            // Without a final newline the rest of the text is the last line; with one, no extra
            // empty line is counted.
            text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
            // The CR of a CR LF ending would otherwise reach the lexer as an unexpected character.
            if (!line.empty() && line.back() == '\r')
                line.remove_suffix(1);
            if (auto caseLine = Line(line, lineNo))
                lines.push_back(std::move(*caseLine));
        }
        // An empty text has read no line, so the number is raised to 1 to keep lines counting from
        // 1.
        if (lines.empty())
            throw TaskError(
                std::max(lineNo, 1), 1,
                "die Aufgabe hat keinen Fall; ein Fall sieht so aus: R1=3 R2=4 -> R3=12");
        return lines;
    }

private:
    // Gives no case for a line that is blank, only a comment, or a step limit. Position, nesting
    // and line number start afresh here, while stepLimit_ carries over from line to line.
    std::optional<CaseLine> Line(std::string_view line, int lineNo) {
        tokens_ = Tokenize(line, lineNo);
        at_ = 0;
        nesting_ = 0;
        line_ = lineNo;
        if (Peek().kind == Kind::End)
            return std::nullopt;
        if (IsWord(Peek(), "schritte")) {
            Steps();
            return std::nullopt;
        }
        return Case();
    }

    // The limit holds for the cases below it until another 'schritte' line replaces it; cases
    // above keep the one they were read with.
    void Steps() {
        Next();
        const Token& n = Next();
        constexpr std::uint64_t kMost = 1000000000000;
        if (n.kind != Kind::Number)
            Fail(n, "nach 'schritte' steht die größte Zahl von Schritten je Fall, zum Beispiel: "
                    "schritte 100000");
        // The value is compared with 1 before the cast to unsigned. A negative number never gets
        // this far, since its '-' is a token of its own and fails the check for a number.
        if (n.tooLarge || n.value < 1 || std::uint64_t(n.value) > kMost)
            Fail(n, "die Schrittzahl liegt zwischen 1 und 1000000000000");
        if (Peek().kind != Kind::End)
            Fail(Peek(), "nach 'schritte " + n.text + "' steht nichts mehr");
        stepLimit_ = std::uint64_t(n.value);
    }

    // The arrow may come first, as in "-> R3=0", for a case in which all registers start at 0.
    CaseLine Case() {
        if (Peek().kind != Kind::Register && Peek().kind != Kind::Arrow)
            Fail(Peek(), "eine Zeile ist ein Fall wie 'R1=3 R2=4 -> R3=12' oder "
                         "'schritte 100000'; statt " +
                             Quoted(Peek().text) + " steht hier ein Register wie R1");
        CaseLine c;
        c.line = line_;
        c.stepLimit = stepLimit_;
        std::uint64_t combinations = 1;
        // The starts read so far go along to find a register named twice, and combinations is
        // passed by reference so that it grows across the whole line.
        while (Peek().kind == Kind::Register)
            c.starts.push_back(StartValue(c.starts, combinations));
        if (Peek().kind != Kind::Arrow)
            Fail(Peek(), "hier fehlt '->': links stehen die Startwerte, rechts die erwarteten "
                         "Werte, etwa R1=3 R2=4 -> R3=12");
        Next();
        while (Peek().kind != Kind::End)
            c.expectations.push_back(Expectation(c.expectations));
        return c;
    }

    // A start value or a range; the ranges of a line together give at most kMostCasesPerLine
    // combinations.
    Start StartValue(const std::vector<Start>& before, std::uint64_t& combinations) {
        const Token reg = Next();
        const int index = RegisterIndex(reg);
        if (std::any_of(before.begin(), before.end(),
                        [&](const Start& s) { return s.reg == index; }))
            Fail(reg, reg.text + " hat in dieser Zeile schon einen Startwert");
        if (Next().kind != Kind::Equals)
            Fail(reg, "nach " + Quoted(reg.text) + " folgt '=' und der Startwert, etwa " +
                          reg.text + "=3");
        Start start{index, Value(reg.text), 0};
        // A single value is a range of one, so spreading out the ranges needs no special case.
        start.to = start.from;
        if (Peek().kind == Kind::Range) {
            const Token range = Next();
            start.to = Value(reg.text);
            if (start.to < start.from)
                Fail(range,
                     "der Bereich " + std::to_string(start.from) + ".." + std::to_string(start.to) +
                         " ist leer; der kleinere Wert steht vorn: " + std::to_string(start.to) +
                         ".." + std::to_string(start.from));
            // The width is taken in 64 bits because the span of two 32-bit values may not fit in
            // 32. The product cannot overflow either: combinations is at most 1000000 before each
            // step and a width is below 2^32. R1=0..6 R2=0..6 gives 7 * 7 = 49.
            combinations *= std::uint64_t(std::int64_t(start.to) - start.from + 1);
            if (combinations > kMostCasesPerLine)
                Fail(range, "diese Zeile ergäbe mehr als 1000000 Fälle; teilen Sie die Bereiche "
                            "auf mehrere Zeilen auf");
        }
        return start;
    }

    // Takes at most one sign, so "--5" fails at the second '-'. The size is checked before the
    // sign is applied, which makes the range symmetric and keeps -2147483648 out. The register's
    // name serves only the message.
    std::int32_t Value(const std::string& reg) {
        bool negative = false;
        if (Peek().kind == Kind::Minus || Peek().kind == Kind::Plus)
            negative = Next().kind == Kind::Minus;
        const Token& number = Next();
        if (number.kind != Kind::Number)
            Fail(number,
                 "nach " + Quoted(reg + "=") + " steht eine Zahl wie 5 oder ein Bereich wie 0..6");
        if (number.tooLarge || number.value > kRegisterMax)
            Fail(number, "ein Register hält Zahlen von -2147483647 bis 2147483647");
        return static_cast<std::int32_t>(negative ? -number.value : number.value);
    }

    // Nothing separates two expectations. In "R3=R1*R2 R1=0" the sum ends after R2 because a
    // register cannot continue it, and that register begins the next expectation.
    std::pair<int, Expression> Expectation(const std::vector<std::pair<int, Expression>>& before) {
        const Token reg = Next();
        if (reg.kind != Kind::Register)
            Fail(reg, "rechts von '->' steht ein erwarteter Wert wie R3=12 oder R3=R1*R2; statt " +
                          Quoted(reg.text) + " steht hier ein Register wie R1");
        const int index = RegisterIndex(reg);
        if (std::any_of(before.begin(), before.end(),
                        [&](const auto& x) { return x.first == index; }))
            Fail(reg, reg.text + " hat in dieser Zeile schon einen erwarteten Wert");
        if (Next().kind != Kind::Equals)
            Fail(reg, "nach " + Quoted(reg.text) + " folgt '=' und der erwartete Wert, etwa " +
                          reg.text + "=12");
        Expression e;
        // Sum fills e with parts and returns the index of the topmost one, which becomes the root.
        e.SetRoot(Sum(e));
        return {index, std::move(e)};
    }

    // A part added for an operator, refused where the calculation grows too deep.
    int Added(Expression& e, const Expression::Part& part, const Token& op) {
        // Numbers and registers are added directly, as their depth is always 1; only parts with
        // operands can pass the limit and come through here.
        const int index = e.Add(part);
        if (e.Depth(index) > kMostDepth)
            Fail(op, kTooDeep);
        return index;
    }

    // Each round makes the tree so far the left operand, so 10-4-3 is (10-4)-3 = 3. Reading whole
    // products as operands lets * / % bind tighter than + and -.
    int Sum(Expression& e) {
        int left = Product(e);
        while (Peek().kind == Kind::Plus || Peek().kind == Kind::Minus) {
            const Token& op = Next();
            const int right = Product(e);
            left = Added(e,
                         {op.kind == Kind::Plus ? Expression::Op::Add : Expression::Op::Subtract, 0,
                          left, right, op.column},
                         op);
        }
        return left;
    }

    // Also groups from the left, which matters for whole numbers: 7/2*2 is (7/2)*2 = 6.
    int Product(Expression& e) {
        int left = Factor(e);
        while (Peek().kind == Kind::Times || Peek().kind == Kind::Divide ||
               Peek().kind == Kind::Remainder) {
            const Token& op = Next();
            const int right = Factor(e);
            const auto kind = op.kind == Kind::Times    ? Expression::Op::Multiply
                              : op.kind == Kind::Divide ? Expression::Op::Divide
                                                        : Expression::Op::Remainder;
            left = Added(e, {kind, 0, left, right, op.column}, op);
        }
        return left;
    }

    int Factor(Expression& e) {
        const Token& t = Next();
        if (t.kind == Kind::Open || t.kind == Kind::Minus || t.kind == Kind::Plus ||
            t.kind == Kind::Word) {
            // Checked before counting, so 100 levels pass and the next is refused. The count drops
            // again after each factor, so (1)+(2) reaches only 1.
            if (nesting_ == kMostNesting)
                Fail(t, kTooDeep);
            ++nesting_;
            const int inner = Nested(e, t);
            --nesting_;
            return inner;
        }
        return Nested(e, t);
    }

    // The token t is already consumed, so each case goes on with what follows it.
    int Nested(Expression& e, const Token& t) {
        switch (t.kind) {
        case Kind::Number:
            // Literals carry no sign here, so 9223372036854775808 is refused even after a '-'.
            if (t.tooLarge)
                Fail(t, "die Zahl " + t.text + " ist zu groß");
            return e.Add({Expression::Op::Number, t.value, -1, -1, t.column});
        case Kind::Register:
            // The index from 0 goes into value, where Evaluate uses it to look up the start value.
            return e.Add({Expression::Op::Register, RegisterIndex(t), -1, -1, t.column});
        case Kind::Minus:
            // The braces work out Factor first, so the operand is in the expression before the
            // Negate that refers to it.
            return Added(e, {Expression::Op::Negate, 0, Factor(e), -1, t.column}, t);
        case Kind::Plus:
            // A plus adds no part, but Factor still counts it as nesting because it recurses too.
            return Factor(e);
        case Kind::Open: {
            const int inner = Sum(e);
            Expect(Kind::Close, "hier fehlt ')' zur Klammer in Spalte " + std::to_string(t.column));
            return inner;
        }
        case Kind::Word:
            if (IsWord(t, "min") || IsWord(t, "max"))
                return Call(e, t);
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

    // Each argument is a full sum, so calls may nest, as in min(R1,max(R2,3)).
    int Call(Expression& e, const Token& name) {
        const std::string usage = "zum Beispiel " + name.text + "(R1,R2)";
        Expect(Kind::Open,
               "nach " + Quoted(name.text) + " stehen zwei Werte in Klammern, " + usage);
        const int a = Sum(e);
        Expect(Kind::Comma, name.text + " braucht zwei Werte, durch ein Komma getrennt, " + usage);
        const int b = Sum(e);
        Expect(Kind::Close, "hier fehlt ')' nach dem zweiten Wert, " + usage);
        return Added(
            e,
            {IsWord(name, "min") ? Expression::Op::Min : Expression::Op::Max, 0, a, b, name.column},
            name);
    }

    // Turns the number as written into an index from 0: R3 gives 2. The check guards the
    // fixed-size array of start values, and R0 fails it as well.
    int RegisterIndex(const Token& t) const {
        if (t.value < 1 || t.value > kRegisters)
            Fail(t, Quoted(t.text) + " gibt es nicht; " + kRegisterNames);
        return static_cast<int>(t.value) - 1;
    }

    const Token& Peek() const { return tokens_[at_]; }
    // Stays on the End token once it is reached, so Peek and Next always have a token to return
    // however early the line breaks off. The references stay valid until Line loads the next line,
    // because the rules move only at_.
    const Token& Next() { return tokens_[at_ < tokens_.size() - 1 ? at_++ : at_]; }
    void Expect(Kind kind, const std::string& message) {
        if (Peek().kind != kind)
            Fail(Peek(), message);
        Next();
    }
    [[noreturn]] void Fail(const Token& t, const std::string& message) const {
        throw TaskError(line_, t.column, message);
    }

    std::vector<Token> tokens_;
    std::size_t at_ = 0;
    int line_ = 0;
    int nesting_ = 0;
    std::uint64_t stepLimit_ = kDefaultStepLimit;
};

} // namespace

// A new Parser for each call starts from the default step limit, so no limit passes from one task
// to another.
std::vector<CaseLine> ParseTask(std::string_view text) {
    return Parser().File(text);
}

} // namespace zindel::task
