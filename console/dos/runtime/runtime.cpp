// The C and C++ runtime functions the compiler and the standard library's
// headers call. Compiled with -fno-builtin, so that the loops below are not
// turned back into calls to themselves.
#include "console/dos/runtime/runtime.h"

#include <bits/functexcept.h>

#include <cstddef>
#include <cstdint>

namespace adq::dos {
namespace {
RestoreRoutine g_restore = nullptr;
}  // namespace

void Exit(unsigned char status) {
  asm volatile("int $0x21" : : "a"(static_cast<std::uint16_t>(0x4c00 | status)));
  __builtin_unreachable();
}

void RestoreOnFailure(RestoreRoutine restore) { g_restore = restore; }

void Fail() {
  // Once only: the routine itself may fail.
  const RestoreRoutine restore = g_restore;
  g_restore = nullptr;
  if (restore) restore();
  Exit(kFailureStatus);
}

}  // namespace adq::dos

extern "C" {

// DS = ES in the tiny model, so the string instructions see one segment.
void* memcpy(void* destination, const void* source, std::size_t size) {
  void* d = destination;
  asm volatile("rep movsb" : "+D"(d), "+S"(source), "+c"(size) : : "memory");
  return destination;
}

void* memmove(void* destination, const void* source, std::size_t size) {
  if (destination <= source) return memcpy(destination, source, size);
  auto* d = static_cast<unsigned char*>(destination) + size - 1;
  auto* s = static_cast<const unsigned char*>(source) + size - 1;
  asm volatile("std\n\trep movsb\n\tcld" : "+D"(d), "+S"(s), "+c"(size) : : "memory");
  return destination;
}

void* memset(void* destination, int value, std::size_t size) {
  void* d = destination;
  asm volatile("rep stosb" : "+D"(d), "+c"(size) : "a"(value) : "memory");
  return destination;
}

int memcmp(const void* a, const void* b, std::size_t size) {
  const auto* x = static_cast<const unsigned char*>(a);
  const auto* y = static_cast<const unsigned char*>(b);
  for (std::size_t i = 0; i < size; ++i) {
    if (x[i] != y[i]) return x[i] < y[i] ? -1 : 1;
  }
  return 0;
}

void* memchr(const void* source, int value, std::size_t size) {
  const auto* s = static_cast<const unsigned char*>(source);
  for (std::size_t i = 0; i < size; ++i) {
    if (s[i] == static_cast<unsigned char>(value)) return const_cast<unsigned char*>(s + i);
  }
  return nullptr;
}

std::size_t strlen(const char* text) {
  std::size_t length = 0;
  while (text[length]) ++length;
  return length;
}

[[noreturn]] void abort() { adq::dos::Fail(); }

// Objects with static storage are never destroyed: the program ends by
// int 21h AH=4Ch, and DOS takes back all its memory.
int __cxa_atexit(void (*)(void*), void*, void*) { return 0; }
void* __dso_handle = nullptr;

[[noreturn]] void __cxa_pure_virtual() { adq::dos::Fail(); }

}  // extern "C"

// Without exceptions, the library's errors end the program.
namespace std {
void __throw_bad_alloc() { adq::dos::Fail(); }
void __throw_bad_array_new_length() { adq::dos::Fail(); }
void __throw_bad_function_call() { adq::dos::Fail(); }
void __throw_length_error(const char*) { adq::dos::Fail(); }
void __throw_logic_error(const char*) { adq::dos::Fail(); }
void __throw_out_of_range(const char*) { adq::dos::Fail(); }
void __throw_out_of_range_fmt(const char*, ...) { adq::dos::Fail(); }
void __throw_invalid_argument(const char*) { adq::dos::Fail(); }
}  // namespace std
