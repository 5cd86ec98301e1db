#include "console/terminal/terminal_undo.h"

#include <errno.h>

#include <cstring>

#include "console/terminal/fd_io.h"
#include "console/terminal/signals.h"

namespace adq {

constinit TerminalUndo g_terminal_undo;

bool TerminalUndo::PushTermios(int fd, const termios& as_found) {
  if (count_ >= kCapacity) return false;
  entries_[count_] = {fd, nullptr, as_found};
  count_ = count_ + 1;
  return true;
}

bool TerminalUndo::PushOutput(int fd, const char* undo_bytes) {
  if (count_ >= kCapacity) return false;
  entries_[count_] = {fd, undo_bytes, {}};
  count_ = count_ + 1;
  return true;
}

void TerminalUndo::Unwind(int lead_fd, std::string lead, std::string_view cursor_move) {
  // Room for every undo's bytes, so that gathering them never reallocates
  // the buffer a handler may be about to read.
  std::size_t undo_bytes = 0;
  for (int i = 0; i < count_; ++i)
    undo_bytes += entries_[i].bytes ? std::strlen(entries_[i].bytes) : 0;
  lead.reserve(lead.size() + undo_bytes);
  const std::size_t used = lead.size();
  lead.resize(lead.capacity());
  // `lead` outlives every use of it: the output is done with before
  // UndoRemaining returns, or a crash handler ends the program inside it.
  if (output_ == nullptr) StartOutput(lead_fd, lead.data(), used, lead.size(), cursor_move);
  UndoRemaining();
}

void TerminalUndo::UnwindInSignal() noexcept { UndoRemaining(); }

void TerminalUndo::StartOutput(int fd, char* buffer, std::size_t used, std::size_t room,
                               std::string_view cursor_move) noexcept {
  std::size_t restore_used = 0;
  const auto add_to_restore = [&](const char* bytes, std::size_t size) {
    if (size == 0 || restore_used + size > sizeof restore_) return;
    std::memcpy(restore_ + restore_used, bytes, size);
    restore_used += size;
  };
  add_to_restore(cursor_move.data(), cursor_move.size());
  int below = count_;
  while (below > 0 && entries_[below - 1].bytes != nullptr) {
    const Entry& entry = entries_[below - 1];
    const std::size_t size = std::strlen(entry.bytes);
    if (used + size > room) {
      if (used == 0) --below;  // can't ever fit: dropped rather than tried for ever
      break;
    }
    std::memcpy(buffer + used, entry.bytes, size);
    used += size;
    add_to_restore(entry.bytes, size);
    fd = entry.fd;
    --below;
  }
  if (used == 0 || fd < 0) {
    count_ = below;
    return;
  }
  output_fd_ = fd;
  output_size_ = used;
  output_sent_ = 0;
  restore_size_ = restore_used;
  count_after_output_ = below;
  output_ = buffer;  // published: a handler from here on takes it over
}

void TerminalUndo::QueueRestore() noexcept {
  DiscardUnsentOutput(output_fd_);
  WriteIfRoom(output_fd_, restore_, restore_size_);
}

void TerminalUndo::RestoreTermios(const Entry& entry) noexcept {
  for (;;) {
    // TCSADRAIN: what was written is shown first, and keys typed ahead stay
    // for the shell rather than being thrown away (TCSAFLUSH). Not once the
    // program is being ended or the terminal took nothing: then it would wait
    // for the same terminal again.
    const bool wait = PendingTermination() == 0 && output_lost_ == 0;
    if (tcsetattr(entry.fd, wait ? TCSADRAIN : TCSANOW, &entry.as_found) == 0 || errno != EINTR)
      return;
  }
}

void TerminalUndo::UndoRemaining() noexcept {
  for (;;) {
    if (const char* output = output_) {
      if (!WriteAll(output_fd_, output, output_size_, output_sent_)) {
        output_lost_ = 1;
        QueueRestore();
      }
      count_ = count_after_output_;
      output_ = nullptr;
      continue;
    }
    if (count_ == 0) return;
    const Entry& top = entries_[count_ - 1];
    if (top.bytes != nullptr) {
      StartOutput(-1, signal_buffer_, 0, sizeof signal_buffer_, {});
    } else {
      RestoreTermios(top);
      count_ = count_ - 1;
    }
  }
}

}  // namespace adq
