// Signals, turned into flags and a byte on a self-pipe that the wait for a
// key polls. No handler draws; only the crash handler restores the terminal
// itself, from g_terminal_undo.
#pragma once

#include <csignal>

namespace adq {

// SIGTERM, SIGHUP, SIGQUIT, SIGINT: PendingTermination. SIGWINCH:
// ClearResized. SIGTSTP: ClearStopRequest. SIGCONT: ClearContinued. SIGSEGV,
// SIGABRT, SIGBUS, SIGFPE, SIGILL: the terminal is restored and the signal
// takes its default course. Signals ignored at start stay ignored.
// False if the self-pipe can't be made.
bool InstallSignalHandlers();

// Readable when a signal has come; DrainSignalWake empties it.
int SignalWakeFd();
void DrainSignalWake();

// The first terminating signal that came, or 0. Asked at every step of a
// drawing, so read in line rather than through a call.
extern volatile std::sig_atomic_t g_termination;
inline int PendingTermination() { return g_termination; }
// Each says whether its signal came since it was last asked, and forgets it.
bool ClearResized();
bool ClearStopRequest();
bool ClearContinued();

// Ends the process by `signal` with its default action (the handler put
// back to SIG_DFL, the signal unblocked and raised again), so that the
// parent sees how it died.
[[noreturn]] void DieByDefaultAction(int signal);
// Stops the process as SIGTSTP would have; returns once continued.
void StopBySignal();

}  // namespace adq
