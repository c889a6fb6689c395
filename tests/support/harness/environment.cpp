#include "harness/environment.h"

#include <stdlib.h>

namespace testing_support {

namespace {

constexpr std::array<const char*, 4> language_variables = {"LANGUAGE", "LC_ALL", "LC_MESSAGES",
                                                           "LANG"};

}  // namespace

ScopedLanguage::ScopedLanguage(const char* lang) {
    for (std::size_t i = 0; i < language_variables.size(); ++i) {
        if (const char* value = getenv(language_variables[i]))
            saved_[i] = value;
        unsetenv(language_variables[i]);
    }
    setenv("LANG", lang, 1);
}

ScopedLanguage::~ScopedLanguage() {
    for (std::size_t i = 0; i < language_variables.size(); ++i) {
        if (saved_[i]) {
            setenv(language_variables[i], saved_[i]->c_str(), 1);
        } else {
            unsetenv(language_variables[i]);
        }
    }
}

}  // namespace testing_support
