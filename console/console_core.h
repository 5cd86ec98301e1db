// What every console shares, written once: the page of cells with its
// colours and cursor, PutText's clipping, the key queue and the F10 trap. A
// platform supplies only what differs: taking the input that is waiting,
// waiting for input, showing the page, ending.
//
// Input is taken at the start of every operation, not only by PollKey, so
// that an F10 typed while a screen is drawn stops the drawing between two of
// its steps (as often as the platform's TimeToTakeInput lets a drawing be
// interrupted). Once the trap is armed no F10 reaches the questionnaire, not
// even one typed before the arming: the user pressed it to leave. The abort
// routine itself is not interrupted, as it is already the way out.
#pragma once

#include <cstddef>
#include <vector>

#include "console/console.h"
#include "console/key_ring.h"
#include "console/page.h"

namespace adq {

class ConsoleCore : public Console {
 public:
  // The most keys held typed ahead. Input is taken from the platform only
  // while the queue is at most half full, and never more than it has room
  // for; the rest waits where the platform keeps it (the terminal's kernel
  // buffer, the Windows console's input buffer, the BIOS's), so a paste of
  // any size costs no memory here and is answered key by key in order.
  static constexpr std::size_t kKeyQueueCapacity = 256;
  // Where the cursor is left when the program is ended from outside (a
  // signal, a library failure), as the questionnaire's own ends leave it.
  static constexpr int kEndRow = 24;

  void ClearScreen() final;
  void SetColor(int foreground, int background) final;
  void MoveCursor(int row, int column) final;
  void PutText(std::string_view text) final;
  // Waits when no key is queued, as Console::PollKey says.
  Key PollKey() final;
  void TrapAbortKey(AbortRoutine routine) final;
  [[noreturn]] void EndProgram() final;

 protected:
  ConsoleCore();

  // What the core holds, for the platform to show (and the in-memory
  // console to tell its tests).
  const Page& CurrentPage() const { return page_; }
  int CursorRow() const { return cursor_row_; }
  int CursorColumn() const { return cursor_column_; }
  bool CursorVisible() const { return cursor_visible_; }
  std::size_t KeysWaiting() const { return queue_.Size(); }

  // What a platform supplies.

  // Appends to `keys` at most `most` keys (most >= 1) made of input that is
  // already waiting, without blocking. Input it does not take stays where it
  // is for the next call.
  virtual void ReadWaitingKeys(std::vector<Key>& keys, std::size_t most) = 0;
  // Shows the page, before PollKey waits.
  virtual void ShowPage() = 0;
  // Blocks until input or an event may have arrived, using no processor
  // time; it may return with nothing to take.
  virtual void WaitForInput() = 0;
  // Shows the page as it stands with the cursor shown at CursorRow and
  // CursorColumn, gives the console back as it was found, and ends the
  // process with status 0.
  [[noreturn]] virtual void End() = 0;

  // What a platform may tune.

  // Whether the operation starting now, a step of a drawing (any operation
  // but PollKey, which always takes input), takes the input waiting: how
  // often a drawing is interrupted to look for F10. At every step, unless
  // taking input costs more than the drawing it interrupts.
  virtual bool TimeToTakeInput() { return true; }
  // Whether keys are taken as answers now. While false (a terminal too small
  // for the page) keys are dropped as they come and none is handed out; a
  // trapped F10 still ends the program.
  virtual bool AcceptsKeys() const { return true; }
  // At every operation, once the trap has had its chance; a platform that
  // can be ended from outside (a signal) ends here.
  virtual void BeginStep() {}

 private:
  void BeginOperation(bool always_take_input);
  // Asks the platform for the keys waiting (ReadWaitingKeys): a trapped F10
  // sets the abort pending, the others join the queue.
  void TakeInput();
  bool PopQueuedKey(Key& key);
  void RunAbort();

  Page page_;
  int foreground_ = kLightGrey;
  int background_ = kBlack;
  int cursor_row_ = 1;
  int cursor_column_ = 1;
  bool cursor_visible_ = true;

  KeyRing<kKeyQueueCapacity> queue_;
  std::vector<Key> incoming_;
  AbortRoutine abort_routine_;
  bool abort_pending_ = false;
  bool in_abort_ = false;
};

}  // namespace adq
