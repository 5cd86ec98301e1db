// The console on a POSIX terminal: raw mode, the page drawn with ANSI escape
// sequences, keys decoded from what the terminal sends.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/key_decoder.h"
#include "console/page.h"
#include "console/screen_renderer.h"

namespace adq {

class TerminalConsole : public Console {
 public:
  // Takes over the terminal on `input` and `output` (both terminals, signal
  // handlers installed).
  TerminalConsole(int input, int output);
  ~TerminalConsole() override;
  TerminalConsole(const TerminalConsole&) = delete;
  TerminalConsole& operator=(const TerminalConsole&) = delete;

  void ClearScreen() override;
  void SetColor(int foreground, int background) override;
  void MoveCursor(int row, int column) override;
  void PutText(std::string_view text) override;
  Key PollKey() override;
  void TrapAbortKey(AbortRoutine routine) override;
  [[noreturn]] void EndProgram() override;

 private:
  // At the start of every operation: a signal ends the program, typed keys
  // are taken in (when `read_keys`), a trapped F10 runs the abort routine.
  void BeginOperation(bool read_keys);
  void RunAbort();
  bool TakeQueuedKey(Key& key);

  // Input.
  void ReadKeysWaiting();
  void ReadKeys();
  void ExpireKeys();
  void Accept();
  // Blocks until the terminal, a signal or the decoder's deadline wakes it.
  void Wait();
  // Resize, stop and continue, as the signal flags tell.
  void HandleSignals();

  // Output.
  void TakeTerminal();
  void Suspend();
  // Clears the terminal and shows the page whole, or the notice when the
  // page does not fit.
  void Repaint();
  void Flush();
  void Send();
  // Restores the terminal with the cursor where it should stand last.
  void GiveBack(std::string last_output);
  [[noreturn]] void DieBy(int signal);

  int input_;
  int output_;

  Page page_;
  int foreground_ = kLightGrey;
  int background_ = kBlack;
  int cursor_row_ = 1;
  int cursor_column_ = 1;

  ScreenRenderer renderer_;
  std::string pending_output_;
  bool page_fits_ = true;
  int notice_next_row_ = 1;

  static constexpr std::chrono::microseconds kInputCheckInterval{100};
  KeyDecoder::Clock::time_point last_input_check_{};
  // Keys typed before raw mode, still to read: their Enter came as line feed.
  std::size_t cooked_bytes_left_ = 0;
  KeyDecoder decoder_;
  std::vector<Key> decoded_;
  std::deque<Key> queue_;
  AbortRoutine abort_routine_;
  bool abort_pending_ = false;
  bool in_abort_ = false;
};

}  // namespace adq
