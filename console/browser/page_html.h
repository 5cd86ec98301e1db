// The page's first screen as HTML, written into index.html when the page is
// built, so that the browser paints the credits before any script has run
// (and shows them without scripts). It is the markup the page's script
// makes of the same cells (browser_library.js), which replaces it, unseen,
// when the program draws its first page.
#pragma once

#include <string>
#include <string_view>

#include "console/browser/page_reflow.h"
#include "console/page.h"

namespace adq {

struct PageHtml {
  std::string rows;          // the grid's 25 rows
  std::string reflow;        // the reflowed blocks
  std::string reflow_class;  // the reflowed page's colours
};

// `heading` is the page's own (spoken_words.h).
PageHtml PageAsHtml(const Page& page, std::string_view heading);

}  // namespace adq
