// The terminal modes the console changes, each named once with the sequences
// that set and reset it. Setting a mode records its undo; restoring runs the
// recorded undos, and a second run sends nothing. The tty's line modes are one of
// them, set on the device (Platform::set_raw_keys) rather than by bytes.
#pragma once

#include <bitset>
#include <cstddef>
#include <string>
#include <string_view>

namespace console {

// Declared outermost first: restoring resets them in the reverse order, so an
// outer mode (one that changes what the others apply to) is reset last.
enum class TerminalMode {
    raw_keys,          // the tty's line modes, no bytes: keys one at a time and unechoed,
                       // output processed as the renderer needs (NL as CR NL)
    alternate_screen,  // a page of the program's own, the shell's text kept aside
    autowrap_off,      // the model, not the terminal, decides where lines end
    cursor_hidden,     // shown only while the editor waits for keys
    colours,           // any colours other than the terminal's defaults
};

inline constexpr std::size_t terminal_mode_count = 5;

struct ModeSequences {
    std::string_view set;    // empty where the setter writes its own bytes (colours) or none
    std::string_view reset;  // brings the terminal back to how it is found
};

class TerminalModes {
  public:
    // The alternate screen's sequences are the terminal's own (smcup, rmcup).
    explicit TerminalModes(std::string enter_alternate = "\x1b[?1049h",
                           std::string leave_alternate = "\x1b[?1049l");

    ModeSequences sequences_of(TerminalMode mode) const;

    // Appends the mode's set sequence and records its undo.
    void set(TerminalMode mode, std::string& out);
    // Appends the mode's reset sequence and drops its undo.
    void reset(TerminalMode mode, std::string& out);
    bool is_set(TerminalMode mode) const;
    bool any_set() const { return recorded_.any(); }

    // Appends the reset of every recorded mode, innermost first, and forgets
    // them: running it again appends nothing.
    void restore(std::string& out);
    // What restore would append, the list kept.
    std::string restore_bytes() const;
    // The terminal lost its modes by itself (a reset behind the console's back).
    void forget();

    // The modes set in either: what the terminal may have while the bytes that
    // change one into the other are on their way; the sequences are `other`'s.
    TerminalModes joined_with(const TerminalModes& other) const;
    // The same modes set, whatever their sequences.
    bool operator==(const TerminalModes& other) const { return recorded_ == other.recorded_; }

  private:
    std::string enter_alternate_;
    std::string leave_alternate_;
    std::bitset<terminal_mode_count> recorded_;
};

}  // namespace console
