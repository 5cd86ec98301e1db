// A small full-screen program for testing the harness itself: raw mode,
// colours, a query to the terminal, window size changes.
//
// Prints "size RxC", hides the cursor and says "ready"; then shows every byte
// it reads as <hex>, except: q restores the terminal and exits 0, x exits 3
// leaving raw mode on, d asks the terminal for its attributes (ESC [ c), and
// each SIGWINCH prints the new size.
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

namespace {

volatile sig_atomic_t resized = 0;

void OnResize(int) { resized = 1; }

void Write(const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(STDOUT_FILENO, text.data() + done, text.size() - done);
    if (n > 0)
      done += static_cast<std::size_t>(n);
    else if (errno != EINTR)
      return;
  }
}

void WriteSize() {
  winsize size{};
  ioctl(STDOUT_FILENO, TIOCGWINSZ, &size);
  Write("size " + std::to_string(size.ws_row) + "x" + std::to_string(size.ws_col) + "\r\n");
}

}  // namespace

int main() {
  if (!isatty(STDIN_FILENO)) {
    std::fputs("raw_probe: not a terminal\n", stderr);
    return 2;
  }
  termios saved{};
  tcgetattr(STDIN_FILENO, &saved);
  termios raw = saved;
  raw.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INPCK | ISTRIP | IXON);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN | ISIG);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  tcsetattr(STDIN_FILENO, TCSANOW, &raw);

  // SIGWINCH is let in only while ppoll waits, so that one arriving between
  // a look at `resized` and the wait still ends the wait.
  struct sigaction action {};
  action.sa_handler = OnResize;
  sigaction(SIGWINCH, &action, nullptr);
  sigset_t blocked, waiting;
  sigemptyset(&blocked);
  sigaddset(&blocked, SIGWINCH);
  sigprocmask(SIG_BLOCK, &blocked, &waiting);

  WriteSize();
  Write("\x1b[?25lready\r\n");
  for (;;) {
    pollfd input{STDIN_FILENO, POLLIN, 0};
    const int ready = ppoll(&input, 1, nullptr, &waiting);
    if (resized) {
      resized = 0;
      WriteSize();
    }
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) return 4;
    char byte = 0;
    if (read(STDIN_FILENO, &byte, 1) != 1) return 4;
    if (byte == 'q') {
      tcsetattr(STDIN_FILENO, TCSANOW, &saved);
      Write("\x1b[?25h");
      return 0;
    }
    if (byte == 'x') return 3;
    if (byte == 'd') {
      Write("\x1b[c");
      continue;
    }
    char hex[8];
    std::snprintf(hex, sizeof hex, "<%02x>", static_cast<unsigned char>(byte));
    Write(hex);
  }
}
