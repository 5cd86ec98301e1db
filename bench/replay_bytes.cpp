// The benchmark's baseline for starting up: writes a file's bytes to the
// terminal in one write, then waits for any key.
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <string>

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const int fd = open(argv[1], O_RDONLY);
  if (fd < 0) return 1;
  // Raw, as adq's terminal is, so that the bytes reach it untranslated.
  termios saved{};
  tcgetattr(STDIN_FILENO, &saved);
  termios raw = saved;
  cfmakeraw(&raw);
  tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  std::string bytes;
  char buffer[65536];
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;)
    bytes.append(buffer, static_cast<std::size_t>(n));
  close(fd);
  if (write(STDOUT_FILENO, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
    return 1;
  char c;
  const bool read_key = read(STDIN_FILENO, &c, 1) == 1;
  tcsetattr(STDIN_FILENO, TCSADRAIN, &saved);
  return read_key ? 0 : 1;
}
