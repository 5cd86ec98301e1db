/*
 * Plays a scripted keyboard to the console core and turns the resulting page into text. Scripted
 * keys wait in one queue and are handed over by comparing their operation number with the running
 * count of operations. A program ends by exception, which Run catches and turns into a status, so
 * the page stays readable afterwards.
 */
#include "testing/memory_console.h"

#include <cstdio>

#include "console/cp437.h"
#include "testing/utf8_text.h"

namespace adq {

// Keys whose time has come.
void MemoryConsole::ReadWaitingKeys(std::vector<Key>& keys, std::size_t most) {
  // Only the front is examined, so a key never overtakes an earlier one: after TypeAfter(5, a) and
  // TypeAfter(0, b), b also waits until operation 5.
  while (!typed_.empty() && typed_.front().after_operations <= operations_ && keys.size() < most) {
    keys.push_back(std::move(typed_.front().key));
    typed_.pop_front();
  }
}

// While keys remain queued this returns at once, even if the front one is not yet due.
void MemoryConsole::WaitForInput() {
  if (typed_.empty()) throw ProgramEnded{-2};
}

void MemoryConsole::End() {
  ended_ = true;
  throw ProgramEnded{0};
}

void MemoryConsole::TypeAfter(long operations, const Key& key) {
  typed_.push_back({operations, key});
}

// Exceptions other than ProgramEnded pass through to the caller.
int MemoryConsole::Run(const std::function<void()>& program) {
  try {
    program();
  } catch (const ProgramEnded& end) {
    return end.status;
  }
  return -1;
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
  std::string out = "screen (cursor at row " + std::to_string(CursorRow()) + ", column " +
                    std::to_string(CursorColumn()) +
                    (CursorVisible() ? ", shown):\n" : ", hidden):\n");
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
    // The mask keeps the index within the 16 digits.
    for (int column = 1; column <= kScreenColumns; ++column)
      out += kHex[At(row, column).foreground & 15];
    out += "| |";
    for (int column = 1; column <= kScreenColumns; ++column)
      out += kHex[At(row, column).background & 15];
    out += "|\n";
  }
  return out;
}

}  // namespace adq
