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

// The numbers in the sequences below stay under 1000: rows, columns and
// counts of cells.
constexpr int Digits(int n) { return n < 10 ? 1 : n < 100 ? 2 : 3; }

// CSI Ps <final>: a control sequence with one numeric parameter, left out
// when it is 1, the default of every sequence sent this way (CUU, CUD, CUF
// and CUB, the steps up, down, right and left; CHA, to a column; ECH, the
// erase of Ps characters).
inline char* PutCsi(char* out, int parameter, char final_byte) {
  out = Put(out, "\x1b[");
  if (parameter != 1) out = PutNumber(out, parameter);
  return Put(out, final_byte);
}
constexpr int CsiLength(int parameter) { return parameter == 1 ? 3 : 3 + Digits(parameter); }

// CUP, ESC [ r ; c H: the cursor to row r, column c; c left out when 1,
// ESC [ H for the corner.
inline char* PutCursorPosition(char* out, int row, int column) {
  out = Put(out, "\x1b[");
  if (row != 1 || column != 1) out = PutNumber(out, row);
  if (column != 1) out = PutNumber(Put(out, ';'), column);
  return Put(out, 'H');
}
constexpr int CursorPositionLength(int row, int column) {
  if (row == 1 && column == 1) return 3;
  return 3 + Digits(row) + (column == 1 ? 0 : 1 + Digits(column));
}
inline std::string CursorPosition(int row, int column = 1) {
  char bytes[2 + 10 + 1 + 10 + 1];
  return std::string(bytes, PutCursorPosition(bytes, row, column));
}

}  // namespace adq
