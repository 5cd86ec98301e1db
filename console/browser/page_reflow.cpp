#include "console/browser/page_reflow.h"

#include <algorithm>

#include "console/cp437.h"

namespace adq {
namespace {

bool IsFrameCharacter(unsigned char c) {
  return c == kBoxHorizontal || c == kBoxVertical || c == kBoxTopLeft || c == kBoxTopRight ||
         c == kBoxBottomLeft || c == kBoxBottomRight;
}

// Blank to a reader: the blank, the characters the PC shows as blanks (0 and
// 255), and the frame, which is no text.
bool IsBlank(const PageCell& cell) {
  return cell.character == ' ' || cell.character == 0 || cell.character == 255 ||
         IsFrameCharacter(cell.character);
}

enum class RowRole { kBody, kTopBorder, kBottomBorder };

// A row holding a top corner is the top border, one holding a bottom corner
// the bottom border; text on them is a label set into the line.
RowRole RoleOf(const PageCell* row) {
  for (int column = 0; column < kScreenColumns; ++column) {
    const unsigned char c = row[column].character;
    if (c == kBoxTopLeft || c == kBoxTopRight) return RowRole::kTopBorder;
    if (c == kBoxBottomLeft || c == kBoxBottomRight) return RowRole::kBottomBorder;
  }
  return RowRole::kBody;
}

// Where a row's text starts and ends, columns 1-80; start 0 when it has none.
struct Extent {
  int start = 0;
  int end = 0;
};

Extent ExtentOf(const PageCell* row) {
  Extent extent;
  for (int column = 1; column <= kScreenColumns; ++column) {
    if (IsBlank(row[column - 1])) continue;
    if (extent.start == 0) extent.start = column;
    extent.end = column;
  }
  return extent;
}

// The questionnaire's centring rule: L characters start at column
// floor((81 - L) / 2) + 1.
bool IsCentered(Extent extent) {
  const int length = extent.end - extent.start + 1;
  return extent.start == (kScreenColumns + 1 - length) / 2 + 1;
}

// A word starts at `column` of `row`: text there, a blank before it.
bool WordStartsAt(const PageCell* row, int column) {
  return column > 1 && column <= kScreenColumns && !IsBlank(row[column - 1]) &&
         IsBlank(row[column - 2]);
}

// Columns short of the widest row that no row wrapped at the margin leaves.
constexpr int kWellShort = kScreenColumns / 5;

bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool IsCapital(unsigned char c) { return c >= 'A' && c <= 'Z'; }

// A list marker: a number or a capital letter with a period ("3.", "A."), or
// a word of capitals with a colon ("NOTE:").
bool IsListMarker(const PageCell* first, int length) {
  if (length < 2 || length > 6) return false;
  const unsigned char last = first[length - 1].character;
  const auto all = [&](bool (*test)(unsigned char)) {
    for (int i = 0; i < length - 1; ++i) {
      if (!test(first[i].character)) return false;
    }
    return true;
  };
  if (last == '.') return all(IsDigit) || (length == 2 && IsCapital(first[0].character));
  return last == ':' && length > 2 && all(IsCapital);
}

class Writer {
 public:
  Writer(const Page& page, PageReflow& out) : page_(page), out_(out) {}

  void Begin(ReflowKind kind, int space_before) {
    block_ = {static_cast<std::uint8_t>(kind), static_cast<std::uint8_t>(std::min(space_before, 2)),
              0, 0, 0};
    first_piece_ = out_.pieces.size();
    new_piece_ = true;
    at_blank_ = true;  // no blank leads a block
    block_started_row_ = false;
  }

  // Cells `from` to `to` of `row`, runs of blanks as one; a blank between
  // rows, or a line break when the row is a line of its own.
  void Add(int row, int from, int to, bool own_line = false) {
    if (block_started_row_) Put(own_line ? u'\n' : u' ', page_.At(row, from));
    block_started_row_ = true;
    for (int column = from; column <= to; ++column) {
      const PageCell& cell = page_.At(row, column);
      Put(IsBlank(cell) ? u' ' : static_cast<char16_t>(Cp437ToUnicode(cell.character)), cell);
    }
  }

  // What has been added so far is the block's list marker.
  void EndMarker() {
    block_.marker_pieces = static_cast<std::uint8_t>(out_.pieces.size() - first_piece_);
    new_piece_ = true;
    at_blank_ = true;
    block_started_row_ = false;
  }

  void SetFirstIndented() { block_.first_indented = 1; }

  void End() {
    if (!out_.text.empty() && at_blank_ && out_.pieces.size() > first_piece_ && !new_piece_) {
      out_.text.pop_back();  // the trailing blank
      --out_.pieces.back().length;
    }
    block_.piece_count = static_cast<std::uint16_t>(out_.pieces.size() - first_piece_);
    if (block_.piece_count > 0) out_.blocks.push_back(block_);
    block_started_row_ = false;
  }

 private:
  void Put(char16_t c, const PageCell& cell) {
    if (c == u'\n') {
      at_blank_ = true;
      out_.text.push_back(c);
      ++out_.pieces.back().length;
      return;
    }
    if (c == u' ') {
      if (at_blank_) return;
      at_blank_ = true;
      out_.text.push_back(c);
      ++out_.pieces.back().length;  // in the colours of the text before it
      return;
    }
    at_blank_ = false;
    if (new_piece_ || out_.pieces.back().foreground != cell.foreground ||
        out_.pieces.back().background != cell.background) {
      out_.pieces.push_back({0, cell.foreground, cell.background});
      new_piece_ = false;
    }
    out_.text.push_back(c);
    ++out_.pieces.back().length;
  }

  const Page& page_;
  PageReflow& out_;
  ReflowBlock block_{};
  std::size_t first_piece_ = 0;
  bool new_piece_ = true;
  bool at_blank_ = true;
  bool block_started_row_ = false;
};

class Reader {
 public:
  Reader(const Page& page, PageReflow& out) : page_(page), writer_(page, out) {
    for (int row = 1; row <= kScreenRows; ++row) {
      roles_[row] = RoleOf(Row(row));
      extents_[row] = ExtentOf(Row(row));
    }
  }

  void Read() {
    int blank_rows = 0;
    for (int row = 1; row <= kScreenRows;) {
      if (roles_[row] != RowRole::kBody) {
        Label(row);
        blank_rows = 0;
        ++row;
      } else if (extents_[row].start == 0) {
        ++blank_rows;
        ++row;
      } else {
        int last = row;
        while (last < kScreenRows && roles_[last + 1] == RowRole::kBody &&
               extents_[last + 1].start != 0)
          ++last;
        Group(row, last, blank_rows);
        blank_rows = 0;
        row = last + 1;
      }
    }
  }

 private:
  const PageCell* Row(int row) const { return &page_.At(row, 1); }

  void Label(int row) {
    if (extents_[row].start == 0) return;
    writer_.Begin(roles_[row] == RowRole::kTopBorder ? kReflowTopBorder : kReflowBottomBorder, 0);
    writer_.Add(row, extents_[row].start, extents_[row].end);
    writer_.End();
  }

  // Rows first to last, none blank: centred lines, or paragraphs.
  void Group(int first, int last, int space_before) {
    bool centered = true;
    for (int row = first; row <= last && centered; ++row) {
      centered = IsCentered(extents_[row]) &&
                 (row == first || extents_[row].start != extents_[row - 1].start);
    }
    if (centered) {
      for (int row = first; row <= last; ++row) {
        writer_.Begin(kReflowCentered, row == first ? space_before : 0);
        writer_.Add(row, extents_[row].start, extents_[row].end);
        writer_.End();
      }
      return;
    }
    int group_margin = kScreenColumns, right_margin = 1;
    for (int row = first; row <= last; ++row) {
      group_margin = std::min(group_margin, extents_[row].start);
      right_margin = std::max(right_margin, extents_[row].end);
    }
    for (int row = first; row <= last;) {
      const int end = ParagraphEnd(row, last);
      Paragraph(row, end, row == first ? space_before : 0, group_margin, right_margin);
      row = end + 1;
    }
  }

  // The last row of the paragraph that starts at `first`.
  int ParagraphEnd(int first, int last) const {
    const int first_start = extents_[first].start;
    int margin = 0, hanging = 0;
    int row = first + 1;
    for (; row <= last; ++row) {
      const int start = extents_[row].start;
      if ((margin != 0 && start == margin) || (hanging != 0 && start == hanging)) continue;
      if (row != first + 1) break;
      if (start <= first_start) {
        margin = start;  // at the first line's start, or left of an indented first line
      } else if (WordStartsAt(Row(first), start)) {
        hanging = start;  // under a word of the first line
      } else {
        break;
      }
    }
    return row - 1;
  }

  // A row after one that ended well short of the group's widest row, with
  // room there for its first word, was put on a line of its own (an
  // address's lines). Rows wrapped by hand end a little short at times, and
  // run on.
  bool OwnLine(int row, int right_margin) const {
    const Extent extent = extents_[row];
    int word_end = extent.start;
    while (word_end < extent.end && !IsBlank(page_.At(row, word_end + 1))) ++word_end;
    const int room = right_margin - extents_[row - 1].end;
    return room >= kWellShort && room > word_end - extent.start + 1;
  }

  void Paragraph(int first, int last, int space_before, int group_margin, int right_margin) {
    writer_.Begin(kReflowParagraph, space_before);
    const Extent head = extents_[first];
    int marker_end = head.start;
    while (marker_end < head.end && !IsBlank(page_.At(first, marker_end + 1))) ++marker_end;
    int rest = marker_end + 1;
    while (rest <= head.end && IsBlank(page_.At(first, rest))) ++rest;
    const bool marker = (rest <= head.end || last > first) &&
                        IsListMarker(&page_.At(first, head.start), marker_end - head.start + 1);
    if (marker) {
      writer_.Add(first, head.start, marker_end);
      writer_.EndMarker();
      if (rest <= head.end) writer_.Add(first, rest, head.end);
    } else {
      writer_.Add(first, head.start, head.end);
      if (head.start > group_margin) writer_.SetFirstIndented();
    }
    for (int row = first + 1; row <= last; ++row) {
      writer_.Add(row, extents_[row].start, extents_[row].end, OwnLine(row, right_margin));
    }
    writer_.End();
  }

  const Page& page_;
  Writer writer_;
  RowRole roles_[kScreenRows + 1] = {};
  Extent extents_[kScreenRows + 1] = {};
};

}  // namespace

void ReflowPage(const Page& page, PageReflow& out) {
  out.Clear();
  out.frame = page.At(1, 1);
  for (const PageCell& cell : page.cells) {
    if (cell.character == kBoxTopLeft) {
      out.frame = cell;
      break;
    }
  }
  Reader(page, out).Read();
}

}  // namespace adq
