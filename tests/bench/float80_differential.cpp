// The software Float80 against the x87, bit for bit, on many operand pairs per
// operation (10^8 by default, on 2 threads), and the winding loop of
// ecore_from_iron timed in both: soft against hardware. It prints figures and
// exits 1 on any mismatch; `--quick` runs a short pass (a smoke run for CTest).
//
//     float80_differential [--quick] [--pairs N] [--threads T] [--turns N]
#include <atomic>
#include <chrono>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <console/console.h>
#include <console/float80.h>
#include "reference/float80_reference.h"

namespace {

using console::f80::Flags;
using console::f80::Float80;
namespace f80 = console::f80;
using float80_reference::Random;

struct Counts {
    std::uint64_t compared = 0;
    std::uint64_t value_mismatches = 0;
    std::uint64_t flag_mismatches = 0;
    std::uint64_t fault_mismatches = 0;
    std::uint64_t faults =
        0;  // operations with a judged fault (invalid, overflow, division by zero)
    void add(const Counts& o) {
        compared += o.compared;
        value_mismatches += o.value_mismatches;
        flag_mismatches += o.flag_mismatches;
        fault_mismatches += o.fault_mismatches;
        faults += o.faults;
    }
};

#if FLOAT80_HARDWARE_REFERENCE

using namespace float80_reference;

enum Operation {
    op_add,
    op_subtract,
    op_multiply,
    op_divide,
    op_sqrt,
    op_store,
    op_compare,
    op_floor,
    op_power,
    operation_count
};
static_assert(static_cast<int>(Arithmetic::sqrt) == op_sqrt);

const char* const names[operation_count] = {"add",        "subtract",           "multiply",
                                            "divide",     "square root",        "store binary32",
                                            "comparison", "floor (whole_part)", "power (whole y)"};

// Binary exponentiation as the console's power does for whole |y| < 65536.
template <class Multiply, class Divide>
auto power_by_squaring(Float80 x, int y, Multiply multiply, Divide divide, Flags& flags) {
    const unsigned magnitude = static_cast<unsigned>(y < 0 ? -y : y);
    int bit = 31;
    while (((magnitude >> bit) & 1u) == 0) --bit;
    Float80 r = x;
    for (--bit; bit >= 0; --bit) {
        r = multiply(r, r, flags);
        if ((magnitude >> bit) & 1u)
            r = multiply(r, x, flags);
    }
    return y < 0 ? divide(Float80::from_int(1), r, flags) : r;
}

Counts run(Operation operation, std::uint64_t pairs, std::uint64_t seed) {
    set_x87_control_word();
    Random random(seed);
    Counts c;
    auto tally = [&c](bool value_differs, bool flags_differ, int soft_fault, int hard_fault) {
        ++c.compared;
        c.value_mismatches += value_differs;
        c.flag_mismatches += flags_differ;
        c.fault_mismatches += soft_fault != hard_fault;
        c.faults += hard_fault != 0;
    };
    for (std::uint64_t i = 0; i < pairs; ++i) {
        const Float80 a = hard_value(random);
        const Float80 b = related_value(random, a);
        Flags flags = 0;
        switch (operation) {
            case op_add:
            case op_subtract:
            case op_multiply:
            case op_divide:
            case op_sqrt: {
                // The first five operations are the Arithmetic ones, in order.
                const BothWays both = both_ways(static_cast<Arithmetic>(operation), a, b);
                const Float80 soft = both.soft;
                flags = both.soft_flags;
                const Result hard = both.hard;
                const Float80 second = operation == op_sqrt ? Float80() : b;
                tally(!f80::same_bits(soft, hard.value), (flags & compared_flags) != hard.flags,
                      judged_fault(a, second, soft, operation == op_divide),
                      judged_fault(a, second, hard.value, operation == op_divide));
                break;
            }
            case op_store: {
                const std::uint32_t soft = f80::to_binary32_bits(a, flags);
                const StoreResult hard = x87_store_binary32(a);
                auto fault = [&a](std::uint32_t bits) {  // an infinity out of a finite value
                    return ((bits & 0x7fffffffu) == 0x7f800000u && a.is_finite()) ? 6 : 0;
                };
                tally(soft != hard.bits, (flags & compared_flags) != hard.flags, fault(soft),
                      fault(hard.bits));
                break;
            }
            case op_compare: {
                const Float80 other = random.below(4) == 0 ? a : b;
                const std::partial_ordering soft = f80::compare(a, other, flags);
                const std::partial_ordering hard = x87_compare(a, other);
                const int hard_fault =
                    (a.is_nan() || other.is_nan() || !a.is_supported() || !other.is_supported())
                        ? 5
                        : 0;
                tally(soft != hard, false, (flags & f80::flag_invalid) ? 5 : 0, hard_fault);
                break;
            }
            case op_floor: {
                const Float80 soft = f80::floor(a, flags);
                const Float80 hard = x87_floor(a);
                tally(!f80::same_bits(soft, hard), false, 0, 0);
                break;
            }
            default: {
                // y whole, small or large, of either sign; x anything (near 1 often, so
                // that long chains stay in range).
                int y = static_cast<int>(random.below(2) ? random.below(9) : random.below(65535)) *
                        (random.below(2) ? 1 : -1);
                if (y == 0)
                    y = 2;
                Float80 x = a;
                if (random.below(2))
                    x = Float80::from_bits(static_cast<std::uint16_t>((a.sign_exponent() & 0x8000) |
                                                                      (16383 - random.below(2))),
                                           a.significand() | 0x8000000000000000u);
                Flags soft_flags = 0, hard_flags = 0;
                const Float80 soft = power_by_squaring(
                    x, y, [](Float80 p, Float80 q, Flags& f) { return f80::multiply(p, q, f); },
                    [](Float80 p, Float80 q, Flags& f) { return f80::divide(p, q, f); },
                    soft_flags);
                const Float80 hard = power_by_squaring(
                    x, y,
                    [](Float80 p, Float80 q, Flags& f) {
                        const Result r = x87_multiply(p, q);
                        f |= r.flags;
                        return r.value;
                    },
                    [](Float80 p, Float80 q, Flags& f) {
                        const Result r = x87_divide(p, q);
                        f |= r.flags;
                        return r.value;
                    },
                    hard_flags);
                tally(!f80::same_bits(soft, hard), (soft_flags & compared_flags) != hard_flags, 0,
                      0);
                break;
            }
        }
    }
    return c;
}

// ---- The winding loop of ecore_from_iron, in both arithmetics ---------------------------------
//
// Each statement as the console runs it: the Single operands widened, each
// operation judged for a fault from operands and result, the value rounded into a
// Single (an infinity out of a finite value is an overflow), then the check.

int pending_fault = 0;

inline void record(int code) {
    if (pending_fault == 0)
        pending_fault = code;
}
inline void check() {
    if (pending_fault != 0) {
        std::printf("fault %d in the winding loop\n", pending_fault);
        std::exit(2);
    }
}

// The comparisons of a model that judges its operands first, as the programs'
// check does: the same three for every such model.
template <class Model, typename Value>
struct JudgedComparisons {
    static bool less_equal(Value a, Value b) {
        Model::judge_comparison(a, b);
        return a <= b;
    }
    static bool greater(Value a, Value b) {
        Model::judge_comparison(a, b);
        return a > b;
    }
    static bool equal(Value a, Value b) {
        Model::judge_comparison(a, b);
        return a == b;
    }
};

struct Hardware : JudgedComparisons<Hardware, long double> {
    using Value = long double;
    static void check() { ::check(); }
    static Value widen(float f) { return f; }
    static Value whole(int v) { return v; }
    static void judge(Value a, Value b, Value r) {
        if (std::isnan(r) && !std::isnan(a) && !std::isnan(b))
            record(5);
        else if (std::isinf(r) && std::isfinite(a) && std::isfinite(b))
            record(6);
    }
    static Value add(Value a, Value b) {
        const Value r = a + b;
        judge(a, b, r);
        return r;
    }
    static Value multiply(Value a, Value b) {
        const Value r = a * b;
        judge(a, b, r);
        return r;
    }
    static float store(Value v) {
        const float f = static_cast<float>(v);
        if (std::isinf(f) && std::isfinite(v))
            record(6);
        return f;
    }
    static void judge_comparison(Value a, Value b) {
        if (std::isnan(a) || std::isnan(b))
            record(5);
    }
};

struct Software : JudgedComparisons<Software, Float80> {
    using Value = Float80;
    static void check() { ::check(); }
    static Value widen(float f) { return Float80::from_float(f); }
    static Value whole(int v) { return Float80::from_int(v); }
    static void judge(Value a, Value b, Value r) {
        if (r.is_nan() && !a.is_nan() && !b.is_nan())
            record(5);
        else if (r.is_infinite() && a.is_finite() && b.is_finite())
            record(6);
    }
    static Value add(Value a, Value b) {
        const Value r = f80::add(a, b);
        judge(a, b, r);
        return r;
    }
    static Value multiply(Value a, Value b) {
        const Value r = f80::multiply(a, b);
        judge(a, b, r);
        return r;
    }
    static float store(Value v) {
        const float f = f80::to_float(v);
        if (std::isinf(f) && v.is_finite())
            record(6);
        return f;
    }
    static void judge_comparison(Value a, Value b) {
        if (a.is_nan() || b.is_nan())
            record(5);
    }
};

// The console itself: its Extended and Single, their inline operators, and the
// check that closes each statement (one call into the console, as in a program).
struct Console {
    using Value = console::Extended;
    static void check() { console::check_arithmetic(); }
    static Value widen(float f) { return console::Single::from_stored(f); }
    static Value whole(int v) { return v; }
    static Value add(Value a, Value b) { return a + b; }
    static Value multiply(Value a, Value b) { return a * b; }
    static float store(Value v) {
        console::Single s;
        s = v;
        return s.stored();
    }
    static bool less_equal(Value a, Value b) { return a <= b; }
    static bool greater(Value a, Value b) { return a > b; }
    static bool equal(Value a, Value b) { return a == b; }
};

// The same operations out of line, as the console had them on the x87 (one call per
// operator, from the program's translation unit into the console's).
template <class Model>
struct OutOfLine {
    using Value = typename Model::Value;
    static void check() { Model::check(); }
    static Value widen(float f) { return Model::widen(f); }
    static Value whole(int v) { return Model::whole(v); }
    [[gnu::noinline]] static Value add(Value a, Value b) { return Model::add(a, b); }
    [[gnu::noinline]] static Value multiply(Value a, Value b) { return Model::multiply(a, b); }
    [[gnu::noinline]] static float store(Value v) { return Model::store(v); }
    [[gnu::noinline]] static bool less_equal(Value a, Value b) { return Model::less_equal(a, b); }
    [[gnu::noinline]] static bool greater(Value a, Value b) { return Model::greater(a, b); }
    [[gnu::noinline]] static bool equal(Value a, Value b) { return Model::equal(a, b); }
};

// lay_winding of ecore_from_iron, statement for statement; returns the wire length
// in binary32 and the turns laid.
template <class M>
float lay_winding(float& turn_length, float N, float d, float B, std::uint64_t& turns) {
    float wire_total = M::store(M::whole(0));
    M::check();
    float layer_turns = M::store(M::whole(0));
    M::check();
    float layer_length = M::store(M::whole(0));
    M::check();
    float layer_boundary = M::store(M::widen(B));
    M::check();
    float turn_counter = M::store(M::whole(1));
    M::check();
    turns = 0;
    while (M::less_equal(M::widen(turn_counter), M::widen(N))) {
        if (M::greater(M::widen(turn_counter), M::widen(layer_boundary))) {
            turn_length =
                M::store(M::add(M::multiply(M::widen(d), M::whole(4)), M::widen(turn_length)));
            M::check();
            layer_boundary = M::store(M::add(M::widen(layer_boundary), M::widen(layer_boundary)));
            M::check();
            wire_total = M::store(M::add(M::widen(layer_length), M::widen(wire_total)));
            M::check();
            layer_length = M::store(M::whole(0));
            M::check();
            layer_turns = M::store(M::whole(0));
            M::check();
        }
        layer_turns = M::store(M::add(M::whole(1), M::widen(layer_turns)));
        M::check();
        layer_length = M::store(M::multiply(M::widen(layer_turns), M::widen(turn_length)));
        M::check();
        const float turn_before = turn_counter;
        turn_counter = M::store(M::add(M::whole(1), M::widen(turn_counter)));
        M::check();
        if (M::equal(M::widen(turn_before), M::widen(turn_counter)))
            break;  // the program stops with an overflow here
        ++turns;
    }
    return M::store(M::add(M::widen(layer_length), M::widen(wire_total)));
}

template <class M>
double time_winding(float turns_wanted, float& result, std::uint64_t& turns) {
    double best = 1e30;
    for (int repeat = 0; repeat < 3; ++repeat) {
        float turn_length = 2.5f;
        const auto start = std::chrono::steady_clock::now();
        result = lay_winding<M>(turn_length, turns_wanted, 0.001f, 110.0f, turns);
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        if (elapsed.count() < best)
            best = elapsed.count();
    }
    return best;
}

#endif  // FLOAT80_HARDWARE_REFERENCE

}  // namespace

int main(int argc, char** argv) {
    bool quick = false;
    std::uint64_t pairs = 100000000;
    unsigned threads = 2;
    float turns = 16777216.0f;  // 2^24: the counter stops growing there
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--quick") == 0) {
            quick = true;
        } else if (std::strcmp(argv[i], "--pairs") == 0 && i + 1 < argc) {
            pairs = std::strtoull(argv[++i], nullptr, 10);
        } else if (std::strcmp(argv[i], "--threads") == 0 && i + 1 < argc) {
            threads = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10));
        } else if (std::strcmp(argv[i], "--turns") == 0 && i + 1 < argc) {
            turns = std::strtof(argv[++i], nullptr);
        } else {
            std::fprintf(stderr, "usage: %s [--quick] [--pairs N] [--threads T] [--turns N]\n",
                         argv[0]);
            return 2;
        }
    }
    if (quick) {
        pairs = 20000;
        turns = 100000.0f;
    }
    if (threads == 0)
        threads = 1;
#if FLOAT80_HARDWARE_REFERENCE
    bool all_equal = true;
    std::printf("Float80 against the x87: %" PRIu64 " operand pairs per operation on %u threads\n",
                pairs, threads);
    std::printf("%-20s %14s %10s %10s %10s %12s %8s\n", "operation", "compared", "values", "flags",
                "faults", "with fault", "seconds");
    for (int operation = 0; operation < operation_count; ++operation) {
        std::vector<Counts> parts(threads);
        std::vector<std::thread> workers;
        const auto start = std::chrono::steady_clock::now();
        for (unsigned t = 0; t < threads; ++t) {
            const std::uint64_t share = pairs / threads + (t < pairs % threads ? 1 : 0);
            const std::uint64_t seed =
                0x5eed0000u + 1000u * static_cast<std::uint64_t>(operation) + t;
            workers.emplace_back([&parts, t, operation, share, seed] {
                parts[t] = run(static_cast<Operation>(operation), share, seed);
            });
        }
        for (std::thread& w : workers) w.join();
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        Counts total;
        for (const Counts& p : parts) total.add(p);
        std::printf("%-20s %14" PRIu64 " %10" PRIu64 " %10" PRIu64 " %10" PRIu64 " %12" PRIu64
                    " %8.1f\n",
                    names[operation], total.compared, total.value_mismatches, total.flag_mismatches,
                    total.fault_mismatches, total.faults, elapsed.count());
        std::fflush(stdout);
        all_equal = all_equal && total.value_mismatches == 0 && total.flag_mismatches == 0 &&
                    total.fault_mismatches == 0;
    }
    std::printf(
        "(values: result bits differ; flags: invalid, division by zero, overflow, underflow or\n"
        " inexact differ; faults: the console's judged fault differs)\n\n");

    set_x87_control_word();
    float soft_result = 0, hard_result = 0, soft_out = 0, hard_out = 0;
    std::uint64_t soft_turns = 0, hard_turns = 0, soft_out_turns = 0, hard_out_turns = 0;
    const double hard = time_winding<Hardware>(turns, hard_result, hard_turns);
    const double soft = time_winding<Software>(turns, soft_result, soft_turns);
    const double hard_call = time_winding<OutOfLine<Hardware>>(turns, hard_out, hard_out_turns);
    const double soft_call = time_winding<OutOfLine<Software>>(turns, soft_out, soft_out_turns);
    float console_result = 0;
    std::uint64_t console_turns = 0;
    const double in_console = time_winding<Console>(turns, console_result, console_turns);
    const bool same =
        std::memcmp(&soft_result, &hard_result, 4) == 0 && soft_turns == hard_turns &&
        std::memcmp(&soft_out, &hard_out, 4) == 0 && soft_out_turns == hard_out_turns &&
        std::memcmp(&console_result, &hard_result, 4) == 0 && console_turns == hard_turns;
    std::printf("winding loop (lay_winding of ecore_from_iron, %" PRIu64 " turns, best of 3):\n",
                hard_turns);
    std::printf("  operations inline:      hardware %.3f s, software %.3f s, ratio %.2f\n", hard,
                soft, soft / hard);
    std::printf("  one call per operation: hardware %.3f s, software %.3f s, ratio %.2f\n",
                hard_call, soft_call, soft_call / hard_call);
    std::printf(
        "  software inline against the x87 console (hardware, one call per operation): ratio "
        "%.2f\n",
        soft / hard_call);
    std::printf(
        "  the console's Extended and Single (with check_arithmetic): %.3f s, ratio %.2f to the "
        "inline hardware, %.2f to the x87 console\n",
        in_console, in_console / hard, in_console / hard_call);
    std::printf("  results: %s (length %.9g, %" PRIu64 " turns)\n",
                same ? "identical" : "DIFFERENT", static_cast<double>(soft_result), soft_turns);
    all_equal = all_equal && same;
    std::printf("%s\n", all_equal ? "mismatches: 0" : "MISMATCHES FOUND");
    return all_equal ? 0 : 1;
#else
    (void)quick;
    std::printf("no x87 on this processor: nothing to compare against\n");
    return 0;
#endif
}
