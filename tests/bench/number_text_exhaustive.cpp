// The number text of every Single bit pattern, checked against its rules (see
// number_text_checks.h) on all hardware threads: prints the patterns checked, the
// failures (the first few shown) and the time. Exit status 1 when any failed.
//
//   number_text_exhaustive                all 2^32 patterns, then one in 257
//                                         with the picture fields
//   number_text_exhaustive --quick        the edge patterns, one pattern in 65521
//                                         and one in 262139 with the pictures
//                                         (a smoke run for CTest)
//   --stride N, --picture-stride N (0: none), --threads N
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "number_text_checks.h"
#include "pattern_sweep.h"

namespace {

using pattern_sweep::SweepOptions;
using pattern_sweep::SweepResult;

struct Options {
    std::uint64_t stride = 1;
    std::uint64_t picture_stride = 257;
    unsigned threads = 0;
    bool quick = false;
};

// Zeros, denormals, the normal range's ends, infinities, NaNs, and values whose
// text is near a change of form.
const std::vector<std::uint32_t> edge_patterns = {
    0x00000000, 0x80000000, 0x00000001, 0x80000001, 0x007FFFFF, 0x00800000, 0x7F7FFFFF,
    0xFF7FFFFF, 0x7F800000, 0xFF800000, 0x7FC00000, 0xFFC00000, 0x7F800001, 0x3F800000,
    0xBF800000, 0x3DCCCCCD, 0x3DCCCCCC, 0x4149999A, 0x3D800000, 0x3727C5AC, 0x5A0E1BCA,
    0x5A0E1BC9, 0x59800000, 0x597FFFFF, 0x4B7FFFFF, 0x4B800000, 0x4B800001, 0x60AD78EC,
};

bool read_count(int argc, char** argv, int& i, std::uint64_t& value) {
    if (i + 1 >= argc)
        return false;
    value = std::strtoull(argv[++i], nullptr, 10);
    return true;
}

bool parse(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        std::uint64_t value = 0;
        if (std::strcmp(argv[i], "--quick") == 0) {
            options.quick = true;
            options.stride = 65521;
            options.picture_stride = 262139;
        } else if (std::strcmp(argv[i], "--stride") == 0 && read_count(argc, argv, i, value)) {
            options.stride = value;
        } else if (std::strcmp(argv[i], "--picture-stride") == 0 &&
                   read_count(argc, argv, i, value)) {
            options.picture_stride = value;
        } else if (std::strcmp(argv[i], "--threads") == 0 && read_count(argc, argv, i, value)) {
            options.threads = static_cast<unsigned>(value);
        } else {
            std::fprintf(stderr, "unknown argument: %s\n", argv[i]);
            return false;
        }
    }
    return true;
}

std::string share(std::uint64_t stride) {
    return stride == 1 ? "all 2^32 patterns" : "one pattern in " + std::to_string(stride);
}

SweepResult sweep(const pattern_sweep::PatternCheck& check, const Options& options,
                  std::uint64_t stride) {
    SweepOptions sweep_options;
    sweep_options.stride = stride;
    sweep_options.threads = options.threads;
    sweep_options.report_progress = !options.quick;
    return pattern_sweep::sweep_patterns(check, sweep_options);
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parse(argc, argv, options))
        return 2;

    std::uint64_t failed = 0;
    const SweepResult edges =
        pattern_sweep::check_patterns(number_text_checks::check_free_format, edge_patterns);
    pattern_sweep::print_result("free format, edge patterns", edges);
    failed += edges.failed;

    const SweepResult free_format =
        sweep(number_text_checks::check_free_format, options, options.stride);
    pattern_sweep::print_result("free format, " + share(options.stride), free_format);
    std::fflush(stdout);
    failed += free_format.failed;

    if (options.picture_stride != 0) {
        const SweepResult pictures =
            sweep(number_text_checks::check_picture_fields, options, options.picture_stride);
        pattern_sweep::print_result("picture fields, " + share(options.picture_stride), pictures);
        failed += pictures.failed;
    }
    return failed == 0 ? 0 : 1;
}
