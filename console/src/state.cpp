#include "state.h"

#include <cstdlib>

#include "arithmetic.h"

namespace console {

namespace {

// Replaced only by a new start (tests run many programs in one process); a
// signal handler reads it, so it is an atomic pointer, never left dangling
// while set.
std::atomic<ConsoleState*> current{nullptr};

// The platform keeps what the end would send with `modes` set on the terminal:
// their undo and the screen's text for the shell.
void keep_restore_for(ConsoleState& s, const TerminalModes& modes) {
    std::string bytes = s.renderer.leaving_bytes(s.screen, modes);
    if (modes == s.modes_kept && bytes == s.restore_kept)
        return;
    s.platform->keep_restore_bytes(bytes);
    s.modes_kept = modes;
    s.restore_kept = std::move(bytes);
}

// Sends the gathered bytes in one write, so an escape sequence is never split.
// The platform learns how to put the modes back before the bytes that set them,
// and forgets an undo only once the bytes that made it needless are all out: a
// write given up part way leaves the terminal with the modes of before or after.
void send_output(ConsoleState& s) {
    const TerminalModes& wanted = s.renderer.modes();
    keep_restore_for(s, s.modes_kept.joined_with(wanted));
    const bool all_sent = s.output.empty() || s.platform->write_output(s.output);
    s.output.clear();
    if (all_sent)
        keep_restore_for(s, wanted);
}

// A new size only changes what the next render shows; lost contents are
// painted again whole.
void apply_screen_events(ConsoleState& s, const TerminalEvents& events) {
    if (events.size)
        s.renderer.set_terminal_size(*events.size);
    if (events.contents_lost)
        s.renderer.repaint_all();
}

// The status an ending event ends the process with, 0 if it ends nothing.
int ending_status(const TerminalEvents& events) {
    if (events.failed)
        return 1;
    return events.ending_signal != 0 ? 128 + events.ending_signal : 0;
}

void end_if_ending(const TerminalEvents& events) {
    if (const int status = ending_status(events))
        end_process(status);
}

// Leaves the terminal as an ending would, stops, and has the next render bring
// the whole screen back.
void suspend(ConsoleState& s) {
    s.renderer.finish(s.screen, Leave::blank_page, s.output);
    send_output(s);
    s.platform->suspend();
    s.renderer.repaint_all();
}

}  // namespace

ConsoleState& state() {
    ConsoleState* s = current.load();
    if (s == nullptr) {
        s = new ConsoleState;
        current.store(s);
    }
    return *s;
}

void start_console(Platform& platform) {
    delete current.exchange(nullptr);
    auto* s = new ConsoleState;
    s->platform = &platform;
    s->renderer = Renderer(platform.capabilities());
    s->renderer.begin(s->output);
    current.store(s);
}

void request_stop() noexcept {
    if (ConsoleState* s = current.load())
        s->stop_request.store(true);
}

void act_on_terminal_events() {
    ConsoleState& s = state();
    TerminalEvents events = s.platform->take_events();
    end_if_ending(events);
    if (events.suspend_requested) {
        suspend(s);
        events = s.platform->take_events();
        end_if_ending(events);
    }
    apply_screen_events(s, events);
}

void flush_output() {
    ConsoleState& s = state();
    act_on_terminal_events();
    s.renderer.render(s.screen, s.output);
    send_output(s);
}

void pause_until(Time t) {
    ConsoleState& s = state();
    while (!s.platform->wait_until(t)) act_on_terminal_events();
}

// The tones queued are heard to their end unless a signal ends the process
// meanwhile; its status then replaces the one asked for.
void end_process(int status) {
    ConsoleState& s = state();
    const Time tones_end = s.tones.wait_until_all_started();
    for (bool cut_short = false; !cut_short && !s.platform->wait_until(tones_end);) {
        const TerminalEvents events = s.platform->take_events();
        cut_short = ending_status(events) != 0;
        if (cut_short)
            status = ending_status(events);
        apply_screen_events(s, events);
    }
    s.platform->silence_tone();
    s.tones.shut_down(*s.platform);
    const TerminalEvents last = s.platform->take_events();
    if (ending_status(last) != 0)
        status = ending_status(last);
    apply_screen_events(s, last);
    // No last paint: the page is cleared and left, and its text carried.
    s.renderer.finish(s.screen, Leave::last_screen, s.output);
    send_output(s);
    s.platform->exit_process(status);
    std::abort();  // exit_process does not return
}

}  // namespace console
