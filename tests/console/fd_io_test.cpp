// Writing to a terminal through WriteAll: every byte arrives once and in
// order, however little the descriptor takes at a time; once a termination
// signal is pending, writing goes on as long as the descriptor keeps taking
// something.
#include "console/terminal/fd_io.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "console/terminal/signals.h"

namespace adq {
namespace {

struct Descriptor {
  const char* name;
  bool non_blocking;
};

class WriteAllThrough : public ::testing::TestWithParam<Descriptor> {};

// A pipe that holds one page, read on another thread as fast as it can:
// 256 KB go through in many partial writes (or waits for room).
TEST_P(WriteAllThrough, APipeThatTakesLittleAtATimeGetsEveryByteInOrder) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  ASSERT_GT(fcntl(ends[1], F_SETPIPE_SZ, 4096), 0);
  if (GetParam().non_blocking) {
    ASSERT_EQ(fcntl(ends[1], F_SETFL, fcntl(ends[1], F_GETFL) | O_NONBLOCK), 0);
  }
  std::string data(256 * 1024, '\0');
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i % 251);

  std::string received;
  std::thread reader([&] {
    char buffer[1024];
    for (ssize_t n; (n = read(ends[0], buffer, sizeof buffer)) > 0;)
      received.append(buffer, static_cast<std::size_t>(n));
  });
  const bool written = WriteAll(ends[1], data.data(), data.size());
  close(ends[1]);
  reader.join();
  close(ends[0]);

  EXPECT_TRUE(written);
  ASSERT_EQ(received.size(), data.size());
  EXPECT_TRUE(received == data) << "bytes lost, doubled or out of order";
}

INSTANTIATE_TEST_SUITE_P(Descriptors, WriteAllThrough,
                         ::testing::Values(Descriptor{"NonBlocking", true},
                                           Descriptor{"Blocking", false}),
                         [](const ::testing::TestParamInfo<Descriptor>& info) {
                           return std::string(info.param.name);
                         });

// Well over the half second a pending termination gives a descriptor that
// takes nothing, and each step well within it. A pseudo-terminal frees room
// for its writer a few KB at a time, whatever its reader takes, so the slow
// reader here is a one-page pipe, read to its end every step.
constexpr std::size_t kPage = 4096;
constexpr int kSteps = 12;
constexpr auto kStep = std::chrono::milliseconds(100);

struct Drain {
  const char* name;
  bool non_blocking;
  // What the writer gets into the pipe between two reads: a page when it
  // writes all it has, or as much as one write takes once a termination is
  // pending on a blocking descriptor (the pipe says it has room only with a
  // page free).
  std::size_t bytes_per_step;
};

// The wait status of a child once it has ended, within a few seconds.
std::optional<int> WaitForChild(pid_t child) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (std::chrono::steady_clock::now() < deadline) {
    int status = 0;
    if (waitpid(child, &status, WNOHANG) == child) return status;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  return std::nullopt;
}

class WriteAllWhileTerminating : public ::testing::TestWithParam<Drain> {};

// In a child of its own, the pending termination being for the whole
// process: SIGTERM arrives, then a write of more than a pipe that is read
// every step takes in half a second. Every byte must go, in order.
TEST_P(WriteAllWhileTerminating, GoesOnWhileTheDescriptorTakesSomething) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  ASSERT_GT(fcntl(ends[1], F_SETPIPE_SZ, kPage), 0);
  if (GetParam().non_blocking) {
    ASSERT_EQ(fcntl(ends[1], F_SETFL, fcntl(ends[1], F_GETFL) | O_NONBLOCK), 0);
  }
  std::string data(GetParam().bytes_per_step * kSteps, '\0');
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i % 251);

  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(ends[0]);
    if (!InstallSignalHandlers() || kill(getpid(), SIGTERM) != 0 || PendingTermination() != SIGTERM)
      _exit(2);
    _exit(WriteAll(ends[1], data.data(), data.size()) ? 0 : 1);
  }
  close(ends[1]);
  std::string received;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  for (bool open = true; open && std::chrono::steady_clock::now() < deadline;) {
    std::this_thread::sleep_for(kStep);
    pollfd readable{ends[0], POLLIN, 0};
    if (poll(&readable, 1, 0) <= 0) continue;
    char page[kPage];
    const ssize_t n = read(ends[0], page, sizeof page);
    open = n > 0;
    if (open) received.append(page, static_cast<std::size_t>(n));
  }
  close(ends[0]);

  const std::optional<int> status = WaitForChild(child);
  ASSERT_TRUE(status.has_value()) << "the writer had not ended 5 s after its last page was read";
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0)
      << "wait status " << *status << ": the write was given up after " << received.size() << " of "
      << data.size() << " bytes";
  ASSERT_EQ(received.size(), data.size());
  EXPECT_TRUE(received == data) << "bytes lost, doubled or out of order";
}

INSTANTIATE_TEST_SUITE_P(Descriptors, WriteAllWhileTerminating,
                         ::testing::Values(Drain{"NonBlocking", true, kPage},
                                           Drain{"Blocking", false, 256}),
                         [](const ::testing::TestParamInfo<Drain>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace adq
