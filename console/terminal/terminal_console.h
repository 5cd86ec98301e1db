// The console on a POSIX terminal: raw mode, the page drawn with ANSI escape
// sequences, keys decoded from what the terminal sends.
#pragma once

#include <string>
#include <vector>

#include "console/console_core.h"
#include "console/page.h"
#include "console/terminal/key_decoder.h"
#include "console/terminal/screen_renderer.h"

namespace adq {

class TerminalConsole : public ConsoleCore {
 public:
  // Takes over the terminal on `input` and `output` (both terminals, signal
  // handlers installed), drawing in the colours and erasing as `settings`
  // say the terminal takes them.
  TerminalConsole(int input, int output, RendererSettings settings = {});
  ~TerminalConsole() override;
  TerminalConsole(const TerminalConsole&) = delete;
  TerminalConsole& operator=(const TerminalConsole&) = delete;

 private:
  // The platform's part of the console.
  void ReadWaitingKeys(std::vector<Key>& keys, std::size_t most) override;
  void ShowPage() override;
  // Blocks until the terminal, a signal or the decoder's deadline wakes it.
  void WaitForInput() override;
  [[noreturn]] void End() override;
  // A drawing takes input at most once every kInputIntervalWhileDrawing: a
  // screen is drawn in memory in microseconds, and a read(2) at each of its
  // steps would cost more than the drawing, while an F10 typed meanwhile is
  // still seen well within a millisecond.
  bool TimeToTakeInput() override;
  // Under the size notice nothing is taken as an answer.
  bool AcceptsKeys() const override { return page_fits_; }
  // A termination signal ends the program at the next operation.
  void BeginStep() override;

  // Input.
  // One read(2) of what is waiting, decoded into keys.
  void ReadAndDecode(std::vector<Key>& keys, std::size_t most);
  void ExpireKeys(std::vector<Key>& keys);
  // Resize, stop and continue, as the signal flags tell; true when the
  // program was stopped, so that others may have read the terminal since.
  bool HandleSignals();

  // Output.
  void SetUpTerminal();
  void Suspend();
  // Clears the terminal and shows the page whole, or the notice when the
  // page does not fit.
  void Repaint();
  // Writes what has been drawn, in one write(2).
  void WritePendingOutput();
  // Sends `last_output` (the rest of the last screen, the cursor's move)
  // and undoes every change made to the terminal, newest first. Should the
  // terminal take nothing until a termination signal gives it up, the
  // cursor is put at `row`, `column` in place of what it never took.
  void RestoreTerminal(std::string last_output, int row, int column);
  // Where the cursor is left when the program is ended from outside: below
  // the page, or below the notice.
  int EndRow() const { return page_fits_ ? kEndRow : notice_next_row_; }
  // Restores the terminal with the cursor at EndRow, what was drawn and not
  // yet sent left unsent, and ends the process by `signal`.
  [[noreturn]] void RestoreAndDie(int signal);

  // The line discipline is set, and the size read, through the descriptors
  // given. The bytes go through descriptors of adq's own on the same
  // terminals (OpenTerminalAgain), non-blocking: a read takes what is
  // waiting, or finds nothing, in one call and no poll(2) before it, so a
  // paste goes in as fast as the key queue takes it; a write held up by a
  // terminal that takes nothing gives way to a termination signal.
  int input_;
  int output_;
  int reader_;
  int writer_;
  // Where the terminal could not be opened again, `reader_` is `input_`
  // itself, shared with the shell and left as it is: a read may wait, so it
  // is read only once poll(2) has said it holds something.
  bool reads_may_wait_;

  ScreenRenderer renderer_;
  std::string pending_output_;
  bool page_fits_ = true;
  int notice_next_row_ = 1;

  static constexpr std::chrono::microseconds kInputIntervalWhileDrawing{100};
  // When the terminal was last read, or polled, for input.
  KeyDecoder::Clock::time_point last_look_{};
  // What the wait for input saw of the terminal (revents), for the read
  // that follows it on a reader that blocks; 0 when it saw nothing.
  short input_seen_by_wait_ = 0;
  // Keys typed before raw mode, still to read: their Enter came as line feed.
  std::size_t cooked_bytes_left_ = 0;
  KeyDecoder decoder_;
};

}  // namespace adq
