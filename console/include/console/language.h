// The language the user reads. The programs and the console are written in
// Russian; English comes from a catalogue compiled into the program, so a terminal
// and a web page without any system catalogue work the same way.
//
//     print_text(translated("Сечение магнитопровода ......... ="));
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace console {

enum class Language { english, russian };

// The variables that name the user's language, as gettext reads them; a null
// pointer is an unset variable.
struct LanguageVariables {
    const char* language = nullptr;  // LANGUAGE
    const char* lc_all = nullptr;
    const char* lc_messages = nullptr;
    const char* lang = nullptr;
};

// The rule, gettext's among the two languages the programs have:
// - LANGUAGE, set and not empty, is a priority list ("de:en"): its first entry
//   that names English ("en", "en_GB") or Russian ("ru", "ru_RU", and "C" or
//   "POSIX", the programs' own texts) decides; entries naming another language
//   are passed over. Unlike gettext it counts in the C locale too, so that
//   LANGUAGE=en alone (a web page's, a script's) gives English.
// - Otherwise the locale, the first of LC_ALL, LC_MESSAGES and LANG set and not
//   empty: Russian for ru, C and POSIX, English for English and every other
//   language (de_DE, uk_UA).
// - Nothing set: Russian.
Language language_named_by(const LanguageVariables& variables);

// The rule over the environment as it is at the call: read afresh each time, so an
// environment given after the C library started (a web page's) counts too.
Language user_language();

// `russian`, one of the programs' or the console's texts, in the user's language:
// itself, or its English translation. A text the catalogue lacks stays Russian.
std::string_view translated(std::string_view russian);
std::string_view translated(std::string_view russian, Language language);

// `text` with each "%s" replaced by the next of `values`, in order.
std::string filled_in(std::string_view text, std::initializer_list<std::string_view> values);

}  // namespace console
