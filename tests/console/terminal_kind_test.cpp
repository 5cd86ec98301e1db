// Colour form and erasing, as TERM and COLORTERM name the terminal.
#include "console/terminal/terminal_kind.h"

#include <gtest/gtest.h>

namespace adq {
namespace {

struct Named {
  const char* term;
  const char* colorterm;
  ColorForm colors;
  EraseMode erase;
};

TEST(RendererSettingsFor, ChoosesByTheTerminalsNameAlone) {
  constexpr ColorForm k16 = ColorForm::kAnsi16, k256 = ColorForm::kPalette256,
                      k24 = ColorForm::kDirect24;
  constexpr EraseMode kErase = EraseMode::kErase, kSpaces = EraseMode::kSpaces;
  const Named table[] = {
      {"xterm-256color", "", k256, kErase},
      {"xterm-256color", "truecolor", k24, kErase},
      {"xterm-256color", "24bit", k24, kErase},
      {"xterm-256color", "yes", k256, kErase},  // only the two names declare it
      {"xterm", "", k256, kErase},
      {"xterm-kitty", "truecolor", k24, kErase},
      {"rxvt-unicode-256color", "", k256, kErase},
      {"st-256color", "", k256, kErase},
      {"tmux-256color", "truecolor", k24, kErase},
      {"alacritty", "truecolor", k24, kErase},
      {"foot", "truecolor", k24, kErase},
      // GNU screen passes COLORTERM on but shows no 24-bit colour, and
      // erases in the default colours.
      {"screen", "truecolor", k256, kSpaces},
      {"screen.xterm-256color", "truecolor", k256, kSpaces},
      {"screen-256color", "", k256, kSpaces},
      // The Linux console's palette is the PC's; it erases in the background.
      {"linux", "", k16, kErase},
      {"vt100", "", k16, kSpaces},
      {"vt220", "", k16, kSpaces},
      {"ansi", "", k16, kSpaces},
      {"cons25", "", k16, kSpaces},
      {"dumb", "", k16, kSpaces},
      // GNOME's terminals are no VT100.
      {"vte-256color", "", k256, kSpaces},
      {"mlterm", "", k256, kSpaces},
      {"konsole-256color", "truecolor", k24, kSpaces},
      {"", "", k256, kSpaces},
  };
  for (const Named& named : table) {
    const RendererSettings settings = RendererSettingsFor(named.term, named.colorterm);
    EXPECT_EQ(settings.colors, named.colors)
        << "TERM=" << named.term << " COLORTERM=" << named.colorterm;
    EXPECT_EQ(settings.erase, named.erase)
        << "TERM=" << named.term << " COLORTERM=" << named.colorterm;
  }
}

}  // namespace
}  // namespace adq
