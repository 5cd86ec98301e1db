// adq in a web page: the questionnaire on the page's console.
#include "console/browser/browser_console.h"
#include "questionnaire/questionnaire.h"

int main() {
  adq::BrowserConsole console;
  adq::Questionnaire(console).Run();
}
