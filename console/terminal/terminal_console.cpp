// The console on a POSIX terminal.
//
// Every byte sequence sent to the terminal, and why:
//   ESC [ ? 25 l        hide the cursor while the page is drawn (at the start,
//                       again after a resize or a continue)
//   ESC [ ? 7 l         autowrap off, so a character in row 25, column 80
//                       never scrolls the page
//   ESC [ 0 m ESC [ H ESC [ 2 J
//                       clear the whole terminal in its default colours (at
//                       the start, after a resize, under the size notice);
//                       no ESC [ 3 J: the user's scrollback stays
//   ESC [ r ; c H       cursor to row r, column c (ESC [ r H for column 1,
//                       ESC [ H for the corner)
//   CR, LF, ESC [ n A/B/C/D, ESC [ n G
//                       cursor moves relative to where it stands, or to
//                       column n of its row, when shorter than ESC [ r ; c H
//                       (LF as it is: raw mode turns output processing off)
//   ESC [ f ; b m       the PC colours, both in one SGR (just one of them
//                       when only one changes), in the form the terminal's
//                       name calls for (terminal_kind.h): ANSI 30-37/90-97
//                       and 40-47, 256-colour 38;5;n and 48;5;n, or 24-bit
//                       38;2;r;g;b and 48;2;r;g;b
//   ESC [ n X, ESC [ K  runs of blanks erased in the current colours, on
//                       terminals known to erase in them; ESC [ K only on
//                       a terminal exactly 80 wide, so nothing outside the
//                       page is ever coloured
//   UTF-8               the characters, code page 437 mapped to Unicode
// and at the end, undoing the start in reverse order, after the last screen
// and the cursor moved to where the program left it:
//   ESC [ 0 m           default colours, or the shell's prompt comes out blue
//   ESC [ ? 7 h         autowrap back on
//   ESC [ ? 25 h        cursor shown
// No alternate screen: the last page stays standing after the end.
//
// Each screen goes out in one write: operations draw into a page in memory,
// and the differences from what the terminal shows are sent when the program
// waits for a key and at the end.
#include "console/terminal/terminal_console.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "console/terminal/control_sequences.h"
#include "console/terminal/fd_io.h"
#include "console/terminal/signals.h"
#include "console/terminal/size_notice.h"
#include "console/terminal/terminal_modes.h"
#include "console/terminal/terminal_undo.h"

namespace adq {
namespace {

// What poll(2) says of `fd` now, without waiting (revents); 0 when nothing.
short PollNow(int fd) {
  pollfd terminal{fd, POLLIN, 0};
  return poll(&terminal, 1, 0) > 0 ? terminal.revents : 0;
}

}  // namespace

TerminalConsole::TerminalConsole(int input, int output, RendererSettings settings)
    : input_(input),
      output_(output),
      reader_(OpenTerminalAgain(input, O_RDONLY | O_NONBLOCK)),
      writer_(OpenTerminalAgain(output, O_WRONLY | O_NONBLOCK)),
      reads_may_wait_(reader_ == input),
      renderer_(0, settings) {
  SetUpTerminal();
}

TerminalConsole::~TerminalConsole() {
  if (!g_terminal_undo.Empty()) RestoreTerminal({}, EndRow(), 1);
}

void TerminalConsole::SetUpTerminal() {
  const TypedAhead typed_ahead = EnterRawMode(input_);
  cooked_bytes_left_ = typed_ahead.enter_as_line_feed ? typed_ahead.bytes : 0;
  // Each change is recorded with its undo before it is made.
  if (g_terminal_undo.PushOutput(writer_, "\x1b[?25h")) pending_output_ += "\x1b[?25l";
  if (g_terminal_undo.PushOutput(writer_, "\x1b[?7h")) pending_output_ += "\x1b[?7l";
  g_terminal_undo.PushOutput(writer_, "\x1b[0m");
  Repaint();
}

void TerminalConsole::Repaint() {
  winsize size{};
  if (ioctl(output_, TIOCGWINSZ, &size) != 0) size = {};
  page_fits_ = PageFits(size.ws_col, size.ws_row);
  if (page_fits_) {
    renderer_.SetTerminalColumns(size.ws_col);
    renderer_.Clear(pending_output_);  // the next write paints every cell
  } else {
    SizeNotice notice = MakeSizeNotice(size.ws_col, size.ws_row);
    pending_output_ += notice.bytes;
    notice_next_row_ = notice.next_row < size.ws_row ? notice.next_row : size.ws_row;
  }
}

void TerminalConsole::Suspend() {
  RestoreTerminal(CursorPosition(EndRow()), EndRow(), 1);
  pending_output_.clear();
  StopBySignal();
  ClearContinued();
  SetUpTerminal();
}

bool TerminalConsole::HandleSignals() {
  const bool stop_requested = ClearStopRequest();
  if (stop_requested) Suspend();
  const bool continued = ClearContinued();
  if (continued) {
    // Stopped by a signal no handler sees (SIGSTOP): whoever ran in the
    // meantime may have changed the terminal.
    RetakeRawMode(input_);
    pending_output_ += "\x1b[?25l\x1b[?7l";
    Repaint();
  }
  if (ClearResized()) {
    pending_output_ += "\x1b[?25l";
    Repaint();
  }
  return stop_requested || continued;
}

void TerminalConsole::BeginStep() {
  if (const int signal = PendingTermination()) RestoreAndDie(signal);
}

bool TerminalConsole::TimeToTakeInput() {
  return KeyDecoder::Clock::now() - last_look_ >= kInputIntervalWhileDrawing;
}

void TerminalConsole::End() {
  std::string last = std::move(pending_output_);
  if (page_fits_) {
    renderer_.Render(CurrentPage(), last);
    renderer_.MoveCursor(CursorRow(), CursorColumn(), last);
    RestoreTerminal(std::move(last), CursorRow(), CursorColumn());
  } else {
    // The page can't be shown: the shell goes on below the notice.
    last += CursorPosition(notice_next_row_);
    RestoreTerminal(std::move(last), notice_next_row_, 1);
  }
  // A termination signal that came while the end was written ends it.
  if (const int signal = PendingTermination()) DieByDefaultAction(signal);
  std::exit(0);
}

// Input.

void TerminalConsole::ReadWaitingKeys(std::vector<Key>& keys, std::size_t most) {
  // Input the wait has just seen is there still, unless the program was
  // stopped since and others had the terminal.
  short seen = input_seen_by_wait_;
  input_seen_by_wait_ = 0;
  // A resize first: keys that came with it were typed at the new size.
  if (HandleSignals()) seen = 0;
  if (reads_may_wait_ && seen == 0) seen = PollNow(reader_);
  // Whatever poll(2) saw, input or the terminal hung up, a read now does not
  // wait, and finds it.
  if (!reads_may_wait_ || seen != 0) ReadAndDecode(keys, most);
  last_look_ = KeyDecoder::Clock::now();
  ExpireKeys(keys);
}

void TerminalConsole::ReadAndDecode(std::vector<Key>& keys, std::size_t most) {
  // A byte completes at most one key and a settling Escape makes one more,
  // so reading one byte fewer than there is room for never overfills.
  char bytes[kKeyQueueCapacity];
  const std::size_t wanted = std::min(sizeof bytes, most - 1);
  if (wanted == 0) return;
  const ssize_t count = read(reader_, bytes, wanted);
  if (count > 0) {
    for (ssize_t i = 0; i < count && cooked_bytes_left_ > 0; ++i, --cooked_bytes_left_) {
      if (bytes[i] == '\n') bytes[i] = kEnterKey;
    }
    decoder_.Feed(std::string_view(bytes, static_cast<std::size_t>(count)),
                  KeyDecoder::Clock::now(), keys);
  } else if (count == 0 || (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)) {
    // End of input, or the terminal is gone (window closed, connection
    // dropped): as if hung up.
    RestoreAndDie(SIGHUP);
  }
}

void TerminalConsole::ExpireKeys(std::vector<Key>& keys) {
  const auto deadline = decoder_.Deadline();
  if (!deadline) return;
  const auto now = KeyDecoder::Clock::now();
  if (now < *deadline) return;
  decoder_.Expire(now, keys);
}

void TerminalConsole::WaitForInput() {
  int timeout_ms = -1;
  if (const auto deadline = decoder_.Deadline()) {
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(*deadline - KeyDecoder::Clock::now());
    timeout_ms = left.count() > 0 ? static_cast<int>(left.count()) : 0;
  }
  pollfd waiting[] = {{reader_, POLLIN, 0}, {SignalWakeFd(), POLLIN, 0}};
  const int ready = poll(waiting, 2, timeout_ms);
  if (ready > 0) input_seen_by_wait_ = waiting[0].revents;
  if (ready > 0 && waiting[1].revents != 0) DrainSignalWake();
  // A termination that woke the wait ends the program before any key.
  if (const int signal = PendingTermination()) RestoreAndDie(signal);
}

// Output.

void TerminalConsole::ShowPage() {
  if (page_fits_) renderer_.Render(CurrentPage(), pending_output_);
  WritePendingOutput();
}

void TerminalConsole::WritePendingOutput() {
  if (pending_output_.empty()) return;
  const bool sent = WriteAll(writer_, pending_output_.data(), pending_output_.size());
  pending_output_.clear();
  // Given up for a termination signal, or the terminal is gone.
  if (!sent) RestoreAndDie(PendingTermination() != 0 ? PendingTermination() : SIGHUP);
}

void TerminalConsole::RestoreTerminal(std::string last_output, int row, int column) {
  g_terminal_undo.Unwind(writer_, std::move(last_output), CursorPosition(row, column));
}

void TerminalConsole::RestoreAndDie(int signal) {
  // What was not yet sent stays unsent: the last screen shown stays.
  RestoreTerminal(CursorPosition(EndRow()), EndRow(), 1);
  DieByDefaultAction(signal);
}

}  // namespace adq
