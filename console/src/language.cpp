#include "language.h"

#include <cstdlib>

#include "message_catalogue.h"

namespace console {

Language language_named_by(const LanguageVariables& variables) {
    for (const char* value :
         {variables.language, variables.lc_all, variables.lc_messages, variables.lang}) {
        if (value != nullptr && value[0] != '\0')
            return std::string_view(value).starts_with("en") ? Language::english
                                                             : Language::russian;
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
