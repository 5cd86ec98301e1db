#include "console/terminal/size_notice.h"

#include <vector>

namespace adq {

SizeNotice MakeSizeNotice(int columns, int rows) {
  SizeNotice notice{"\x1b[0m\x1b[H\x1b[2J", 1};
  for (const std::string& line : SizeNoticeLines("terminal", columns, rows)) {
    notice.bytes += "\x1b[" + std::to_string(notice.next_row) + "H" + line;
    ++notice.next_row;
  }
  return notice;
}

}  // namespace adq
