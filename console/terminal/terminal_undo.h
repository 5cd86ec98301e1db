// Every change made to the terminal, with how to undo it, so that they can be
// undone newest first however the program ends, a crash included.
#pragma once

#include <signal.h>
#include <termios.h>

#include <string>

namespace adq {

class TerminalUndo {
 public:
  static constexpr int kCapacity = 8;

  // Record the undo before making the change. `undo_bytes` must outlive the
  // record (a string literal). False when full: then don't make the change.
  bool PushTermios(int fd, const termios& as_found);
  bool PushOutput(int fd, const char* undo_bytes);

  // Undoes everything, newest first, and forgets it. The output undone goes
  // out in one write with `lead` in front of it (what must still be drawn on
  // `lead_fd`, the output the undo bytes go to).
  void Unwind(int lead_fd, std::string lead);
  // The same with async-signal-safe calls only (write, tcsetattr), for a
  // handler of a crash.
  void UnwindInSignal() noexcept;

  bool Empty() const { return count_ == 0; }

 private:
  struct Entry {
    int fd;
    const char* bytes;  // null for a termios entry
    termios as_found;
  };

  Entry entries_[kCapacity]{};
  // Changed only after an entry is complete or undone, so a crash handler
  // arriving at any moment sees whole entries.
  volatile sig_atomic_t count_ = 0;
};

// The one the program's terminal changes are recorded in; the crash handler
// unwinds it.
extern TerminalUndo g_terminal_undo;

}  // namespace adq
