// The control sequences more than one part of the terminal console sends,
// and the writers that put bytes into a buffer through a char*, each
// returning where the next byte goes.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>

#include "console/terminal/padded_bytes.h"

namespace adq {

// Default colours, the cursor to the corner, the whole terminal erased; no
// ESC [ 3 J, so the user's scrollback stays.
inline constexpr char kClearTerminal[] = "\x1b[0m\x1b[H\x1b[2J";

inline char* Put(char* out, char c) {
  *out = c;
  return out + 1;
}
template <std::size_t N>
char* Put(char* out, const char (&literal)[N]) {
  std::memcpy(out, literal, N - 1);  // without its NUL
  return out + N - 1;
}
// The whole table entry is copied, a constant size, `size` bytes of it kept.
template <std::size_t N>
char* Put(char* out, const PaddedBytes<N>& bytes) {
  std::memcpy(out, bytes.bytes, N);
  return out + bytes.size;
}
// The decimal digits of `n` >= 0, handed to `put_digit` one by one: for the
// sequences sent as the page is drawn and for the tables of colour changes
// made at build time alike.
template <typename PutDigit>
constexpr void PutDigits(int n, PutDigit put_digit) {
  if (n >= 10) PutDigits(n / 10, put_digit);
  put_digit(static_cast<char>('0' + n % 10));
}
inline char* PutNumber(char* out, int n) {
  PutDigits(n, [&out](char digit) { out = Put(out, digit); });
  return out;
}
// ESC [ n <final>, n left out when it is 1 (the default).
inline char* PutRelative(char* out, int n, char final_byte) {
  out = Put(out, "\x1b[");
  if (n != 1) out = PutNumber(out, n);
  return Put(out, final_byte);
}
// ESC [ r ; c H: the cursor to row r, column c; c left out when 1, ESC [ H
// for the corner.
inline char* PutCursorPosition(char* out, int row, int column) {
  out = Put(out, "\x1b[");
  if (row != 1 || column != 1) out = PutNumber(out, row);
  if (column != 1) out = PutNumber(Put(out, ';'), column);
  return Put(out, 'H');
}
inline std::string CursorPosition(int row, int column = 1) {
  char bytes[2 + 10 + 1 + 10 + 1];
  return std::string(bytes, PutCursorPosition(bytes, row, column));
}

}  // namespace adq
