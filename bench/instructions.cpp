#include "bench/instructions.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "testing/pty_terminal.h"

namespace adq::bench {

std::vector<long> InstructionsPerKey(const std::string& adq, const std::vector<std::string>& keys,
                                     const std::vector<std::size_t>& bytes_after) {
  const std::string base = "/tmp/adq-bench-callgrind-" + std::to_string(getpid());
  constexpr pty::PtyTerminal::Milliseconds kSlow{
      60000};  // valgrind runs it some fifty times slower
  pid_t pid = -1;
  {
    // A count is dumped each time WaitForAnswer returns, with a key taken.
    pty::PtyTerminal terminal(
        "/usr/bin/valgrind", {"--tool=callgrind", "--dump-after=*WaitForAnswer*",
                              "--log-file=/dev/null", "--callgrind-out-file=" + base + ".%p", adq});
    pid = terminal.Pid();
    const auto received = [&](std::size_t bytes) {
      return terminal.WaitFor([&] { return terminal.BytesReceived() >= bytes; }, kSlow);
    };
    if (!received(bytes_after[0])) return {};
    for (std::size_t step = 0; step < keys.size(); ++step) {
      terminal.Send(keys[step]);
      if (!received(bytes_after[step + 1])) return {};
    }
    terminal.WaitForExit(kSlow);
  }
  std::vector<long> counts;
  for (int dump = 1;; ++dump) {
    const std::string name = base + "." + std::to_string(pid) + "." + std::to_string(dump);
    std::ifstream in(name);
    if (!in) break;
    for (std::string line; std::getline(in, line);) {
      if (line.rfind("summary: ", 0) == 0) counts.push_back(std::stol(line.substr(9)));
    }
    std::remove(name.c_str());
  }
  std::remove((base + "." + std::to_string(pid)).c_str());
  // Count n is the work between answer n and answer n + 1: key n's.
  if (!counts.empty()) counts.erase(counts.begin());
  return counts;
}

}  // namespace adq::bench
