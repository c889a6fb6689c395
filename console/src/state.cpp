#include "state.h"

#include <cstdlib>

#include "arithmetic.h"

namespace console {

namespace {

// Replaced only by a new start (tests run many programs in one process); a
// signal handler reads it, so it is an atomic pointer, never left dangling
// while set.
std::atomic<ConsoleState*> current{nullptr};

// Sends the gathered bytes in one write, so an escape sequence is never split.
// The platform learns how to put the modes back before the bytes that set them.
void send_output(ConsoleState& s) {
    std::string restore = s.renderer.restore_bytes();
    if (restore != s.restore_given) {
        s.platform->keep_restore_bytes(restore);
        s.restore_given = std::move(restore);
    }
    if (!s.output.empty())
        s.platform->write_output(s.output);
    s.output.clear();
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
    s.renderer.finish(s.screen, s.output);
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
    s.renderer.render(s.screen, s.output);
    s.renderer.finish(s.screen, s.output);
    send_output(s);
    s.platform->exit_process(status);
    std::abort();  // exit_process does not return
}

}  // namespace console
