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
//   CR, ESC [ n A/B/C/D cursor moves relative to where it stands, when
//                       shorter than ESC [ r ; c H
//   ESC [ f ; b m       the PC colours as ANSI: foreground 30-37 or 90-97,
//                       background 40-47 (just one of them when only one
//                       changes)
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
#include "console/terminal_console.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "console/fd_io.h"
#include "console/signals.h"
#include "console/size_notice.h"
#include "console/terminal_modes.h"
#include "console/terminal_undo.h"

namespace adq {
namespace {

// Where the cursor is left when the program is ended from outside; the
// abort routine leaves it there too.
constexpr int kEndRow = 24;

std::string CursorToRow(int row) { return "\x1b[" + std::to_string(row) + "H"; }

}  // namespace

TerminalConsole::TerminalConsole(int input, int output) : input_(input), output_(output) {
  for (PageCell& cell : page_.cells) cell = {' ', kLightGrey, kBlack};
  TakeTerminal();
}

TerminalConsole::~TerminalConsole() {
  if (!g_terminal_undo.Empty()) GiveBack({});
}

void TerminalConsole::TakeTerminal() {
  const TypedAhead typed_ahead = TakeRawMode(input_);
  cooked_bytes_left_ = typed_ahead.enter_as_line_feed ? typed_ahead.bytes : 0;
  // Each change is recorded with its undo before it is made.
  if (g_terminal_undo.PushOutput(output_, "\x1b[?25h")) pending_output_ += "\x1b[?25l";
  if (g_terminal_undo.PushOutput(output_, "\x1b[?7h")) pending_output_ += "\x1b[?7l";
  g_terminal_undo.PushOutput(output_, "\x1b[0m");
  Repaint();
}

void TerminalConsole::Repaint() {
  winsize size{};
  if (ioctl(output_, TIOCGWINSZ, &size) != 0) size = {};
  page_fits_ = PageFits(size.ws_col, size.ws_row);
  if (page_fits_) {
    renderer_.SetTerminalColumns(size.ws_col);
    renderer_.Clear(pending_output_);  // the next flush paints every cell
  } else {
    SizeNotice notice = MakeSizeNotice(size.ws_col, size.ws_row);
    pending_output_ += notice.bytes;
    notice_next_row_ = notice.next_row < size.ws_row ? notice.next_row : size.ws_row;
  }
}

void TerminalConsole::Suspend() {
  GiveBack(page_fits_ ? CursorToRow(kEndRow) : CursorToRow(notice_next_row_));
  pending_output_.clear();
  StopBySignal();
  TakeContinued();
  TakeTerminal();
}

void TerminalConsole::HandleSignals() {
  if (TakeStopRequest()) Suspend();
  if (TakeContinued()) {
    // Stopped by a signal no handler sees (SIGSTOP): whoever ran in the
    // meantime may have changed the terminal.
    RetakeRawMode(input_);
    pending_output_ += "\x1b[?25l\x1b[?7l";
    Repaint();
  }
  if (TakeResized()) {
    pending_output_ += "\x1b[?25l";
    Repaint();
  }
}

// Operations.

void TerminalConsole::BeginOperation(bool read_keys) {
  if (const int signal = PendingTermination()) DieBy(signal);
  // The abort routine's own steps run to the end.
  if (in_abort_) return;
  if (read_keys) ReadKeysWaiting();
  if (abort_pending_) RunAbort();
}

void TerminalConsole::RunAbort() {
  abort_pending_ = false;
  in_abort_ = true;
  abort_routine_();
  in_abort_ = false;
}

void TerminalConsole::ClearScreen() {
  BeginOperation(false);
  const PageCell blank{' ', static_cast<std::uint8_t>(foreground_), static_cast<std::uint8_t>(background_)};
  for (PageCell& cell : page_.cells) cell = blank;
  cursor_row_ = 1;
  cursor_column_ = 1;
}

void TerminalConsole::SetColor(int foreground, int background) {
  BeginOperation(false);
  foreground_ = foreground & 15;
  background_ = background & 15;
}

void TerminalConsole::MoveCursor(int row, int column) {
  // A look at the terminal between two steps of a drawing, so that F10 ends
  // it there; at most every kInputCheckInterval, as a screen is drawn in
  // memory in less than that and a poll(2) each time would cost more than
  // the drawing.
  BeginOperation(KeyDecoder::Clock::now() - last_input_check_ >= kInputCheckInterval);
  cursor_row_ = row;
  cursor_column_ = column;
}

void TerminalConsole::PutText(std::string_view text) {
  BeginOperation(false);
  // Only the part that falls on the page is written, clipped once rather
  // than cell by cell: past column 80 nothing is written, the line never
  // wraps.
  const long long start = cursor_column_;
  const long long end = start + static_cast<long long>(text.size());  // past the last character
  if (cursor_row_ >= 1 && cursor_row_ <= kScreenRows) {
    const auto foreground = static_cast<std::uint8_t>(foreground_);
    const auto background = static_cast<std::uint8_t>(background_);
    PageCell* row = &page_.At(cursor_row_, 1);
    for (long long column = std::max(start, 1LL); column < std::min(end, kScreenColumns + 1LL); ++column) {
      row[column - 1] = {static_cast<unsigned char>(text[static_cast<std::size_t>(column - start)]), foreground, background};
    }
  }
  cursor_column_ = static_cast<int>(end);
}

bool TerminalConsole::TakeQueuedKey(Key& key) {
  // Under the size notice nothing is taken as an answer.
  if (!page_fits_) return false;
  while (!queue_.empty()) {
    key = std::move(queue_.front());
    queue_.pop_front();
    // An F10 typed before the trap was armed is taken by the trap now.
    if (abort_routine_ && IsAbortKey(key)) {
      RunAbort();
      continue;
    }
    return true;
  }
  return false;
}

Key TerminalConsole::PollKey() {
  BeginOperation(true);
  HandleSignals();
  Key key;
  if (TakeQueuedKey(key)) return key;

  Flush();
  Wait();
  if (const int signal = PendingTermination()) DieBy(signal);
  HandleSignals();
  if (abort_pending_ && !in_abort_) RunAbort();
  if (TakeQueuedKey(key)) return key;
  // Woken by a resize, a lone Escape settling, a sequence dropped: the
  // caller polls again and waits again.
  return {};
}

void TerminalConsole::TrapAbortKey(AbortRoutine routine) {
  BeginOperation(false);
  abort_routine_ = std::move(routine);
}

void TerminalConsole::EndProgram() {
  if (const int signal = PendingTermination()) DieBy(signal);
  std::string last = std::move(pending_output_);
  if (page_fits_) {
    renderer_.Render(page_, last);
    renderer_.MoveCursor(cursor_row_, cursor_column_, last);
  } else {
    // The page can't be shown: the shell goes on below the notice.
    last += CursorToRow(notice_next_row_);
  }
  GiveBack(std::move(last));
  std::exit(0);
}

// Input.

void TerminalConsole::ReadKeysWaiting() {
  last_input_check_ = KeyDecoder::Clock::now();
  pollfd terminal{input_, POLLIN, 0};
  if (poll(&terminal, 1, 0) > 0) {
    if (terminal.revents & POLLIN) {
      ReadKeys();
    } else if (terminal.revents & (POLLHUP | POLLERR | POLLNVAL)) {
      DieBy(SIGHUP);
    }
  }
  ExpireKeys();
}

void TerminalConsole::ReadKeys() {
  char bytes[256];
  const ssize_t count = read(input_, bytes, sizeof bytes);
  if (count > 0) {
    for (ssize_t i = 0; i < count && cooked_bytes_left_ > 0; ++i, --cooked_bytes_left_) {
      if (bytes[i] == '\n') bytes[i] = kEnterKey;
    }
    decoder_.Feed(std::string_view(bytes, static_cast<std::size_t>(count)), KeyDecoder::Clock::now(), decoded_);
    Accept();
  } else if (count == 0 || (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)) {
    // End of input, or the terminal is gone (window closed, connection
    // dropped): as if hung up.
    DieBy(SIGHUP);
  }
}

void TerminalConsole::ExpireKeys() {
  const auto deadline = decoder_.Deadline();
  if (!deadline) return;
  const auto now = KeyDecoder::Clock::now();
  if (now < *deadline) return;
  decoder_.Expire(now, decoded_);
  Accept();
}

void TerminalConsole::Accept() {
  for (Key& key : decoded_) {
    if (abort_routine_ && IsAbortKey(key)) {
      abort_pending_ = true;
    } else if (page_fits_) {
      queue_.push_back(std::move(key));
    }
  }
  decoded_.clear();
}

void TerminalConsole::Wait() {
  int timeout_ms = -1;
  if (const auto deadline = decoder_.Deadline()) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - KeyDecoder::Clock::now());
    timeout_ms = left.count() > 0 ? static_cast<int>(left.count()) : 0;
  }
  pollfd waiting[] = {{input_, POLLIN, 0}, {SignalWakeFd(), POLLIN, 0}};
  const int ready = poll(waiting, 2, timeout_ms);
  last_input_check_ = KeyDecoder::Clock::now();
  if (ready < 0) return;  // EINTR: the caller looks at the flags
  if (waiting[1].revents != 0) {
    // A resize first: keys that came with it were typed at the new size.
    DrainSignalWake();
    HandleSignals();
  }
  if (waiting[0].revents & POLLIN) {
    ReadKeys();
  } else if (waiting[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
    DieBy(SIGHUP);
  }
  ExpireKeys();
}

// Output.

void TerminalConsole::Flush() {
  if (page_fits_) renderer_.Render(page_, pending_output_);
  Send();
}

void TerminalConsole::Send() {
  if (pending_output_.empty()) return;
  const bool sent = WriteAll(output_, pending_output_.data(), pending_output_.size());
  pending_output_.clear();
  if (!sent) DieBy(SIGHUP);
}

void TerminalConsole::GiveBack(std::string last_output) { g_terminal_undo.Unwind(output_, std::move(last_output)); }

void TerminalConsole::DieBy(int signal) {
  // What was not yet sent stays unsent: the last screen shown stays.
  GiveBack(page_fits_ ? CursorToRow(kEndRow) : CursorToRow(notice_next_row_));
  DieBySignal(signal);
}

}  // namespace adq
