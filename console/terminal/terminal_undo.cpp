#include "console/terminal/terminal_undo.h"

#include <cstring>

#include "console/terminal/fd_io.h"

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

void TerminalUndo::Unwind(int lead_fd, std::string lead) {
  while (count_ > 0) {
    const Entry& entry = entries_[count_ - 1];
    if (entry.bytes != nullptr) {
      lead += entry.bytes;
      lead_fd = entry.fd;
    } else {
      // Output goes before the line discipline changes back under it.
      if (!lead.empty() && lead_fd >= 0) WriteAll(lead_fd, lead.data(), lead.size());
      lead.clear();
      // TCSADRAIN: what was written is shown first, and keys typed ahead
      // stay for the shell rather than being thrown away (TCSAFLUSH).
      tcsetattr(entry.fd, TCSADRAIN, &entry.as_found);
    }
    count_ = count_ - 1;
  }
  if (!lead.empty() && lead_fd >= 0) WriteAll(lead_fd, lead.data(), lead.size());
}

void TerminalUndo::UnwindInSignal() noexcept {
  // No allocation here: the bytes are gathered in a fixed buffer.
  static char buffer[256];
  std::size_t used = 0;
  int fd = -1;
  const auto send = [&] {
    if (used > 0 && fd >= 0) WriteAll(fd, buffer, used);
    used = 0;
  };
  while (count_ > 0) {
    const Entry& entry = entries_[count_ - 1];
    if (entry.bytes != nullptr) {
      const std::size_t size = std::strlen(entry.bytes);
      if (used + size > sizeof buffer || (fd >= 0 && fd != entry.fd)) send();
      std::memcpy(buffer + used, entry.bytes, size < sizeof buffer ? size : sizeof buffer);
      used += size < sizeof buffer ? size : sizeof buffer;
      fd = entry.fd;
    } else {
      send();
      tcsetattr(entry.fd, TCSADRAIN, &entry.as_found);
    }
    count_ = count_ - 1;
  }
  send();
}

}  // namespace adq
