#include "console/memory_console.h"

#include <cstdio>

#include "console/cp437.h"

namespace adq {

void MemoryConsole::BeginOperation() {
  // The abort routine's own steps run to the end.
  if (!in_abort_) {
    DeliverDueKeys();
    if (abort_pending_) {
      abort_pending_ = false;
      in_abort_ = true;
      abort_routine_();
      in_abort_ = false;
    }
  }
  ++operations_;
}

// Keys whose time has come join the queue, except F10 once it is trapped.
void MemoryConsole::DeliverDueKeys() {
  while (!typed_.empty() && typed_.front().after_operations <= operations_) {
    Key key = std::move(typed_.front().key);
    typed_.pop_front();
    if (abort_routine_ && IsAbortKey(key)) {
      abort_pending_ = true;
    } else {
      queue_.push_back(std::move(key));
    }
  }
}

void MemoryConsole::TypeAfter(long operations, const Key& key) {
  typed_.push_back({operations, key});
}

void MemoryConsole::ClearScreen() {
  BeginOperation();
  for (Cell& cell : cells_) cell = {' ', foreground_, background_};
  cursor_row_ = 1;
  cursor_column_ = 1;
  cursor_visible_ = false;
}

void MemoryConsole::SetColor(int foreground, int background) {
  BeginOperation();
  foreground_ = foreground;
  background_ = background;
}

void MemoryConsole::MoveCursor(int row, int column) {
  BeginOperation();
  cursor_row_ = row;
  cursor_column_ = column;
}

void MemoryConsole::PutText(std::string_view text) {
  BeginOperation();
  for (char c : text) {
    // Past column 80 nothing is written: the line never wraps.
    if (cursor_column_ <= kScreenColumns && cursor_row_ >= 1 && cursor_row_ <= kScreenRows &&
        cursor_column_ >= 1) {
      cells_[(cursor_row_ - 1) * kScreenColumns + (cursor_column_ - 1)] = {
          static_cast<unsigned char>(c), foreground_, background_};
    }
    ++cursor_column_;
  }
}

Key MemoryConsole::PollKey() {
  BeginOperation();
  while (!queue_.empty()) {
    Key key = std::move(queue_.front());
    queue_.pop_front();
    // An F10 typed before the trap was armed is taken by the trap now.
    if (abort_routine_ && IsAbortKey(key)) {
      in_abort_ = true;
      abort_routine_();
      in_abort_ = false;
      continue;
    }
    return key;
  }
  if (typed_.empty() && !abort_pending_) {
    // The script is exhausted: no key will ever come. End instead of
    // spinning so that a test that types too few keys fails, not hangs.
    throw ProgramEnded{-2};
  }
  return {};
}

void MemoryConsole::TrapAbortKey(AbortRoutine routine) {
  BeginOperation();
  abort_routine_ = std::move(routine);
  trapped_at_ = operations_;
}

void MemoryConsole::EndProgram() {
  ++operations_;
  cursor_visible_ = true;
  ended_ = true;
  throw ProgramEnded{0};
}

int MemoryConsole::Run(const std::function<void()>& program) {
  try {
    program();
  } catch (const ProgramEnded& end) {
    return end.status;
  }
  return -1;
}

const MemoryConsole::Cell& MemoryConsole::At(int row, int column) const {
  return cells_[(row - 1) * kScreenColumns + (column - 1)];
}

std::string MemoryConsole::RowText(int row) const {
  std::string text;
  for (int column = 1; column <= kScreenColumns; ++column) {
    text += static_cast<char>(At(row, column).character);
  }
  return text;
}

std::string MemoryConsole::Dump() const {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out = "screen (cursor at row " + std::to_string(cursor_row_) + ", column " +
                    std::to_string(cursor_column_) + (cursor_visible_ ? ", shown):\n" : ", hidden):\n");
  for (int row = 1; row <= kScreenRows; ++row) {
    char number[8];
    std::snprintf(number, sizeof number, "%2d |", row);
    out += number;
    for (int column = 1; column <= kScreenColumns; ++column) {
      out += Cp437ToUtf8(At(row, column).character);
    }
    out += "|\n";
  }
  out += "foreground / background:\n";
  for (int row = 1; row <= kScreenRows; ++row) {
    char number[8];
    std::snprintf(number, sizeof number, "%2d |", row);
    out += number;
    for (int column = 1; column <= kScreenColumns; ++column) out += kHex[At(row, column).foreground & 15];
    out += "| |";
    for (int column = 1; column <= kScreenColumns; ++column) out += kHex[At(row, column).background & 15];
    out += "|\n";
  }
  return out;
}

}  // namespace adq
