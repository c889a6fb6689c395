// The console: an 80x25 colour text screen with a line editor, a tone, and the one
// numeric model every figure of the programs goes through.
//
// Program code is written against this header only. Numbers live in `Single`
// variables; every expression over them is evaluated in `Extended` and can only be
// stored back through the rounding assignment, which is then closed by
// `check_arithmetic()`:
//
//     primary_turns = (primary_voltage * 50) / core_section;
//     check_arithmetic();
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <version>

#include "attribute.h"
#include "bit_cast.h"
#include "float80.h"
#if defined(__cpp_lib_source_location)
#include <source_location>
#endif

namespace console {

// Where a statement stands in the program: its source line is the place number of
// an error stop. The fallback serves compilers whose library lacks
// std::source_location (clang 14 with libstdc++, used for fuzzing).
#if defined(__cpp_lib_source_location)
using SourceLocation = std::source_location;
#else
class SourceLocation {
  public:
    static constexpr SourceLocation current(unsigned line = __builtin_LINE()) {
        SourceLocation where;
        where.line_ = line;
        return where;
    }
    constexpr unsigned line() const { return line_; }

  private:
    unsigned line_ = 0;
};
#endif

// The place number of an error report: the statement's source line.
constexpr int place_number(const SourceLocation& where) {
    return static_cast<int>(where.line());
}

// The codes of the error report. The first fault of a statement is the one
// reported; `none` means no fault is pending.
enum class ErrorCode : int {
    none = 0,
    invalid_operation = 5,  // also a console argument out of range
    overflow = 6,
    division_by_zero = 11,  // 0/0 and inf/inf included
};

class Single;

// An 80-bit value inside an expression, the x87 double-extended format computed in
// software, so every processor gives the same bits. Each operation rounds once to
// the 64-bit significand (to nearest, ties to even) and records the first fault of
// the statement (an `ErrorCode`) for `check_arithmetic`.
//
// Operands enter exactly: a `Single` widened, a whole literal as it is, a literal
// with a fraction as its binary64 value (so `x * 1.3` uses double(1.3), never
// 1.3L). `float` and `long double` operands do not compile: the first would lose
// digits silently, the second would bypass the binary64 rule for literals.
class Extended {
  public:
    constexpr Extended() = default;
    constexpr Extended(int whole) : value_(Float80::from_int(whole)) {}
    constexpr Extended(double literal) : value_(Float80::from_double(literal)) {}
    constexpr Extended(Single value);
    Extended(float) = delete;
    Extended(long double) = delete;
    Extended(long) = delete;
    Extended(long long) = delete;
    Extended(unsigned) = delete;
    Extended(unsigned long) = delete;
    Extended(unsigned long long) = delete;

    // For the console's own code and for tests: the 80-bit value, no fault check.
    static constexpr Extended from_float80(Float80 value) {
        Extended e;
        e.value_ = value;
        return e;
    }
    constexpr Float80 value() const { return value_; }

  private:
    Float80 value_;
};

// The operators are inline: a statement costs a few integer instructions, and
// only a result that is an infinity or a NaN goes out of line to be judged.
namespace detail {
// Records the fault of a sum, difference or product whose result is not finite.
void judge_non_finite_result(Float80 a, Float80 b, Float80 result);
// The same for a quotient, where a division by zero has its own code.
void judge_non_finite_quotient(Float80 a, Float80 b, Float80 result);
// A comparison with a NaN side is an invalid operation.
void record_unordered_comparison();
// A store into Single that overflowed.
void record_store_overflow();

constexpr bool is_inf_or_nan(Float80 v) {
    return v.exponent_field() == Float80::max_exponent_field;
}

inline std::partial_ordering judged_order(Float80 a, Float80 b) {
    const std::partial_ordering order = f80::compare(a, b);
    if (order == std::partial_ordering::unordered) [[unlikely]]
        record_unordered_comparison();
    return order;
}
}  // namespace detail

inline Extended operator+(Extended a, Extended b) {
    const Float80 r = f80::add(a.value(), b.value());
    if (detail::is_inf_or_nan(r)) [[unlikely]]
        detail::judge_non_finite_result(a.value(), b.value(), r);
    return Extended::from_float80(r);
}

inline Extended operator-(Extended a, Extended b) {
    const Float80 r = f80::subtract(a.value(), b.value());
    if (detail::is_inf_or_nan(r)) [[unlikely]]
        detail::judge_non_finite_result(a.value(), b.value(), r);
    return Extended::from_float80(r);
}

inline Extended operator*(Extended a, Extended b) {
    const Float80 r = f80::multiply(a.value(), b.value());
    if (detail::is_inf_or_nan(r)) [[unlikely]]
        detail::judge_non_finite_result(a.value(), b.value(), r);
    return Extended::from_float80(r);
}

// Every division by zero counts, and so do the invalid divisions 0/0 and inf/inf.
inline Extended operator/(Extended a, Extended b) {
    const Float80 r = f80::divide(a.value(), b.value());
    if (detail::is_inf_or_nan(r)) [[unlikely]]
        detail::judge_non_finite_quotient(a.value(), b.value(), r);
    return Extended::from_float80(r);
}

// Exact.
constexpr Extended operator-(Extended a) {
    return Extended::from_float80(f80::negate(a.value()));
}

// Exact comparisons; a NaN operand records an invalid operation (code 5).
inline bool operator<(Extended a, Extended b) {
    return detail::judged_order(a.value(), b.value()) < 0;
}
inline bool operator<=(Extended a, Extended b) {
    return detail::judged_order(a.value(), b.value()) <= 0;
}
inline bool operator>(Extended a, Extended b) {
    return detail::judged_order(a.value(), b.value()) > 0;
}
inline bool operator>=(Extended a, Extended b) {
    return detail::judged_order(a.value(), b.value()) >= 0;
}
inline bool operator==(Extended a, Extended b) {
    return detail::judged_order(a.value(), b.value()) == 0;
}
inline bool operator!=(Extended a, Extended b) {
    return detail::judged_order(a.value(), b.value()) != 0;
}

// A program variable: IEEE binary32, +0 when created. It never converts to a
// built-in arithmetic type, so it cannot slip into float or double arithmetic;
// the only way in is the assignment from `Extended`, which rounds to nearest
// (ties to even) and records an overflow (code 6) when the rounding is beyond
// the largest finite Single. Values too small become denormals or zero silently.
class Single {
  public:
    constexpr Single() = default;
    constexpr Single(const Single&) = default;
    constexpr Single& operator=(const Single&) = default;
    Single& operator=(Extended value) {
        const std::uint32_t bits = f80::to_binary32_bits(value.value());
        constexpr std::uint32_t infinity_bits = 0x7f800000u;
        if ((bits & ~0x80000000u) == infinity_bits && value.value().is_finite()) [[unlikely]]
            detail::record_store_overflow();
        value_ = console::bit_cast<float>(bits);
        return *this;
    }

    // The stored binary32, for the console's own code and for tests.
    constexpr float stored() const { return value_; }
    static constexpr Single from_stored(float value) {
        Single s;
        s.value_ = value;
        return s;
    }

  private:
    float value_ = 0;
};

constexpr Extended::Extended(Single value) : value_(Float80::from_float(value.stored())) {}

// ---- Numeric operations -------------------------------------------------------------

// Correctly rounded square root; a negative argument records code 5; sqrt(-0) = -0.
Extended square_root(Extended x);

// x to the power y: binary exponentiation for whole |y| < 65536, 2^(y*log2 x) beyond.
Extended power(Extended x, Extended y);

// The greatest whole value not above v, exact (the one downward rounding).
Extended whole_part(Extended v);

// Closes every statement that computes, stores, compares or prints a number: a
// pending fault stops the program with its code and this statement's source line.
void check_arithmetic(SourceLocation where = SourceLocation::current());

// Writes "Error <code> at pgm-ctr:<place>" on a fresh row in light grey on black
// and ends the process (exit status 1). A fault already pending is reported
// instead of `code`: it is the cause, this call only where it surfaced.
[[noreturn]] void stop_with_error(ErrorCode code, int place);

// ---- Number text --------------------------------------------------------------------

// Free format: sign position, up to 16 significant digits, one trailing blank.
std::string free_format_text(Extended value);

// The value laid out by a picture of '#' and at most one '.', right-aligned in the
// picture's width; "%" and the free-format text when it does not fit.
std::string format_using(std::string_view picture, Extended value);

// Writes the free-format text at the cursor under the fit rule (stop request first).
void print_number(Extended value, SourceLocation where = SourceLocation::current());

// ---- Screen ---------------------------------------------------------------------------

// Texts are UTF-8; every character is one cell, lengths count characters.

// Blanks rows 1..25 in the current attribute; cursor to row 1, column 1.
void cls();

// Moves the cursor; an omitted argument keeps its coordinate. Out of range: code 5.
void locate(std::optional<std::int16_t> row, std::optional<std::int16_t> column,
            SourceLocation where = SourceLocation::current());

// Foreground 0..31 (16..31 blink), background 0..15 (bit 3 dropped). Out of range:
// code 5, with a valid foreground already applied.
void set_color(std::optional<std::int16_t> foreground, std::optional<std::int16_t> background,
               SourceLocation where = SourceLocation::current());

// Writes at the cursor in the current attribute under the fit rule; no line end.
// A pending stop request ends the process first.
void print_text(std::string_view text);

// One line end; rows 1..24 scroll, row 25 never does.
void print_newline();

// ---- Tone -----------------------------------------------------------------------------

// Queues one 247 ms tone and returns (waits for room when 32 are waiting).
void beep();

// count times: a tone, then a pause of 8 ticks of the 18.2 Hz clock. Negative: code 5.
void beep_times(std::int16_t count, SourceLocation where = SourceLocation::current());

// ---- Line input -----------------------------------------------------------------------

// Writes the prompt and "? ", edits a line, ends it, returns its first number field
// (0 when there is none or it is invalid).
Extended input_number(std::string_view prompt);

// As input_number, but returns the first text field of the line.
std::string input_text(std::string_view prompt);

// ---- End ------------------------------------------------------------------------------

// Waits for queued tones, leaves the screen as it is, shows the cursor, exit status 0.
[[noreturn]] void end_program();

}  // namespace console
