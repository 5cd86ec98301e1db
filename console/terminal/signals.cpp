#include "console/terminal/signals.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <span>

#include "console/terminal/terminal_undo.h"

namespace adq {

volatile std::sig_atomic_t g_termination = 0;

namespace {

constexpr int kTerminating[] = {SIGTERM, SIGHUP, SIGQUIT, SIGINT};
constexpr int kCrashes[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};

volatile sig_atomic_t g_resized = 0;
volatile sig_atomic_t g_stop_requested = 0;
volatile sig_atomic_t g_continued = 0;
int g_wake[2] = {-1, -1};

// A stack of its own, so that a crash by stack overflow still restores.
alignas(16) char g_crash_stack[32 * 1024];

void Wake() {
  const int saved_errno = errno;
  const char byte = 0;
  // Full pipe: a wake is already waiting, which is all that matters.
  [[maybe_unused]] const ssize_t ignored = write(g_wake[1], &byte, 1);
  errno = saved_errno;
}

void OnTermination(int signal) {
  if (g_termination == 0) g_termination = signal;
  Wake();
}
void OnResize(int) {
  g_resized = 1;
  Wake();
}
void OnStop(int) {
  g_stop_requested = 1;
  Wake();
}
void OnContinue(int) {
  g_continued = 1;
  Wake();
}

void OnCrash(int signal) {
  g_terminal_undo.UnwindInSignal();
  // SA_RESETHAND has put back the default action: once this handler
  // returns, the signal raised (or the faulting instruction again) ends us.
  raise(signal);
}

bool IsIgnored(int signal) {
  struct sigaction current {};
  return sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

// `handler` runs with the signals `held_off` blocked as well as its own.
void Handle(int signal, void (*handler)(int), int flags, std::span<const int> held_off = {}) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  for (const int other : held_off) sigaddset(&action.sa_mask, other);
  action.sa_flags = flags;
  sigaction(signal, &action, nullptr);
}

void Unblock(int signal) {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

bool TestAndClear(volatile sig_atomic_t& flag) {
  if (flag == 0) return false;
  flag = 0;
  return true;
}

}  // namespace

bool InstallSignalHandlers() {
  if (pipe(g_wake) != 0) return false;
  for (const int fd : g_wake) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
  // Each with the others held off: two that come together are handled one
  // after the other, the first (the lowest, as the kernel hands over two
  // pending at once) staying the one adq dies by. Were they not, the
  // second's handler would run inside the first's, before it, and be taken
  // for the first.
  for (const int signal : kTerminating) {
    if (!IsIgnored(signal)) Handle(signal, OnTermination, 0, kTerminating);
  }
  Handle(SIGWINCH, OnResize, SA_RESTART);
  if (!IsIgnored(SIGTSTP)) Handle(SIGTSTP, OnStop, SA_RESTART);
  Handle(SIGCONT, OnContinue, SA_RESTART);

  stack_t stack{};
  stack.ss_sp = g_crash_stack;
  stack.ss_size = sizeof g_crash_stack;
  const bool own_stack = sigaltstack(&stack, nullptr) == 0;
  for (const int signal : kCrashes)
    Handle(signal, OnCrash, SA_RESETHAND | (own_stack ? SA_ONSTACK : 0));
  return true;
}

int SignalWakeFd() { return g_wake[0]; }

void DrainSignalWake() {
  char bytes[64];
  while (read(g_wake[0], bytes, sizeof bytes) > 0) {
  }
}

bool ClearResized() { return TestAndClear(g_resized); }
bool ClearStopRequest() { return TestAndClear(g_stop_requested); }
bool ClearContinued() { return TestAndClear(g_continued); }

void DieByDefaultAction(int signal) {
  Handle(signal, SIG_DFL, 0);
  Unblock(signal);
  raise(signal);
  _exit(128 + signal);  // only if the default action did not end us
}

void StopBySignal() {
  Handle(SIGTSTP, SIG_DFL, 0);
  Unblock(SIGTSTP);
  raise(SIGTSTP);
  // Continued.
  Handle(SIGTSTP, OnStop, SA_RESTART);
}

}  // namespace adq
