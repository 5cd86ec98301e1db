// Signals, turned into flags and a byte on a self-pipe that the wait for a
// key polls. No handler draws; only the crash handler restores the terminal
// itself, from g_terminal_undo.
#pragma once

namespace adq {

// SIGTERM, SIGHUP, SIGQUIT, SIGINT: PendingTermination. SIGWINCH:
// TakeResized. SIGTSTP: TakeStopRequest. SIGCONT: TakeContinued. SIGSEGV,
// SIGABRT, SIGBUS, SIGFPE, SIGILL: the terminal is restored and the signal
// takes its default course. Signals ignored at start stay ignored.
// False if the self-pipe can't be made.
bool InstallSignalHandlers();

// Readable when a signal has come; DrainSignalWake empties it.
int SignalWakeFd();
void DrainSignalWake();

// The first terminating signal that came, or 0.
int PendingTermination();
bool TakeResized();
bool TakeStopRequest();
bool TakeContinued();

// Ends the process by `signal` with its default action, so that the parent
// sees how it died.
[[noreturn]] void DieBySignal(int signal);
// Stops the process as SIGTSTP would have; returns once continued.
void StopBySignal();

}  // namespace adq
