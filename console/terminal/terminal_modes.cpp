#include "console/terminal/terminal_modes.h"

#include <sys/ioctl.h>

#include "console/terminal/terminal_undo.h"

namespace adq {

termios RawMode(const termios& as_found) {
  termios raw = as_found;
  raw.c_iflag &=
      ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  return raw;
}

TypedAhead EnterRawMode(int fd) {
  termios as_found;
  if (tcgetattr(fd, &as_found) != 0) return {};
  if (!g_terminal_undo.PushTermios(fd, as_found)) return {};
  const termios raw = RawMode(as_found);
  // TCSADRAIN, as on the way back: keys typed before the start are kept.
  tcsetattr(fd, TCSADRAIN, &raw);
  int waiting = 0;
  if (ioctl(fd, FIONREAD, &waiting) != 0 || waiting < 0) waiting = 0;
  return {static_cast<std::size_t>(waiting),
          (as_found.c_iflag & ICRNL) != 0 && (as_found.c_iflag & INLCR) == 0};
}

void RetakeRawMode(int fd) {
  termios current;
  if (tcgetattr(fd, &current) != 0) return;
  const termios raw = RawMode(current);
  tcsetattr(fd, TCSADRAIN, &raw);
}

}  // namespace adq
