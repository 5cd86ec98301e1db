// A program started on a pseudo-terminal of its own: the child process, its
// standard streams, the terminal's side of the line discipline, and what
// /proc says of it. Setup failures throw std::runtime_error.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "testing/child_start.h"

namespace adq::pty {

// How a child ended: its exit status, or the signal that ended it.
struct ChildExit {
  bool by_signal = false;
  int value = 0;
  static ChildExit Status(int status) { return {false, status}; }
  static ChildExit Signal(int signal) { return {true, signal}; }
  bool operator==(const ChildExit&) const = default;
};
std::ostream& operator<<(std::ostream& out, const ChildExit& exit);

class PtyChild {
 public:
  using Milliseconds = std::chrono::milliseconds;

  // Starts `path` with `arguments` (not counting argv[0], which is `path`).
  PtyChild(const std::string& path, const std::vector<std::string>& arguments,
           const PtyOptions& options);
  // Kills the child if it still runs.
  ~PtyChild();
  PtyChild(const PtyChild&) = delete;
  PtyChild& operator=(const PtyChild&) = delete;

  pid_t Pid() const { return pid_; }
  // The child's end, if it has ended (checked now, without waiting).
  std::optional<ChildExit> Exit();
  void Kill(int signal);

  // --- Its output ---
  // Hands each chunk the terminal holds now to `take`, without waiting
  // (nothing while reading is stopped).
  void ReadTerminal(const std::function<void(std::string_view)>& take);
  // Takes what the pipes hold now into the captured output and error.
  void ReadPipes();
  // Waits up to `wait` for output or the child's end, reading nothing; false
  // if there is nothing left to wait on.
  bool WaitForActivity(Milliseconds wait);
  // Every output descriptor is at its end.
  bool OutputDone() const;
  const std::string& CapturedOutput() const { return captured_output_; }
  const std::string& CapturedError() const { return captured_error_; }

  // --- Its input ---
  // One write of typed bytes, without waiting: what write(2) returns.
  ssize_t Type(std::string_view bytes);
  // Every byte, waiting a little for room.
  void TypeAll(std::string_view bytes);
  // The terminal's descriptor, to wait on; -1 once closed.
  int Master() const { return master_; }
  // Typed bytes the child has not read yet. In canonical mode only complete
  // lines count, as the kernel reports it.
  int PendingInput() const;
  // What the child has read so far, all files together (/proc's rchar);
  // -1 when not known.
  long long BytesRead() const;
  // The number of the system call the child sleeps in, or -1 while it runs
  // (or can't be seen).
  long SleepingInSystemCall() const;

  // --- The terminal ---
  // Flow control on the child's output, as Ctrl+S and Ctrl+Q give it. A
  // pseudo-terminal whose output is stopped holds nothing written meanwhile:
  // every write finds no room.
  void StopOutput() { FlowOnChildSide(TCOOFF); }
  void ResumeOutput() { FlowOnChildSide(TCOON); }
  // A terminal that has stopped reading, as a stuck connection or a frozen
  // window leaves it, its buffer full: what the child writes waits there, or
  // finds no room, until ResumeReading. Nothing is read from it meanwhile.
  // The buffer is filled from the child's side with NULs, which a terminal
  // ignores.
  void StopReading();
  void ResumeReading() { reading_stopped_ = false; }
  // Hangs the terminal up: the child gets SIGHUP and end of file.
  void CloseMaster();
  bool MasterOpen() const { return master_ >= 0; }
  // The kernel then sends SIGWINCH to the child.
  void SetSize(int rows, int columns);
  // The line discipline's settings as the child has left them.
  termios Termios() const;
  // As they were before the child started.
  const termios& InitialTermios() const { return initial_termios_; }

 private:
  struct Pipe {
    int fd = -1;
    std::string* sink = nullptr;
  };

  void OpenTerminal(const PtyOptions& options);
  void Start(const std::string& path, const std::vector<std::string>& arguments,
             const PtyOptions& options);
  void ReadPipe(Pipe& pipe);
  void FlowOnChildSide(int action);
  void CloseAll();

  pid_t pid_ = -1;
  int pid_fd_ = -1;
  int master_ = -1;
  bool master_ended_ = false;
  bool reading_stopped_ = false;
  std::string slave_name_;
  termios initial_termios_{};
  Pipe output_pipe_;
  Pipe error_pipe_;
  std::optional<ChildExit> exit_;
  std::string captured_output_;
  std::string captured_error_;
};

}  // namespace adq::pty
