/*
 * Runs a program on a pseudo-terminal and keeps libvterm's picture of what it draws, so that tests
 * can read cells, colors and cursor. Spawn starts the child; after that there is no background
 * thread, so output moves when a method that waits, pumps or sends is called: ReadMaster passes
 * bytes to the log, the mode tracker and libvterm, and ReadPipe collects redirected streams. The
 * waits share WaitForActivity, and Exit records how the child ended. Snapshot, Pen and the other
 * screen readers see what has been read so far, so wait before calling them. Rows and columns
 * count from 1.
 */
#include "testing/pty_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vterm.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <unordered_map>

#include "console/cp437.h"
#include "testing/utf8_text.h"
#include "console/terminal/ansi_colors.h"

extern char** environ;

namespace adq::e2e {
namespace {

[[noreturn]] void Fail(const std::string& what) {
  throw std::runtime_error(what + ": " + std::strerror(errno));
}

// Leaves -1 behind, which makes a second close harmless and is what the rest of the class tests to
// see that a descriptor is closed.
void CloseFd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

void SetNonBlocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); }

std::string Utf8(char32_t code_point) {
  std::string out;
  AppendUtf8(out, code_point);
  return out;
}

// Maps a libvterm color back to a PC color number. The default is tested first because libvterm
// marks it by a flag beside the color value; then a match is sought in the 256-color entries and
// the exact RGB values of the PC palette.
int ColorNumber(const VTermColor& color, bool is_default) {
  if (is_default) return kDefaultColor;
  for (int pc = 0; pc < 16; ++pc) {
    const auto u = static_cast<std::size_t>(pc);
    if (VTERM_COLOR_IS_INDEXED(&color) && color.indexed.idx == kPalette256Entry[u]) return pc;
    if (VTERM_COLOR_IS_RGB(&color) &&
        Rgb{color.rgb.red, color.rgb.green, color.rgb.blue} == kVgaPalette[u]) {
      return pc;
    }
  }
  // An index below 16 that matched no palette entry is in ANSI order, so red and blue must change
  // places: index 1, red, becomes PC color 4.
  if (VTERM_COLOR_IS_INDEXED(&color) && color.indexed.idx < 16) return PcColorFromAnsi(color.indexed.idx);
  return kOtherColor;
}

// Entries 16-255 of xterm's palette: a 6x6x6 cube, then 24 greys.
Rgb Xterm256Rgb(int index) {
  // The index must be 16 or more, as the cube has no entry below that. The greys run from 8 at
  // index 232 to 238 at index 255.
  if (index >= 232) {
    const auto grey = static_cast<std::uint8_t>(8 + 10 * (index - 232));
    return {grey, grey, grey};
  }
  constexpr std::uint8_t kLevels[] = {0x00, 0x5f, 0x87, 0xaf, 0xd7, 0xff};
  // Index 196 gives cube 180: 180 / 36 = 5 for red, 30 % 6 = 0 for green and 180 % 6 = 0 for blue,
  // which is ff 00 00.
  const int cube = index - 16;
  return {kLevels[cube / 36], kLevels[cube / 6 % 6], kLevels[cube % 6]};
}

char ColorDigit(int color) {
  if (color == kDefaultColor) return '.';
  if (color < 0 || color > 15) return '?';
  return "0123456789ABCDEF"[color];
}

// The environment the child starts with: ours, with TERM as asked, without
// COLUMNS and LINES (the terminal's size is the truth) and COLORTERM (what
// the terminal here takes is libvterm's, not ours), plus the extras.
std::vector<std::string> ChildEnvironment(const PtyOptions& options) {
  std::vector<std::string> dropped = {"TERM", "COLUMNS", "LINES", "COLORTERM"};
  // An extra such as "LANG=C" drops the inherited LANG as well, so that the child does not get two
  // entries of that name and find the inherited one first.
  for (const std::string& entry : options.environment) dropped.push_back(entry.substr(0, entry.find('=')));
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view text(*entry);
    const std::string_view name = text.substr(0, text.find('='));
    if (std::find(dropped.begin(), dropped.end(), name) == dropped.end()) environment.emplace_back(text);
  }
  if (!options.term.empty()) environment.push_back("TERM=" + options.term);
  environment.insert(environment.end(), options.environment.begin(), options.environment.end());
  return environment;
}

// The pointers refer into the strings, so the vector passed in must outlive the result and stay
// unchanged. The closing null is how execve finds the end of the list.
std::vector<char*> PointersTo(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

// ANSI has red in bit 0 and blue in bit 2, the PC the other way round; green and the bright bit
// stay put. So 3 becomes 6, and 12 becomes 9. Applying it twice gives the first number back.
int PcColorFromAnsi(int ansi_index) {
  const int bright = ansi_index & 8;
  const int red = (ansi_index & 1) << 2;
  const int green = ansi_index & 2;
  const int blue = (ansi_index & 4) >> 2;
  return bright | red | green | blue;
}

// The reverse table is built once, on the first call. Where two bytes share a character, emplace
// keeps the lower byte. A character outside the code page gives -1.
int Cp437FromUnicode(char32_t code_point) {
  static const std::unordered_map<char32_t, int> reverse = [] {
    std::unordered_map<char32_t, int> map;
    // Byte 0 shows as a blank too; a blank reads back as 32.
    for (int byte = 1; byte < 256; ++byte) map.emplace(Cp437ToUnicode(static_cast<unsigned char>(byte)), byte);
    return map;
  }();
  const auto it = reverse.find(code_point);
  return it == reverse.end() ? -1 : it->second;
}

std::ostream& operator<<(std::ostream& out, const ScreenCell& cell) {
  out << "U+" << std::hex << static_cast<unsigned>(cell.code_point) << std::dec << " '" << Utf8(cell.code_point)
      << "' (cp437 " << cell.cp437 << ") " << cell.foreground << " on " << cell.background;
  if (cell.bold) out << " bold";
  if (cell.reverse) out << " reverse";
  return out;
}

std::ostream& operator<<(std::ostream& out, const Cursor& cursor) {
  return out << "row " << cursor.row << ", column " << cursor.column << (cursor.visible ? ", shown" : ", hidden");
}

std::ostream& operator<<(std::ostream& out, const ChildExit& exit) {
  if (exit.by_signal) return out << "killed by signal " << exit.value << " (" << strsignal(exit.value) << ")";
  return out << "exit status " << exit.value;
}

std::string SnapshotDifferences(const ScreenSnapshot& a, const ScreenSnapshot& b, int most) {
  std::ostringstream out;
  // Cells are compared only between screens of one size, since a position on the larger screen may
  // not exist on the smaller.
  if (a.rows != b.rows || a.columns != b.columns) {
    out << "size " << a.rows << "x" << a.columns << " vs " << b.rows << "x" << b.columns;
    return out.str();
  }
  int differing = 0;
  for (int row = 1; row <= a.rows; ++row) {
    for (int column = 1; column <= a.columns; ++column) {
      if (a.At(row, column) == b.At(row, column)) continue;
      // The count goes on after the printing stops. With most = 3 and 5 differing cells, three
      // lines are followed by "... 5 cells differ in all". Equal snapshots give an empty string.
      if (differing++ < most) {
        out << "row " << row << ", column " << column << ": " << a.At(row, column) << " vs " << b.At(row, column)
            << "\n";
      }
    }
  }
  if (differing > most) out << "... " << differing << " cells differ in all\n";
  return out.str();
}

std::string TermiosDifferences(const termios& a, const termios& b) {
  std::ostringstream out;
  out << std::hex;
  const std::pair<const char*, tcflag_t termios::*> flags[] = {
      {"c_iflag", &termios::c_iflag},
      {"c_oflag", &termios::c_oflag},
      {"c_cflag", &termios::c_cflag},
      {"c_lflag", &termios::c_lflag},
  };
  for (const auto& [name, field] : flags) {
    if (a.*field != b.*field) out << name << " 0x" << a.*field << " vs 0x" << b.*field << "\n";
  }
  // The unary plus turns the character types into int, so that the stream prints numbers instead
  // of raw control characters.
  if (a.c_line != b.c_line) out << "c_line " << +a.c_line << " vs " << +b.c_line << "\n";
  for (int i = 0; i < NCCS; ++i) {
    if (a.c_cc[i] == b.c_cc[i]) continue;
    out << "c_cc[" << std::dec << i << std::hex << "] 0x" << +a.c_cc[i] << " vs 0x" << +b.c_cc[i] << "\n";
  }
  if (cfgetispeed(&a) != cfgetispeed(&b)) out << "input speed differs\n";
  if (cfgetospeed(&a) != cfgetospeed(&b)) out << "output speed differs\n";
  return out.str();
}

// libvterm's C callbacks, forwarding to the terminal they belong to.
struct VTermCallbacks {
  // A static function because libvterm takes plain C function pointers; user is the terminal that
  // the constructor registered.
  static void Output(const char* bytes, std::size_t length, void* user) {
    static_cast<PtyTerminal*>(user)->Reply(bytes, length);
  }
  static int TermProp(VTermProp prop, VTermValue* value, void* user) {
    // The screen state offers no query for visibility, so CursorState relies on this copy. The
    // return of 1 accepts the property; 0 would make libvterm refuse the change.
    if (prop == VTERM_PROP_CURSORVISIBLE) static_cast<PtyTerminal*>(user)->cursor_visible_ = value->boolean != 0;
    return 1;
  }
};

namespace {
// The entries are matched by position, so their order must be that of libvterm's struct. The table
// is a global because libvterm keeps the pointer and does not copy it.
const VTermScreenCallbacks kScreenCallbacks = {
    nullptr,                   // damage
    nullptr,                   // moverect
    nullptr,                   // movecursor
    &VTermCallbacks::TermProp,  // settermprop
    nullptr,                   // bell
    nullptr,                   // resize
    nullptr,                   // sb_pushline
    nullptr,                   // sb_popline
};
}  // namespace

PtyTerminal::PtyTerminal(const std::string& path, const std::vector<std::string>& arguments,
                         const PtyOptions& options)
    : rows_(options.rows), columns_(options.columns) {
  vterm_ = vterm_new(rows_, columns_);
  if (vterm_ == nullptr) throw std::runtime_error("vterm_new failed");
  vterm_set_utf8(vterm_, 1);
  vterm_output_set_callback(vterm_, &VTermCallbacks::Output, this);
  screen_ = vterm_obtain_screen(vterm_);
  state_ = vterm_obtain_state(vterm_);
  // As xterm: a program that switches to the alternate screen and back
  // leaves nothing of what it drew there.
  vterm_screen_enable_altscreen(screen_, 1);
  // Registered before the reset, so that the cursor visibility set by the reset already reaches
  // cursor_visible_.
  vterm_screen_set_callbacks(screen_, &kScreenCallbacks, this);
  vterm_screen_reset(screen_, 1);
  // The destructor does not run for an object whose constructor throws, so a failed Spawn has to
  // be cleaned up here.
  try {
    Spawn(path, arguments, options);
  } catch (...) {
    CloseFd(master_);
    CloseFd(output_pipe_.fd);
    CloseFd(error_pipe_.fd);
    vterm_free(vterm_);
    throw;
  }
}

PtyTerminal::~PtyTerminal() {
  // A child still running is killed and then waited for, so that no process and no zombie outlives
  // the terminal. Waiting without WNOHANG is fine after SIGKILL, and a signal arriving meanwhile
  // merely restarts the wait.
  if (!Exit()) {
    kill(pid_, SIGKILL);
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
  }
  CloseFd(pid_fd_);
  CloseFd(master_);
  CloseFd(output_pipe_.fd);
  CloseFd(error_pipe_.fd);
  vterm_free(vterm_);
}

void PtyTerminal::Spawn(const std::string& path, const std::vector<std::string>& arguments,
                        const PtyOptions& options) {
  master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_ < 0) Fail("posix_openpt");
  if (grantpt(master_) != 0 || unlockpt(master_) != 0) Fail("unlockpt");
  std::array<char, 128> name{};
  if (ptsname_r(master_, name.data(), name.size()) != 0) Fail("ptsname_r");
  slave_name_ = name.data();
  const winsize size{static_cast<unsigned short>(rows_), static_cast<unsigned short>(columns_), 0, 0};
  if (ioctl(master_, TIOCSWINSZ, &size) != 0) Fail("TIOCSWINSZ");
  // Taken before the child exists, so this is the state to compare with Termios() after the
  // program has changed or restored the settings.
  if (tcgetattr(master_, &initial_termios_) != 0) Fail("tcgetattr");
  // The slave side takes input before anyone has opened it.
  for (std::string_view keys = options.typed_ahead; !keys.empty();) {
    const ssize_t n = write(master_, keys.data(), keys.size());
    if (n <= 0) Fail("typing ahead");
    keys.remove_prefix(static_cast<std::size_t>(n));
  }

  // Every descriptor made here is close-on-exec; the child dup2s the ones it
  // keeps onto 0, 1 and 2.
  int null_fd = -1;
  int input_pipe[2] = {-1, -1};
  int output_pipe[2] = {-1, -1};
  int error_pipe[2] = {-1, -1};
  int exec_status[2] = {-1, -1};
  // Leaves out the read ends of the output and error pipes, which the terminal goes on using. The
  // write end of the input pipe is included: once it is closed, a child with a pipe as standard
  // input reads end of file.
  const auto close_all = [&] {
    for (int* fd : {&null_fd, &input_pipe[0], &input_pipe[1], &output_pipe[1], &error_pipe[1], &exec_status[0],
                    &exec_status[1]}) {
      CloseFd(*fd);
    }
  };
  const Stream streams[3] = {options.standard_input, options.standard_output, options.standard_error};
  if (std::find(std::begin(streams), std::end(streams), Stream::kNull) != std::end(streams)) {
    null_fd = open("/dev/null", O_RDWR | O_CLOEXEC);
    if (null_fd < 0) Fail("/dev/null");
  }
  // The || chain stops at the first failure, leaving the later pairs at -1, which CloseFd passes
  // over. The exec status pipe is needed whatever the streams are, so it comes last without a
  // condition.
  if ((streams[0] == Stream::kPipe && pipe2(input_pipe, O_CLOEXEC) != 0) ||
      (streams[1] == Stream::kPipe && pipe2(output_pipe, O_CLOEXEC) != 0) ||
      (streams[2] == Stream::kPipe && pipe2(error_pipe, O_CLOEXEC) != 0) || pipe2(exec_status, O_CLOEXEC) != 0) {
    close_all();
    CloseFd(output_pipe[0]);
    CloseFd(error_pipe[0]);
    Fail("pipe2");
  }
  // The read ends stay here; the constructor closes them if this fails.
  output_pipe_ = {output_pipe[0], &captured_output_};
  error_pipe_ = {error_pipe[0], &captured_error_};

  // The argument and environment lists are built before the fork, because allocating memory in the
  // child is not async-signal-safe.
  std::vector<std::string> argument_strings = {path};
  argument_strings.insert(argument_strings.end(), arguments.begin(), arguments.end());
  std::vector<std::string> environment_strings = ChildEnvironment(options);
  const std::vector<char*> argv = PointersTo(argument_strings);
  const std::vector<char*> envp = PointersTo(environment_strings);
  const int piped[3] = {input_pipe[0], output_pipe[1], error_pipe[1]};
  const bool core_dumps = options.core_dumps;

  pid_ = fork();
  if (pid_ < 0) {
    close_all();
    Fail("fork");
  }
  if (pid_ == 0) {
    // The child: only async-signal-safe calls from here to execve.
    setsid();
    // After setsid the child leads a session without a controlling terminal, which TIOCSCTTY
    // requires. With the slave as controlling terminal, its special keys raise signals in the
    // child and /dev/tty leads here.
    const int slave = open(slave_name_.c_str(), O_RDWR);
    if (slave >= 0) ioctl(slave, TIOCSCTTY, 0);
    for (int fd = 0; fd < 3; ++fd) {
      // Each of the three streams picks its source separately, so standard output can go to a pipe
      // while the keyboard and the error output stay on the terminal.
      const int source = streams[fd] == Stream::kTerminal ? slave : streams[fd] == Stream::kNull ? null_fd : piped[fd];
      dup2(source, fd);
    }
    // Opened without close-on-exec, so it would stay open in the program as an extra descriptor.
    // If it is itself one of 0 to 2, it has to stay.
    if (slave > 2) close(slave);
    // A clean start whatever the test runner ignores or blocks.
    struct sigaction default_action {};
    default_action.sa_handler = SIG_DFL;
    // execve resets caught signals but keeps ignored ones and the blocked mask, so both are
    // cleared by hand. SIGKILL and SIGSTOP refuse the change, which does no harm as the result is
    // not looked at.
    for (int signal = 1; signal < NSIG; ++signal) sigaction(signal, &default_action, nullptr);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    if (!core_dumps) {
      const rlimit no_core{0, 0};
      setrlimit(RLIMIT_CORE, &no_core);
    }
    execve(argv[0], argv.data(), envp.data());
    // Reached only if execve failed. The error number goes to the parent through the status pipe,
    // and _exit leaves without flushing stdio buffers copied from the parent, which would print
    // their contents twice.
    const int error = errno;
    [[maybe_unused]] const ssize_t written = write(exec_status[1], &error, sizeof error);
    _exit(127);
  }

  // The status pipe closes on exec, once the child holds the slave side.
  CloseFd(exec_status[1]);
  int exec_error = 0;
  ssize_t got;
  while ((got = read(exec_status[0], &exec_error, sizeof exec_error)) < 0 && errno == EINTR) {
  }
  close_all();
  if (got > 0) {
    int status = 0;
    waitpid(pid_, &status, 0);
    exit_ = ChildExit::Status(WEXITSTATUS(status));
    // Fail builds its message from errno, which waitpid may have changed, so the child's error is
    // put back.
    errno = exec_error;
    Fail("cannot run " + path);
  }
  // The read loops go on until EAGAIN, so a blocking descriptor would hang them once the output at
  // hand is used up. Set after the typing ahead, which uses blocking writes.
  SetNonBlocking(master_);
  if (output_pipe_.fd >= 0) SetNonBlocking(output_pipe_.fd);
  if (error_pipe_.fd >= 0) SetNonBlocking(error_pipe_.fd);
  // Without a pid descriptor the waits fall back to polling for the end.
  pid_fd_ = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
}

// Sends libvterm's answers, such as a cursor position report, back as if typed. It runs inside
// ReadMaster's vterm_input_write. When the child's input queue is full it waits up to a second for
// room, then drops the rest of the answer.
void PtyTerminal::Reply(const char* bytes, std::size_t length) {
  if (master_ < 0) return;
  while (length > 0) {
    const ssize_t n = write(master_, bytes, length);
    if (n > 0) {
      bytes += n;
      length -= static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == EAGAIN) {
      pollfd writable{master_, POLLOUT, 0};
      if (poll(&writable, 1, 1000) <= 0) return;
    } else {
      return;
    }
  }
}

// Drains all that is available and hands each chunk to the log, the mode tracker and libvterm, so
// the three agree on what has arrived. Sequences may be split across chunks.
void PtyTerminal::ReadMaster() {
  std::array<char, 65536> buffer;
  while (master_ >= 0 && !master_ended_) {
    const ssize_t n = read(master_, buffer.data(), buffer.size());
    if (n > 0) {
      ++reads_;
      const std::string_view chunk(buffer.data(), static_cast<std::size_t>(n));
      log_.append(chunk);
      dec_modes_.Feed(chunk);
      vterm_input_write(vterm_, chunk.data(), chunk.size());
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

// At end of file, or on an error other than EINTR and EAGAIN, the descriptor is closed; OutputDone
// takes the resulting -1 as finished. The master differs: it gets a flag and stays open, since
// Termios and Resize need it after the child has gone.
void PtyTerminal::ReadPipe(Pipe& pipe) {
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
      CloseFd(pipe.fd);
    }
  }
}

bool PtyTerminal::OutputDone() const {
  return (master_ < 0 || master_ended_) && output_pipe_.fd < 0 && error_pipe_.fd < 0;
}

// One round of waiting, for output or the child's end. False means that nothing is left to wait
// for; true may also mean that the time ran out, so callers check their own deadline and
// condition.
bool PtyTerminal::WaitForActivity(Milliseconds wait) {
  std::vector<pollfd> fds;
  const bool watch_master = master_ >= 0 && !master_ended_;
  if (watch_master) fds.push_back({master_, POLLIN, 0});
  for (const Pipe* pipe : {&output_pipe_, &error_pipe_}) {
    if (pipe->fd >= 0) fds.push_back({pipe->fd, POLLIN, 0});
  }
  // Asked before pid_fd_ is added to the list, because Exit closes that descriptor on finding that
  // the child has ended.
  const bool running = !Exit().has_value();
  if (running && pid_fd_ >= 0) fds.push_back({pid_fd_, POLLIN, 0});
  if (fds.empty() && !running) return false;
  // With no pid descriptor to wake on, look for the child's end now and then.
  if (running && pid_fd_ < 0) wait = std::min(wait, Milliseconds{20});
  // A negative timeout would make poll wait without limit, so it is raised to 0.
  const int ready = poll(fds.data(), fds.size(), static_cast<int>(std::max<Milliseconds::rep>(wait.count(), 0)));
  if (ready > 0) {
    // The master was pushed first, so it is entry 0 whenever it is watched. The pipes need no such
    // test, as reading an idle one returns at once.
    if (watch_master && fds[0].revents != 0) ReadMaster();
    ReadPipe(output_pipe_);
    ReadPipe(error_pipe_);
    Exit();
  }
  return true;
}

// Reads what is there already, and waits only if that brought nothing. It returns after the first
// batch, so true means that some output came, not that the program has finished drawing.
bool PtyTerminal::Pump(Milliseconds wait) {
  const auto received = [this] { return log_.size() + captured_output_.size() + captured_error_.size(); };
  const std::size_t before = received();
  const Clock::time_point deadline = Clock::now() + wait;
  ReadMaster();
  ReadPipe(output_pipe_);
  ReadPipe(error_pipe_);
  while (received() == before) {
    const auto remaining = std::chrono::duration_cast<Milliseconds>(deadline - Clock::now());
    if (remaining.count() <= 0 || !WaitForActivity(remaining)) break;
  }
  return received() != before;
}

bool PtyTerminal::WaitFor(const std::function<bool()>& condition, Milliseconds timeout) {
  const Clock::time_point deadline = Clock::now() + timeout;
  ReadMaster();
  for (;;) {
    // Tested before the deadline, so even a timeout of 0 gives the condition one chance after the
    // reading above.
    if (condition()) return true;
    const auto remaining = std::chrono::duration_cast<Milliseconds>(deadline - Clock::now());
    if (remaining.count() <= 0) return false;
    // Nothing more can arrive, so the condition's present answer is final.
    if (!WaitForActivity(remaining)) return condition();
  }
}

// Asks without blocking and keeps the answer. waitpid reports an end once and then frees the
// process number, so exit_ must be stored and the child not waited for again. A child that is
// merely stopped does not count as ended.
std::optional<ChildExit> PtyTerminal::Exit() {
  if (exit_ || pid_ <= 0) return exit_;
  int status = 0;
  if (waitpid(pid_, &status, WNOHANG) == pid_) {
    if (WIFEXITED(status)) exit_ = ChildExit::Status(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) exit_ = ChildExit::Signal(WTERMSIG(status));
    CloseFd(pid_fd_);
  }
  return exit_;
}

std::optional<ChildExit> PtyTerminal::WaitForExit(Milliseconds timeout) {
  const Clock::time_point deadline = Clock::now() + timeout;
  for (;;) {
    ReadMaster();
    // Waits for the output as well as the end, since the last bytes may still be unread when the
    // process is gone; the screen then shows all that was drawn.
    if (Exit() && OutputDone()) return exit_;
    const auto remaining = std::chrono::duration_cast<Milliseconds>(deadline - Clock::now());
    // Ended, but something it started still holds the terminal: the end is
    // still the answer.
    if (remaining.count() <= 0 || !WaitForActivity(remaining)) return Exit();
  }
}

int PtyTerminal::PendingInput() const {
  if (master_ < 0) return 0;
  // Opens the slave side through the master, as the number of unread bytes is asked for there. It
  // is closed again at once: a slave descriptor kept open here would keep ReadMaster from seeing
  // the end of output.
  const int slave = ioctl(master_, TIOCGPTPEER, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (slave < 0) Fail("TIOCGPTPEER");
  int pending = 0;
  const int result = ioctl(slave, FIONREAD, &pending);
  close(slave);
  if (result != 0) Fail("FIONREAD");
  return pending;
}

// rchar counts the bytes the child has read from any descriptor, not just the terminal. The result
// is -1 where the kernel gives no such count or the process is gone, and callers then do without
// it.
long long PtyTerminal::ChildBytesRead() const {
  if (pid_ <= 0) return -1;
  std::FILE* io = std::fopen(("/proc/" + std::to_string(pid_) + "/io").c_str(), "r");
  if (!io) return -1;
  long long bytes = -1;
  if (std::fscanf(io, "rchar: %lld", &bytes) != 1) bytes = -1;
  std::fclose(io);
  return bytes;
}

void PtyTerminal::StopOutput() { FlowOnChildSide(TCOOFF); }
void PtyTerminal::ResumeOutput() { FlowOnChildSide(TCOON); }

void PtyTerminal::FlowOnChildSide(int action) {
  if (master_ < 0) throw std::runtime_error("flow control: the terminal is closed");
  // Flow control is applied on the child's side because TCOOFF there suspends the program's
  // output; on the master it would concern the other direction.
  const int slave = ioctl(master_, TIOCGPTPEER, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (slave < 0) Fail("TIOCGPTPEER");
  const int result = tcflow(slave, action);
  close(slave);
  if (result != 0) Fail("tcflow");
}

long PtyTerminal::SleepingInSystemCall() const {
  std::ifstream syscall("/proc/" + std::to_string(pid_) + "/syscall");
  std::string first;
  // The kernel writes the number of the system call, or "running" for a process that is not
  // blocked. A process blocked outside a system call is given as -1, which reads back as the same
  // "no" as the failures here.
  if (!(syscall >> first) || first == "running") return -1;
  try {
    return std::stol(first);
  } catch (const std::exception&) {
    return -1;
  }
}

bool PtyTerminal::WaitForInputRead(Milliseconds timeout) {
  const Clock::time_point deadline = Clock::now() + timeout;
  // Bytes written to the master reach the slave's queue a moment later, so
  // an empty queue alone may mean not yet arrived: the child's count of
  // bytes read says they were taken. Reading input makes no event on this
  // side: look again every few ms.
  const auto unread = [this] {
    if (PendingInput() > 0) return true;
    const long long read = ChildBytesRead();
    // Without a count the empty queue has to be enough. With one, the child must also have reached
    // the total that Send set.
    return read >= 0 && read < read_target_;
  };
  while (unread()) {
    const auto remaining = std::chrono::duration_cast<Milliseconds>(deadline - Clock::now());
    if (remaining.count() <= 0 || !Running()) return false;
    if (!WaitForActivity(std::min(remaining, Milliseconds{2}))) return false;
  }
  return true;
}

bool PtyTerminal::Send(std::string_view bytes, Milliseconds timeout) {
  const Clock::time_point deadline = Clock::now() + timeout;
  if (const long long read = ChildBytesRead(); read >= 0) {
    // The target adds up across sends. With 100 bytes read, sending 5 makes it 105; sending 3 more
    // before the child reads makes it 108. If the child has meanwhile read 120 from elsewhere, the
    // 3 are added to 120.
    read_target_ = std::max(read_target_, read) + static_cast<long long>(bytes.size());
  }
  while (!bytes.empty()) {
    if (master_ < 0) return false;
    const ssize_t n = write(master_, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN) return false;
    // The child is not reading: keep taking its output so it is not stuck
    // on a full screen while we are stuck on a full keyboard.
    const auto remaining = std::chrono::duration_cast<Milliseconds>(deadline - Clock::now());
    if (remaining.count() <= 0) return false;
    pollfd fd{master_, POLLIN | POLLOUT, 0};
    // Waits at most 20 ms before trying the write again. A false result can come after part of the
    // bytes has been sent.
    if (poll(&fd, 1, static_cast<int>(std::min<Milliseconds::rep>(remaining.count(), 20))) > 0 &&
        (fd.revents & POLLIN) != 0) {
      ReadMaster();
    }
  }
  return true;
}

void PtyTerminal::Kill(int signal) {
  // Exit is asked first because the number of a child already waited for may belong to another
  // process by now.
  if (!Exit()) kill(pid_, signal);
}

// Closing the master hangs up the terminal, so the child's session gets SIGHUP. The screen read so
// far stays readable, and OutputDone counts the master as finished.
void PtyTerminal::CloseMaster() { CloseFd(master_); }

void PtyTerminal::Resize(int rows, int columns) {
  if (master_ < 0) throw std::runtime_error("Resize: the terminal is closed");
  const winsize size{static_cast<unsigned short>(rows), static_cast<unsigned short>(columns), 0, 0};
  // The kernel's size comes first: if that fails, libvterm and rows_ and columns_ keep the old
  // one. A changed size also sends SIGWINCH to the foreground process group.
  if (ioctl(master_, TIOCSWINSZ, &size) != 0) Fail("TIOCSWINSZ");
  vterm_set_size(vterm_, rows, columns);
  rows_ = rows;
  columns_ = columns;
}

termios PtyTerminal::Termios() const {
  if (master_ < 0) throw std::runtime_error("Termios: the terminal is closed");
  termios settings{};
  if (tcgetattr(master_, &settings) != 0) Fail("tcgetattr");
  return settings;
}

ScreenCell ReadCell(VTermScreen* screen, int row, int column) {
  VTermScreenCell cell{};
  vterm_screen_get_cell(screen, VTermPos{row - 1, column - 1}, &cell);
  ScreenCell result;
  // libvterm gives 0 for a cell that holds nothing, which is read as a blank so that erased cells
  // equal written spaces. Of a character with combining marks, the first code point is taken.
  result.code_point = cell.chars[0] == 0 ? U' ' : static_cast<char32_t>(cell.chars[0]);
  result.cp437 = Cp437FromUnicode(result.code_point);
  result.foreground = ColorNumber(cell.fg, VTERM_COLOR_IS_DEFAULT_FG(&cell.fg));
  result.background = ColorNumber(cell.bg, VTERM_COLOR_IS_DEFAULT_BG(&cell.bg));
  result.bold = cell.attrs.bold != 0;
  result.reverse = cell.attrs.reverse != 0;
  return result;
}

ScreenCell PtyTerminal::Cell(int row, int column) const { return ReadCell(screen_, row, column); }

std::pair<TerminalColor, TerminalColor> PtyTerminal::CellColors(int row, int column) const {
  VTermScreenCell cell{};
  vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell);
  // The color comes by value because the conversion to RGB below overwrites it; kind and index are
  // recorded before that, so they still tell how the program chose the color.
  const auto read = [this](VTermColor color, bool is_default) {
    TerminalColor read;
    if (is_default) {
      read.kind = TerminalColor::Kind::kDefault;
    } else if (VTERM_COLOR_IS_INDEXED(&color)) {
      read.kind = TerminalColor::Kind::kIndexed;
      read.index = color.indexed.idx;
    } else {
      read.kind = TerminalColor::Kind::kRgb;
    }
    if (read.kind == TerminalColor::Kind::kIndexed && read.index >= 16) {
      // xterm's palette, which libvterm's older versions do not follow.
      const Rgb shown = Xterm256Rgb(read.index);
      read.red = shown.red;
      read.green = shown.green;
      read.blue = shown.blue;
      return read;
    }
    vterm_screen_convert_color_to_rgb(screen_, &color);
    read.red = color.rgb.red;
    read.green = color.rgb.green;
    read.blue = color.rgb.blue;
    return read;
  };
  return {read(cell.fg, VTERM_COLOR_IS_DEFAULT_FG(&cell.fg)), read(cell.bg, VTERM_COLOR_IS_DEFAULT_BG(&cell.bg))};
}

ScreenSnapshot PtyTerminal::Snapshot() const {
  ScreenSnapshot snapshot{rows_, columns_, {}};
  snapshot.cells.reserve(static_cast<std::size_t>(rows_ * columns_));
  for (int row = 1; row <= rows_; ++row) {
    for (int column = 1; column <= columns_; ++column) snapshot.cells.push_back(Cell(row, column));
  }
  return snapshot;
}

std::string PtyTerminal::TextAt(int row, int column, int length) const {
  std::string text;
  // The length is in columns and is cut off at the right edge. A wide character takes two of them
  // but adds one character to the text.
  for (int c = column; c < column + length && c <= columns_; ++c) {
    const char32_t code_point = Cell(row, c).code_point;
    // The right half of a wide character holds no character of its own.
    if (code_point <= 0x10FFFF) AppendUtf8(text, code_point);
  }
  return text;
}

std::string PtyTerminal::RowText(int row) const { return TextAt(row, 1, columns_); }

std::string PtyTerminal::ScreenText() const {
  std::string text;
  for (int row = 1; row <= rows_; ++row) text += RowText(row) + (row < rows_ ? "\n" : "");
  return text;
}

Cursor PtyTerminal::CursorState() const {
  VTermPos position{};
  vterm_state_get_cursorpos(state_, &position);
  return {position.row + 1, position.col + 1, cursor_visible_};
}

// The colors and attributes that the next character would be written with, taken from the parser's
// state instead of from a cell; the character fields keep their defaults.
ScreenCell PtyTerminal::Pen() const {
  VTermValue foreground{}, background{}, bold{}, reverse{};
  vterm_state_get_penattr(state_, VTERM_ATTR_FOREGROUND, &foreground);
  vterm_state_get_penattr(state_, VTERM_ATTR_BACKGROUND, &background);
  vterm_state_get_penattr(state_, VTERM_ATTR_BOLD, &bold);
  vterm_state_get_penattr(state_, VTERM_ATTR_REVERSE, &reverse);
  ScreenCell pen;
  pen.foreground = ColorNumber(foreground.color, VTERM_COLOR_IS_DEFAULT_FG(&foreground.color));
  pen.background = ColorNumber(background.color, VTERM_COLOR_IS_DEFAULT_BG(&background.color));
  pen.bold = bold.boolean != 0;
  pen.reverse = reverse.boolean != 0;
  return pen;
}

std::string PtyTerminal::Dump() const {
  std::ostringstream out;
  const auto each_row = [&](const char* heading, const std::function<std::string(int)>& row_text) {
    out << heading << "\n";
    for (int row = 1; row <= rows_; ++row) {
      out << (row < 10 ? " " : "") << row << "|" << row_text(row) << "|\n";
    }
  };
  const auto colors = [&](int ScreenCell::*field) {
    // The field is captured by value, as the returned function runs after the parameter of colors
    // is gone.
    return [this, field](int row) {
      std::string digits;
      for (int column = 1; column <= columns_; ++column) digits += ColorDigit(Cell(row, column).*field);
      return digits;
    };
  };
  each_row("screen:", [this](int row) { return RowText(row); });
  each_row("foreground:", colors(&ScreenCell::foreground));
  each_row("background:", colors(&ScreenCell::background));
  out << "cursor: " << CursorState() << "; " << BytesReceived() << " bytes in " << ReadCount() << " reads\n";
  return out.str();
}

}  // namespace adq::e2e
