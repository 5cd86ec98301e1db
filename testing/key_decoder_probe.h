// What the tests and the fuzzer look at inside the key decoder.
#pragma once

#include <cstddef>

#include "console/terminal/key_decoder.h"

namespace adq {

struct KeyDecoderProbe {
  // Bytes held back waiting for the rest of a sequence.
  static std::size_t PendingBytes(const KeyDecoder& decoder) { return decoder.pending_.size(); }
};

}  // namespace adq
