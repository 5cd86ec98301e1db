// adq: the questionnaire, on the console it is started in.
#include "console/platform_console.h"
#include "questionnaire/questionnaire.h"

int main() {
  const std::unique_ptr<adq::Console> console = adq::OpenPlatformConsole();
  adq::Questionnaire questionnaire(*console);
  questionnaire.Run();
}
