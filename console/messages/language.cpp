#include <console/language.h>

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "messages/message_catalogue.h"

namespace console {

namespace {

bool is_set(const char* value) {
    return value != nullptr && value[0] != '\0';
}

// The language a locale name or a LANGUAGE entry names: its part before any
// territory, character set or modifier ("en" of "en_GB.UTF-8@euro").
std::string_view language_part(std::string_view name) {
    return name.substr(0, name.find_first_of("_.@"));
}

// A LANGUAGE entry: English or Russian when it names one of them (C and POSIX
// name the programs' own texts, as in gettext); nothing for a language the
// programs have no texts in, which the next entry may then name.
std::optional<Language> language_of_entry(std::string_view entry) {
    const std::string_view language = language_part(entry);
    if (language == "en")
        return Language::english;
    if (language == "ru" || language == "C" || language == "POSIX")
        return Language::russian;
    return std::nullopt;
}

// A locale: Russian for ru and for C and POSIX (what scripts and the programs'
// first users rely on); English for English and for any other language, whose
// readers English serves better.
Language language_of_locale(std::string_view locale) {
    return language_of_entry(locale).value_or(Language::english);
}

}  // namespace

Language language_named_by(const LanguageVariables& variables) {
    if (is_set(variables.language)) {
        std::string_view list = variables.language;
        while (!list.empty()) {
            const std::size_t end = std::min(list.find(':'), list.size());
            if (const std::optional<Language> language = language_of_entry(list.substr(0, end)))
                return *language;
            list.remove_prefix(std::min(end + 1, list.size()));
        }
    }
    for (const char* locale : {variables.lc_all, variables.lc_messages, variables.lang}) {
        if (is_set(locale))
            return language_of_locale(locale);
    }
    return Language::russian;
}

Language user_language() {
    return language_named_by({std::getenv("LANGUAGE"), std::getenv("LC_ALL"),
                              std::getenv("LC_MESSAGES"), std::getenv("LANG")});
}

std::string_view translated(std::string_view russian, Language language) {
    if (language == Language::russian)
        return russian;
    return english_catalogue().find(russian).value_or(russian);
}

std::string_view translated(std::string_view russian) {
    return translated(russian, user_language());
}

std::string filled_in(std::string_view text, std::initializer_list<std::string_view> values) {
    constexpr std::string_view placeholder = "%s";
    std::string out;
    const std::string_view* value = values.begin();
    for (std::size_t at = text.find(placeholder);
         at != std::string_view::npos && value != values.end(); at = text.find(placeholder)) {
        out.append(text.substr(0, at));
        out.append(*value++);
        text.remove_prefix(at + placeholder.size());
    }
    out.append(text);
    return out;
}

}  // namespace console
