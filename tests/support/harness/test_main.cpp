// The main of every test folder's program: the tests run in Russian, the
// programs' own language, whatever the developer's locale; a test of English sets
// it itself (ScopedLanguage).
#include <gtest/gtest.h>
#include <stdlib.h>

int main(int argc, char** argv) {
    for (const char* variable : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"}) unsetenv(variable);
    setenv("LANG", "C.UTF-8", 1);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
