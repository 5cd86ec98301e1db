// The benchmark's baseline: the least a raw-mode program can do for a key,
// read it and write it back, in one write. Ends on 'q'.
#include <termios.h>
#include <unistd.h>

int main() {
  termios saved{};
  if (tcgetattr(STDIN_FILENO, &saved) != 0) return 1;
  termios raw = saved;
  cfmakeraw(&raw);
  tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  char c = 0;
  while (read(STDIN_FILENO, &c, 1) == 1 && c != 'q') {
    if (write(STDOUT_FILENO, &c, 1) != 1) break;
  }
  tcsetattr(STDIN_FILENO, TCSADRAIN, &saved);
  return 0;
}
