// adq under a shell with job control: stopped from outside it gives the
// terminal back as it found it, and continued it takes it again and paints
// the page anew. Ctrl+Z itself is only a key, and an ignored one.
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

// The shell runs adq as a job of its own; should it stop, the shell says so,
// waits for a line and brings it back with fg.
AdqSession UnderJobControl() {
  return AdqSession("/bin/sh",
                    ThenAdq({"-m", "-c", "\"$@\" || { echo stopped; read line; fg; }", "sh"}));
}

TEST(AdqJobControl, StoppedTheTerminalIsCookedContinuedItIsRawAndRepainted) {
  AdqSession adq = UnderJobControl();
  PtyTerminal& terminal = adq.terminal();
  ASSERT_TRUE(adq.Answer(Opening("Y")));
  const termios raw = terminal.Termios();
  ASSERT_EQ(raw.c_lflag & (ICANON | ECHO | ISIG), 0u);
  const pid_t job = ChildOf(terminal.Pid());
  ASSERT_GT(job, 0);

  ASSERT_EQ(kill(job, SIGTSTP), 0);
  ASSERT_TRUE(terminal.WaitFor([&] {
    return terminal.ScreenText().find("stopped") != std::string::npos;
  })) << "waited for the shell to say the job stopped\n"
      << terminal.Dump();
  EXPECT_EQ(StateOf(job), 'T');
  EXPECT_EQ(TermiosDifferences(terminal.InitialTermios(), terminal.Termios()), "")
      << "cooked while stopped";
  EXPECT_TRUE(terminal.CursorState().visible);

  // The line ends the shell's read, and the echo scrolls the page: fg.
  ASSERT_TRUE(Typed(terminal, "go\r"));
  ASSERT_TRUE(adq.WaitForPage()) << "painted anew once continued";
  EXPECT_EQ(TermiosDifferences(raw, terminal.Termios()), "") << "raw again";
  EXPECT_FALSE(terminal.CursorState().visible);
  EXPECT_NE(StateOf(job), 'T');

  ASSERT_TRUE(adq.Answer("NY"));
  ASSERT_TRUE(Typed(terminal, kF10));
  EXPECT_EQ(terminal.WaitForExit(), ChildExit::Status(0)) << terminal.Dump();
  EXPECT_EQ(TermiosDifferences(terminal.InitialTermios(), terminal.Termios()), "");
}

TEST(AdqJobControl, CtrlZIsAnIgnoredKeyAndStopsNothing) {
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
