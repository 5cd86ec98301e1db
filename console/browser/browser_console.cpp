#include "console/browser/browser_console.h"

#include <cstddef>
#include <cstring>

#include "console/browser/browser_keys.h"
#include "console/browser/page_reflow.h"
#include "console/browser/prompted_keys.h"
#include "console/cp437.h"
#include "console/pc_keyboard.h"

// The page's side, in browser_library.js.
extern "C" {
// Writes the oldest keydown's KeyboardEvent.key, NUL-terminated, into
// `name` and returns 1 + the bits given here for the modifiers it was held
// with; 0 when none waits.
int adq_take_key(char* name, int size, int shift, int alt, int ctrl);
void adq_show_row(int row, const char16_t* text, const adq::BrowserRun* runs, int run_count);
// After the rows of a showing that changed the page: the page as blocks, for
// the reflowed presentation and for screen readers, and each block's words
// for a listener (`spoken_lengths` one per block).
void adq_show_reflow(const char16_t* text, const adq::ReflowBlock* blocks, int block_count,
                     const adq::ReflowPiece* pieces, int frame_foreground, int frame_background,
                     const char16_t* spoken, const std::uint16_t* spoken_lengths);
// The touch keys for the screen shown (TouchKeys).
void adq_show_keys(bool yes, const char* middle, bool middle_enabled, bool end);
void adq_wait_for_key();
void adq_end();
}

namespace adq {
namespace {

// Longer than any KeyboardEvent.key of one key ("AudioVolumeDown").
constexpr int kKeyNameSize = 32;

// The page's script reads these from the program's memory field by field.
static_assert(sizeof(BrowserRun) == 4);
static_assert(sizeof(ReflowPiece) == 4);
static_assert(sizeof(ReflowBlock) == 6 && offsetof(ReflowBlock, piece_count) == 4);

}  // namespace

BrowserConsole::BrowserConsole(std::string_view heading) : heading_(heading) {
  runs_.reserve(kScreenColumns);
}

void BrowserConsole::ReadWaitingKeys(std::vector<Key>& keys, std::size_t most) {
  char name[kKeyNameSize];
  while (keys.size() < most) {
    const int taken = adq_take_key(name, kKeyNameSize, kPcShift, kPcAlt, kPcCtrl);
    if (taken == 0) break;
    if (std::optional<Key> key = KeyFromBrowser(name, static_cast<std::uint8_t>(taken - 1))) {
      keys.push_back(std::move(*key));
    }
  }
}

void BrowserConsole::ShowRows(int cursor_row, int cursor_column) {
  const Page& page = CurrentPage();
  bool changed = !shown_known_;
  for (int row = 1; row <= kScreenRows; ++row) {
    const PageCell* cells = &page.At(row, 1);
    const bool cursor_here = row == cursor_row || row == shown_cursor_row_;
    const bool same = shown_known_ && std::memcmp(cells, &shown_.At(row, 1),
                                                  sizeof(PageCell) * kScreenColumns) == 0;
    if (same && !cursor_here) continue;
    changed = changed || !same;
    for (int column = 0; column < kScreenColumns; ++column) {
      text_[static_cast<std::size_t>(column)] =
          static_cast<char16_t>(Cp437ToUnicode(cells[column].character));
    }
    runs_ = RowRuns(cells, row == cursor_row ? cursor_column : 0);
    adq_show_row(row, text_.data(), runs_.data(), static_cast<int>(runs_.size()));
  }
  shown_ = page;
  shown_known_ = true;
  shown_cursor_row_ = cursor_row;
  // A cursor shown at the end changes no words.
  if (!changed) return;
  ReflowPage(page, reflow_);
  SpeakBlocks(reflow_, heading_, spoken_);
  adq_show_reflow(reflow_.text.data(), reflow_.blocks.data(),
                  static_cast<int>(reflow_.blocks.size()), reflow_.pieces.data(),
                  reflow_.frame.foreground, reflow_.frame.background, spoken_.text.data(),
                  spoken_.lengths.data());
  const TouchKeys keys = TouchKeysFor(PromptedKeys(page));
  adq_show_keys(keys.yes, keys.middle, keys.middle_enabled, keys.end);
}

void BrowserConsole::ShowPage() { ShowRows(0, 0); }

void BrowserConsole::WaitForInput() { adq_wait_for_key(); }

void BrowserConsole::End() {
  ShowRows(CursorRow(), CursorColumn());
  adq_end();
  NotReached();
}

}  // namespace adq
