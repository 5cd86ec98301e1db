// Renders the real adq's screens, as a terminal emulator shows them, to SVG
// pictures: adq_pictures OUTPUT_DIRECTORY
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "svg_page.h"
#include "testing/pty_terminal.h"

namespace {

using adq::pictures::PictureCell;
using adq::pictures::PictureRows;
using adq::pty::PtyTerminal;

constexpr unsigned kDefaultForeground = 0xD0D0D0;
constexpr unsigned kDefaultBackground = 0x101010;

unsigned Rgb(int pc_color, unsigned fallback) {
  return pc_color >= 0 ? adq::pictures::PcColorRgb(pc_color) : fallback;
}

PictureRows Picture(const PtyTerminal& terminal) {
  PictureRows rows;
  for (int row = 1; row <= terminal.Rows(); ++row) {
    std::vector<PictureCell> cells;
    for (int column = 1; column <= terminal.Columns(); ++column) {
      const auto cell = terminal.Cell(row, column);
      cells.push_back({cell.code_point, Rgb(cell.foreground, kDefaultForeground),
                       Rgb(cell.background, kDefaultBackground)});
    }
    rows.push_back(std::move(cells));
  }
  return rows;
}

bool Save(const PtyTerminal& terminal, const std::string& path) {
  std::ofstream out(path);
  out << adq::pictures::RenderSvg(Picture(terminal));
  std::printf("%s\n", path.c_str());
  return static_cast<bool>(out);
}

bool Settle(PtyTerminal& terminal, const std::function<bool()>& shown) {
  if (!terminal.WaitFor(shown)) return false;
  while (terminal.Pump(std::chrono::milliseconds(100))) {
  }
  return true;
}

bool RowHas(const PtyTerminal& terminal, int row, const std::string& text) {
  return terminal.RowText(row).find(text) != std::string::npos;
}

// One run answering `yes` of the twenty criteria Yes; saves the screens
// `wanted` asks for.
bool Run(const std::string& adq, const std::string& directory, int yes, bool opening_and_criterion,
         const std::string& result_name) {
  PtyTerminal terminal(adq, {});
  if (!Settle(terminal, [&] { return RowHas(terminal, 25, "[Enter] to continue"); })) return false;
  if (opening_and_criterion && !Save(terminal, directory + "/credits.svg")) return false;
  terminal.Send("\r");
  if (!Settle(terminal, [&] { return RowHas(terminal, 24, "Press [Enter] to continue"); }))
    return false;
  if (opening_and_criterion && !Save(terminal, directory + "/introduction.svg")) return false;
  terminal.Send("\r");
  for (int number = 1; number <= 20; ++number) {
    char prefix[16];
    std::snprintf(prefix, sizeof prefix, "%5d.", number);
    if (!Settle(terminal, [&] { return RowHas(terminal, 7, prefix); })) return false;
    if (opening_and_criterion && number == 8 && !Save(terminal, directory + "/criterion.svg"))
      return false;
    if (opening_and_criterion && number == 8) {
      // The notice a terminal too small for the page gets instead.
      terminal.Resize(20, 60);
      if (!Settle(terminal, [&] { return terminal.ScreenText().find("80") != std::string::npos; }))
        return false;
      if (!Save(terminal, directory + "/small-terminal.svg")) return false;
      terminal.Resize(25, 80);
      if (!Settle(terminal, [&] { return RowHas(terminal, 7, prefix); })) return false;
    }
    terminal.Send(number <= yes ? "y" : "n");
  }
  if (!terminal.WaitForExit()) return false;
  return Save(terminal, directory + "/" + result_name);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: adq_pictures OUTPUT_DIRECTORY\n");
    return 2;
  }
  const std::string directory = argv[1];
  const bool ok = Run(ADQ_BINARY, directory, 12, true, "result-do.svg") &&
                  Run(ADQ_BINARY, directory, 4, false, "result-not.svg");
  if (!ok) std::fprintf(stderr, "adq_pictures: adq did not show the screens expected\n");
  return ok ? 0 : 1;
}
