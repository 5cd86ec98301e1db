// Measures the real adq in an 80x25 pseudo-terminal (TERM=xterm-256color,
// no COLORTERM), beside baselines run the same way, and prints the figures
// as Markdown tables.
//
//   bytes      written per screen, beside the same screens drawn through
//              ncurses (ncurses_peer, checked to show the same cells), and
//              beside the least that could show them: the bytes of the cells
//              that change, one cursor move per run of changed cells and one
//              colour change per change of colour
//   writes     write(2) calls per screen, counted under strace, adq's and
//              ncurses'
//   latency    key written to the next screen fully painted, beside a raw
//              echo program through the same kind of pseudo-terminal
//   start-up   start to the first full page, beside a program that writes
//              the same bytes; the same for the static adq named by
//              ADQ_STATIC_BINARY (tools/build-static), beside that program
//              linked statically too
//   idle CPU   used while waiting 2 s on a criterion; peak resident memory
//   paste      16 MB of an ignored key pasted on a criterion: peak resident
//              memory, and an F10 sent right after it to the program's end
#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "console/cp437.h"
#include "console/terminal/ansi_colors.h"
#include "testing/pty_terminal.h"

namespace {

using adq::e2e::PtyTerminal;
using adq::e2e::ScreenSnapshot;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr int kRuns = 10;  // 22 transitions each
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

int Utf8Length(char32_t c) {
  std::string s;
  adq::AppendUtf8(s, c);
  return static_cast<int>(s.size());
}

int DecimalLength(int n) { return static_cast<int>(std::to_string(n).size()); }

// The least output that turns `before` into `after`.
long LowerBound(const ScreenSnapshot& before, const ScreenSnapshot& after) {
  long bytes = 0;
  int fg = -100, bg = -100;
  int previous_row = -1, previous_column = -1;
  for (int row = 1; row <= after.rows; ++row) {
    for (int column = 1; column <= after.columns; ++column) {
      const auto& a = before.At(row, column);
      const auto& b = after.At(row, column);
      if (a == b) continue;
      if (!(row == previous_row && column == previous_column + 1)) {
        bytes += 4 + DecimalLength(row) + DecimalLength(column);  // ESC [ r ; c H
      }
      // One SGR, in the 256-colour form xterm-256color gets.
      const bool fg_changes = b.foreground != fg, bg_changes = b.background != bg;
      bytes += adq::SgrChange(adq::SgrChanges(adq::ColourForm::kPalette256), fg_changes ? b.foreground : -1,
                              bg_changes ? b.background : -1)
                   .size;
      fg = b.foreground;
      bg = b.background;
      bytes += Utf8Length(b.code_point);
      previous_row = row;
      previous_column = column;
    }
  }
  return bytes;
}

ScreenSnapshot BlankScreen() {
  ScreenSnapshot blank;
  blank.rows = 25;
  blank.columns = 80;
  blank.cells.resize(25 * 80);
  return blank;
}

struct Recording {
  std::vector<std::size_t> bytes_after;  // total received once each screen is painted
  std::vector<ScreenSnapshot> screens;
  std::string first_page;  // the bytes of the first page
  std::string log;         // every byte of the run
};

// One run, waiting for each screen to settle: what each screen costs.
Recording Record(const std::string& adq) {
  Recording r;
  PtyTerminal terminal(adq, {});
  terminal.WaitFor([&] { return terminal.TextAt(25, 23, 37) == " [F10] to Abort, [Enter] to continue "; });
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

// write(2) calls to the terminal between one key read and the next.
std::vector<int> WritesPerScreen(const std::string& adq) {
  const std::string trace = "/tmp/adq-bench-trace-" + std::to_string(getpid());
  {
    PtyTerminal terminal("/usr/bin/strace", {"-o", trace, "-e", "trace=read,write", adq});
    if (!terminal.WaitFor([&] { return terminal.TextAt(25, 23, 37) == " [F10] to Abort, [Enter] to continue "; })) {
      return {};
    }
    for (const std::string& key : RunKeys()) {
      WaitForQuiet(terminal);
      terminal.Send(key);
    }
    terminal.WaitForExit();
  }
  std::vector<int> writes = {0};
  std::ifstream in(trace);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("write(1,", 0) == 0) ++writes.back();
    // A key read ends one screen's output and starts the next.
    if (line.rfind("read(0,", 0) == 0 && line.find("= -1") == std::string::npos && line.find("= 0") == std::string::npos) {
      writes.push_back(0);
    }
  }
  std::remove(trace.c_str());
  return writes;
}

double Percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  const std::size_t index = std::min(values.size() - 1, static_cast<std::size_t>(p * static_cast<double>(values.size())));
  return values[index];
}

double Microseconds(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

// Key written to the next screen's last byte received, over many runs of
// `path`, which must write what adq wrote in the recording.
std::vector<double> RunLatencies(const std::string& path, const std::vector<std::string>& arguments,
                                 const Recording& recording) {
  std::vector<double> latencies;
  const std::vector<std::string> keys = RunKeys();
  for (int run = 0; run < kRuns; ++run) {
    PtyTerminal terminal(path, arguments);
    WaitForBytes(terminal, recording.bytes_after[0]);
    for (std::size_t step = 0; step < keys.size(); ++step) {
      const auto start = Clock::now();
      terminal.Send(keys[step]);
      WaitForBytes(terminal, recording.bytes_after[step + 1]);
      latencies.push_back(Microseconds(Clock::now() - start));
    }
    terminal.WaitForExit();
  }
  return latencies;
}

// The same for a program that answers each key with adq's bytes for it.
std::vector<double> ReplayLatencies(const std::string& replay, const Recording& recording) {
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
  std::vector<double> latencies = RunLatencies(replay, {chunks_file}, recording);
  std::remove(chunks_file.c_str());
  return latencies;
}

std::vector<double> EchoLatencies(const std::string& echo, std::size_t count) {
  std::vector<double> latencies;
  PtyTerminal terminal(echo, {});
  terminal.WaitFor([&] { return (terminal.Termios().c_lflag & ICANON) == 0; });
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t before = terminal.BytesReceived();
    const auto start = Clock::now();
    terminal.Send("x");
    WaitForBytes(terminal, before + 1);
    latencies.push_back(Microseconds(Clock::now() - start));
  }
  terminal.Send("q");
  terminal.WaitForExit();
  return latencies;
}

// Start to the first page's last byte.
double StartUpOnce(const std::string& path, const std::vector<std::string>& arguments, std::size_t bytes) {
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
StartUps StartUpBeside(const std::string& program, const std::string& baseline, const std::string& page_file,
                       const std::string& page) {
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
  long peak_rss_kb = -1;  // the most over the runs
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
      // The peak once all of it has been read, before anything ends it.
      terminal.Send(paste, kPasteTimeout);
      terminal.WaitForInputRead(kPasteTimeout);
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

}  // namespace

// With --bytes, only the bytes and writes.
int main(int argc, char** argv) {
  const bool bytes_only = argc > 1 && std::string(argv[1]) == "--bytes";
  const std::string adq = ADQ_BINARY;
  const Recording recording = Record(adq);
  if (recording.screens.size() != 23) {
    std::fprintf(stderr, "adq did not run through its 23 screens\n");
    return 1;
  }
  const std::vector<int> writes = WritesPerScreen(adq);
  const Recording peer = Record(NCURSES_PEER);
  for (std::size_t step = 0; step < recording.screens.size(); ++step) {
    if (step >= peer.screens.size() || !(peer.screens[step] == recording.screens[step])) {
      std::fprintf(stderr, "ncurses shows another %s:\n%s", StepName(step).c_str(),
                   step < peer.screens.size()
                       ? adq::e2e::SnapshotDifferences(recording.screens[step], peer.screens[step]).c_str()
                       : "no such screen\n");
      return 1;
    }
  }
  const std::vector<int> peer_writes = WritesPerScreen(NCURSES_PEER);

  std::printf("## Bytes and writes per screen\n\n");
  std::printf("ncurses draws the same screens, checked cell for cell; adq - ncurses is adq's bytes less "
              "ncurses'.\n\n");
  std::printf("| screen | adq bytes | ncurses bytes | adq - ncurses | lower bound | adq / bound | adq writes | "
              "ncurses writes |\n|---|---:|---:|---:|---:|---:|---:|---:|\n");
  double worst_criterion_ratio = 0;
  long worst_excess = -1000000;
  std::size_t adq_total = 0, peer_total = 0;
  bool one_write_each = true;
  const auto calls = [](const std::vector<int>& counts, std::size_t step) {
    return step < counts.size() ? std::to_string(counts[step]) : std::string("n/a");
  };
  for (std::size_t step = 0; step < recording.screens.size(); ++step) {
    const std::size_t bytes = recording.bytes_after[step] - (step ? recording.bytes_after[step - 1] : 0);
    const std::size_t peer_bytes = peer.bytes_after[step] - (step ? peer.bytes_after[step - 1] : 0);
    const long excess = static_cast<long>(bytes) - static_cast<long>(peer_bytes);
    adq_total += bytes;
    peer_total += peer_bytes;
    worst_excess = std::max(worst_excess, excess);
    one_write_each = one_write_each && step < writes.size() && writes[step] == 1;
    const long bound = LowerBound(step ? recording.screens[step - 1] : BlankScreen(), recording.screens[step]);
    const double ratio = bound ? static_cast<double>(bytes) / static_cast<double>(bound) : 0;
    if (step >= 3 && step <= 21) worst_criterion_ratio = std::max(worst_criterion_ratio, ratio);
    std::printf("| %s | %zu | %zu | %+ld | %ld | %.3f | %s | %s |\n", StepName(step).c_str(), bytes, peer_bytes,
                excess, bound, ratio, calls(writes, step).c_str(), calls(peer_writes, step).c_str());
  }
  const double run_ratio = static_cast<double>(adq_total) / static_cast<double>(peer_total);
  std::printf("| whole run | %zu | %zu | %+ld | | | | |\n\n", adq_total, peer_total,
              static_cast<long>(adq_total) - static_cast<long>(peer_total));
  std::printf("| target | this run | met |\n|---|---|---|\n");
  std::printf("| whole run at most 0.9x ncurses | %.3fx | %s |\n", run_ratio, run_ratio <= 0.9 ? "yes" : "no");
  std::printf("| every screen at most ncurses + 5 bytes | worst %+ld | %s |\n", worst_excess,
              worst_excess <= 5 ? "yes" : "no");
  std::printf("| one write per screen | %s | %s |\n", one_write_each ? "1 on every screen" : "more on some",
              one_write_each ? "yes" : "no");
  std::printf("| bytes per criterion change at most 1.1x the lower bound | worst %.3fx | %s |\n\n",
              worst_criterion_ratio, worst_criterion_ratio <= 1.1 ? "yes" : "no");
  if (bytes_only) return 0;

  const std::vector<double> adq_latency = RunLatencies(adq, {}, recording);
  const std::vector<double> echo_latency = EchoLatencies(ECHO_BASELINE, adq_latency.size());
  const double adq_median = Percentile(adq_latency, 0.5), adq_p99 = Percentile(adq_latency, 0.99);
  const double echo_median = Percentile(echo_latency, 0.5), echo_p99 = Percentile(echo_latency, 0.99);
  const std::vector<double> replay_latency = ReplayLatencies(REPLAY_ECHO, recording);
  const double replay_median = Percentile(replay_latency, 0.5), replay_p99 = Percentile(replay_latency, 0.99);
  std::printf("## Latency, key to screen painted (%zu transitions)\n\n", adq_latency.size());
  std::printf("Echo writes back one byte per key; replay writes back, in one write, the bytes adq wrote for "
              "that key, so the terminal side has the same bytes to read and parse.\n\n");
  std::printf("| | adq | raw echo | ratio | replay of adq's bytes | ratio |\n|---|---:|---:|---:|---:|---:|\n");
  std::printf("| median | %.0f us | %.0f us | %.2f | %.0f us | %.2f |\n", adq_median, echo_median,
              adq_median / echo_median, replay_median, adq_median / replay_median);
  std::printf("| 99th percentile | %.0f us | %.0f us | %.2f | %.0f us | %.2f |\n\n", adq_p99, echo_p99,
              adq_p99 / echo_p99, replay_p99, adq_p99 / replay_p99);

  const std::string page_file = "/tmp/adq-bench-page-" + std::to_string(getpid());
  std::ofstream(page_file, std::ios::binary) << recording.first_page;
  std::printf("## Start to first full page (median of 20)\n\n");
  std::printf("| linked | adq | same bytes written at once | ratio |\n|---|---:|---:|---:|\n");
  const auto start_up_row = [&](const char* linked, const std::string& program, const char* baseline) {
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
  std::printf("| CPU while waiting 2 s on criterion 5 | %.6f s |\n", static_cast<double>(cpu_after - cpu_before) / 1e9);
  std::printf("| peak resident memory (VmHWM) | %ld kB |\n\n", peak_rss);

  const PasteFigures paste = Paste(adq, recording);
  std::printf("## A 16 MB paste on a criterion (%d runs)\n\n| | adq | target |\n|---|---:|---:|\n", kPasteRuns);
  std::printf("| peak resident memory (VmHWM), the most | %ld kB | < 4096 kB |\n", paste.peak_rss_kb);
  std::printf("| F10 sent right after it to the end, median | %.0f us | |\n",
              Percentile(paste.f10_to_exit_us, 0.5));
  std::printf("| the same, slowest | %.0f us | <= 100000 us |\n", Percentile(paste.f10_to_exit_us, 1.0));
  return 0;
}
