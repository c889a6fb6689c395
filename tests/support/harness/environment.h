// The user's language set for the span of a test: the variables that could name
// another one unset, LANG set, and all of them as they were afterwards.
#pragma once

#include <array>
#include <optional>
#include <string>

namespace testing_support {

class ScopedLanguage {
  public:
    explicit ScopedLanguage(const char* lang);
    ~ScopedLanguage();
    ScopedLanguage(const ScopedLanguage&) = delete;
    ScopedLanguage& operator=(const ScopedLanguage&) = delete;

  private:
    std::array<std::optional<std::string>, 4> saved_;
};

// The entry of a child's environment that makes its user's language English.
inline constexpr const char* english_environment = "LANG=en_US.UTF-8";

}  // namespace testing_support
