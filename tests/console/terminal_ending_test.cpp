// However a program on the terminal console ends (a crash, a signal from
// outside, the terminal hung up) the terminal is given back as found and the
// program dies the way it was killed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <optional>
#include <string>
#include <thread>

#include "console/platform_console.h"

namespace adq {
namespace {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;
constexpr auto kPatience = std::chrono::seconds(10);

// Bytes the console sends last, undoing the start.
constexpr char kRestore[] = "\x1b[0m\x1b[?7h\x1b[?25h";

bool SameModes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// A child on its own pseudo-terminal that takes it over with the platform
// console, draws, then does `then`.
class ConsoleChild {
 public:
  explicit ConsoleChild(void (*then)(Console&)) {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
    const int slave = open(ptsname(master_), O_RDWR | O_NOCTTY);
    if (slave < 0) return;
    tcgetattr(slave, &as_found_);
    pid_ = fork();
    if (pid_ == 0) {
      const rlimit no_core{0, 0};
      setrlimit(RLIMIT_CORE, &no_core);
      close(master_);
      dup2(slave, STDIN_FILENO);
      dup2(slave, STDOUT_FILENO);
      close(slave);
      const std::unique_ptr<Console> console = OpenPlatformConsole();
      console->SetColor(15, 1);
      console->ClearScreen();
      console->PutText("drawn");
      then(*console);
      _exit(99);
    }
    close(slave);
  }
  ~ConsoleChild() {
    if (pid_ > 0 && !status_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
  }
  ConsoleChild(const ConsoleChild&) = delete;
  ConsoleChild& operator=(const ConsoleChild&) = delete;

  bool Started() const { return pid_ > 0; }
  pid_t Pid() const { return pid_; }

  // Reads what the child writes until `done` holds or patience runs out.
  template <typename Condition>
  bool ReadUntil(Condition done) {
    const auto deadline = Clock::now() + kPatience;
    while (!done()) {
      if (Clock::now() > deadline) return false;
      if (master_ < 0) {
        std::this_thread::sleep_for(milliseconds(5));
        Reap();
        continue;
      }
      pollfd readable{master_, POLLIN, 0};
      if (poll(&readable, 1, 10) > 0) {
        char bytes[4096];
        const ssize_t n = read(master_, bytes, sizeof bytes);
        if (n > 0) output_.append(bytes, static_cast<std::size_t>(n));
      }
      Reap();
    }
    return true;
  }
  bool WaitUntilRaw() {
    return ReadUntil([this] {
      termios now{};
      return tcgetattr(master_, &now) == 0 && (now.c_lflag & ICANON) == 0;
    });
  }
  bool WaitForOutput(const std::string& text) {
    return ReadUntil([&] { return output_.find(text) != std::string::npos; });
  }
  // The wait status once the child has ended.
  std::optional<int> WaitForEnd() {
    if (!ReadUntil([this] { return status_.has_value(); })) return std::nullopt;
    // What it wrote last may still be in the terminal.
    ReadUntil([this] {
      if (master_ < 0) return true;
      pollfd readable{master_, POLLIN, 0};
      return poll(&readable, 1, 50) <= 0 || (readable.revents & POLLIN) == 0;
    });
    return status_;
  }
  void HangUp() {
    close(master_);
    master_ = -1;
  }

  termios Modes() const {
    termios now{};
    tcgetattr(master_, &now);
    return now;
  }
  const termios& ModesAsFound() const { return as_found_; }
  const std::string& Output() const { return output_; }

 private:
  void Reap() {
    int status = 0;
    if (!status_ && waitpid(pid_, &status, WNOHANG) == pid_) status_ = status;
  }

  int master_ = -1;
  pid_t pid_ = -1;
  termios as_found_{};
  std::string output_;
  std::optional<int> status_;
};

void Wait(Console& console) {
  for (;;) console.PollKey();
}

// Deeper until the stack runs out: the crash handler then has no stack but
// its own. The depth it stops at is read at run time, so that the compiler
// can neither see the recursion never end nor turn it into a loop.
volatile long g_deepest = -1;
long Deeper(long depth) {
  volatile char frame[512];
  frame[0] = static_cast<char>(depth);
  if (depth == g_deepest) return frame[0];
  return Deeper(depth + 1) + frame[0];
}

struct Crash {
  const char* name;
  void (*crash)(Console&);
  int signal;
};

class TerminalCrash : public ::testing::TestWithParam<Crash> {};

TEST_P(TerminalCrash, RestoresTheTerminalAndDiesByTheSignal) {
  ConsoleChild child(GetParam().crash);
  ASSERT_TRUE(child.Started());
  const std::optional<int> status = child.WaitForEnd();
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == GetParam().signal)
      << "wait status " << *status;
  EXPECT_TRUE(SameModes(child.ModesAsFound(), child.Modes()));
  EXPECT_NE(child.Output().find(kRestore), std::string::npos) << child.Output();
}

INSTANTIATE_TEST_SUITE_P(
    Crashes, TerminalCrash,
    ::testing::Values(Crash{"SegmentationFault",
                            [](Console&) {
                              // A real fault, on a page that can't be touched.
                              void* page = mmap(nullptr, 4096, PROT_NONE,
                                                MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
                              *static_cast<volatile char*>(page) = 1;
                            },
                            SIGSEGV},
                      Crash{"StackOverflow", [](Console&) { Deeper(0); }, SIGSEGV},
                      Crash{"Abort", [](Console&) { std::abort(); }, SIGABRT},
                      Crash{"IllegalInstruction", [](Console&) { __builtin_trap(); }, SIGILL},
                      Crash{"FloatingPoint", [](Console&) { raise(SIGFPE); }, SIGFPE},
                      Crash{"Bus", [](Console&) { raise(SIGBUS); }, SIGBUS}),
    [](const ::testing::TestParamInfo<Crash>& info) { return std::string(info.param.name); });

class TerminalKilled : public ::testing::TestWithParam<int> {};

// Sent while it waits for a key: restored by the program itself, not in the
// handler, and then the same signal ends it.
TEST_P(TerminalKilled, WhileWaitingRestoresAndDiesByTheSignal) {
  ConsoleChild child(Wait);
  ASSERT_TRUE(child.Started());
  ASSERT_TRUE(child.WaitForOutput("drawn"));
  kill(child.Pid(), GetParam());
  const std::optional<int> status = child.WaitForEnd();
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == GetParam()) << "wait status " << *status;
  EXPECT_TRUE(SameModes(child.ModesAsFound(), child.Modes()));
  // The cursor is left below the page's text, then the undo.
  const std::string& output = child.Output();
  EXPECT_EQ(output.substr(output.size() - std::strlen(kRestore) - 5),
            std::string("\x1b[24H") + kRestore)
      << output;
}

INSTANTIATE_TEST_SUITE_P(Signals, TerminalKilled,
                         ::testing::Values(SIGTERM, SIGHUP, SIGQUIT, SIGINT),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::string(sigabbrev_np(info.param));
                         });

TEST(TerminalHangUp, EndsTheProgramAsByHangUp) {
  ConsoleChild child(Wait);
  ASSERT_TRUE(child.Started());
  ASSERT_TRUE(child.WaitForOutput("drawn"));
  child.HangUp();
  // Bounded: a program spinning on a dead terminal would never end.
  const std::optional<int> status = child.WaitForEnd();
  ASSERT_TRUE(status.has_value()) << "still running after the hang-up";
  EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGHUP) << "wait status " << *status;
}

}  // namespace
}  // namespace adq
