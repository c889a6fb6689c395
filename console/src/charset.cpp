#include "charset.h"

#include <langinfo.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace console {

namespace {

const iconv_t no_conversion = reinterpret_cast<iconv_t>(-1);

bool needs_no_conversion(std::string_view charset) {
    return charset == "UTF-8" || charset == "utf8" || charset == "ANSI_X3.4-1968" ||
           charset == "ASCII";
}

// How many bytes the UTF-8 character starting with `lead` has.
std::size_t utf8_length(unsigned char lead) {
    return lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
}

// What to write for a character that cannot be converted (or is not one), and
// how many input bytes it takes.
using Replacement = std::size_t (*)(unsigned char lead, std::string& out);

// An incomplete character at the end of `in` is left in `incomplete` when it is
// given (the rest of it comes with the next bytes), and replaced otherwise.
std::string convert(iconv_t descriptor, std::string_view in, Replacement replace,
                    std::string* incomplete = nullptr) {
    std::string out;
    char buffer[512];
    char* source = const_cast<char*>(in.data());
    std::size_t left = in.size();
    while (left > 0) {
        char* target = buffer;
        std::size_t room = sizeof buffer;
        const std::size_t done = iconv(descriptor, &source, &left, &target, &room);
        out.append(buffer, static_cast<std::size_t>(target - buffer));
        if (done != static_cast<std::size_t>(-1) || errno == E2BIG)
            continue;
        if (errno == EINVAL && incomplete != nullptr) {
            incomplete->assign(source, left);
            break;
        }
        // EILSEQ or EINVAL: one character it cannot take.
        const std::size_t skip = replace(static_cast<unsigned char>(*source), out);
        source += std::min(skip, left);
        left -= std::min(skip, left);
        iconv(descriptor, nullptr, nullptr, nullptr, nullptr);
    }
    return out;
}

}  // namespace

std::unique_ptr<LocaleCharset> LocaleCharset::from_locale() {
    const char* charset = nl_langinfo(CODESET);
    if (charset == nullptr || needs_no_conversion(charset))
        return nullptr;
    return named(charset);
}

std::unique_ptr<LocaleCharset> LocaleCharset::named(const char* charset) {
    const iconv_t to = iconv_open(charset, "UTF-8");
    if (to == no_conversion)
        return nullptr;
    const iconv_t from = iconv_open("UTF-8", charset);
    if (from == no_conversion) {
        iconv_close(to);
        return nullptr;
    }
    return std::unique_ptr<LocaleCharset>(new LocaleCharset(to, from));
}

LocaleCharset::LocaleCharset(iconv_t to_terminal, iconv_t from_terminal)
    : to_terminal_(to_terminal), from_terminal_(from_terminal) {}

LocaleCharset::~LocaleCharset() {
    iconv_close(to_terminal_);
    iconv_close(from_terminal_);
}

std::string LocaleCharset::to_terminal(std::string_view utf8) {
    return convert(to_terminal_, utf8, [](unsigned char lead, std::string& out) {
        out += '?';
        return utf8_length(lead);
    });
}

std::string LocaleCharset::from_terminal(std::string_view bytes) {
    std::string typed = std::move(incomplete_typed_);
    typed += bytes;
    incomplete_typed_.clear();
    return convert(
        from_terminal_, typed, [](unsigned char, std::string&) -> std::size_t { return 1; },
        &incomplete_typed_);
}

}  // namespace console
