// Starting a program on a pseudo-terminal's slave side: its environment,
// its standard streams, and the child's own steps up to execve.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace adq::pty {

// Where each of the child's standard streams goes.
enum class Stream {
  kTerminal,  // the pseudo-terminal
  kNull,      // /dev/null
  kPipe,      // a pipe: output is captured; as input it is at end of file
};

struct PtyOptions {
  int rows = 25;
  int columns = 80;
  std::string term = "xterm-256color";
  // "NAME=value" entries added to (or replacing those in) the environment,
  // from which COLORTERM is dropped (the console reads it).
  std::vector<std::string> environment;
  Stream standard_input = Stream::kTerminal;
  Stream standard_output = Stream::kTerminal;
  Stream standard_error = Stream::kTerminal;
  // Without them a program that dies of SIGQUIT leaves no core file behind.
  bool core_dumps = false;
  // Keys typed before the program starts, as at a shell prompt: the line
  // discipline takes them in its initial, cooked mode (Enter becomes a line
  // feed, and they are echoed).
  std::string typed_ahead;
};

// The child, running `path` with `arguments` (not counting argv[0], which is
// `path`) on the terminal named `slave_name`; the read ends of its captured
// output and error, or -1. Throws std::runtime_error, with nothing left
// open, when it cannot.
struct StartedChild {
  pid_t pid = -1;
  int output = -1;
  int error = -1;
};
StartedChild StartChild(const std::string& slave_name, const std::string& path,
                        const std::vector<std::string>& arguments, const PtyOptions& options);

}  // namespace adq::pty
