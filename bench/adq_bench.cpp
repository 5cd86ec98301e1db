// Measures the real adq in an 80x25 pseudo-terminal (TERM=xterm-256color,
// no COLORTERM, unless said otherwise), beside baselines run the same way,
// and prints the figures as Markdown tables. The models are in README.md.
//
//   bytes      written per screen, beside the same screens drawn through
//              ncurses (ncurses_peer, both its ways, checked to show the same
//              cells), and beside the true lower bound (lower_bound.h), its
//              bytes replayed through libvterm; under xterm-256color and
//              under TERM=screen, where blanks can't be erased in colour
//   writes     write(2) calls to the terminal per screen, whatever the
//              descriptor, counted under strace, adq's and ncurses'
//   calls      every system call per screen under strace, and the most one
//              criterion key costs
//   instructions  per criterion key, the whole process, under callgrind
//              (instructions.h): a figure to compare builds by, no target
//   latency    key written to the next screen fully painted, beside a raw
//              echo and a replay of adq's bytes, taking turns key by key
//              after a pause (lockstep.h)
//   start-up   start to the first full page, beside a program that writes
//              the same bytes; the same for the static adq named by
//              ADQ_STATIC_BINARY (tools/build-static), beside that program
//              linked statically too
//   idle CPU   used while waiting 2 s on a criterion; peak resident memory
//   paste      16 MB of an ignored key pasted on a criterion: the processor
//              time to read it, peak resident memory, and an F10 sent right
//              after it to the program's end
//
// The exit status is 1 when an exact target (bytes, writes, system calls)
// is missed; the latency is reported beside its target.
#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/instructions.h"
#include "bench/lockstep.h"
#include "bench/lower_bound.h"
#include "testing/pty_terminal.h"

namespace {

using adq::pty::PtyTerminal;
using adq::pty::ScreenSnapshot;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr int kRuns = 10;  // 22 transitions each

// The adq measured: this build's, or another named by ADQ_BENCH_BINARY (to
// set two builds side by side).
std::string AdqBinary() {
  const char* chosen = std::getenv("ADQ_BENCH_BINARY");
  return chosen != nullptr && *chosen != '\0' ? chosen : ADQ_BINARY;
}
const std::string kEnter = "\r";

// The 22 keys of one run: 12 Yes among the twenty criteria.
std::vector<std::string> RunKeys() {
  std::vector<std::string> keys = {kEnter, kEnter};
  for (int i = 0; i < 20; ++i) keys.push_back(i % 5 < 3 ? "y" : "n");
  return keys;
}

std::string StepName(std::size_t step) {
  if (step == 0) return "credits (first page)";
  if (step == 1) return "introduction";
  if (step == 2) return "criterion 1";
  if (step < 22) return "criterion " + std::to_string(step - 1);
  return "result";
}

// Waits until `terminal` has received `bytes` in all, then a moment more
// in which nothing else arrives.
bool WaitForBytes(PtyTerminal& terminal, std::size_t bytes) {
  return terminal.WaitFor([&] { return terminal.BytesReceived() >= bytes; });
}
void WaitForQuiet(PtyTerminal& terminal) {
  while (terminal.Pump(milliseconds(100))) {
  }
}

// The first cells where `b` looks other than `a`; empty when they look alike.
std::string LookDifferences(const ScreenSnapshot& a, const ScreenSnapshot& b) {
  if (a.rows != b.rows || a.columns != b.columns) return "another size\n";
  std::ostringstream out;
  int differing = 0;
  for (int row = 1; row <= a.rows; ++row) {
    for (int column = 1; column <= a.columns; ++column) {
      if (adq::bench::LooksAlike(a.At(row, column), b.At(row, column)) || differing++ >= 10)
        continue;
      out << "row " << row << ", column " << column << ": " << a.At(row, column) << " vs "
          << b.At(row, column) << "\n";
    }
  }
  return out.str();
}

adq::pty::PtyOptions Named(const std::string& term) {
  adq::pty::PtyOptions options;
  options.term = term;
  return options;
}

bool WaitForFirstPage(PtyTerminal& terminal) {
  return terminal.WaitFor(
      [&] { return terminal.TextAt(25, 23, 37) == " [F10] to Abort, [Enter] to continue "; });
}

struct Recording {
  std::vector<std::size_t> bytes_after;  // total received once each screen is painted
  std::vector<ScreenSnapshot> screens;
  std::string first_page;  // the bytes of the first page
  std::string log;         // every byte of the run
};

struct Target {
  std::string what;
  std::string figure;
  bool met;
};

std::size_t BytesOf(const Recording& recording, std::size_t step) {
  return recording.bytes_after[step] - (step ? recording.bytes_after[step - 1] : 0);
}

// One run, waiting for each screen to settle: what each screen costs.
Recording Record(const std::string& program, const std::vector<std::string>& arguments,
                 const std::string& term) {
  Recording r;
  PtyTerminal terminal(program, arguments, Named(term));
  WaitForFirstPage(terminal);
  WaitForQuiet(terminal);
  r.bytes_after.push_back(terminal.BytesReceived());
  r.screens.push_back(terminal.Snapshot());
  r.first_page = terminal.ByteLog();
  for (const std::string& key : RunKeys()) {
    terminal.Send(key);
    WaitForQuiet(terminal);
    r.bytes_after.push_back(terminal.BytesReceived());
    r.screens.push_back(terminal.Snapshot());
  }
  terminal.WaitForExit();
  r.log = terminal.ByteLog();
  return r;
}

// What strace saw from one key read to the next: the cost of the screen
// that key brought (the first, of the start and the first page).
struct ScreenCalls {
  int terminal_writes = 0;  // write(2) calls to the terminal, on any descriptor
  int calls = 0;            // system calls of any kind, the key's read included
  std::map<std::string, int> by_name;
};

// "poll 2, read 1, write 1"
std::string CallNames(const ScreenCalls& screen) {
  std::string names;
  for (const auto& [name, count] : screen.by_name) {
    names += (names.empty() ? "" : ", ") + name + " " + std::to_string(count);
  }
  return names;
}

// One run under strace, keys typed only once the screen before has settled,
// so that each key finds the program waiting. strace -y names each
// descriptor's file, so a write to the terminal is known whichever
// descriptor it goes through.
std::vector<ScreenCalls> CallsPerScreen(const std::string& program, const std::string& term) {
  const std::string trace = "/tmp/adq-bench-trace-" + std::to_string(getpid());
  {
    PtyTerminal terminal("/usr/bin/strace", {"-o", trace, "-y", "-qq", program}, Named(term));
    if (!WaitForFirstPage(terminal)) return {};
    for (const std::string& key : RunKeys()) {
      WaitForQuiet(terminal);
      terminal.Send(key);
    }
    terminal.WaitForExit();
  }
  std::vector<ScreenCalls> screens(1);
  std::ifstream in(trace);
  for (std::string line; std::getline(in, line);) {
    const std::size_t open = line.find('(');
    if (open == std::string::npos || line.rfind("---", 0) == 0)
      continue;  // a signal delivered, not a call
    const std::string name = line.substr(0, open);
    const std::size_t result = line.rfind(" = ");
    const long returned = result == std::string::npos ? -1 : std::atol(line.c_str() + result + 3);
    const std::size_t fd_name = line.find('<', open);
    const bool on_terminal =
        fd_name != std::string::npos && line.compare(fd_name, 10, "</dev/pts/") == 0;
    // A key read, through whichever descriptor, ends one screen's calls and
    // starts the next's.
    if (name == "read" && on_terminal && returned > 0) screens.emplace_back();
    ScreenCalls& screen = screens.back();
    ++screen.calls;
    ++screen.by_name[name];
    if ((name == "write" || name == "writev") && on_terminal) ++screen.terminal_writes;
  }
  std::remove(trace.c_str());
  return screens;
}

double Percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  const std::size_t index =
      std::min(values.size() - 1, static_cast<std::size_t>(p * static_cast<double>(values.size())));
  return values[index];
}

double Microseconds(Clock::duration d) {
  return std::chrono::duration<double, std::micro>(d).count();
}

constexpr int kLatencyRuns = 3;

// One run's paired ratios, key by key: adq's time over the echo's, and the
// replay's over the echo's; negative once something didn't come.
struct LatencyRun {
  std::vector<double> adq_over_echo, replay_over_echo;
};

// adq, the raw echo and the replay of adq's bytes, each in a terminal of its
// own, take turns key by key, each key after `pause` of quiet, so that the
// machine's load and the caches' state fall on all three alike.
LatencyRun MeasureLatencyRun(const std::string& adq, const std::string& chunks_file,
                             const Recording& recording, milliseconds pause) {
  LatencyRun run;
  adq::bench::Lockstep program(adq, {}), echo(ECHO_BASELINE, {}),
      replay(REPLAY_ECHO, {chunks_file});
  if (!program.Read(recording.bytes_after[0]) || !replay.Read(recording.bytes_after[0])) return run;
  std::this_thread::sleep_for(milliseconds(100));  // the echo in raw mode
  const std::vector<std::string> keys = RunKeys();
  for (std::size_t step = 0; step + 1 < keys.size(); ++step) {  // the last key ends the programs
    const std::size_t bytes = BytesOf(recording, step + 1);
    std::this_thread::sleep_for(pause);
    const double adq_time = program.Key(keys[step], bytes);
    std::this_thread::sleep_for(pause);
    const double echo_time = echo.Key("x", 1);
    std::this_thread::sleep_for(pause);
    const double replay_time = replay.Key(keys[step], bytes);
    if (adq_time < 0 || echo_time < 0 || replay_time < 0) return {};
    run.adq_over_echo.push_back(adq_time / echo_time);
    run.replay_over_echo.push_back(replay_time / echo_time);
  }
  return run;
}

// The median key-to-paint ratio to the echo of each of kLatencyRuns runs,
// with `pause` before each key; and their median.
struct LatencyFigures {
  std::vector<double> adq, replay;
  double adq_median = -1, replay_median = -1;
};

LatencyFigures MeasureLatency(const std::string& adq, const Recording& recording,
                              milliseconds pause) {
  const std::string chunks_file = "/tmp/adq-bench-chunks-" + std::to_string(getpid());
  {
    std::ofstream out(chunks_file, std::ios::binary);
    std::size_t from = 0;
    for (std::size_t to : recording.bytes_after) {
      const auto length = static_cast<std::uint32_t>(to - from);
      out.write(reinterpret_cast<const char*>(&length), 4);
      out.write(recording.log.data() + from, length);
      from = to;
    }
  }
  LatencyFigures figures;
  for (int i = 0; i < kLatencyRuns; ++i) {
    const LatencyRun run = MeasureLatencyRun(adq, chunks_file, recording, pause);
    if (run.adq_over_echo.empty()) break;
    figures.adq.push_back(Percentile(run.adq_over_echo, 0.5));
    figures.replay.push_back(Percentile(run.replay_over_echo, 0.5));
  }
  std::remove(chunks_file.c_str());
  if (figures.adq.size() == kLatencyRuns) {
    figures.adq_median = Percentile(figures.adq, 0.5);
    figures.replay_median = Percentile(figures.replay, 0.5);
  }
  return figures;
}

std::string Joined(const std::vector<double>& values) {
  std::string joined;
  for (const double value : values)
    joined += (joined.empty() ? "" : ", ") + std::to_string(value).substr(0, 4);
  return joined;
}

constexpr double kMostKeyToPaintOverEcho = 1.15;

void PrintLatency(const std::string& adq, const Recording& recording,
                  std::vector<Target>& targets) {
  std::printf("## Key to screen painted, beside a raw echo (%d runs of %zu keys)\n\n", kLatencyRuns,
              RunKeys().size() - 1);
  std::printf(
      "Timed from just before the key's write to the read that completes the screen's known bytes, "
      "nothing else in between. adq, the echo (one byte back per key) and the replay (adq's bytes "
      "for the key in one write) take turns key by key, each key after a pause; each run's figure "
      "is the median of the ratios paired key by key.\n\n| pause before each key | adq / echo, "
      "each run | median | replay / echo, each run | median |\n|---|---|---:|---|---:|\n");
  for (const milliseconds pause : {milliseconds(1), milliseconds(10)}) {
    const LatencyFigures figures = MeasureLatency(adq, recording, pause);
    std::printf("| %lld ms | %s | %.2f | %s | %.2f |\n", static_cast<long long>(pause.count()),
                Joined(figures.adq).c_str(), figures.adq_median, Joined(figures.replay).c_str(),
                figures.replay_median);
    if (pause == milliseconds(1)) {
      char figure[64];
      std::snprintf(figure, sizeof figure, "%.2fx", figures.adq_median);
      targets.push_back({"key to paint at most 1.15x the echo (1 ms pause, median of 3 runs)",
                         figure,
                         figures.adq_median > 0 && figures.adq_median <= kMostKeyToPaintOverEcho});
    }
  }
  std::printf("\n");
}

// A figure for the reader, not a target: how much work a key costs, to
// set beside another build's. No user or terminal sees it; the latency
// beside the echo is what they feel.
void PrintInstructions(const std::string& adq, const Recording& recording) {
  const std::vector<long> counts =
      adq::bench::InstructionsPerKey(adq, RunKeys(), recording.bytes_after);
  std::vector<double> criteria;
  for (std::size_t key = 3; key <= 21 && key <= counts.size(); ++key)
    criteria.push_back(static_cast<double>(counts[key - 1]));
  std::printf(
      "## Instructions per criterion key (callgrind)\n\nThe whole process, from one answer taken "
      "to the next (the screen drawn and written, the wait, the key's read), over the run's %zu "
      "criterion keys.\n\n",
      criteria.size());
  if (criteria.size() != 19) {
    std::printf("valgrind could not count them.\n\n");
    return;
  }
  std::printf("| least | median | most |\n|---:|---:|---:|\n| %.0f | %.0f | %.0f |\n\n",
              Percentile(criteria, 0), Percentile(criteria, 0.5), Percentile(criteria, 1));
}

// Start to the first page's last byte.
double StartUpOnce(const std::string& path, const std::vector<std::string>& arguments,
                   std::size_t bytes) {
  const auto start = Clock::now();
  PtyTerminal terminal(path, arguments);
  WaitForBytes(terminal, bytes);
  const double time = Microseconds(Clock::now() - start);
  terminal.Kill(SIGKILL);
  return time;
}

struct StartUps {
  double program, baseline;  // medians
};

// Medians of 20 starts of each, taken in turns so that the shared machine's
// load falls on both alike.
StartUps StartUpBeside(const std::string& program, const std::string& baseline,
                       const std::string& page_file, const std::string& page) {
  std::vector<double> program_times, baseline_times;
  for (int i = 0; i < 20; ++i) {
    program_times.push_back(StartUpOnce(program, {}, page.size()));
    baseline_times.push_back(StartUpOnce(baseline, {page_file}, page.size()));
  }
  return {Percentile(program_times, 0.5), Percentile(baseline_times, 0.5)};
}

long CpuNanoseconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/schedstat");
  long on_cpu = -1;
  in >> on_cpu;
  return on_cpu;
}

long PeakRssKilobytes(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

constexpr std::size_t kPasteBytes = 16 << 20;
constexpr int kPasteRuns = 6;  // half for the memory, half for the F10
const std::string kF10 = "\x1b[21~";
constexpr milliseconds kPasteTimeout{120000};

struct PasteFigures {
  long peak_rss_kb = -1;      // the most over the runs
  std::vector<double> cpu_s;  // to read all of it
  std::vector<double> f10_to_exit_us;
};

// adq on criterion 1, the paste typed into it.
PasteFigures Paste(const std::string& adq, const Recording& recording) {
  PasteFigures figures;
  const std::string paste(kPasteBytes, 'x');
  for (int run = 0; run < kPasteRuns; ++run) {
    PtyTerminal terminal(adq, {});
    WaitForBytes(terminal, recording.bytes_after[0]);
    terminal.Send(kEnter);
    terminal.Send(kEnter);
    WaitForBytes(terminal, recording.bytes_after[2]);
    if (run % 2 == 0) {
      // The processor time and the peak once all of it has been read,
      // before anything ends it.
      const long cpu_before = CpuNanoseconds(terminal.Pid());
      terminal.Send(paste, kPasteTimeout);
      terminal.WaitForInputRead(kPasteTimeout);
      figures.cpu_s.push_back(static_cast<double>(CpuNanoseconds(terminal.Pid()) - cpu_before) /
                              1e9);
      figures.peak_rss_kb = std::max(figures.peak_rss_kb, PeakRssKilobytes(terminal.Pid()));
      terminal.Send(kF10);
    } else {
      // F10 right behind the paste: timed from its last byte going into the
      // terminal, with the paste's tail still unread in front of it.
      terminal.Send(paste + kF10, kPasteTimeout);
      const auto sent = Clock::now();
      terminal.WaitForExit(kPasteTimeout);
      figures.f10_to_exit_us.push_back(Microseconds(Clock::now() - sent));
    }
    terminal.WaitForExit(kPasteTimeout);
  }
  return figures;
}

// A terminal the bytes are weighed on, beside ncurses drawing the same
// screens, and the exact targets there.
struct BytesCase {
  const char* term;       // adq's TERM
  const char* peer_term;  // ncurses' TERM
  const char* peer_note;  // why ncurses has that one
  bool erases_in_color;   // in the lower bound's model
  double most_of_bound;   // the whole run at most this times the lower bound
};

constexpr BytesCase kBytesCases[] = {
    {"xterm-256color", "xterm-256color", "the same", true, 1.06},
    // adq writes blanks there as spaces, GNU screen erasing in its default
    // colours unless told otherwise. Plain screen's entry has 8 colours, in
    // which ncurses can't draw the page; its 256-colour entry without bce
    // erases as GNU screen does.
    {"screen", "screen-256color",
     "GNU screen's 256-colour entry, which erases in the default colours", false, 1.03},
};

constexpr int kMostCallsPerCriterionKey = 4;

// The screens that a criterion key brings: criteria 2 to 20.
bool ComesFromACriterionKey(std::size_t step) { return step >= 3 && step <= 21; }

std::string Count(const std::vector<ScreenCalls>& screens, std::size_t step,
                  int ScreenCalls::*field) {
  return step < screens.size() ? std::to_string(screens[step].*field) : std::string("n/a");
}

// What one terminal's table comes to, for its targets.
struct Totals {
  std::size_t adq_bytes = 0;
  std::size_t peer_bytes = 0;
  long bound_bytes = 0;
  long worst_excess = -1000000;  // adq's bytes less ncurses', on the screen where that is most
  bool bounds_replayed = true;   // each bound's bytes show its screen
  bool one_write_each = false;
  int most_calls = 0;  // for one criterion key
  std::size_t most_calls_step = 0;
};

// The lower bound of each screen, from the terminal as adq's bytes before
// it left it, checked by replaying the bound's bytes there.
std::vector<adq::bench::Bound> Bounds(const Recording& recording, bool erases_in_color,
                                      bool& replayed) {
  std::vector<adq::bench::Bound> bounds;
  adq::bench::Replay shown;
  for (std::size_t step = 0; step < recording.screens.size(); ++step) {
    const std::size_t from = step ? recording.bytes_after[step - 1] : 0;
    bounds.push_back(adq::bench::LowerBound(shown.Snapshot(), shown.State(),
                                            recording.screens[step], erases_in_color));
    adq::bench::Replay check;
    check.Feed(recording.log.substr(0, from) + bounds.back().sent);
    if (const std::string differences = LookDifferences(recording.screens[step], check.Snapshot());
        !differences.empty()) {
      std::fprintf(stderr, "the lower bound's bytes for the %s show another screen:\n%s",
                   StepName(step).c_str(), differences.c_str());
      replayed = false;
    }
    shown.Feed(recording.log.substr(from, recording.bytes_after[step] - from));
  }
  return bounds;
}

Totals PrintScreens(const BytesCase& terminal, const Recording& recording, const Recording& peer,
                    const std::vector<ScreenCalls>& calls,
                    const std::vector<ScreenCalls>& peer_calls) {
  std::printf(
      "| screen | adq bytes | ncurses bytes | adq - ncurses | lower bound | adq / bound | adq "
      "writes | ncurses writes | adq system calls "
      "|\n|---|---:|---:|---:|---:|---:|---:|---:|---:|\n");
  Totals totals;
  totals.one_write_each = calls.size() == recording.screens.size();
  const std::vector<adq::bench::Bound> bounds =
      Bounds(recording, terminal.erases_in_color, totals.bounds_replayed);
  for (std::size_t step = 0; step < recording.screens.size(); ++step) {
    const std::size_t bytes = BytesOf(recording, step), peer_bytes = BytesOf(peer, step);
    const long excess = static_cast<long>(bytes) - static_cast<long>(peer_bytes),
               bound = bounds[step].bytes;
    totals.adq_bytes += bytes;
    totals.peer_bytes += peer_bytes;
    totals.bound_bytes += bound;
    totals.worst_excess = std::max(totals.worst_excess, excess);
    totals.one_write_each = totals.one_write_each && calls[step].terminal_writes == 1;
    if (ComesFromACriterionKey(step) && step < calls.size() &&
        calls[step].calls > totals.most_calls) {
      totals.most_calls = calls[step].calls;
      totals.most_calls_step = step;
    }
    std::printf("| %s | %zu | %zu | %+ld | %ld | %.3f | %s | %s | %s |\n", StepName(step).c_str(),
                bytes, peer_bytes, excess, bound,
                bound ? static_cast<double>(bytes) / static_cast<double>(bound) : 0,
                Count(calls, step, &ScreenCalls::terminal_writes).c_str(),
                Count(peer_calls, step, &ScreenCalls::terminal_writes).c_str(),
                Count(calls, step, &ScreenCalls::calls).c_str());
  }
  std::printf("| whole run | %zu | %zu | %+ld | %ld | %.3f | | | |\n\n", totals.adq_bytes,
              totals.peer_bytes,
              static_cast<long>(totals.adq_bytes) - static_cast<long>(totals.peer_bytes),
              totals.bound_bytes,
              static_cast<double>(totals.adq_bytes) / static_cast<double>(totals.bound_bytes));
  return totals;
}

void AppendTargets(const BytesCase& terminal, const Totals& totals,
                   const std::vector<ScreenCalls>& calls, std::vector<Target>& targets) {
  const std::string under = std::string(", TERM=") + terminal.term;
  const double bound_ratio =
      static_cast<double>(totals.adq_bytes) / static_cast<double>(totals.bound_bytes);
  char what[80], figure[160];
  std::snprintf(what, sizeof what, "whole run at most %.2fx the lower bound",
                terminal.most_of_bound);
  std::snprintf(figure, sizeof figure, "%zu against %ld: %.3fx", totals.adq_bytes,
                totals.bound_bytes, bound_ratio);
  targets.push_back({what + under, figure, bound_ratio <= terminal.most_of_bound});
  targets.push_back({"each lower bound's bytes replayed show its screen" + under,
                     totals.bounds_replayed ? "every screen" : "not all", totals.bounds_replayed});
  targets.push_back({"no screen more bytes than ncurses" + under,
                     "worst " + std::to_string(totals.worst_excess), totals.worst_excess <= 0});
  targets.push_back({"one write per screen" + under,
                     totals.one_write_each ? "1 on every screen" : "more on some",
                     totals.one_write_each});
  const std::string most_calls = totals.most_calls == 0
                                     ? "not counted"
                                     : std::to_string(totals.most_calls) + " at most (" +
                                           CallNames(calls[totals.most_calls_step]) + ")";
  targets.push_back({"at most " + std::to_string(kMostCallsPerCriterionKey) +
                         " system calls per criterion key" + under,
                     most_calls,
                     totals.most_calls > 0 && totals.most_calls <= kMostCallsPerCriterionKey});
}

std::size_t TotalBytes(const Recording& recording) { return recording.bytes_after.back(); }

// ncurses' run in whichever of its two ways of drawing sends fewer bytes,
// each checked to show adq's screens; nothing when one shows another.
std::optional<Recording> StrongerPeer(const BytesCase& terminal, const Recording& adq) {
  std::optional<Recording> stronger;
  for (const std::vector<std::string>& way :
       {std::vector<std::string>{}, std::vector<std::string>{"cells"}}) {
    Recording peer = Record(NCURSES_PEER, way, terminal.peer_term);
    for (std::size_t step = 0; step < 23; ++step) {
      const std::string differences = step < peer.screens.size() && step < adq.screens.size()
                                          ? LookDifferences(adq.screens[step], peer.screens[step])
                                          : "never came\n";
      if (!differences.empty()) {
        std::fprintf(stderr, "under TERM=%s ncurses (%s) shows another %s:\n%s", terminal.term,
                     way.empty() ? "runs" : "cells", StepName(step).c_str(), differences.c_str());
        return std::nullopt;
      }
    }
    std::printf("ncurses drawing %s: %zu bytes in all.\n",
                way.empty() ? "runs of cells" : "cell by cell", TotalBytes(peer));
    if (!stronger || TotalBytes(peer) < TotalBytes(*stronger)) stronger = std::move(peer);
  }
  std::printf("\n");
  return stronger;
}

// One terminal's table of bytes, writes and system calls per screen, adq's
// beside ncurses'; its targets appended to `targets`. The recording of adq's
// run, or nothing when ncurses showed other screens.
std::optional<Recording> WeighBytes(const BytesCase& terminal, std::vector<Target>& targets) {
  const std::string adq = AdqBinary();
  Recording recording = Record(adq, {}, terminal.term);
  std::printf("## Bytes, writes and system calls per screen, TERM=%s\n\n", terminal.term);
  const std::optional<Recording> peer = StrongerPeer(terminal, recording);
  if (!peer || recording.screens.size() < 23) return std::nullopt;
  const std::vector<ScreenCalls> calls = CallsPerScreen(adq, terminal.term);
  const std::vector<ScreenCalls> peer_calls = CallsPerScreen(NCURSES_PEER, terminal.peer_term);
  std::printf(
      "ncurses draws the same screens (TERM=%s: %s), checked cell for cell, in the way that sends "
      "fewer bytes; adq - ncurses is adq's bytes less ncurses'. The lower bound is the least the "
      "model in bench/README.md allows from the terminal as adq left it, its bytes replayed to the "
      "same screen.\n\n",
      terminal.peer_term, terminal.peer_note);
  const Totals totals = PrintScreens(terminal, recording, *peer, calls, peer_calls);
  AppendTargets(terminal, totals, calls, targets);
  return recording;
}

void PrintTargets(const std::vector<Target>& targets) {
  std::printf("| target | this run | met |\n|---|---|---|\n");
  for (const Target& target : targets) {
    std::printf("| %s | %s | %s |\n", target.what.c_str(), target.figure.c_str(),
                target.met ? "yes" : "no");
  }
  std::printf("\n");
}

void PrintStartUp(const std::string& adq, const Recording& recording) {
  const std::string page_file = "/tmp/adq-bench-page-" + std::to_string(getpid());
  std::ofstream(page_file, std::ios::binary) << recording.first_page;
  std::printf("## Start to first full page (median of 20)\n\n");
  std::printf("| linked | adq | same bytes written at once | ratio |\n|---|---:|---:|---:|\n");
  const auto start_up_row = [&](const char* linked, const std::string& program,
                                const char* baseline) {
    const StartUps times = StartUpBeside(program, baseline, page_file, recording.first_page);
    std::printf("| %s | %.0f us | %.0f us | %.2f |\n", linked, times.program, times.baseline,
                times.program / times.baseline);
  };
  start_up_row("dynamically", adq, REPLAY_BYTES);
  if (const char* static_adq = std::getenv("ADQ_STATIC_BINARY")) {
    start_up_row("statically", static_adq, REPLAY_BYTES_STATIC);
  }
  std::printf("\n");
  std::remove(page_file.c_str());
}

void PrintIdle(const std::string& adq, const Recording& recording) {
  PtyTerminal idle(adq, {});
  WaitForBytes(idle, recording.bytes_after[0]);
  for (std::size_t step = 0; step < 6; ++step) idle.Send(RunKeys()[step]);
  WaitForBytes(idle, recording.bytes_after[6]);
  WaitForQuiet(idle);
  const long cpu_before = CpuNanoseconds(idle.Pid());
  std::this_thread::sleep_for(std::chrono::seconds(2));
  const long cpu_after = CpuNanoseconds(idle.Pid());
  for (std::size_t step = 6; step < 21; ++step) idle.Send(RunKeys()[step]);
  WaitForBytes(idle, recording.bytes_after[21]);
  const long peak_rss = PeakRssKilobytes(idle.Pid());
  idle.Send(RunKeys()[21]);
  idle.WaitForExit();
  std::printf("## Idle and memory\n\n| | adq |\n|---|---:|\n");
  std::printf("| CPU while waiting 2 s on criterion 5 | %.6f s |\n",
              static_cast<double>(cpu_after - cpu_before) / 1e9);
  std::printf("| peak resident memory (VmHWM) | %ld kB |\n\n", peak_rss);
}

void PrintPaste(const std::string& adq, const Recording& recording) {
  const PasteFigures paste = Paste(adq, recording);
  std::printf("## A 16 MB paste on a criterion (%d runs)\n\n| | adq | target |\n|---|---:|---:|\n",
              kPasteRuns);
  std::printf("| CPU to read it all, median | %.2f s | |\n", Percentile(paste.cpu_s, 0.5));
  std::printf("| peak resident memory (VmHWM), the most | %ld kB | < 4096 kB |\n",
              paste.peak_rss_kb);
  std::printf("| F10 sent right after it to the end, median | %.0f us | |\n",
              Percentile(paste.f10_to_exit_us, 0.5));
  std::printf("| the same, slowest | %.0f us | <= 100000 us |\n",
              Percentile(paste.f10_to_exit_us, 1.0));
}

}  // namespace

// With --bytes, only the exact targets (bytes, writes and system calls),
// which set the exit status; with --latency only the latency, reported
// beside its target; with --instructions only the instructions per key.
int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  const std::string adq = AdqBinary();
  std::vector<Target> targets, measured;
  std::optional<Recording> recorded;
  for (const BytesCase& terminal : kBytesCases) {
    if (mode == "--latency" || mode == "--instructions") break;
    std::optional<Recording> weighed = WeighBytes(terminal, targets);
    if (!weighed) return 1;
    if (!recorded) recorded = std::move(weighed);
  }
  if (!targets.empty()) PrintTargets(targets);
  const bool targets_met =
      std::all_of(targets.begin(), targets.end(), [](const Target& t) { return t.met; });
  std::fflush(stdout);
  if (!targets_met)
    std::fprintf(stderr, "adq_bench: an exact target is missed (see the table of targets)\n");
  if (mode == "--bytes") return targets_met ? 0 : 1;
  if (!recorded) recorded = Record(adq, {}, "xterm-256color");
  if (mode != "--latency") PrintInstructions(adq, *recorded);
  if (mode != "--instructions") {
    PrintLatency(adq, *recorded, measured);
    std::printf("Measured, reported beside its target (the machine being shared):\n\n");
    PrintTargets(measured);
  }
  if (mode.empty()) {
    PrintStartUp(adq, *recorded);
    PrintIdle(adq, *recorded);
    PrintPaste(adq, *recorded);
  }
  return targets_met ? 0 : 1;
}
