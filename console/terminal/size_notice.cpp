#include "console/terminal/size_notice.h"

#include <vector>

#include "console/terminal/control_sequences.h"

namespace adq {

SizeNotice MakeSizeNotice(int columns, int rows) {
  SizeNotice notice{std::string(kClearTerminal), 1};
  for (const std::string& line : SizeNoticeLines("terminal", columns, rows)) {
    notice.bytes += CursorPosition(notice.next_row) + line;
    ++notice.next_row;
  }
  return notice;
}

}  // namespace adq
