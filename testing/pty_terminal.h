// A program running in a pseudo-terminal of its own, its output read through
// libvterm into a screen of cells that can be looked at as the PC would show
// them: code page 437 characters in the PC's colour numbers.
//
// For tests, benchmarks and screenshots alike: nothing here knows about a
// test framework. Setup failures throw std::runtime_error.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "testing/dec_modes.h"

struct VTerm;
struct VTermScreen;
struct VTermState;

namespace adq::e2e {

// Colour numbers besides the PC's 0-15.
inline constexpr int kDefaultColor = -1;  // the terminal's own default
inline constexpr int kOtherColor = -2;    // 256-colour or RGB, but none the console uses

// ANSI colour index (SGR 30-37, 90-97 as 0-15) to PC colour number: the two
// orders differ by swapping red and blue.
int PcColorFromAnsi(int ansi_index);

// A colour as the terminal holds it, before it is read as a PC colour.
struct TerminalColor {
  enum class Kind { kDefault, kIndexed, kRgb };
  Kind kind = Kind::kDefault;
  int index = -1;  // 0-255, when indexed
  // What it shows as: indexed colours past 15 through xterm's palette, the
  // rest as libvterm shows them.
  int red = 0;
  int green = 0;
  int blue = 0;
};
// The code page 437 byte that shows as `code_point`, or -1.
int Cp437FromUnicode(char32_t code_point);

struct ScreenCell {
  char32_t code_point = U' ';  // an empty cell reads as a blank
  int cp437 = ' ';             // -1 when no code page 437 byte shows as it
  int foreground = kDefaultColor;
  int background = kDefaultColor;
  bool bold = false;
  bool reverse = false;
  bool operator==(const ScreenCell&) const = default;
};
std::ostream& operator<<(std::ostream& out, const ScreenCell& cell);
// A cell of any libvterm screen, row and column 1-based, read as above.
ScreenCell ReadCell(VTermScreen* screen, int row, int column);

struct Cursor {
  int row = 1;  // 1-based
  int column = 1;
  bool visible = true;
  bool operator==(const Cursor&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Cursor& cursor);

// How a child ended: its exit status, or the signal that ended it.
struct ChildExit {
  bool by_signal = false;
  int value = 0;
  static ChildExit Status(int status) { return {false, status}; }
  static ChildExit Signal(int signal) { return {true, signal}; }
  bool operator==(const ChildExit&) const = default;
};
std::ostream& operator<<(std::ostream& out, const ChildExit& exit);

// Every cell of a screen, row by row.
struct ScreenSnapshot {
  int rows = 0;
  int columns = 0;
  std::vector<ScreenCell> cells;
  const ScreenCell& At(int row, int column) const {
    return cells[static_cast<std::size_t>((row - 1) * columns + column - 1)];
  }
  bool operator==(const ScreenSnapshot&) const = default;
};
// The first few cells where `b` differs from `a`; empty when they are equal.
std::string SnapshotDifferences(const ScreenSnapshot& a, const ScreenSnapshot& b, int most = 10);

// The fields of two termios that differ (flags, control characters, speeds);
// empty when they are the same.
std::string TermiosDifferences(const termios& a, const termios& b);

// Where each of the child's standard streams goes.
enum class Stream {
  kTerminal,  // the pseudo-terminal
  kNull,      // /dev/null
  kPipe,      // a pipe: output is captured; as input it is at end of file
};

struct PtyOptions {
  int rows = 25;
  int columns = 80;
  std::string term = "xterm-256color";
  // "NAME=value" entries added to (or replacing those in) the environment,
  // from which COLORTERM is dropped (the console reads it).
  std::vector<std::string> environment;
  Stream standard_input = Stream::kTerminal;
  Stream standard_output = Stream::kTerminal;
  Stream standard_error = Stream::kTerminal;
  // Without them a program that dies of SIGQUIT leaves no core file behind.
  bool core_dumps = false;
  // Keys typed before the program starts, as at a shell prompt: the line
  // discipline takes them in its initial, cooked mode (Enter becomes a line
  // feed, and they are echoed).
  std::string typed_ahead;
};

class PtyTerminal {
 public:
  using Clock = std::chrono::steady_clock;
  using Milliseconds = std::chrono::milliseconds;
  static constexpr Milliseconds kDefaultTimeout{10000};

  // Starts `path` with `arguments` (not counting argv[0], which is `path`).
  PtyTerminal(const std::string& path, const std::vector<std::string>& arguments, const PtyOptions& options = {});
  ~PtyTerminal();
  PtyTerminal(const PtyTerminal&) = delete;
  PtyTerminal& operator=(const PtyTerminal&) = delete;

  pid_t Pid() const { return pid_; }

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
  std::optional<ChildExit> Exit();
  bool Running() { return !Exit().has_value(); }
  // Typed bytes the child has not read yet. In canonical mode only complete
  // lines count, as the kernel reports it.
  int PendingInput() const;
  // Waits until the child has read every typed byte.
  bool WaitForInputRead(Milliseconds timeout = kDefaultTimeout);
  // What the child has read so far, all files together (/proc's rchar);
  // -1 when not known.
  long long ChildBytesRead() const;
  void Kill(int signal);
  // Flow control on the child's output, as Ctrl+S and Ctrl+Q give it at a
  // terminal: while stopped, its writes to the terminal take nothing.
  void StopOutput();
  void ResumeOutput();
  // The number of the system call the child sleeps in, or -1 while it runs
  // (or can't be seen).
  long SleepingInSystemCall() const;
  // Hangs the terminal up: the child gets SIGHUP and end of file.
  void CloseMaster();
  bool MasterOpen() const { return master_ >= 0; }

  // --- The terminal ---
  // The kernel then sends SIGWINCH to the child.
  void Resize(int rows, int columns);
  // The line discipline's settings as the child has left them.
  termios Termios() const;
  // As they were before the child started.
  const termios& InitialTermios() const { return initial_termios_; }

  // --- The screen ---
  int Rows() const { return rows_; }
  int Columns() const { return columns_; }
  // Row 1..Rows(), column 1..Columns(). The colours are read as PC colours
  // in any of the forms the console sends them: ANSI codes, the 256-colour
  // entries it uses, or the VGA values in 24 bits.
  ScreenCell Cell(int row, int column) const;
  // A cell's foreground and background as sent.
  std::pair<TerminalColor, TerminalColor> CellColors(int row, int column) const;
  ScreenSnapshot Snapshot() const;
  // A row's characters as UTF-8.
  std::string RowText(int row) const;
  std::string TextAt(int row, int column, int length) const;
  // All rows' text, joined by newlines.
  std::string ScreenText() const;
  Cursor CursorState() const;
  // The colours and attributes the next character would be drawn in.
  ScreenCell Pen() const;
  // DEC private modes as the child's output last set them.
  std::optional<bool> DecMode(int mode) const { return dec_modes_.Get(mode); }
  // The screen as text, then each cell's foreground and background as hex
  // digits ('.' default, '?' other), then the cursor; for failure messages.
  std::string Dump() const;

  // --- What came out ---
  const std::string& ByteLog() const { return log_; }
  std::size_t BytesReceived() const { return log_.size(); }
  std::size_t ReadCount() const { return reads_; }
  // What the child wrote to piped standard output and error.
  const std::string& CapturedOutput() const { return captured_output_; }
  const std::string& CapturedError() const { return captured_error_; }

 private:
  struct Pipe {
    int fd = -1;
    std::string* sink = nullptr;
  };

  void Spawn(const std::string& path, const std::vector<std::string>& arguments, const PtyOptions& options);
  void ReadMaster();
  void ReadPipe(Pipe& pipe);
  // Waits up to `wait` for output or the child's end; false if there is
  // nothing left to wait on.
  bool WaitForActivity(Milliseconds wait);
  bool OutputDone() const;
  void FlowOnChildSide(int action);
  // libvterm's answers to the child's queries go back as typed input.
  void Reply(const char* bytes, std::size_t length);
  friend struct VTermCallbacks;

  pid_t pid_ = -1;
  // The child's read count once it has read everything sent.
  long long read_target_ = 0;
  int pid_fd_ = -1;
  int master_ = -1;
  bool master_ended_ = false;
  Pipe output_pipe_;
  Pipe error_pipe_;
  std::optional<ChildExit> exit_;
  termios initial_termios_{};
  std::string slave_name_;

  int rows_ = 0;
  int columns_ = 0;
  VTerm* vterm_ = nullptr;
  VTermScreen* screen_ = nullptr;
  VTermState* state_ = nullptr;
  bool cursor_visible_ = true;
  DecModes dec_modes_;

  std::string log_;
  std::size_t reads_ = 0;
  std::string captured_output_;
  std::string captured_error_;
};

}  // namespace adq::e2e
