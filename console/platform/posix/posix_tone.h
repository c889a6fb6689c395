// The tone device of a Linux virtual console (KDMKTONE), where this process may
// sound it; elsewhere the terminal's bell stands in (the platform writes it).
#pragma once

namespace console {

class ConsoleTone {
  public:
    // Asks the terminal on `fd` whether it sounds tones for this process.
    explicit ConsoleTone(int fd);
    bool available() const { return available_; }
    // One 247 ms tone of 1193182/1492 Hz, returning at once.
    void sound() const;
    void silence() const;

  private:
    int fd_;
    bool available_;
};

}  // namespace console
