// An 80x25 console held in memory, for tests: the console core over a
// scripted keyboard, with the page kept for the test to read.
#pragma once

#include <deque>
#include <functional>
#include <ostream>
#include <string>

#include "console/console_core.h"

namespace adq {

class MemoryConsole : public ConsoleCore {
 public:
  using Cell = PageCell;

  // Thrown by EndProgram so that a test regains control with the screen intact.
  struct ProgramEnded {
    int status;
  };

  // Typing. A key typed "after n operations" arrives once n of the seven
  // operations have run; it then takes effect at the start of the next one.
  void Type(const Key& key) { TypeAfter(0, key); }
  void TypeAfter(long operations, const Key& key);

  // Runs `program` until it ends through EndProgram; returns the end status.
  // Fails the caller's expectations (returns -1) if the program returns.
  int Run(const std::function<void()>& program);

  // What the core knows, for the tests to look at.
  using ConsoleCore::CurrentPage;
  using ConsoleCore::CursorColumn;
  using ConsoleCore::CursorRow;
  using ConsoleCore::CursorVisible;
  using ConsoleCore::KeysWaiting;

  const Cell& At(int row, int column) const { return CurrentPage().At(row, column); }
  std::string RowText(int row) const;  // 80 code page 437 bytes
  long Operations() const { return operations_; }
  bool Ended() const { return ended_; }

  // The screen as 25 lines of text (box characters in UTF-8), then the
  // foreground and background of every cell as hex digits; for failure
  // messages.
  std::string Dump() const;

 private:
  struct TypedKey {
    long after_operations;
    Key key;
  };

  void ReadWaitingKeys(std::vector<Key>& keys, std::size_t most) override;
  void ShowPage() override {}
  // The script is exhausted: no key will ever come. Ends instead of
  // spinning so that a test that types too few keys fails, not hangs.
  void WaitForInput() override;
  [[noreturn]] void End() override;
  void BeginStep() override { ++operations_; }

  long operations_ = 0;
  bool ended_ = false;
  std::deque<TypedKey> typed_;  // not yet arrived, in order of arrival
};

inline void PrintTo(const PageCell& cell, std::ostream* out) {
  *out << "'" << cell.character << "' " << int{cell.foreground} << " on " << int{cell.background};
}

}  // namespace adq
