#include "testing/child_start.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "testing/system_calls.h"

extern char** environ;

namespace adq::pty {
namespace {

// The environment the child starts with: ours, with TERM as asked, without
// COLUMNS and LINES (the terminal's size is the truth) and COLORTERM (what
// the terminal here takes is libvterm's, not ours), plus the extras.
std::vector<std::string> ChildEnvironment(const PtyOptions& options) {
  std::vector<std::string> dropped = {"TERM", "COLUMNS", "LINES", "COLORTERM"};
  for (const std::string& entry : options.environment)
    dropped.push_back(entry.substr(0, entry.find('=')));
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view text(*entry);
    const std::string_view name = text.substr(0, text.find('='));
    if (std::find(dropped.begin(), dropped.end(), name) == dropped.end())
      environment.emplace_back(text);
  }
  if (!options.term.empty()) environment.push_back("TERM=" + options.term);
  environment.insert(environment.end(), options.environment.begin(), options.environment.end());
  return environment;
}

std::vector<char*> PointersTo(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

// Where the child's standard streams come from, every descriptor
// close-on-exec: the child dup2s the ones it keeps onto 0, 1 and 2. The read
// ends of captured output stay with the parent, which takes them over.
struct ChildStreams {
  explicit ChildStreams(const PtyOptions& options)
      : kinds{options.standard_input, options.standard_output, options.standard_error} {}
  // Apart from the constructor, so that the destructor closes what was made
  // before a failure.
  void Open() {
    if (std::find(std::begin(kinds), std::end(kinds), Stream::kNull) != std::end(kinds)) {
      null_fd = open("/dev/null", O_RDWR | O_CLOEXEC);
      if (null_fd < 0) Fail("/dev/null");
    }
    for (int fd = 0; fd < 3; ++fd) {
      if (kinds[fd] != Stream::kPipe) continue;
      int ends[2];
      if (pipe2(ends, O_CLOEXEC) != 0) Fail("pipe2");
      // Input reads the pipe's far end; output writes into its near one.
      child_end[fd] = ends[fd == 0 ? 0 : 1];
      parent_end[fd] = ends[fd == 0 ? 1 : 0];
    }
  }
  ~ChildStreams() {
    CloseFd(null_fd);
    for (int fd = 0; fd < 3; ++fd) CloseFd(child_end[fd]);
    // No one writes the input pipe: the child reads its end of file.
    CloseFd(parent_end[0]);
    CloseFd(parent_end[1]);
    CloseFd(parent_end[2]);
  }
  // -1 for the terminal.
  int SourceFor(int fd) const { return kinds[fd] == Stream::kNull ? null_fd : child_end[fd]; }
  int TakeReadEnd(int fd) { return std::exchange(parent_end[fd], -1); }

  Stream kinds[3];
  int null_fd = -1;
  int child_end[3] = {-1, -1, -1};
  int parent_end[3] = {-1, -1, -1};
};

// In the child, between fork and execve: only async-signal-safe calls. An
// exec that fails writes its errno to `status_fd`.
[[noreturn]] void RunChild(const char* slave_name, const ChildStreams& streams, bool core_dumps,
                           char* const argv[], char* const envp[], int status_fd) {
  setsid();
  const int slave = open(slave_name, O_RDWR);
  if (slave >= 0) ioctl(slave, TIOCSCTTY, 0);
  for (int fd = 0; fd < 3; ++fd)
    dup2(streams.kinds[fd] == Stream::kTerminal ? slave : streams.SourceFor(fd), fd);
  if (slave > 2) close(slave);
  // A clean start whatever the test runner ignores or blocks.
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  for (int signal = 1; signal < NSIG; ++signal) sigaction(signal, &default_action, nullptr);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  if (!core_dumps) {
    const rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
  }
  execve(argv[0], argv, envp);
  const int error = errno;
  [[maybe_unused]] const ssize_t written = write(status_fd, &error, sizeof error);
  _exit(127);
}

}  // namespace

StartedChild StartChild(const std::string& slave_name, const std::string& path,
                        const std::vector<std::string>& arguments, const PtyOptions& options) {
  ChildStreams streams(options);
  streams.Open();
  int exec_status[2];
  if (pipe2(exec_status, O_CLOEXEC) != 0) Fail("pipe2");
  std::vector<std::string> argument_strings = {path};
  argument_strings.insert(argument_strings.end(), arguments.begin(), arguments.end());
  std::vector<std::string> environment_strings = ChildEnvironment(options);
  const std::vector<char*> argv = PointersTo(argument_strings);
  const std::vector<char*> envp = PointersTo(environment_strings);

  StartedChild child;
  child.pid = fork();
  if (child.pid == 0) {
    RunChild(slave_name.c_str(), streams, options.core_dumps, argv.data(), envp.data(),
             exec_status[1]);
  }
  const int fork_error = errno;
  CloseFd(exec_status[1]);
  if (child.pid < 0) {
    CloseFd(exec_status[0]);
    errno = fork_error;
    Fail("fork");
  }
  // The status pipe closes on exec, once the child holds the slave side.
  int exec_error = 0;
  ssize_t got;
  while ((got = read(exec_status[0], &exec_error, sizeof exec_error)) < 0 && errno == EINTR) {
  }
  CloseFd(exec_status[0]);
  if (got > 0) {
    int status = 0;
    waitpid(child.pid, &status, 0);
    errno = exec_error;
    Fail("cannot run " + path);
  }
  child.output = streams.TakeReadEnd(1);
  child.error = streams.TakeReadEnd(2);
  return child;
}

}  // namespace adq::pty
