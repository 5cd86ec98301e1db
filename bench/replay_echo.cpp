// The benchmark's fairer baseline for latency: for each key it writes the
// bytes adq wrote for that key, read from a file of length-prefixed chunks
// (the first chunk at start), in one write, and does nothing else.
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const int fd = open(argv[1], O_RDONLY);
  if (fd < 0) return 1;
  std::string file;
  char buffer[65536];
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;)
    file.append(buffer, static_cast<std::size_t>(n));
  close(fd);
  std::vector<std::string> chunks;
  for (std::size_t at = 0; at + 4 <= file.size();) {
    std::uint32_t length;
    std::memcpy(&length, file.data() + at, 4);
    chunks.push_back(file.substr(at + 4, length));
    at += 4 + length;
  }

  termios saved{};
  tcgetattr(STDIN_FILENO, &saved);
  termios raw = saved;
  cfmakeraw(&raw);
  tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  for (std::size_t i = 0; i < chunks.size(); ++i) {
    char key[64];
    if (i > 0 && read(STDIN_FILENO, key, sizeof key) <= 0) break;
    if (write(STDOUT_FILENO, chunks[i].data(), chunks[i].size()) !=
        static_cast<ssize_t>(chunks[i].size()))
      break;
  }
  tcsetattr(STDIN_FILENO, TCSADRAIN, &saved);
  return 0;
}
