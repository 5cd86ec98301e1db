// The console in a web page: the page of cells drawn twice, as 25 rows of
// coloured spans (the grid) and read as blocks of text (page_reflow.h) for
// windows too narrow for the grid; the style sheet shows one of them. Keys
// are taken from the page's keydown events. The page's side lives in
// browser_library.js; this side decides what to draw and which keys they are.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/browser/browser_runs.h"
#include "console/browser/page_reflow.h"
#include "console/browser/spoken_words.h"
#include "console/console_core.h"

namespace adq {

class BrowserConsole : public ConsoleCore {
 public:
  // `heading` is the page's own heading, which the blocks repeating it leave
  // unsaid (spoken_words.h).
  explicit BrowserConsole(std::string_view heading);

 private:
  void ReadWaitingKeys(std::vector<Key>& keys, std::size_t most) override;
  // Redraws the rows that differ from what the page shows, and the blocks
  // when any did.
  void ShowPage() override;
  // Sleeps until a keydown resolves the page's promise.
  void WaitForInput() override;
  // Leaves the page standing with the cursor shown, and sleeps for good: a
  // page has no process to end.
  [[noreturn]] void End() override;

  void ShowRows(int cursor_row, int cursor_column);

  Page shown_;
  bool shown_known_ = false;
  int shown_cursor_row_ = 0;  // 0: none shown
  std::array<char16_t, kScreenColumns> text_{};
  std::vector<BrowserRun> runs_;
  PageReflow reflow_;
  std::string_view heading_;
  SpokenBlocks spoken_;
};

}  // namespace adq
