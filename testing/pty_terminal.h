// A program running in a pseudo-terminal of its own (pty_child.h), its
// output read through libvterm into the screen it draws (vterm_screen.h).
// PtyTerminal moves the bytes between the two and waits, each wait bounded.
//
// For tests, benchmarks and screenshots alike: nothing here knows about a
// test framework. Setup failures throw std::runtime_error.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "testing/pty_child.h"
#include "testing/terminal_checks.h"
#include "testing/vterm_screen.h"

namespace adq::pty {

class PtyTerminal {
 public:
  using Clock = std::chrono::steady_clock;
  using Milliseconds = std::chrono::milliseconds;
  static constexpr Milliseconds kDefaultTimeout{10000};

  // Starts `path` with `arguments` (not counting argv[0], which is `path`).
  PtyTerminal(const std::string& path, const std::vector<std::string>& arguments,
              const PtyOptions& options = {});

  pid_t Pid() const { return child_.Pid(); }

  // --- Talking to the child ---
  // Writes `bytes` to the terminal as typed keys, reading output meanwhile so
  // that neither side blocks. False if they could not all be written in time.
  bool Send(std::string_view bytes, Milliseconds timeout = kDefaultTimeout);
  // Reads whatever output arrives within `wait`; true if any did.
  bool Pump(Milliseconds wait = Milliseconds{0});
  // Reads output until `condition` holds or `timeout` passes; returns whether
  // it holds. Gives up early once the child has ended and said all it will.
  bool WaitFor(const std::function<bool()>& condition, Milliseconds timeout = kDefaultTimeout);
  // Reads output until the child has ended and its output is all in; empty if
  // it is still running after `timeout`.
  std::optional<ChildExit> WaitForExit(Milliseconds timeout = kDefaultTimeout);
  // The child's end, if it has ended (checked now, without waiting).
  std::optional<ChildExit> Exit() { return child_.Exit(); }
  bool Running() { return !Exit().has_value(); }
  int PendingInput() const { return child_.PendingInput(); }
  // Whether the child has read every typed byte, now.
  bool InputRead() const;
  // Waits until it has.
  bool WaitForInputRead(Milliseconds timeout = kDefaultTimeout);
  long long ChildBytesRead() const { return child_.BytesRead(); }
  void Kill(int signal) { child_.Kill(signal); }
  void StopOutput() { child_.StopOutput(); }
  void ResumeOutput() { child_.ResumeOutput(); }
  void StopReading() { child_.StopReading(); }
  void ResumeReading() { child_.ResumeReading(); }
  long SleepingInSystemCall() const { return child_.SleepingInSystemCall(); }
  void CloseMaster() { child_.CloseMaster(); }
  bool MasterOpen() const { return child_.MasterOpen(); }

  // --- The terminal ---
  // The kernel then sends SIGWINCH to the child.
  void Resize(int rows, int columns);
  termios Termios() const { return child_.Termios(); }
  const termios& InitialTermios() const { return child_.InitialTermios(); }

  // --- The screen (vterm_screen.h says what each shows) ---
  int Rows() const { return screen_.Rows(); }
  int Columns() const { return screen_.Columns(); }
  ScreenCell Cell(int row, int column) const { return screen_.Cell(row, column); }
  std::pair<TerminalColor, TerminalColor> CellColors(int row, int column) const {
    return screen_.CellColors(row, column);
  }
  ScreenSnapshot Snapshot() const { return screen_.Snapshot(); }
  std::string RowText(int row) const { return screen_.RowText(row); }
  std::string TextAt(int row, int column, int length) const {
    return screen_.TextAt(row, column, length);
  }
  std::string ScreenText() const { return screen_.ScreenText(); }
  Cursor CursorState() const { return screen_.CursorState(); }
  ScreenCell Pen() const { return screen_.Pen(); }
  std::optional<bool> DecMode(int mode) const { return screen_.DecMode(mode); }
  // The screen's dump and how its bytes came; for failure messages.
  std::string Dump() const;

  // --- What came out ---
  const std::string& ByteLog() const { return log_; }
  std::size_t BytesReceived() const { return log_.size(); }
  std::size_t ReadCount() const { return reads_; }
  // What the child wrote to piped standard output and error.
  const std::string& CapturedOutput() const { return child_.CapturedOutput(); }
  const std::string& CapturedError() const { return child_.CapturedError(); }

 private:
  // Takes in everything the child has written so far, without waiting.
  void ReadAll();
  // Waits up to `wait` for output or the child's end and takes it in; false
  // if there is nothing left to wait on.
  bool WaitForActivity(Milliseconds wait);

  // Declared first, built first: its replies go to the child.
  VtermScreen screen_;
  PtyChild child_;
  // The child's read count once it has read everything sent.
  long long read_target_ = 0;
  std::string log_;
  std::size_t reads_ = 0;
};

}  // namespace adq::pty
