// Writing to a terminal with async-signal-safe calls only, in a way a signal
// can cut short and a crash handler can take over.
#pragma once

#include <atomic>
#include <cstddef>

namespace adq {

// How long writing goes on, once a termination signal is pending, while the
// terminal takes nothing (flow control, a stuck connection): then what it
// never took is given up, so that the signal ends the program.
inline constexpr long long kGiveUpAfterTerminationNs = 500'000'000;

// Writes data[sent, size), adding to `sent` what the terminal took; true once
// all of it is taken, false on an error or when given up. On a non-blocking
// descriptor every signal is held off while a write and its count are made,
// so a handler that takes over from `sent` sends no byte twice and loses
// none; waiting for room uses no processor and lets signals in. A blocking
// descriptor is written the plain way.
bool WriteAll(int fd, const char* data, std::size_t size, std::atomic<std::size_t>& sent) noexcept;
// The same from the start, where no handler takes over: a write the
// terminal takes whole at once is all it costs.
bool WriteAll(int fd, const char* data, std::size_t size) noexcept;

// A descriptor of its own, non-blocking, on the terminal `fd` is open on, so
// that a wait for a stalled terminal can give way to a signal without
// changing `fd`'s flags under the shell that shares it. `fd` itself when the
// terminal can't be opened again by name.
int OpenWriter(int fd) noexcept;

}  // namespace adq
