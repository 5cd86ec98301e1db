// Raw mode on a real pseudo-terminal, and giving the terminal back.
#include "console/terminal/terminal_modes.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>

#include "console/terminal/terminal_undo.h"

namespace adq {
namespace {

// Field by field: padding may differ between copies.
bool SameModes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 &&
         cfgetispeed(&a) == cfgetispeed(&b) && cfgetospeed(&a) == cfgetospeed(&b);
}

// What arrives on `fd` within a few seconds, up to `count` bytes: a key that
// never comes shows as missing rather than as a read that never returns.
std::string ReadWithin(int fd, std::size_t count) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  std::string bytes;
  while (bytes.size() < count) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd readable{fd, POLLIN, 0};
    if (left.count() <= 0 || poll(&readable, 1, static_cast<int>(left.count())) <= 0) break;
    char buffer[64];
    const ssize_t n = read(fd, buffer, std::min(sizeof buffer, count - bytes.size()));
    if (n <= 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  return bytes;
}

class PseudoTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master_, 0);
    ASSERT_EQ(grantpt(master_), 0);
    ASSERT_EQ(unlockpt(master_), 0);
    slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave_, 0);
    ASSERT_EQ(tcgetattr(slave_, &as_found_), 0);
  }
  void TearDown() override {
    g_terminal_undo.Unwind(-1, {}, {});
    close(slave_);
    close(master_);
  }
  termios Current() const {
    termios now{};
    tcgetattr(slave_, &now);
    return now;
  }
  // What the program wrote to the terminal, as far as it has come.
  std::string Written() const {
    std::string bytes;
    char buffer[256];
    const int flags = fcntl(master_, F_GETFL);
    fcntl(master_, F_SETFL, flags | O_NONBLOCK);
    for (ssize_t n; (n = read(master_, buffer, sizeof buffer)) > 0;)
      bytes.append(buffer, static_cast<std::size_t>(n));
    fcntl(master_, F_SETFL, flags);
    return bytes;
  }

  int master_ = -1;
  int slave_ = -1;
  termios as_found_{};
};

TEST_F(PseudoTerminal, RawModePassesEveryKeyThrough) {
  EnterRawMode(slave_);
  const termios raw = Current();
  struct Flag {
    const char* name;
    tcflag_t termios::*field;
    tcflag_t bit;
  };
  const Flag off[] = {{"ECHO", &termios::c_lflag, ECHO},     {"ICANON", &termios::c_lflag, ICANON},
                      {"ISIG", &termios::c_lflag, ISIG},     {"IEXTEN", &termios::c_lflag, IEXTEN},
                      {"IXON", &termios::c_iflag, IXON},     {"ICRNL", &termios::c_iflag, ICRNL},
                      {"INLCR", &termios::c_iflag, INLCR},   {"IGNCR", &termios::c_iflag, IGNCR},
                      {"ISTRIP", &termios::c_iflag, ISTRIP}, {"OPOST", &termios::c_oflag, OPOST}};
  for (const Flag& flag : off) EXPECT_EQ(raw.*flag.field & flag.bit, 0u) << flag.name;
  EXPECT_EQ(raw.c_cc[VMIN], 1);
  EXPECT_EQ(raw.c_cc[VTIME], 0);

  // Ctrl+C, Enter and Ctrl+Z arrive as bytes.
  ASSERT_EQ(write(master_, "\x03\r\x1a", 3), 3);
  EXPECT_EQ(ReadWithin(slave_, 3), "\x03\r\x1a") << "what arrived within 3 s of the three keys";
}

TEST_F(PseudoTerminal, UnwindGivesBackTheModesAsFoundAndUndoesOutputNewestFirst) {
  EnterRawMode(slave_);
  g_terminal_undo.PushOutput(slave_, "\x1b[?25h");
  g_terminal_undo.PushOutput(slave_, "\x1b[?7h");
  g_terminal_undo.PushOutput(slave_, "\x1b[0m");
  g_terminal_undo.Unwind(slave_, "\x1b[24H", "\x1b[24H");
  EXPECT_TRUE(g_terminal_undo.Empty());
  EXPECT_TRUE(SameModes(as_found_, Current()));
  // The output went while still raw: no CR added, nothing changed.
  EXPECT_EQ(Written(), "\x1b[24H\x1b[0m\x1b[?7h\x1b[?25h");
}

TEST_F(PseudoTerminal, UnwindInSignalDoesTheSame) {
  EnterRawMode(slave_);
  g_terminal_undo.PushOutput(slave_, "\x1b[?25h");
  g_terminal_undo.PushOutput(slave_, "\x1b[0m");
  g_terminal_undo.UnwindInSignal();
  EXPECT_TRUE(g_terminal_undo.Empty());
  EXPECT_TRUE(SameModes(as_found_, Current()));
  EXPECT_EQ(Written(), "\x1b[0m\x1b[?25h");
}

TEST_F(PseudoTerminal, KeysTypedBeforeRawModeAreCountedWithTheirEnterAsLineFeed) {
  // Typed under the line discipline found: Enter became line feed.
  ASSERT_EQ(write(master_, "y\r", 2), 2);
  // Readable once the line discipline has taken the line.
  pollfd line{slave_, POLLIN, 0};
  ASSERT_EQ(poll(&line, 1, 3000), 1) << "waited 3 s for the line typed ahead";
  const TypedAhead typed_ahead = EnterRawMode(slave_);
  EXPECT_EQ(typed_ahead.bytes, 2u);
  EXPECT_TRUE(typed_ahead.enter_as_line_feed);
  EXPECT_EQ(ReadWithin(slave_, 2), "y\n") << "what arrived within 3 s of the line typed ahead";
}

}  // namespace
}  // namespace adq
