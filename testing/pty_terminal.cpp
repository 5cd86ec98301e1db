#include "testing/pty_terminal.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <sstream>

namespace adq::pty {
namespace {

PtyTerminal::Milliseconds Remaining(PtyTerminal::Clock::time_point deadline) {
  return std::chrono::duration_cast<PtyTerminal::Milliseconds>(deadline -
                                                               PtyTerminal::Clock::now());
}

}  // namespace

PtyTerminal::PtyTerminal(const std::string& path, const std::vector<std::string>& arguments,
                         const PtyOptions& options)
    : screen_(options.rows, options.columns,
              [this](std::string_view reply) { child_.TypeAll(reply); }),
      child_(path, arguments, options) {}

void PtyTerminal::ReadAll() {
  child_.ReadTerminal([this](std::string_view chunk) {
    ++reads_;
    log_.append(chunk);
    screen_.Feed(chunk);
  });
  child_.ReadPipes();
}

bool PtyTerminal::WaitForActivity(Milliseconds wait) {
  if (!child_.WaitForActivity(wait)) return false;
  ReadAll();
  child_.Exit();
  return true;
}

bool PtyTerminal::Pump(Milliseconds wait) {
  const auto received = [this] {
    return log_.size() + CapturedOutput().size() + CapturedError().size();
  };
  const std::size_t before = received();
  const Clock::time_point deadline = Clock::now() + wait;
  ReadAll();
  while (received() == before) {
    const Milliseconds remaining = Remaining(deadline);
    if (remaining.count() <= 0 || !WaitForActivity(remaining)) break;
  }
  return received() != before;
}

bool PtyTerminal::WaitFor(const std::function<bool()>& condition, Milliseconds timeout) {
  const Clock::time_point deadline = Clock::now() + timeout;
  ReadAll();
  for (;;) {
    if (condition()) return true;
    const Milliseconds remaining = Remaining(deadline);
    if (remaining.count() <= 0) return false;
    if (!WaitForActivity(remaining)) return condition();
  }
}

std::optional<ChildExit> PtyTerminal::WaitForExit(Milliseconds timeout) {
  const Clock::time_point deadline = Clock::now() + timeout;
  for (;;) {
    ReadAll();
    if (Exit() && child_.OutputDone()) return Exit();
    const Milliseconds remaining = Remaining(deadline);
    // Ended, but something it started still holds the terminal: the end is
    // still the answer.
    if (remaining.count() <= 0 || !WaitForActivity(remaining)) return Exit();
  }
}

bool PtyTerminal::InputRead() const {
  // Bytes written to the master reach the slave's queue a moment later, so
  // an empty queue alone may mean not yet arrived: the child's count of
  // bytes read says they were taken.
  if (PendingInput() > 0) return false;
  const long long read = ChildBytesRead();
  return read < 0 || read >= read_target_;
}

bool PtyTerminal::WaitForInputRead(Milliseconds timeout) {
  const Clock::time_point deadline = Clock::now() + timeout;
  // Reading input makes no event on this side: look again every few ms.
  while (!InputRead()) {
    const Milliseconds remaining = Remaining(deadline);
    if (remaining.count() <= 0 || !Running()) return false;
    if (!WaitForActivity(std::min(remaining, Milliseconds{2}))) return false;
  }
  return true;
}

bool PtyTerminal::Send(std::string_view bytes, Milliseconds timeout) {
  const Clock::time_point deadline = Clock::now() + timeout;
  if (const long long read = ChildBytesRead(); read >= 0) {
    read_target_ = std::max(read_target_, read) + static_cast<long long>(bytes.size());
  }
  while (!bytes.empty()) {
    const ssize_t n = child_.Type(bytes);
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN) return false;
    // The child is not reading: keep taking its output so it is not stuck
    // on a full screen while we are stuck on a full keyboard.
    const Milliseconds remaining = Remaining(deadline);
    if (remaining.count() <= 0) return false;
    pollfd fd{child_.Master(), POLLIN | POLLOUT, 0};
    if (poll(&fd, 1, static_cast<int>(std::min<Milliseconds::rep>(remaining.count(), 20))) > 0 &&
        (fd.revents & POLLIN) != 0) {
      ReadAll();
    }
  }
  return true;
}

void PtyTerminal::Resize(int rows, int columns) {
  child_.SetSize(rows, columns);
  screen_.Resize(rows, columns);
}

std::string PtyTerminal::Dump() const {
  std::ostringstream out;
  out << screen_.Dump() << "; " << BytesReceived() << " bytes in " << ReadCount() << " reads\n";
  return out.str();
}

}  // namespace adq::pty
