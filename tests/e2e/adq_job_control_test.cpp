// adq under a shell with job control: stopped from outside it gives the
// terminal back as it found it (as far as it can: SIGSTOP stops it
// unawares), and continued it takes it again, whatever the shell did with
// it meanwhile, and paints the page anew. Ctrl+Z itself is only a key, and
// an ignored one.
#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/types.h>

#include <cstdio>
#include <sstream>
#include <string>

#include "adq_session.h"

namespace adq::e2e {
namespace {

// The fields of /proc/<pid>/stat after the command's name: the state, then
// the parent's pid.
// Read with stdio: a process of another test may end between the open and
// the read, which is an error stdio reports and a filebuf throws.
bool ReadStat(pid_t pid, char& state, pid_t& parent) {
  std::FILE* file = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r");
  if (file == nullptr) return false;
  char buffer[512];
  const std::size_t length = std::fread(buffer, 1, sizeof buffer - 1, file);
  std::fclose(file);
  const std::string stat(buffer, length);
  const std::size_t name_end = stat.rfind(')');
  if (name_end == std::string::npos) return false;
  std::istringstream fields(stat.substr(name_end + 1));
  return static_cast<bool>(fields >> state >> parent);
}

char StateOf(pid_t pid) {
  char state = '?';
  pid_t parent = 0;
  return ReadStat(pid, state, parent) ? state : '?';
}

// The shell's child, the job it runs; 0 if there is none.
pid_t ChildOf(pid_t shell) {
  pid_t found = 0;
  if (DIR* proc = opendir("/proc")) {
    while (const dirent* entry = readdir(proc)) {
      const pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
      char state = '?';
      pid_t parent = 0;
      if (pid > 0 && ReadStat(pid, state, parent) && parent == shell) found = pid;
    }
    closedir(proc);
  }
  return found;
}

// The shell runs adq as a job of its own; each time it stops, the shell
// shows the cursor and turns autowrap on, as a shell's prompt may, says so,
// waits for a line and brings it back with fg.
AdqSession UnderJobControl() {
  return AdqSession("/bin/sh",
                    ThenAdq({"-m", "-c",
                             "\"$@\"; while [ $? -gt 128 ]; do printf '\\033[?25h\\033[?7h\\r\\n'; "
                             "echo stopped; read line; fg; done",
                             "sh"}));
}

constexpr int kAutowrapMode = 7;

struct Stop {
  const char* name;
  int signal;
  // SIGTSTP comes to adq, which gives the terminal back before it stops;
  // SIGSTOP stops it where it stands.
  bool gives_back;
  friend void PrintTo(const Stop& value, std::ostream* out) { *out << value.name; }
};

class AdqJobControl : public ::testing::TestWithParam<Stop> {};

// Twice, as each stop must find adq as the first did.
TEST_P(AdqJobControl, EachStopGivesTheTerminalAsItCanEachContinueTakesItAgain) {
  const Stop& stop = GetParam();
  AdqSession adq = UnderJobControl();
  PtyTerminal& terminal = adq.terminal();
  ASSERT_TRUE(adq.Answer(Opening("Y")));
  const termios raw = terminal.Termios();
  ASSERT_EQ(raw.c_lflag & (ICANON | ECHO | ISIG), 0u);
  const pid_t job = ChildOf(terminal.Pid());
  ASSERT_GT(job, 0);

  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE("stop " + std::to_string(round));
    ASSERT_EQ(kill(job, stop.signal), 0);
    ASSERT_TRUE(terminal.WaitFor([&] {
      return terminal.ScreenText().find("stopped") != std::string::npos;
    })) << "waited for the shell to say the job stopped\n"
        << terminal.Dump();
    EXPECT_EQ(StateOf(job), 'T');
    if (stop.gives_back) {
      EXPECT_EQ(TermiosDifferences(terminal.InitialTermios(), terminal.Termios()), "")
          << "cooked while stopped";
    }
    EXPECT_TRUE(terminal.CursorState().visible);

    // The line ends the shell's read (in raw mode too, where Enter is no
    // line's end), and any echo scrolls the page: fg.
    ASSERT_TRUE(Typed(terminal, "go\n"));
    ASSERT_TRUE(adq.WaitForPage()) << "painted anew once continued";
    EXPECT_EQ(TermiosDifferences(raw, terminal.Termios()), "") << "raw again";
    EXPECT_FALSE(terminal.CursorState().visible);
    EXPECT_EQ(terminal.DecMode(kAutowrapMode), false) << "autowrap left on";
    EXPECT_NE(StateOf(job), 'T');
  }

  ASSERT_TRUE(adq.Answer("NY"));
  ASSERT_TRUE(Typed(terminal, kF10));
  EXPECT_EQ(terminal.WaitForExit(), ChildExit::Status(0)) << terminal.Dump();
  EXPECT_EQ(TermiosDifferences(terminal.InitialTermios(), terminal.Termios()), "");
}

INSTANTIATE_TEST_SUITE_P(Stops, AdqJobControl,
                         ::testing::Values(Stop{"Sigtstp", SIGTSTP, true},
                                           Stop{"Sigstop", SIGSTOP, false}),
                         [](const ::testing::TestParamInfo<Stop>& info) {
                           return std::string(info.param.name);
                         });

TEST(AdqJobControlCtrlZ, IsAnIgnoredKeyAndStopsNothing) {
  AdqSession adq = UnderJobControl();
  PtyTerminal& terminal = adq.terminal();
  ASSERT_TRUE(adq.Answer(Opening("Y")));
  const pid_t job = ChildOf(terminal.Pid());
  ASSERT_GT(job, 0);
  // Were the terminal's signal keys on, this would stop the job and the
  // answers after it would go to the shell.
  ASSERT_TRUE(
      adq.Answer("\x1a"
                 "N\x1a\x1aY"));
  EXPECT_NE(StateOf(job), 'T');
  EXPECT_EQ(terminal.ScreenText().find("stopped"), std::string::npos) << terminal.Dump();
  ASSERT_TRUE(Typed(terminal, kF10));
  EXPECT_EQ(terminal.WaitForExit(), ChildExit::Status(0)) << terminal.Dump();
}

}  // namespace
}  // namespace adq::e2e
