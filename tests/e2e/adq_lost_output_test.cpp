// A write to the terminal that fails ends adq as a hang-up does. Its output
// goes to a second pseudo-terminal, whose far end the test can close while
// the keyboard stays: from then on every write adq makes fails.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <functional>
#include <stdexcept>
#include <string>

#include "adq_session.h"
#include "console/console.h"

namespace adq::e2e {
namespace {

// A pseudo-terminal of 80x25 that only takes output.
class OutputTerminal {
 public:
  OutputTerminal() : master_(posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC)) {
    std::array<char, 128> name{};
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0 ||
        ptsname_r(master_, name.data(), name.size()) != 0) {
      throw std::runtime_error("a second pseudo-terminal");
    }
    slave_name_ = name.data();
    const winsize size{kScreenRows, kScreenColumns, 0, 0};
    ioctl(master_, TIOCSWINSZ, &size);
  }
  ~OutputTerminal() { Close(); }
  OutputTerminal(const OutputTerminal&) = delete;
  OutputTerminal& operator=(const OutputTerminal&) = delete;

  const std::string& SlaveName() const { return slave_name_; }

  // Reads output until it contains `text`; false if it has not within ten
  // seconds.
  bool WaitForText(const std::string& text) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (received_.find(text) == std::string::npos) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      pollfd ready{master_, POLLIN, 0};
      if (poll(&ready, 1, 100) > 0) {
        char bytes[4096];
        const ssize_t n = read(master_, bytes, sizeof bytes);
        if (n > 0) received_.append(bytes, static_cast<std::size_t>(n));
      }
    }
    return true;
  }

  // The slave side is hung up: writes to it fail with EIO.
  void Close() {
    if (master_ >= 0) close(master_);
    master_ = -1;
  }

 private:
  int master_;
  std::string slave_name_;
  std::string received_;
};

struct Loss {
  const char* name;
  // What cuts adq off, with its keyboard in `input` and its screen in `output`.
  std::function<void(PtyTerminal& input, OutputTerminal& output)> cut;
  bool keyboard_stays;
  friend void PrintTo(const Loss& value, std::ostream* out) { *out << value.name; }
};

class AdqLostOutput : public ::testing::TestWithParam<Loss> {};

TEST_P(AdqLostOutput, EndsByHangup) {
  OutputTerminal screen;
  PtyTerminal keyboard("/bin/sh", ThenAdq({"-c", "exec \"$@\" >\"$0\"", screen.SlaveName()}));
  ASSERT_TRUE(screen.WaitForText("to continue"))
      << "the credits screen, shown on the second terminal";

  GetParam().cut(keyboard, screen);
  EXPECT_EQ(keyboard.WaitForExit(), ChildExit::Signal(SIGHUP));
  if (GetParam().keyboard_stays) {
    EXPECT_EQ(TermiosDifferences(keyboard.InitialTermios(), keyboard.Termios()), "")
        << "the keyboard given back";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Losses, AdqLostOutput,
    ::testing::Values(Loss{"HangUp",
                           [](PtyTerminal& input, OutputTerminal&) { input.CloseMaster(); }, false},
                      // Enter makes adq show the introduction: the write fails.
                      Loss{"FailedWrite",
                           [](PtyTerminal& input, OutputTerminal& output) {
                             output.Close();
                             ASSERT_TRUE(Typed(input, kEnter));
                           },
                           true}),
    [](const ::testing::TestParamInfo<Loss>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace adq::e2e
