/*
 * Runs a child on its own pseudo-terminal and lets a caller drive it from the master side.
 * Construction opens and prepares the terminal, then starts the child and makes this side's
 * descriptors nonblocking, which the read loops depend on to return when nothing is left. A caller
 * alternates WaitForActivity, which only waits, with ReadTerminal and ReadPipes, which drain. The
 * child's end is collected in Exit alone while the object lives, and the destructor kills and
 * reaps a child still running.
 */
#include "testing/pty_child.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "testing/system_calls.h"

namespace adq::pty {
namespace {

void SetNonBlocking(int fd) {
  if (fd >= 0) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const ChildExit& exit) {
  if (exit.by_signal)
    return out << "killed by signal " << exit.value << " (" << strsignal(exit.value) << ")";
  return out << "exit status " << exit.value;
}

PtyChild::PtyChild(const std::string& path, const std::vector<std::string>& arguments,
                   const PtyOptions& options) {
  // A constructor that throws gets no destructor call, so descriptors opened so far are closed
  // here.
  try {
    OpenTerminal(options);
    Start(path, arguments, options);
  } catch (...) {
    CloseAll();
    throw;
  }
}

PtyChild::~PtyChild() {
  if (!Exit()) {
    kill(pid_, SIGKILL);
    int status = 0;
    // Waits until the killed child is reaped, so that no zombie remains; a signal arriving
    // meanwhile only restarts the wait.
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
  }
  CloseAll();
}

void PtyChild::CloseAll() {
  CloseFd(pid_fd_);
  CloseFd(master_);
  CloseFd(output_pipe_.fd);
  CloseFd(error_pipe_.fd);
}

void PtyChild::OpenTerminal(const PtyOptions& options) {
  master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_ < 0) Fail("posix_openpt");
  // The slave can't be opened until it has been unlocked.
  if (grantpt(master_) != 0 || unlockpt(master_) != 0) Fail("unlockpt");
  std::array<char, 128> name{};
  if (ptsname_r(master_, name.data(), name.size()) != 0) Fail("ptsname_r");
  slave_name_ = name.data();
  // Set before the child exists, so it finds the right size from its first look.
  SetSize(options.rows, options.columns);
  // Taken before the child starts and can change the settings.
  if (tcgetattr(master_, &initial_termios_) != 0) Fail("tcgetattr");
  // The slave side takes input before anyone has opened it.
  for (std::string_view keys = options.typed_ahead; !keys.empty();) {
    const ssize_t n = write(master_, keys.data(), keys.size());
    if (n <= 0) Fail("typing ahead");
    keys.remove_prefix(static_cast<std::size_t>(n));
  }
}

void PtyChild::Start(const std::string& path, const std::vector<std::string>& arguments,
                     const PtyOptions& options) {
  const StartedChild child = StartChild(slave_name_, path, arguments, options);
  pid_ = child.pid;
  // The sinks point at this object's own strings, so the object must stay where it is; copying is
  // deleted.
  output_pipe_ = {child.output, &captured_output_};
  error_pipe_ = {child.error, &captured_error_};
  for (const int fd : {master_, output_pipe_.fd, error_pipe_.fd}) SetNonBlocking(fd);
  // Without a pid descriptor the waits fall back to polling for the end.
  pid_fd_ = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
}

// A successful waitpid reaps the child and can't be repeated, so the result is kept in exit_ and
// later calls return it without asking again.
std::optional<ChildExit> PtyChild::Exit() {
  if (exit_ || pid_ <= 0) return exit_;
  int status = 0;
  if (waitpid(pid_, &status, WNOHANG) == pid_) {
    if (WIFEXITED(status)) exit_ = ChildExit::Status(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) exit_ = ChildExit::Signal(WTERMSIG(status));
    CloseFd(pid_fd_);
  }
  return exit_;
}

void PtyChild::Kill(int signal) {
  // Until the child is reaped its pid can't be reused. Asking Exit first therefore keeps the
  // signal from reaching an unrelated process that was given the same number later.
  if (!Exit()) kill(pid_, signal);
}

void PtyChild::ReadTerminal(const std::function<void(std::string_view)>& take) {
  std::array<char, 65536> buffer;
  // The conditions are tested again after each chunk, so `take` may itself stop the reading or
  // close the master.
  while (master_ >= 0 && !master_ended_ && !reading_stopped_) {
    const ssize_t n = read(master_, buffer.data(), buffer.size());
    if (n > 0) {
      take(std::string_view(buffer.data(), static_cast<std::size_t>(n)));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == EAGAIN) {
      return;
    } else {
      // EIO: every slave descriptor is closed and all output is read.
      master_ended_ = true;
    }
  }
}

void PtyChild::ReadPipes() {
  ReadPipe(output_pipe_);
  ReadPipe(error_pipe_);
}

void PtyChild::ReadPipe(Pipe& pipe) {
  std::array<char, 4096> buffer;
  while (pipe.fd >= 0) {
    const ssize_t n = read(pipe.fd, buffer.data(), buffer.size());
    if (n > 0) {
      pipe.sink->append(buffer.data(), static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == EAGAIN) {
      return;
    } else {
      // End of file and unexpected errors both land here. The loop and OutputDone rely on the
      // descriptor being negative afterwards.
      CloseFd(pipe.fd);
    }
  }
}

bool PtyChild::OutputDone() const {
  // While reading is stopped master_ended_ can't become true, so this stays false until reading
  // resumes and meets the end, or the master is closed.
  return (master_ < 0 || master_ended_) && output_pipe_.fd < 0 && error_pipe_.fd < 0;
}

// True means only that waiting may go on: a timeout returns it too. With no descriptors but a
// running child, poll serves as a plain sleep.
bool PtyChild::WaitForActivity(Milliseconds wait) {
  std::vector<pollfd> fds;
  if (master_ >= 0 && !master_ended_ && !reading_stopped_) fds.push_back({master_, POLLIN, 0});
  for (const Pipe* pipe : {&output_pipe_, &error_pipe_}) {
    if (pipe->fd >= 0) fds.push_back({pipe->fd, POLLIN, 0});
  }
  const bool running = !Exit().has_value();
  if (running && pid_fd_ >= 0) fds.push_back({pid_fd_, POLLIN, 0});
  if (fds.empty() && !running) return false;
  // With no pid descriptor to wake on, look for the child's end now and then.
  if (running && pid_fd_ < 0) wait = std::min(wait, Milliseconds{20});
  // A negative timeout would make poll wait forever, so a wait of -5 ms becomes 0.
  poll(fds.data(), fds.size(), static_cast<int>(std::max<Milliseconds::rep>(wait.count(), 0)));
  return true;
}

ssize_t PtyChild::Type(std::string_view bytes) {
  if (master_ < 0) {
    errno = EBADF;
    return -1;
  }
  return write(master_, bytes.data(), bytes.size());
}

void PtyChild::TypeAll(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = Type(bytes);
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == EAGAIN) {
      pollfd writable{master_, POLLOUT, 0};
      // The second allowed is for each wait for room, not for the whole text. When it passes, the
      // remaining bytes are dropped without notice.
      if (poll(&writable, 1, 1000) <= 0) return;
    } else {
      return;
    }
  }
}

int PtyChild::PendingInput() const {
  if (master_ < 0) return 0;
  // Opens the slave through the master, without its path. O_NOCTTY keeps it from becoming this
  // process's controlling terminal. The slave is needed because FIONREAD on the master would count
  // the child's output instead of its input.
  const int slave = ioctl(master_, TIOCGPTPEER, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (slave < 0) Fail("TIOCGPTPEER");
  int pending = 0;
  const int result = ioctl(slave, FIONREAD, &pending);
  close(slave);
  if (result != 0) Fail("FIONREAD");
  return pending;
}

long long PtyChild::BytesRead() const {
  if (pid_ <= 0) return -1;
  std::FILE* io = std::fopen(("/proc/" + std::to_string(pid_) + "/io").c_str(), "r");
  if (!io) return -1;
  long long bytes = -1;
  if (std::fscanf(io, "rchar: %lld", &bytes) != 1) bytes = -1;
  std::fclose(io);
  return bytes;
}

long PtyChild::SleepingInSystemCall() const {
  std::ifstream syscall("/proc/" + std::to_string(pid_) + "/syscall");
  std::string first;
  // The first field is the call's number, or the word "running" when the child isn't blocked.
  if (!(syscall >> first) || first == "running") return -1;
  try {
    return std::stol(first);
  } catch (const std::exception&) {
    return -1;
  }
}

void PtyChild::FlowOnChildSide(int action) {
  if (master_ < 0) throw std::runtime_error("flow control: the terminal is closed");
  const int slave = ioctl(master_, TIOCGPTPEER, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (slave < 0) Fail("TIOCGPTPEER");
  const int result = tcflow(slave, action);
  close(slave);
  if (result != 0) Fail("tcflow");
}

void PtyChild::StopReading() {
  if (master_ < 0) throw std::runtime_error("StopReading: the terminal is closed");
  reading_stopped_ = true;
  // O_NONBLOCK belongs to this new open of the slave, so a full buffer gives EAGAIN here while the
  // child's own descriptors keep their mode.
  const int slave = ioctl(master_, TIOCGPTPEER, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (slave < 0) Fail("TIOCGPTPEER");
  const std::array<char, 4096> nuls{};
  // Room comes back for a while as the kernel moves what it holds on to the
  // terminal's side, waking no poll(2): written until writes have found no
  // room for a while.
  using Clock = std::chrono::steady_clock;
  constexpr auto kFullFor = std::chrono::milliseconds(50);
  // Each accepted write restarts the 50 ms: if the last one succeeds 30 ms in, the loop ends no
  // earlier than 80 ms.
  for (auto last_taken = Clock::now(); Clock::now() - last_taken < kFullFor;) {
    const ssize_t n = write(slave, nuls.data(), nuls.size());
    if (n > 0) {
      last_taken = Clock::now();
    } else if (errno == EAGAIN || errno == EINTR) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    } else {
      // close may overwrite errno, so the write's error is put back before Fail.
      const int error = errno;
      close(slave);
      errno = error;
      Fail("filling the terminal's buffer");
    }
  }
  close(slave);
}

// Afterwards Type fails with EBADF and PendingInput gives 0, while SetSize, Termios, StopReading
// and flow control throw.
void PtyChild::CloseMaster() { CloseFd(master_); }

void PtyChild::SetSize(int rows, int columns) {
  if (master_ < 0) throw std::runtime_error("Resize: the terminal is closed");
  const winsize size{static_cast<unsigned short>(rows), static_cast<unsigned short>(columns), 0, 0};
  if (ioctl(master_, TIOCSWINSZ, &size) != 0) Fail("TIOCSWINSZ");
}

termios PtyChild::Termios() const {
  if (master_ < 0) throw std::runtime_error("Termios: the terminal is closed");
  termios settings{};
  if (tcgetattr(master_, &settings) != 0) Fail("tcgetattr");
  return settings;
}

}  // namespace adq::pty
