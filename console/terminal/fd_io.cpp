#include "console/terminal/fd_io.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include "console/terminal/signals.h"

namespace adq {
namespace {

long long NowNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// When a pending termination makes writing give up: set at the first wait
// that finds one, put off again whenever the terminal takes something. One
// for every write, so that the writes still to come once one has given up
// (the restore after a screen) don't wait all over again.
std::atomic<long long> g_give_up_at_ns{-1};

void PutOffGivingUp() { g_give_up_at_ns = -1; }

// False once the time has come; else the time left.
bool TimeLeft(timespec& left) {
  const long long now = NowNs();
  long long at = g_give_up_at_ns;
  if (at < 0) g_give_up_at_ns = at = now + kGiveUpAfterTerminationNs;
  if (now >= at) return false;
  const long long ns = at - now;
  left = {static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
  return true;
}

bool Retryable(int error) { return error == EINTR || error == EAGAIN || error == EWOULDBLOCK; }

// Where the terminal could not be opened again: once a termination is
// pending, a write waits for room first, with the time left, and writes
// little enough that the room is likely to take it at once.
bool WriteBlocking(int fd, const char* data, std::size_t size, std::atomic<std::size_t>& sent) {
  constexpr std::size_t kSmallWrite = 256;
  while (sent < size) {
    const std::size_t from = sent;
    std::size_t most = size - from;
    if (PendingTermination() != 0) {
      timespec left{};
      pollfd room{fd, POLLOUT, 0};
      if (!TimeLeft(left) || ppoll(&room, 1, &left, nullptr) <= 0) return false;
      most = most < kSmallWrite ? most : kSmallWrite;
    }
    const ssize_t written = write(fd, data + from, most);
    if (written > 0) {
      sent = from + static_cast<std::size_t>(written);
      PutOffGivingUp();
    } else if (written == 0 || !Retryable(errno)) {
      return false;
    }
  }
  return true;
}

}  // namespace

bool WriteAll(int fd, const char* data, std::size_t size, std::atomic<std::size_t>& sent) noexcept {
  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0) return false;
  if ((flags & O_NONBLOCK) == 0) return WriteBlocking(fd, data, size, sent);

  // Signals come in only inside ppoll, so none falls between a look at the
  // termination flag and the wait.
  sigset_t all, allowed;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &allowed);
  bool done = true;
  while (sent < size) {
    const std::size_t from = sent;
    const ssize_t written = write(fd, data + from, size - from);
    if (written > 0) {
      sent = from + static_cast<std::size_t>(written);
      PutOffGivingUp();
      continue;
    }
    if (written == 0 || !Retryable(errno)) {
      done = false;
      break;
    }
    timespec left{};
    if (PendingTermination() != 0 && !TimeLeft(left)) {
      done = false;
      break;
    }
    pollfd room{fd, POLLOUT, 0};
    ppoll(&room, 1, PendingTermination() != 0 ? &left : nullptr, &allowed);
  }
  const int saved_errno = errno;
  sigprocmask(SIG_SETMASK, &allowed, nullptr);
  errno = saved_errno;
  return done;
}

bool WriteAll(int fd, const char* data, std::size_t size) noexcept {
  std::atomic<std::size_t> sent{0};
  // Most writes are taken whole at once: no flags to look at and no signals
  // to hold off for them, as no handler takes over this `sent`.
  if (PendingTermination() == 0) {
    const ssize_t written = write(fd, data, size);
    if (written == static_cast<ssize_t>(size)) return true;
    if (written > 0) {
      sent = static_cast<std::size_t>(written);
      PutOffGivingUp();
    } else if (written == 0 || !Retryable(errno)) {
      return false;
    }
  }
  return WriteAll(fd, data, size, sent);
}

bool DiscardUnsentOutput(int fd) noexcept {
  if (tcgetpgrp(fd) != getpgrp()) return false;
  return tcflush(fd, TCOFLUSH) == 0;
}

bool WriteIfRoom(int fd, const char* data, std::size_t size) noexcept {
  // On a descriptor that blocks, write(2) itself would wait for the room.
  pollfd room{fd, POLLOUT, 0};
  if (poll(&room, 1, 0) <= 0 || (room.revents & POLLOUT) == 0) return false;
  return write(fd, data, size) == static_cast<ssize_t>(size);
}

int OpenTerminalAgain(int fd, int flags) noexcept {
  char name[PATH_MAX];
  if (ttyname_r(fd, name, sizeof name) != 0) return fd;
  const int again = open(name, flags | O_NOCTTY | O_CLOEXEC);
  return again >= 0 ? again : fd;
}

}  // namespace adq
