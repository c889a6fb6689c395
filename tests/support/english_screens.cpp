/*
 * Replays each case's keys through the program and compares the final screen with its English
 * fixture, then that fixture with its Russian namesake; the trace names the fixture in failure
 * messages, so the failing case can be told.
 */
#include "english_screens.h"

#include <gtest/gtest.h>

#include <string>

#include "memory_terminal.h"
#include "screen_fixture.h"

namespace testing_support {

void expect_english_screens(const std::function<void()>& program, std::string_view folder,
                            std::span<const EnglishScreenCase> cases) {
    const std::string screens = std::string(folder) + "/screens/";
    for (const EnglishScreenCase& c : cases) {
        const std::string screen = screens + "en/" + c.name;
        SCOPED_TRACE(screen);
        const ProgramRun run(program, c.keys);
        EXPECT_EQ(run.status, 0);
        expect_screen(run.console, screen);
        expect_same_numbers(screen, screens + c.name);
    }
}

}  // namespace testing_support
