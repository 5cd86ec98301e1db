#include "console/console_core.h"

#include <algorithm>

namespace adq {

ConsoleCore::ConsoleCore() { incoming_.reserve(kKeyQueueCapacity); }

// The point between two steps of the program.
void ConsoleCore::BeginOperation(bool always_take_input) {
  if (!in_abort_) {
    if (always_take_input || TimeToTakeInput()) TakeInput();
    if (abort_pending_) RunAbort();
  }
  BeginStep();
}

void ConsoleCore::TakeInput() {
  // Under a page that is not shown every key is dropped anyway: take all
  // there is, or the platform's input would stay ready and a wait would spin.
  const bool accepting = AcceptsKeys();
  if (accepting && queue_.Size() > kKeyQueueCapacity / 2) return;
  const std::size_t room = accepting ? kKeyQueueCapacity - queue_.Size() : kKeyQueueCapacity;
  incoming_.clear();
  ReadWaitingKeys(incoming_, room);
  // Taking input may have changed what is shown (a resize read with it).
  const bool accepted = AcceptsKeys();
  for (const Key& key : incoming_) {
    if (abort_routine_ && IsAbortKey(key)) {
      abort_pending_ = true;
    } else if (accepted) {
      queue_.Push(key);
    }
  }
  incoming_.clear();
}

bool ConsoleCore::PopQueuedKey(Key& key) {
  if (!AcceptsKeys()) return false;
  while (!queue_.Empty()) {
    key = queue_.Pop();
    // An F10 typed before the trap was armed is taken by the trap now.
    if (abort_routine_ && IsAbortKey(key)) {
      RunAbort();
      continue;
    }
    return true;
  }
  return false;
}

void ConsoleCore::RunAbort() {
  abort_pending_ = false;
  in_abort_ = true;
  abort_routine_();
  in_abort_ = false;
}

void ConsoleCore::ClearScreen() {
  BeginOperation(false);
  const PageCell blank{' ', static_cast<std::uint8_t>(foreground_),
                       static_cast<std::uint8_t>(background_)};
  page_.cells.fill(blank);
  cursor_row_ = 1;
  cursor_column_ = 1;
  cursor_visible_ = false;
}

void ConsoleCore::SetColor(int foreground, int background) {
  BeginOperation(false);
  foreground_ = foreground & 15;
  background_ = background & 15;
}

void ConsoleCore::MoveCursor(int row, int column) {
  BeginOperation(false);
  cursor_row_ = row;
  cursor_column_ = column;
}

void ConsoleCore::PutText(std::string_view text) {
  BeginOperation(false);
  // Only the part that falls on the page is written: past column 80
  // nothing is written, the line never wraps.
  const long long start = cursor_column_;
  const long long end = start + static_cast<long long>(text.size());  // past the last character
  if (cursor_row_ >= 1 && cursor_row_ <= kScreenRows) {
    const long long first = std::max(start, 1LL);
    const long long last = std::min(end, kScreenColumns + 1LL);  // past the last one written
    for (long long column = first; column < last; ++column) {
      page_.At(cursor_row_, static_cast<int>(column)) = {
          static_cast<unsigned char>(text[static_cast<std::size_t>(column - start)]),
          static_cast<std::uint8_t>(foreground_), static_cast<std::uint8_t>(background_)};
    }
  }
  cursor_column_ = static_cast<int>(end);
}

Key ConsoleCore::PollKey() {
  BeginOperation(true);
  Key key;
  if (PopQueuedKey(key)) return key;

  // Nothing to do until something comes: show the page and sleep.
  ShowPage();
  WaitForInput();
  TakeInput();
  if (abort_pending_ && !in_abort_) RunAbort();
  if (PopQueuedKey(key)) return key;
  // Woken by something that was no key (a resize, a lone Escape settling):
  // the caller polls again and waits again.
  return {};
}

void ConsoleCore::TrapAbortKey(AbortRoutine routine) {
  BeginOperation(false);
  abort_routine_ = std::move(routine);
}

void ConsoleCore::EndProgram() {
  BeginStep();
  cursor_visible_ = true;
  End();
  NotReached();
}

}  // namespace adq
