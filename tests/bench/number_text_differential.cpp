// The console's number text and number field, in software, against the x87 long
// double computation it had before, byte for byte: free_format_text of every one
// of the 2^32 Single bit patterns, free_format_text and format_using of random
// Extended values, and the number field of random typed texts. It prints counts,
// mismatches and times, and exits 1 on a mismatch; `--quick` runs a short pass.
//
//     number_text_differential [--quick] [--values N] [--texts N] [--threads T]
//                              [--no-singles]
//
// Beyond the correctly rounded table of powers of ten (decimal exponents beyond
// about -85..95, never a Single) the former computation took exp2l, one unit off
// for some exponents; those values are compared with the x87 computation using
// correctly rounded powers, and the digits that differ from exp2l's are counted.
#include <atomic>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <console/console.h>
#include <console/float80.h>
#include "reference/float80_reference.h"
#include "reference/number_text_cases.h"
#include "reference/x87_number_text.h"
#include "text/fields.h"

namespace {

#if FLOAT80_HARDWARE_REFERENCE

using console::Extended;
using console::Float80;
using float80_reference::Random;
using float80_reference::to_hardware;
using x87_reference::PowersBeyondTable;

struct Counts {
    std::uint64_t compared = 0;
    std::uint64_t mismatches = 0;
    std::uint64_t differ_from_exp2l = 0;  // beyond the table only
    void add(const Counts& other) {
        compared += other.compared;
        mismatches += other.mismatches;
        differ_from_exp2l += other.differ_from_exp2l;
    }
};

std::atomic<int> reported{0};

void report_mismatch(const std::string& what, const std::string& soft, const std::string& hard) {
    if (reported.fetch_add(1) < 20)
        std::printf("MISMATCH %s: software \"%s\", x87 \"%s\"\n", what.c_str(), soft.c_str(),
                    hard.c_str());
}

std::string hex(Float80 v) {
    char text[40];
    std::snprintf(text, sizeof text, "%04x:%016" PRIx64, v.sign_exponent(), v.significand());
    return text;
}

bool powers_come_from_table(Float80 v) {
    const int exponent = console::f80::binary_exponent(v);
    return !v.is_finite() || v.is_zero() || (exponent > -280 && exponent < 310);
}

// One value's free format and one picture, against both references.
void compare_value(Float80 v, const std::string& picture, Counts& counts) {
    const Extended e = Extended::from_float80(v);
    const long double x = to_hardware(v);
    const std::string text = console::free_format_text(e);
    const std::string today = x87_reference::free_format_text(x);
    const bool from_table = powers_come_from_table(v);
    const std::string expected =
        from_table ? today
                   : x87_reference::free_format_text(x, PowersBeyondTable::correctly_rounded);
    counts.compared += 1;
    if (text != expected) {
        counts.mismatches += 1;
        report_mismatch("free format " + hex(v), text, expected);
    }
    counts.differ_from_exp2l += !from_table && text != today;
    if (picture.empty())
        return;
    const std::string field = console::format_using(picture, e);
    const std::string expected_field =
        from_table ? x87_reference::format_using(picture, x)
                   : x87_reference::format_using(picture, x, PowersBeyondTable::correctly_rounded);
    counts.compared += 1;
    if (field != expected_field) {
        counts.mismatches += 1;
        report_mismatch("picture " + picture + " " + hex(v), field, expected_field);
    }
}

Counts singles(std::uint64_t first, std::uint64_t last) {
    Counts counts;
    for (std::uint64_t bits = first; bits < last; ++bits) {
        const Float80 v = Float80::from_binary32_bits(static_cast<std::uint32_t>(bits));
        compare_value(v, std::string(), counts);
    }
    return counts;
}

Counts values(std::uint64_t count, std::uint64_t seed) {
    Counts counts;
    Random random(seed);
    for (std::uint64_t i = 0; i < count; ++i) {
        const Float80 v = number_text_cases::random_value(random);
        compare_value(v, number_text_cases::random_picture(random), counts);
    }
    return counts;
}

Counts texts(std::uint64_t count, std::uint64_t seed) {
    Counts counts;
    Random random(seed);
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::string line = number_text_cases::random_field_text(random);
        std::size_t position = 0, reference_position = 0;
        const Float80 value = console::read_number_field(line, position).value();
        const Float80 reference = float80_reference::from_hardware(
            x87_reference::read_number_field(line, reference_position));
        counts.compared += 1;
        if (!console::f80::same_bits(value, reference) || position != reference_position) {
            counts.mismatches += 1;
            report_mismatch("field \"" + line + "\"", hex(value), hex(reference));
        }
    }
    return counts;
}

// Splits [0, total) over the threads; each part gets its share and its index.
Counts in_parallel(unsigned threads, std::uint64_t total,
                   const std::function<Counts(std::uint64_t, std::uint64_t, unsigned)>& part,
                   double& seconds) {
    std::vector<Counts> parts(threads);
    std::vector<std::thread> workers;
    const auto start = std::chrono::steady_clock::now();
    for (unsigned t = 0; t < threads; ++t) {
        const std::uint64_t first = total * t / threads, last = total * (t + 1) / threads;
        workers.emplace_back([&parts, &part, t, first, last] { parts[t] = part(first, last, t); });
    }
    for (std::thread& w : workers) w.join();
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    Counts total_counts;
    for (const Counts& p : parts) total_counts.add(p);
    return total_counts;
}

void print_line(const char* what, const Counts& c, double seconds) {
    std::printf("%-42s %14" PRIu64 " %10" PRIu64 " %12" PRIu64 " %9.1f\n", what, c.compared,
                c.mismatches, c.differ_from_exp2l, seconds);
    std::fflush(stdout);
}

#endif  // FLOAT80_HARDWARE_REFERENCE

}  // namespace

int main(int argc, char** argv) {
    std::uint64_t value_count = 10000000, text_count = 10000000;
    std::uint64_t single_count = std::uint64_t{1} << 32;
    unsigned threads = 2;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--quick") == 0) {
            value_count = text_count = 20000;
            single_count = 100000;
        } else if (std::strcmp(argv[i], "--no-singles") == 0) {
            single_count = 0;
        } else if (std::strcmp(argv[i], "--values") == 0 && i + 1 < argc) {
            value_count = std::strtoull(argv[++i], nullptr, 10);
        } else if (std::strcmp(argv[i], "--texts") == 0 && i + 1 < argc) {
            text_count = std::strtoull(argv[++i], nullptr, 10);
        } else if (std::strcmp(argv[i], "--threads") == 0 && i + 1 < argc) {
            threads = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10));
        } else {
            std::fprintf(stderr,
                         "usage: %s [--quick] [--values N] [--texts N] [--threads T] "
                         "[--no-singles]\n",
                         argv[0]);
            return 2;
        }
    }
    if (threads == 0)
        threads = 1;
#if FLOAT80_HARDWARE_REFERENCE
    std::printf("number text and field, software against the x87, on %u threads\n", threads);
    std::printf("%-42s %14s %10s %12s %9s\n", "what", "compared", "mismatches", "exp2l digits",
                "seconds");
    double seconds = 0;
    Counts all;
    using Part = Counts (*)(std::uint64_t first, std::uint64_t last, unsigned thread);
    const struct {
        const char* what;
        std::uint64_t total;
        Part part;
    } comparisons[] = {
        {"random Extended: free format and a picture", value_count,
         [](std::uint64_t first, std::uint64_t last, unsigned t) {
             return values(last - first, 0xa11e0000u + t);
         }},
        {"random typed texts: the number field", text_count,
         [](std::uint64_t first, std::uint64_t last, unsigned t) {
             return texts(last - first, 0xf1e10000u + t);
         }},
        {"Single bit patterns: free format", single_count,
         [](std::uint64_t first, std::uint64_t last, unsigned) { return singles(first, last); }},
    };
    for (const auto& c : comparisons) {
        const Counts counts = in_parallel(threads, c.total, c.part, seconds);
        print_line(c.what, counts, seconds);
        all.add(counts);
    }
    std::printf(
        "(exp2l digits: values beyond the table of powers whose text differs from the\n"
        " former exp2l-based digits; compared there with correctly rounded powers)\n");
    const unsigned uncertain = console::f80::detail::uncertain_exp2_log2_results();
    std::printf("powers of ten in doubt at the last precision: %u\n", uncertain);
    std::printf("%s\n", all.mismatches == 0 ? "mismatches: 0" : "MISMATCHES FOUND");
    return all.mismatches == 0 && uncertain == 0 ? 0 : 1;
#else
    (void)value_count;
    (void)text_count;
    (void)single_count;
    std::printf("no x87 on this processor: nothing to compare against\n");
    return 0;
#endif
}
