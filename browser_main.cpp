// adq in a web page: the questionnaire on the page's console. The other
// platforms start from main.cpp, which opens the console they run on; a page
// has only the one.
#include "console/browser/browser_console.h"
#include "questionnaire/questionnaire.h"
#include "questionnaire/screens/screens.h"

int main() {
  // The page's heading is the questionnaire's title.
  adq::BrowserConsole console(adq::TitleStrip());
  adq::Questionnaire(console).Run();
}
