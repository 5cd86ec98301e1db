// An 80x25 console held in memory, for tests: cells, cursor, a scripted key
// queue and the F10 trap with the same timing as the terminal's.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <ostream>
#include <string>

#include "console/console.h"

namespace adq {

class MemoryConsole : public Console {
 public:
  struct Cell {
    unsigned char character = ' ';
    int foreground = kLightGrey;
    int background = kBlack;
    bool operator==(const Cell&) const = default;
  };
  friend void PrintTo(const Cell& cell, std::ostream* out) {
    *out << "'" << cell.character << "' " << cell.foreground << " on " << cell.background;
  }

  // Thrown by EndProgram so that a test regains control with the screen intact.
  struct ProgramEnded {
    int status;
  };

  void ClearScreen() override;
  void SetColor(int foreground, int background) override;
  void MoveCursor(int row, int column) override;
  void PutText(std::string_view text) override;
  Key PollKey() override;
  void TrapAbortKey(AbortRoutine routine) override;
  [[noreturn]] void EndProgram() override;

  // Typing. A key typed "after n operations" arrives once n of the seven
  // operations have run; it then takes effect at the start of the next one.
  void Type(const Key& key) { TypeAfter(0, key); }
  void TypeAfter(long operations, const Key& key);

  // Runs `program` until it ends through EndProgram; returns the end status.
  // Fails the caller's expectations (returns -1) if the program returns.
  int Run(const std::function<void()>& program);

  const Cell& At(int row, int column) const;
  std::string RowText(int row) const;  // 80 code page 437 bytes
  int CursorRow() const { return cursor_row_; }
  int CursorColumn() const { return cursor_column_; }
  bool CursorVisible() const { return cursor_visible_; }
  long Operations() const { return operations_; }
  // The operation count just after TrapAbortKey; 0 while not armed.
  long OperationsWhenTrapped() const { return trapped_at_; }
  bool Ended() const { return ended_; }
  std::size_t KeysWaiting() const { return queue_.size(); }

  // The screen as 25 lines of text (box characters in UTF-8), then the
  // foreground and background of every cell as hex digits; for failure
  // messages.
  std::string Dump() const;

 private:
  struct TypedKey {
    long after_operations;
    Key key;
  };

  // Called at the start of every operation: the point between two steps.
  void BeginOperation();
  void DeliverDueKeys();

  std::array<Cell, kScreenRows * kScreenColumns> cells_{};
  int foreground_ = kLightGrey;
  int background_ = kBlack;
  int cursor_row_ = 1;
  int cursor_column_ = 1;
  bool cursor_visible_ = true;
  bool ended_ = false;

  long operations_ = 0;
  std::deque<TypedKey> typed_;  // not yet arrived, in order of arrival
  std::deque<Key> queue_;
  AbortRoutine abort_routine_;
  long trapped_at_ = 0;
  bool abort_pending_ = false;
  bool in_abort_ = false;
};

}  // namespace adq
