// std::bit_cast, or the compiler's builtin where the standard library lacks it
// (libc++ 13, which the web build's emscripten brings).
#pragma once

#include <version>
#if defined(__cpp_lib_bit_cast)
#include <bit>
#endif

namespace console {

template <class To, class From>
constexpr To bit_cast(const From& from) noexcept {
    static_assert(sizeof(To) == sizeof(From));
#if defined(__cpp_lib_bit_cast)
    return std::bit_cast<To>(from);
#else
    return __builtin_bit_cast(To, from);
#endif
}

}  // namespace console
