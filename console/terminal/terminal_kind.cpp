#include "console/terminal/terminal_kind.h"

#include <array>

namespace adq {
namespace {

// A TERM pattern: the name itself, or (ending in '*') every name starting
// with what comes before, or (ending in '#') that followed by a digit.
bool Matches(std::string_view term, std::string_view pattern) {
  const char last = pattern.back();
  if (last != '*' && last != '#') return term == pattern;
  pattern.remove_suffix(1);
  if (!term.starts_with(pattern)) return false;
  if (last == '*') return true;
  return term.size() > pattern.size() && term[pattern.size()] >= '0' && term[pattern.size()] <= '9';
}

template <std::size_t N>
bool MatchesAny(std::string_view term, const std::array<std::string_view, N>& patterns) {
  for (const std::string_view pattern : patterns) {
    if (Matches(term, pattern)) return true;
  }
  return false;
}

// The Linux console's palette is the PC's already; the others are consoles
// of 8 or 16 colours. vt100, vt220 and the like, but not vte-256color
// (GNOME's terminals, which take the 256 colours).
constexpr std::array<std::string_view, 5> kSixteenColorTerminals = {"linux*", "vt#", "ansi*",
                                                                    "cons*", "dumb"};

// GNU screen 4 passes COLORTERM on from the terminal it runs in, but shows
// no 24-bit colour itself.
constexpr std::array<std::string_view, 1> kNoDirectColor = {"screen*"};

// Terminals known to erase (ECH, EL) in the current background colour.
// GNU screen erases in the default colours unless told otherwise; unknown
// terminals get spaces.
constexpr std::array<std::string_view, 8> kErasingInBackground = {
    "xterm*", "rxvt*", "st*", "tmux*", "alacritty*", "foot*", "kitty*", "linux*"};

}  // namespace

RendererSettings RendererSettingsFor(std::string_view term, std::string_view colorterm) {
  RendererSettings settings;
  const bool direct_declared = colorterm == "truecolor" || colorterm == "24bit";
  if (direct_declared && !MatchesAny(term, kNoDirectColor)) {
    settings.colors = ColorForm::kDirect24;
  } else if (MatchesAny(term, kSixteenColorTerminals)) {
    settings.colors = ColorForm::kAnsi16;
  } else {
    settings.colors = ColorForm::kPalette256;
  }
  settings.erase = MatchesAny(term, kErasingInBackground) ? EraseMode::kErase : EraseMode::kSpaces;
  return settings;
}

}  // namespace adq
