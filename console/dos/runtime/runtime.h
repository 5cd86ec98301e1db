// The little a freestanding DOS program needs from a C++ runtime: ways out,
// and what to put back first on the ways out that are not the program's own.
#pragma once

namespace adq::dos {

// int 21h AH=4Ch.
[[noreturn]] void Exit(unsigned char status);

// A routine that gives back what the program took over (interrupt vectors,
// the cursor); run by Fail. One at a time: a later call replaces it.
using RestoreRoutine = void (*)();
void RestoreOnFailure(RestoreRoutine restore);

// The way out of abort, a library error and exhausted memory: runs the
// restore routine, then exits with kFailureStatus.
inline constexpr unsigned char kFailureStatus = 3;
[[noreturn]] void Fail();

}  // namespace adq::dos
