// How the terminal is told colours and blanks, chosen from its name alone
// (TERM and COLORTERM): no terminfo, no files, no questions to the terminal.
#pragma once

#include <string_view>

#include "console/terminal/screen_renderer.h"

namespace adq {

// `term` and `colorterm` as the environment has them, empty when unset.
RendererSettings RendererSettingsFor(std::string_view term, std::string_view colorterm);

}  // namespace adq
