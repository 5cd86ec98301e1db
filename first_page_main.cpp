// A build tool, run by node when the page is built: prints the
// questionnaire's first page as the HTML of page_html.h, for index.html.
// Its console shows nothing and, when the program first waits for a key,
// writes the page it holds and stops.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "console/browser/page_html.h"
#include "console/console_core.h"
#include "questionnaire/questionnaire.h"
#include "questionnaire/screens/screens.h"

namespace {

class FirstPageConsole : public adq::ConsoleCore {
 private:
  void ReadWaitingKeys(std::vector<adq::Key>&, std::size_t) override {}
  void ShowPage() override {}
  [[noreturn]] void WaitForInput() override { Print(); }
  [[noreturn]] void End() override { Print(); }

  // The three parts, one to a line, as first_page.cmake reads them.
  [[noreturn]] void Print() {
    const adq::PageHtml html = adq::PageAsHtml(CurrentPage(), adq::TitleStrip());
    std::fputs((html.reflow_class + "\n" + html.rows + "\n" + html.reflow + "\n").c_str(), stdout);
    std::exit(0);
  }
};

}  // namespace

int main() {
  FirstPageConsole console;
  adq::Questionnaire(console).Run();
}
