// adq in a terminal other than libvterm: a tmux pane, read back with
// capture-pane. Skipped where tmux is not installed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "adq_session.h"
#include "questionnaire/screens/screens.h"
#include "questionnaire/screens/wording.h"

extern char** environ;

namespace adq::e2e {
namespace {

struct CommandResult {
  int status = -1;
  std::string output;
};

// Runs `arguments` (searched in PATH) outside any tmux it may be started in,
// with standard output captured.
CommandResult Run(const std::vector<std::string>& arguments) {
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    if (std::string_view(*entry).rfind("TMUX=", 0) != 0) environment.emplace_back(*entry);
  }
  std::vector<char*> argv, envp;
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (const std::string& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);

  int out[2];
  CommandResult result;
  if (pipe(out) != 0) return result;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addclose(&actions, out[1]);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  if (spawned == 0) {
    char buffer[4096];
    ssize_t n;
    while ((n = read(out[0], buffer, sizeof buffer)) > 0)
      result.output.append(buffer, static_cast<std::size_t>(n));
    int status = 0;
    waitpid(pid, &status, 0);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  close(out[0]);
  return result;
}

bool HaveTmux() { return Run({"tmux", "-V"}).status == 0; }

class TmuxServer {
 public:
  TmuxServer() : socket_("adq-e2e-" + std::to_string(getpid())) {}
  ~TmuxServer() { Tmux({"kill-server"}); }
  CommandResult Tmux(std::vector<std::string> arguments) const {
    arguments.insert(arguments.begin(), {"tmux", "-u", "-L", socket_, "-f", "/dev/null"});
    return Run(arguments);
  }
  std::vector<std::string> Pane() const {
    const std::string text = Tmux({"capture-pane", "-p", "-t", "adq"}).output;
    std::vector<std::string> rows;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
      rows.push_back(text.substr(start, end - start));
    }
    return rows;
  }
  // Polls the pane until `condition` holds on its rows, up to 10 s.
  template <typename Condition>
  bool WaitForPane(Condition condition) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      const std::vector<std::string> rows = Pane();
      if (rows.size() >= 25 && condition(rows)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }

 private:
  std::string socket_;
};

bool Contains(const std::string& row, std::string_view text) {
  return row.find(text) != std::string::npos;
}

TEST(AdqInTmux, DrawsTheFrameAndTitles) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  TmuxServer tmux;
  ASSERT_EQ(tmux.Tmux(ThenAdq({"new-session", "-d", "-s", "adq", "-x", "80", "-y", "25"})).status,
            0);

  // Credits: the frame's corners and the title's two rows.
  const auto credits = [](const std::vector<std::string>& rows) {
    return rows[0].rfind("\u2554\u2550", 0) == 0 && Contains(rows[0], "\u2550\u2557") &&
           rows[24].rfind("\u255a", 0) == 0 && Contains(rows[2], wording::kTitleFirstHalf) &&
           Contains(rows[3], wording::kTitleSecondHalf) &&
           Contains(rows[24], "[F10] to Abort, [Enter] to continue");
  };
  EXPECT_TRUE(tmux.WaitForPane(credits)) << tmux.Tmux({"capture-pane", "-p", "-t", "adq"}).output;

  // The first criterion: the title strip in the top border.
  ASSERT_EQ(tmux.Tmux({"send-keys", "-t", "adq", "Enter"}).status, 0);
  ASSERT_EQ(tmux.Tmux({"send-keys", "-t", "adq", "Enter"}).status, 0);
  const auto criterion = [](const std::vector<std::string>& rows) {
    return rows[0].rfind("\u2554\u2550\u2550\u2550" + std::string(TitleStrip()) + "\u2550", 0) ==
               0 &&
           Contains(rows[6], wording::kCriterion1[0]) &&
           Contains(rows[19], "[Y]es, this is me! or [N]o, this is not me.");
  };
  EXPECT_TRUE(tmux.WaitForPane(criterion)) << tmux.Tmux({"capture-pane", "-p", "-t", "adq"}).output;

  ASSERT_EQ(tmux.Tmux({"send-keys", "-t", "adq", "F10"}).status, 0);
}

}  // namespace
}  // namespace adq::e2e
