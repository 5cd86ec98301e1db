// Prints, as JSON, the screen the in-memory console holds after the
// questionnaire has taken the keys given as arguments: what the browser tests
// compare the page with. An argument is one character, "Enter", or "#" and a
// PC scan code in decimal ("#68" is F10).
//
//   {"rows": [25 strings], "foreground": [25 strings of 80 hex digits],
//    "background": [...], "cursor": {"row": r, "column": c, "shown": b},
//    "ended": b}
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "console/cp437.h"
#include "questionnaire/questionnaire.h"
#include "testing/memory_console.h"
#include "testing/utf8_text.h"

namespace {

adq::Key KeyFromArgument(std::string_view argument) {
  if (argument == "Enter") return adq::Key(1, adq::kEnterKey);
  if (argument.size() > 1 && argument[0] == '#') {
    return adq::ScanKey(
        static_cast<unsigned char>(std::atoi(std::string(argument.substr(1)).c_str())));
  }
  return adq::Key(argument);
}

std::string Quoted(std::string_view utf8) {
  std::string out = "\"";
  for (const char c : utf8) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

template <typename CellText>
std::string RowsOf(const adq::MemoryConsole& console, CellText cell_text) {
  std::string out = "[";
  for (int row = 1; row <= adq::kScreenRows; ++row) {
    std::string text;
    for (int column = 1; column <= adq::kScreenColumns; ++column)
      text += cell_text(console.At(row, column));
    out += (row > 1 ? ",\n  " : "\n  ") + Quoted(text);
  }
  return out + "]";
}

std::string Hex(int digit) { return std::string(1, "0123456789abcdef"[digit & 15]); }

}  // namespace

int main(int argc, char** argv) {
  adq::MemoryConsole console;
  adq::Questionnaire questionnaire(console);
  for (int i = 1; i < argc; ++i) console.Type(KeyFromArgument(argv[i]));
  console.Run([&] { questionnaire.Run(); });

  std::string out = "{\"rows\": " + RowsOf(console, [](const adq::PageCell& cell) {
                      return adq::Cp437ToUtf8(cell.character);
                    });
  out += ",\n\"foreground\": " +
         RowsOf(console, [](const adq::PageCell& cell) { return Hex(cell.foreground); });
  out += ",\n\"background\": " +
         RowsOf(console, [](const adq::PageCell& cell) { return Hex(cell.background); });
  out += ",\n\"cursor\": {\"row\": " + std::to_string(console.CursorRow()) +
         ", \"column\": " + std::to_string(console.CursorColumn()) +
         ", \"shown\": " + (console.CursorVisible() ? "true" : "false") + "}";
  out += ",\n\"ended\": " + std::string(console.Ended() ? "true" : "false") + "}\n";
  std::fputs(out.c_str(), stdout);
}
