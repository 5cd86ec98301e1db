// Writing to a terminal with async-signal-safe calls only, in a way a signal
// can cut short and a crash handler can take over; the descriptors of its
// own a program reads and writes a terminal through.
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
// none; waiting for room uses no processor and lets signals in. On a
// blocking descriptor a write waits for room inside write(2), until a
// termination is pending: then it waits in poll(2), with the time left, and
// writes little enough at a time that the room is likely to take it at once.
bool WriteAll(int fd, const char* data, std::size_t size, std::atomic<std::size_t>& sent) noexcept;
// The same from the start, for a write no handler takes over: then, unless a
// termination is pending, one write(2) is all it costs when the terminal
// takes it whole, with no flags looked at and no signals held off.
bool WriteAll(int fd, const char* data, std::size_t size) noexcept;

// Throws away what was written to the terminal on `fd` and not yet sent
// (tcflush, TCOFLUSH), where the terminal is this process's own: its
// foreground process group is ours, so the output waiting there is ours and
// tcflush can't stop us with SIGTTOU. False when nothing was thrown away.
bool DiscardUnsentOutput(int fd) noexcept;
// One write(2) of data[0, size) if the terminal has room for it now,
// waiting for nothing; true when it took all of it.
bool WriteIfRoom(int fd, const char* data, std::size_t size) noexcept;

// A descriptor of its own, opened with `flags` (O_RDONLY or O_WRONLY, and
// O_NONBLOCK), on the terminal `fd` is open on: its flags are its own, so a
// read or write that never waits changes nothing under the shell that
// shares `fd`. `fd` itself, as it is, when the terminal can't be opened
// again (it has no name here, or is another user's).
int OpenTerminalAgain(int fd, int flags) noexcept;

}  // namespace adq
