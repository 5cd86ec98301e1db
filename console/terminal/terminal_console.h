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
  // A look at the terminal between two steps of a drawing, so that F10 ends
  // it there; at most every kInputCheckInterval, as a screen is drawn in
  // memory in less than that and a poll(2) each time would cost more than
  // the drawing. It is asked, and the clock read, only every
  // kStepsPerClockRead steps: a criterion's screen is some sixty steps, a
  // few microseconds in all, so about once a key.
  bool LookForInputWhileDrawing() override;
  // Under the size notice nothing is taken as an answer.
  bool AcceptsKeys() const override { return page_fits_; }
  // A termination signal ends the program at the next operation.
  void BeginStep() override;

  // Input.
  // What poll(2) says of the terminal's input now (revents).
  short LookAtInput() const;
  void ReadKeys(std::vector<Key>& keys, std::size_t most);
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
  void Send();
  // Restores the terminal with the cursor where it should stand last.
  void GiveBack(std::string last_output);
  [[noreturn]] void DieBy(int signal);

  int input_;
  int output_;
  // Where the output is written: non-blocking, so that a termination signal
  // is not kept waiting by a terminal that takes nothing.
  int writer_;
  // Where the input is read: see OpenReader.
  int reader_;

  ScreenRenderer renderer_;
  std::string pending_output_;
  bool page_fits_ = true;
  int notice_next_row_ = 1;

  static constexpr std::chrono::microseconds kInputCheckInterval{100};
  static constexpr unsigned kStepsPerClockRead = 64;
  KeyDecoder::Clock::time_point last_input_check_{};
  // What the wait for input saw of the terminal (revents), for the look that
  // follows it to take instead of asking again; 0 when it saw nothing.
  short input_seen_by_wait_ = 0;
  // Keys typed before raw mode, still to read: their Enter came as line feed.
  std::size_t cooked_bytes_left_ = 0;
  KeyDecoder decoder_;
};

}  // namespace adq
