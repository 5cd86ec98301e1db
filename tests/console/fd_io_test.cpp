// Writing to a terminal through WriteAll: every byte arrives once and in
// order, however little the descriptor takes at a time.
#include "console/terminal/fd_io.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <thread>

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
    for (ssize_t n; (n = read(ends[0], buffer, sizeof buffer)) > 0;) received.append(buffer, static_cast<std::size_t>(n));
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
                         ::testing::Values(Descriptor{"NonBlocking", true}, Descriptor{"Blocking", false}),
                         [](const ::testing::TestParamInfo<Descriptor>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace adq
