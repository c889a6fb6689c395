// What the console takes from a terminal's description (terminfo, as TERM names
// it): which sequences it may use, the alternate screen's own, and which
// terminals it refuses.
#include "platform/posix/terminal_description.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

using console::TerminalCapabilities;

// The description of `term`, TERM put back afterwards.
std::optional<TerminalCapabilities> describe(const char* term, std::string& problem) {
    const char* saved = std::getenv("TERM");
    // The value is copied before setenv changes TERM, since the pointer getenv returned may not
    // stay valid after that.
    const std::string kept = saved == nullptr ? "" : saved;
    setenv("TERM", term, 1);
    // Opened on /dev/null, so the descriptor is no terminal and TERM alone tells the cases apart.
    const int fd = open("/dev/null", O_WRONLY);
    std::optional<TerminalCapabilities> capabilities = console::describe_terminal(fd, problem);
    close(fd);
    // The old pointer is only compared with null here, never read. A TERM that was unset is
    // removed again rather than left set but empty.
    if (saved == nullptr)
        unsetenv("TERM");
    else
        setenv("TERM", kept.c_str(), 1);
    return capabilities;
}

// Probes with vt52, which terminfo describes but the console refuses: a value coming back means
// the name was not looked up and was taken for an xterm.
bool without_terminfo() {
    std::string problem;
    return describe("vt52", problem).has_value();
}

TEST(TerminalDescription, SequencesFollowTheTerminalsOwnDescription) {
    if (without_terminfo())
        GTEST_SKIP() << "built without a terminfo library: every named terminal is an xterm";
    struct Case {
        const char* term;
        bool alternate;
        const char* enter_alternate;
        // hpa_vpa is one expectation for two capabilities, horizontal and vertical positioning.
        bool bce, ech, rep, hpa_vpa;
        int colours;
    };
    const Case cases[] = {
        {"xterm-256color", true, "\x1b[?1049h\x1b[22;0;0t", true, true, true, true, 16},
        {"screen", true, "\x1b[?1049h", false, false, false, true, 8},
        {"linux", false, "", true, true, false, true, 8},
        {"vt100", false, "", false, false, false, false, 0},  // padding in its strings
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.term);
        std::string problem;
        const std::optional<TerminalCapabilities> capabilities = describe(c.term, problem);
        // Stops the whole test at a refused terminal, because the checks below dereference the
        // optional.
        ASSERT_TRUE(capabilities) << problem;
        EXPECT_EQ(capabilities->alternate_screen, c.alternate);
        // Without an alternate screen the sequences are not compared, so the empty strings for
        // linux and vt100 are mere fillers.
        if (c.alternate) {
            EXPECT_EQ(capabilities->enter_alternate, c.enter_alternate);
            // Only the beginning is compared, so further bytes may follow, whereas the entering
            // sequence must match whole.
            EXPECT_TRUE(capabilities->leave_alternate.starts_with("\x1b[?1049l"));
        }
        EXPECT_EQ(capabilities->background_colour_erase, c.bce);
        EXPECT_EQ(capabilities->erase_characters, c.ech);
        EXPECT_EQ(capabilities->repeat_character, c.rep);
        EXPECT_EQ(capabilities->horizontal_position, c.hpa_vpa);
        EXPECT_EQ(capabilities->vertical_position, c.hpa_vpa);
        EXPECT_EQ(capabilities->colours, c.colours);
        // Expected of all four terminals, hence no column in the table.
        EXPECT_TRUE(capabilities->reverse_index);
    }
}

TEST(TerminalDescription, TerminalsWithoutEcma48CursorAddressingAreRefused) {
    if (without_terminfo())
        GTEST_SKIP() << "built without a terminfo library: every named terminal is an xterm";
    for (const char* term : {"vt52", "dumb"}) {
        SCOPED_TRACE(term);
        // Fresh for each terminal, so a name found in it cannot be left from the previous round.
        std::string problem;
        EXPECT_FALSE(describe(term, problem));
        EXPECT_NE(problem.find(term), std::string::npos) << problem;
        EXPECT_NE(problem.find("нужен терминал, умеющий ставить курсор"), std::string::npos)
            << problem;
    }
}

}  // namespace
