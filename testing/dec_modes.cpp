#include "testing/dec_modes.h"

#include <cstdlib>

namespace adq::pty {
namespace {

constexpr char kEsc = '\x1b';

bool IsFinalByte(char c) { return c >= 0x40 && c <= 0x7e; }

}  // namespace

void DecModes::Feed(std::string_view bytes) {
  for (const char c : bytes) {
    // An Escape anywhere starts over, as terminals do with a cut-off sequence.
    if (c == kEsc) {
      state_ = State::kEscape;
      continue;
    }
    switch (state_) {
      case State::kGround:
        break;
      case State::kEscape:
        state_ = c == '[' ? State::kCsiStart : State::kGround;
        break;
      case State::kCsiStart:
        if (c == '?') {
          parameters_.clear();
          state_ = State::kPrivate;
        } else {
          state_ = IsFinalByte(c) ? State::kGround : State::kOtherCsi;
        }
        break;
      case State::kPrivate:
        if ((c >= '0' && c <= '9') || c == ';') {
          parameters_ += c;
        } else {
          if (c == 'h' || c == 'l') Apply(c == 'h');
          state_ = IsFinalByte(c) ? State::kGround : State::kOtherCsi;
        }
        break;
      case State::kOtherCsi:
        if (IsFinalByte(c)) state_ = State::kGround;
        break;
    }
  }
}

void DecModes::Apply(bool set) {
  std::size_t start = 0;
  while (start <= parameters_.size()) {
    std::size_t end = parameters_.find(';', start);
    if (end == std::string::npos) end = parameters_.size();
    if (end > start) modes_[std::atoi(parameters_.substr(start, end - start).c_str())] = set;
    start = end + 1;
  }
}

std::optional<bool> DecModes::Get(int mode) const {
  const auto it = modes_.find(mode);
  if (it == modes_.end()) return std::nullopt;
  return it->second;
}

}  // namespace adq::pty
