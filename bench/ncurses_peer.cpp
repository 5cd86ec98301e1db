// The questionnaire drawn through ncurses, as a program written on it would
// draw it, for the benchmark to weigh adq's bytes against: the same pages in
// the same 256-colour palette entries, each console operation the ncurses
// call that does it, one refresh() per screen (when the program waits for a
// key). Text goes in as a run of cells (add_wchnstr), or with the argument
// "cells" cell by cell (mvadd_wch), which ncurses may send otherwise. Only
// what the benchmark types is handled: Enter, y, n, and F10.
#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <curses.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <string_view>

#include "console/console.h"
#include "console/cp437.h"
#include "console/terminal/ansi_colors.h"
#include "questionnaire/questionnaire.h"

namespace {

// One pair for each PC foreground on each PC background.
short PairOf(int foreground, int background) {
  return static_cast<short>(1 + (foreground & 15) + 16 * (background & 7));
}

class NcursesConsole : public adq::Console {
 public:
  explicit NcursesConsole(bool cell_by_cell) : cell_by_cell_(cell_by_cell) {
    std::setlocale(LC_ALL, "C.UTF-8");  // UTF-8 out, whatever the environment says
    initscr();
    raw();
    noecho();
    nonl();
    keypad(stdscr, TRUE);
    curs_set(0);
    start_color();
    for (int background = 0; background < 8; ++background) {
      for (int foreground = 0; foreground < 16; ++foreground) {
        init_pair(PairOf(foreground, background),
                  adq::kPalette256Entry[static_cast<std::size_t>(foreground)],
                  adq::kPalette256Entry[static_cast<std::size_t>(background)]);
      }
    }
  }

  void ClearScreen() override {
    bkgdset(static_cast<chtype>(' ') | COLOR_PAIR(pair_));
    erase();
    move(0, 0);
  }
  void SetColor(int foreground, int background) override { pair_ = PairOf(foreground, background); }
  void MoveCursor(int row, int column) override { move(row - 1, column - 1); }
  void PutText(std::string_view text) override {
    int row = 0, column = 0;
    getyx(stdscr, row, column);
    // Cells put without moving the cursor, so that column 80 of row 25 does
    // not scroll; what reaches past column 80 is dropped, as adq drops it.
    cchar_t cells[adq::kScreenColumns];
    int count = 0;
    for (const char c : text) {
      if (column + count >= adq::kScreenColumns) break;
      const wchar_t wide[] = {
          static_cast<wchar_t>(adq::Cp437ToUnicode(static_cast<unsigned char>(c))), L'\0'};
      setcchar(&cells[count++], wide, A_NORMAL, pair_, nullptr);
    }
    if (cell_by_cell_) {
      for (int i = 0; i < count; ++i) mvadd_wch(row, column + i, &cells[i]);
    } else {
      add_wchnstr(cells, count);
    }
    move(row, std::min(column + count, adq::kScreenColumns - 1));
  }
  adq::Key PollKey() override {
    refresh();
    const int key = getch();
    if (key == KEY_F(10) && abort_routine_) {
      abort_routine_();
      return {};
    }
    if (key == KEY_F(10)) return adq::ScanKey(adq::kScanF10);
    if (key == '\r' || key == '\n' || key == KEY_ENTER) return adq::Key(1, adq::kEnterKey);
    if (key < 0 || key > 255) return {};
    return adq::Key(1, static_cast<char>(key));
  }
  void TrapAbortKey(AbortRoutine routine) override { abort_routine_ = std::move(routine); }
  // No endwin(): it would blank row 25 and leave xterm's alternate screen
  // for the one underneath, taking the page away before it can be compared
  // with adq's. So ncurses' count leaves out its closing bytes (some 60),
  // while adq's takes in its own (about 20).
  [[noreturn]] void EndProgram() override {
    refresh();
    reset_shell_mode();
    std::exit(0);
  }

 private:
  bool cell_by_cell_;
  short pair_ = PairOf(adq::kLightGrey, adq::kBlack);
  AbortRoutine abort_routine_;
};

}  // namespace

int main(int argc, char** argv) {
  NcursesConsole console(argc > 1 && std::string_view(argv[1]) == "cells");
  adq::Questionnaire questionnaire(console);
  questionnaire.Run();
}
