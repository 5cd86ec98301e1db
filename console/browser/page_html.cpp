#include "console/browser/page_html.h"

#include <string_view>
#include <vector>

#include "console/browser/browser_runs.h"
#include "console/browser/spoken_words.h"
#include "console/cp437.h"

namespace adq {
namespace {

// Class names as the page's script gives them: by BrowserLook, and by
// ReflowKind.
constexpr const char* kLooks[] = {"",        " box h",  " box v", " box tl",
                                  " box tr", " box bl", " box br"};
constexpr const char* kKinds[] = {"top", "bottom", "centered", "para"};

void AppendEscaped(std::string& out, char32_t c) {
  if (c == '<') {
    out += "&lt;";
  } else if (c == '>') {
    out += "&gt;";
  } else if (c == '&') {
    out += "&amp;";
  } else if (c == '\n') {
    out += "&#10;";  // a line of its own, kept inside the one line printed
  } else if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xc0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3f));
  } else {
    out += static_cast<char>(0xe0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
    out += static_cast<char>(0x80 | (c & 0x3f));
  }
}

std::string Colors(int foreground, int background) {
  return "f" + std::to_string(foreground) + " b" + std::to_string(background);
}

std::string RowsHtml(const Page& page) {
  std::string out;
  for (int row = 1; row <= kScreenRows; ++row) {
    out += "<div class=\"row\">";
    int column = 1;
    for (const BrowserRun& run : RowRuns(&page.At(row, 1), 0)) {
      out += "<span class=\"" + Colors(run.foreground, run.background) + kLooks[run.look] + "\">";
      for (int i = 0; i < run.length; ++i, ++column) {
        AppendEscaped(out, static_cast<char32_t>(Cp437ToUnicode(page.At(row, column).character)));
      }
      out += "</span>";
    }
    out += "</div>";
  }
  return out;
}

// A piece of a block as a span in its colours, the frame's background left
// out.
std::string PieceHtml(const ReflowPiece& piece, std::u16string_view text, int frame_background) {
  std::string html = "<span class=\"f" + std::to_string(piece.foreground);
  if (piece.background != frame_background) html += " b" + std::to_string(piece.background);
  html += "\">";
  for (const char16_t c : text) AppendEscaped(html, c);
  return html + "</span>";
}

// A block as the script's blockElement makes it from its pieces' spans, its
// text and what a listener is told of it: a paragraph of the pieces, a list
// marker's apart; the words told one text for screen readers, its children
// hidden from them, where they are not simply its one piece; hidden as a
// whole where it says nothing.
std::string BlockHtml(const ReflowBlock& block, const std::vector<std::string>& pieces,
                      const std::string& shown, const std::string& spoken) {
  std::vector<std::string> children = pieces;
  if (block.marker_pieces) {
    std::string marker = "<span class=\"marker\">";
    std::string text = "<span>";
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      if (i < block.marker_pieces) {
        marker += pieces[i];
      } else {
        text += pieces[i];
      }
    }
    children = {marker + "</span>", text + "</span>"};
  }
  const bool silent = spoken.empty();
  const bool told = !silent && (pieces.size() > 1 || spoken != shown);
  std::string out = std::string("<p class=\"") + kKinds[block.kind];
  if (block.space_before) out += " space" + std::to_string(block.space_before);
  if (block.first_indented) out += " indent";
  if (block.marker_pieces) out += " item";
  out += silent ? "\" aria-hidden=\"true\">" : "\">";
  if (told) out += "<span class=\"unseen\">" + spoken + "</span>";
  for (std::string& child : children) {
    if (told) child.insert(std::string_view("<span").size(), " aria-hidden=\"true\"");
    out += child;
  }
  return out + "</p>";
}

std::string ReflowHtml(const PageReflow& reflow, const SpokenBlocks& told) {
  std::string out;
  std::size_t first_piece = 0;  // of the block, in reflow.pieces
  std::size_t first_unit = 0;   // of the piece, in reflow.text
  std::size_t first_told = 0;   // of the block's words, in told.text
  for (std::size_t b = 0; b < reflow.blocks.size(); ++b) {
    const ReflowBlock& block = reflow.blocks[b];
    std::vector<std::string> pieces;
    std::string shown;  // the block's text, a blank after its list marker
    for (int i = 0; i < block.piece_count; ++i) {
      const ReflowPiece& piece = reflow.pieces[first_piece + static_cast<std::size_t>(i)];
      const std::u16string_view text =
          std::u16string_view(reflow.text).substr(first_unit, piece.length);
      if (i > 0 && i == block.marker_pieces) shown += ' ';
      for (const char16_t c : text) AppendEscaped(shown, c);
      pieces.push_back(PieceHtml(piece, text, reflow.frame.background));
      first_unit += piece.length;
    }
    first_piece += block.piece_count;
    std::string spoken;
    for (const char16_t c : std::u16string_view(told.text).substr(first_told, told.lengths[b]))
      AppendEscaped(spoken, c);
    first_told += told.lengths[b];
    out += BlockHtml(block, pieces, shown, spoken);
  }
  return out;
}

}  // namespace

PageHtml PageAsHtml(const Page& page, std::string_view heading) {
  PageReflow reflow;
  ReflowPage(page, reflow);
  SpokenBlocks told;
  SpeakBlocks(reflow, heading, told);
  return {RowsHtml(page), ReflowHtml(reflow, told),
          Colors(reflow.frame.foreground, reflow.frame.background)};
}

}  // namespace adq
