// Follows the DEC private modes (ESC [ ? n h / l) a program sets in its
// output, for the modes libvterm keeps to itself (autowrap, among others).
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace adq::pty {

class DecModes {
 public:
  // Bytes in the order they were written; a sequence may be split anywhere.
  void Feed(std::string_view bytes);
  // The mode's last setting: true after h, false after l, empty if never set.
  std::optional<bool> Get(int mode) const;

 private:
  enum class State { kGround, kEscape, kCsiStart, kPrivate, kOtherCsi };

  void Apply(bool set);

  State state_ = State::kGround;
  std::string parameters_;
  std::map<int, bool> modes_;
};

}  // namespace adq::pty
