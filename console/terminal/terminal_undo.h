// Every change made to the terminal, with how to undo it, so that they can be
// undone newest first however the program ends, a crash included.
#pragma once

#include <signal.h>
#include <termios.h>

#include <atomic>
#include <cstddef>
#include <string>
#include <string_view>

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
  // `lead_fd`, the output the undo bytes go to). Should that write be given
  // up (a termination pending, a terminal that takes nothing), what the
  // terminal has not sent is worth nothing and the restore everything: the
  // one is discarded, where the terminal is ours, and `cursor_move` (an
  // absolute one) and the undo bytes are queued in its place, to reach the
  // terminal when it takes output again.
  void Unwind(int lead_fd, std::string lead, std::string_view cursor_move);
  // The same with async-signal-safe calls only, for a handler of a crash.
  // An unwind it interrupts is taken over where it stands: bytes already
  // written are not written again, the rest are.
  void UnwindInSignal() noexcept;

  bool Empty() const { return count_ == 0; }

 private:
  struct Entry {
    int fd;
    const char* bytes;  // null for a termios entry
    termios as_found;
  };

  // Undoes the entries left, newest first, taking over an output under way.
  // An entry counts as undone only once its bytes are all written (or given
  // up) or its termios set back.
  void UndoRemaining() noexcept;
  // The output entries on top, gathered behind `lead` into `buffer`: their
  // bytes go out together before the termios below them changes back. They
  // are gathered behind `cursor_move` into restore_ as well.
  void StartOutput(int fd, char* buffer, std::size_t used, std::size_t room,
                   std::string_view cursor_move) noexcept;
  // In place of output given up: what the terminal never took is discarded
  // and restore_ queued.
  void QueueRestore() noexcept;
  void RestoreTermios(const Entry& entry) noexcept;

  Entry entries_[kCapacity]{};
  // Changed only after an entry is complete or undone, so a crash handler
  // arriving at any moment sees whole entries.
  volatile sig_atomic_t count_ = 0;

  // The output of an unwind under way: the lead and undo bytes in the
  // caller's buffer, or the undo bytes alone in signal_buffer_. `output_` is
  // published last and cleared only after count_ has dropped the entries it
  // undoes.
  char signal_buffer_[256]{};
  const char* volatile output_ = nullptr;
  volatile int output_fd_ = -1;
  std::atomic<std::size_t> output_size_{0};
  std::atomic<std::size_t> output_sent_{0};
  volatile sig_atomic_t count_after_output_ = 0;
  // The output under way's cursor move and undo bytes, without the rest of
  // a screen: what goes to the terminal should the output be given up.
  // Written before `output_` is published.
  char restore_[64]{};
  std::size_t restore_size_ = 0;
  // Some output was given up: the terminal is not waited for again.
  volatile sig_atomic_t output_lost_ = 0;
};

// The one the program's terminal changes are recorded in; the crash handler
// unwinds it.
extern TerminalUndo g_terminal_undo;

}  // namespace adq
