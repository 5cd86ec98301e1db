#include "console/terminal/fd_io.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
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

// When a pending termination makes the writing give up: set at the first
// wait that finds one, put off again whenever the terminal takes something.
class GiveUpTime {
 public:
  void PutOff() { at_ns_ = -1; }
  // False once it has come; else the time left.
  bool Left(timespec& left) {
    const long long now = NowNs();
    if (at_ns_ < 0) at_ns_ = now + kGiveUpAfterTerminationNs;
    if (now >= at_ns_) return false;
    const long long ns = at_ns_ - now;
    left = {static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
    return true;
  }

 private:
  long long at_ns_ = -1;
};

bool Retryable(int error) { return error == EINTR || error == EAGAIN || error == EWOULDBLOCK; }

bool WriteBlocking(int fd, const char* data, std::size_t size, std::atomic<std::size_t>& sent) {
  while (sent < size) {
    const std::size_t from = sent;
    const ssize_t written = write(fd, data + from, size - from);
    if (written > 0) {
      sent = from + static_cast<std::size_t>(written);
    } else if (written == 0 || !Retryable(errno) || PendingTermination() != 0) {
      // Interrupted by a termination: a blocking write can't be waited on
      // with a limit, so it is given up at once.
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
  GiveUpTime give_up;
  while (sent < size) {
    const std::size_t from = sent;
    const ssize_t written = write(fd, data + from, size - from);
    if (written > 0) {
      sent = from + static_cast<std::size_t>(written);
      give_up.PutOff();
      continue;
    }
    if (written == 0 || !Retryable(errno)) {
      done = false;
      break;
    }
    timespec left{};
    if (PendingTermination() != 0 && !give_up.Left(left)) {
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
  return WriteAll(fd, data, size, sent);
}

int OpenWriter(int fd) noexcept {
  char name[PATH_MAX];
  if (ttyname_r(fd, name, sizeof name) != 0) return fd;
  const int writer = open(name, O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  return writer >= 0 ? writer : fd;
}

}  // namespace adq
