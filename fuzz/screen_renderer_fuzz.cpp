// libFuzzer target over the screen renderer: random runs of page edits, each
// flush's bytes read by libvterm, and after every flush the emulator shows
// the page, cell for cell, as the end-to-end tests read a screen: the
// character, the background, and the foreground where there is a character
// to show it. On terminals 80 and 81 columns wide, the renderer told the
// width or not.
//
// The first byte picks the terminal; then each byte picks an edit, the
// bytes after it its details.
#include <vterm.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "console/cp437.h"
#include "console/terminal/screen_renderer.h"
#include "fuzz/fuzz_input.h"
#include "testing/screen_cell.h"

namespace {

using adq::Page;
using adq::PageCell;
using adq::ScreenRenderer;

void Check(bool condition, const char* what, int row = 0, int column = 0) {
  if (condition) return;
  std::fprintf(stderr, "screen renderer fuzz: %s (row %d, column %d)\n", what, row, column);
  std::abort();
}

using Reader = adq::fuzz::FuzzInput;

class Emulator {
 public:
  explicit Emulator(int columns) : vterm_(vterm_new(adq::kScreenRows, columns)) {
    vterm_set_utf8(vterm_, 1);
    screen_ = vterm_obtain_screen(vterm_);
    vterm_screen_reset(screen_, 1);
    Read("\x1b[?7l");  // autowrap off, as the console starts
  }
  ~Emulator() { vterm_free(vterm_); }
  Emulator(const Emulator&) = delete;
  Emulator& operator=(const Emulator&) = delete;

  void Read(const std::string& bytes) { vterm_input_write(vterm_, bytes.data(), bytes.size()); }

  void CheckShows(const Page& page) const {
    for (int row = 1; row <= adq::kScreenRows; ++row) {
      for (int column = 1; column <= adq::kScreenColumns; ++column) {
        const PageCell& want = page.At(row, column);
        const adq::pty::ScreenCell shown = adq::pty::ReadCell(screen_, row, column);
        const char32_t character = adq::Cp437ToUnicode(want.character);
        Check(shown.code_point == character, "character differs", row, column);
        Check(shown.background == want.background, "background differs", row, column);
        Check(character == U' ' || shown.foreground == want.foreground, "foreground differs", row,
              column);
        Check(!shown.reverse, "reverse video", row, column);
      }
    }
  }
  void CheckCursor(int row, int column) const {
    VTermPos position{};
    vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &position);
    Check(position.row + 1 == row && position.col + 1 == column, "cursor elsewhere", row, column);
  }

 private:
  VTerm* vterm_;
  VTermScreen* screen_;
};

// Characters the program writes most, and now and then any byte.
unsigned char Character(Reader& r) {
  static constexpr unsigned char kCommon[] = {' ', ' ', 'a', 'Y', '"', 201,
                                              187, 200, 188, 205, 186};
  const std::uint8_t pick = r.Next();
  return pick < 200 ? kCommon[pick % sizeof kCommon] : static_cast<unsigned char>(r.Next());
}

PageCell Cell(Reader& r) {
  const unsigned char character = Character(r);
  const std::uint8_t colors = r.Next();
  return {character, static_cast<std::uint8_t>(colors & 15),
          static_cast<std::uint8_t>((colors >> 4) & 7)};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Reader r{data, size};
  // 80 or 81 columns; told (0, 1) or not (2, 3); each colour form, blanks
  // erased or written.
  const std::uint8_t setup = r.Next();
  const std::uint8_t terminal = setup % 4;
  constexpr adq::ColorForm kForms[] = {adq::ColorForm::kAnsi16, adq::ColorForm::kPalette256,
                                       adq::ColorForm::kDirect24};
  const adq::RendererSettings settings{kForms[(setup / 4) % 3], (setup / 12) % 2 == 0
                                                                    ? adq::EraseMode::kSpaces
                                                                    : adq::EraseMode::kErase};
  const int columns = terminal % 2 == 0 ? 80 : 81;
  Emulator emulator(columns);
  ScreenRenderer renderer(terminal < 2 ? columns : 0, settings);
  Page page;
  std::string out;
  renderer.Clear(out);
  while (r.More()) {
    switch (r.Next() % 6) {
      case 0: {  // a run of text on one row, clipped at column 80
        const int row = r.Range(1, adq::kScreenRows), column = r.Range(1, adq::kScreenColumns);
        const PageCell pen = Cell(r);
        for (int c = column, n = r.Range(1, 90); c <= adq::kScreenColumns && n > 0; ++c, --n) {
          page.At(row, c) = {Character(r), pen.foreground, pen.background};
        }
        break;
      }
      case 1:  // one cell
        page.At(r.Range(1, adq::kScreenRows), r.Range(1, adq::kScreenColumns)) = Cell(r);
        break;
      case 2:  // the whole page blanked in one colour pair
        page.cells.fill(Cell(r));
        break;
      case 3:  // the terminal cleared: the next flush paints every cell
        renderer.Clear(out);
        break;
      case 4: {  // the cursor placed, as at the end
        const int row = r.Range(1, adq::kScreenRows), column = r.Range(1, adq::kScreenColumns);
        renderer.Render(page, out);
        renderer.MoveCursor(row, column, out);
        emulator.Read(out);
        out.clear();
        emulator.CheckShows(page);
        emulator.CheckCursor(row, column);
        break;
      }
      default:  // a flush
        renderer.Render(page, out);
        emulator.Read(out);
        out.clear();
        emulator.CheckShows(page);
        break;
    }
  }
  renderer.Render(page, out);
  emulator.Read(out);
  emulator.CheckShows(page);
  return 0;
}
