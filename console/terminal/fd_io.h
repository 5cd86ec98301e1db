// Writing to a file descriptor with async-signal-safe calls only.
#pragma once

#include <cstddef>

namespace adq {

// Writes all `size` bytes, going on after partial writes, EINTR and (for a
// non-blocking descriptor) EAGAIN. False on any other error.
bool WriteAll(int fd, const char* data, std::size_t size) noexcept;

}  // namespace adq
