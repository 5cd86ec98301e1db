#include "bench/lockstep.h"

#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

namespace adq::bench {
namespace {

// A read that takes longer is cut short by SIGALRM.
constexpr unsigned kMostSeconds = 5;

void Interrupt(int) {}

}  // namespace

Lockstep::Lockstep(const std::string& path, const std::vector<std::string>& arguments) {
  struct sigaction action {};
  action.sa_handler = Interrupt;  // no SA_RESTART: the read returns
  sigaction(SIGALRM, &action, nullptr);
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  pid_ = forkpty(&master_, nullptr, nullptr, &size);
  if (pid_ == 0) {
    setenv("TERM", "xterm-256color", 1);
    unsetenv("COLORTERM");
    std::vector<char*> argv = {const_cast<char*>(path.c_str())};
    for (const std::string& argument : arguments)
      argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execv(path.c_str(), argv.data());
    _exit(127);
  }
}

Lockstep::~Lockstep() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (master_ >= 0) close(master_);
}

bool Lockstep::Read(std::size_t bytes) {
  char buffer[65536];
  alarm(kMostSeconds);
  std::size_t got = 0;
  while (got < bytes) {
    const ssize_t n = read(master_, buffer, sizeof buffer);
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  alarm(0);
  return got >= bytes;
}

double Lockstep::Key(const std::string& key, std::size_t bytes) {
  char buffer[65536];
  alarm(kMostSeconds);
  const auto start = std::chrono::steady_clock::now();
  std::size_t got = 0;
  if (write(master_, key.data(), key.size()) == static_cast<ssize_t>(key.size())) {
    while (got < bytes) {
      const ssize_t n = read(master_, buffer, sizeof buffer);
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
    }
  }
  const auto end = std::chrono::steady_clock::now();
  alarm(0);
  return got >= bytes ? std::chrono::duration<double, std::micro>(end - start).count() : -1;
}

}  // namespace adq::bench
