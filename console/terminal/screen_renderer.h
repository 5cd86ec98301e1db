// Turns a page into the bytes that make a terminal show it, sending only the
// cells that differ from what the terminal already shows. Pure: pages in,
// bytes out; the caller writes them.
#pragma once

#include <string>

#include "console/page.h"
#include "console/terminal/ansi_colors.h"

namespace adq {

enum class EraseMode {
  // Blanks are written as spaces: the terminal may erase in its default
  // colours (GNU screen), or is not known.
  kSpaces,
  // Runs of blanks may be erased (ECH, and EL on a terminal exactly 80
  // wide), which the terminal does in the current background colour.
  kErase,
};

// What the terminal takes, as its name tells (see terminal_kind.h).
struct RendererSettings {
  ColourForm colours = ColourForm::kAnsi16;
  EraseMode erase = EraseMode::kSpaces;
};

class ScreenRenderer {
 public:
  // `terminal_columns` says where the terminal's cursor goes after a
  // character in column 80 (autowrap is off): it stays there when the
  // terminal is 80 wide, moves to 81 when wider; 0 when not known. Only
  // an 80-wide terminal is erased to the end of a row.
  explicit ScreenRenderer(int terminal_columns = 0, RendererSettings settings = {});
  void SetTerminalColumns(int columns) { terminal_columns_ = columns; }

  // Clears the whole terminal in its default colours (ESC[0m ESC[H ESC[2J);
  // the next Render paints every cell.
  void Clear(std::string& out);
  // Appends what brings the terminal from what it shows to `page`.
  void Render(const Page& page, std::string& out);
  // Appends a cursor move to row 1-25, column 1-80 unless it stands there.
  void MoveCursor(int row, int column, std::string& out);

 private:
  struct Pen {
    // PC colours; -1: the terminal's default, or not known.
    int foreground = -1;
    int background = -1;
  };
  struct Cursor {
    int row = 0;  // 0: not known
    int column = 0;
  };
  // A cursor move: ESC [ r ; c H, or a step along the column and one along
  // the row, each of which may be none; see CheapestMove.
  enum class Vertical : unsigned char { kNone, kLineFeeds, kDown, kUp };
  enum class Horizontal : unsigned char { kNone, kCarriageReturn, kRight, kLeft, kToColumn };
  struct Move {
    bool absolute;
    Vertical vertical;
    Horizontal horizontal;
    int length;  // bytes
  };

  // Bytes go into a row's buffer through a char*, each writer returning
  // where the next byte goes.

  // The shortest way from `from` to `row`, `column`; its length worked out
  // without writing it.
  static Move CheapestMove(const Cursor& from, int row, int column);
  static Move VerticalMove(int down);
  static void KeepIfShorter(Move& best, const Move& way);
  static char* WriteMove(const Move& move, const Cursor& from, int row, int column, char* out);
  static char* WriteVertical(Vertical vertical, int down, char* out);

  // A row is sent segment by segment, each the cheapest way; see Choose.
  struct Row;
  struct Segment;
  enum class Way { kMovePast, kRewrite, kErase };
  struct Choice;
  char* RenderRow(const Row& row, char* out);
  static Segment SegmentAt(const Row& row, int first);
  static bool SameKind(const Row& row, const Segment& segment, int column);
  Choice Choose(const Row& row, const Segment& segment, int move_in) const;
  static Choice Cheaper(const Choice& listed_first, const Choice& other);
  Choice Rewrite(const Row& row, const Segment& segment, int move_in) const;
  Choice Erase(const Row& row, const Segment& segment, int move_in) const;
  // The move to the row's next changed cell after `column`, and its colour
  // change, from a cursor and pen as a way leaves them.
  int ReadyCost(const Row& row, int column, const Cursor& cursor, const Pen& pen) const;
  bool ErasesToTheEnd() const;
  int EraseLength(int first, int last) const;
  char* Send(const Row& row, const Segment& segment, const Choice& choice, const Move& move_in, char* out);
  // The colour changes and characters of `count` cells, written or only
  // counted; the pen follows them.
  char* PaintRun(const PageCell* cells, int count, Pen& pen, char* out) const;
  int PaintLength(const PageCell* cells, int count, Pen& pen) const;
  const SgrBytes& ColourChange(const Pen& pen, const PageCell& cell) const;
  // Whether `pen` writes `cell` as it looks (a blank needs only its
  // background), and the pen once it has been made to.
  static bool PenFits(const Pen& pen, const PageCell& cell);
  static Pen PenAfter(const Pen& pen, const PageCell& cell);
  // Where the cursor stands after a character written in `column`.
  int ColumnAfter(int column) const;

  int terminal_columns_;
  EraseMode erase_;
  const SgrTable* colour_changes_;
  Page front_{};
  bool front_known_ = false;
  Cursor cursor_;
  Pen pen_;
};

}  // namespace adq
