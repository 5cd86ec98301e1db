#include "console/browser/page_html.h"

#include <string_view>
#include <vector>

#include "console/browser/browser_runs.h"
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

// Each block as the script's blockElement makes it: a paragraph of pieces,
// a list marker's apart; a block of several pieces one text for screen
// readers, its children hidden from them.
std::string ReflowHtml(const PageReflow& reflow) {
  std::string out;
  std::size_t piece = 0, at = 0;
  for (const ReflowBlock& block : reflow.blocks) {
    std::vector<std::string> pieces;
    std::string whole;
    for (int i = 0; i < block.piece_count; ++i, ++piece) {
      const ReflowPiece& part = reflow.pieces[piece];
      if (i > 0 && i == block.marker_pieces) whole += ' ';
      std::string html =
          "<span class=\"f" + std::to_string(part.foreground) +
          (part.background == reflow.frame.background ? ""
                                                      : " b" + std::to_string(part.background)) +
          "\">";
      for (int j = 0; j < part.length; ++j, ++at) {
        AppendEscaped(html, reflow.text[at]);
        AppendEscaped(whole, reflow.text[at]);
      }
      pieces.push_back(html + "</span>");
    }
    std::vector<std::string> children;
    if (block.marker_pieces) {
      std::string marker = "<span class=\"marker\">", text = "<span>";
      for (std::size_t i = 0; i < pieces.size(); ++i)
        (i < block.marker_pieces ? marker : text) += pieces[i];
      children = {marker + "</span>", text + "</span>"};
    } else {
      children = pieces;
    }
    const bool several = pieces.size() > 1;
    out += std::string("<p class=\"") + kKinds[block.kind] +
           (block.space_before ? " space" + std::to_string(block.space_before) : "") +
           (block.first_indented ? " indent" : "") + (block.marker_pieces ? " item" : "") + "\">";
    if (several) out += "<span class=\"unseen\">" + whole + "</span>";
    for (std::string& child : children) {
      if (several) child.insert(std::string_view("<span").size(), " aria-hidden=\"true\"");
      out += child;
    }
    out += "</p>";
  }
  return out;
}

}  // namespace

PageHtml PageAsHtml(const Page& page) {
  PageReflow reflow;
  ReflowPage(page, reflow);
  return {RowsHtml(page), ReflowHtml(reflow),
          Colors(reflow.frame.foreground, reflow.frame.background)};
}

}  // namespace adq
