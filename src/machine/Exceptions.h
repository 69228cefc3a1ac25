// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <exception>
#include <string>
#include <utility>

namespace zindel {

// Root of the failure family. Every failure carries a message without a final period;
// the report adds it.
class Exception : public std::exception {
public:
    explicit Exception(std::string message) : message_(std::move(message)) {}
    const std::string& Message() const noexcept { return message_; }
    const char* what() const noexcept override { return message_.c_str(); }
    virtual const char* ClassName() const noexcept { return "Exception"; }

private:
    std::string message_;
};

// A text that is not a valid number.
class EConvertError : public Exception {
public:
    using Exception::Exception;
    const char* ClassName() const noexcept override { return "EConvertError"; }
};

// A step the machine refuses: a counter that names no row, an operand that names no register,
// a register that would leave the range its text can hold.
class ERangeError : public Exception {
public:
    using Exception::Exception;
    const char* ClassName() const noexcept override { return "ERangeError"; }
};

// A failed file operation, with its numeric code.
class EInOutError : public Exception {
public:
    EInOutError(int code, std::string message) : Exception(std::move(message)), code_(code) {}
    explicit EInOutError(int code);
    int Code() const noexcept { return code_; }
    const char* ClassName() const noexcept override { return "EInOutError"; }

    // The message that belongs to a code, for instance "File not found" for 2.
    static std::string MessageFor(int code);

private:
    int code_;
};

// The silent failure: the report shows nothing for it.
class EAbort : public Exception {
public:
    using Exception::Exception;
    const char* ClassName() const noexcept override { return "EAbort"; }
};

} // namespace zindel
