#include "dosbox_run.h"

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace adq::dos_testing {
namespace {

namespace fs = std::filesystem;

// At a fixed speed so that a run's timing does not depend on the host's; no
// sound, no expanded memory. The machine is the run's.
constexpr char kConfigurationAfterMachine[] = R"(
memsize=4
[cpu]
core=normal
cputype=386
cycles=fixed 100000
[mixer]
nosound=true
[speaker]
pcspeaker=false
tandy=off
[dos]
xms=false
ems=false
umb=false
)";

// Bounds a run whose program never ends; a whole scenario takes seconds.
constexpr int kTimeoutSeconds = 90;

void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<ScreenRecord> ParseRecords(const std::string& bytes) {
  std::vector<ScreenRecord> records;
  for (std::size_t at = 0; at + kRecordBytes <= bytes.size(); at += kRecordBytes) {
    const auto* r = reinterpret_cast<const std::uint8_t*>(bytes.data() + at);
    records.push_back({static_cast<RecordKind>(r[0]), r[1], r[2], r[3] + 1, r[4], r[5],
                       static_cast<std::uint16_t>(r[6] << 8 | r[7]),
                       static_cast<BreakVectors>(r[8]), r[9], r[10],
                       std::vector<std::uint8_t>(r + kRecordHeaderBytes, r + kRecordBytes)});
  }
  return records;
}

}  // namespace

DosBoxRun RunInDosBox(const std::string& programs, const std::vector<ScriptKey>& keys,
                      const StartWith& start) {
  DosBoxRun run;
  char pattern[] = "/tmp/adq-dosbox-XXXXXX";
  if (!mkdtemp(pattern)) {
    run.failure = "cannot make a directory for DOSBox";
    return run;
  }
  const fs::path dir = pattern;
  fs::copy_file(start.adq.empty() ? fs::path(programs) / "ADQ.COM" : fs::path(start.adq),
                dir / "ADQ.COM");
  for (const char* helper : {"KEYFEED.COM", "PAGEONE.COM"})
    fs::copy_file(fs::path(programs) / helper, dir / helper);
  std::string script = {static_cast<char>(start.rows), static_cast<char>(start.memory_kb & 0xff),
                        static_cast<char>(start.memory_kb >> 8),
                        static_cast<char>(start.cursor_shape & 0xff),
                        static_cast<char>(start.cursor_shape >> 8)};
  for (const ScriptKey& key : keys) {
    script += static_cast<char>(key.kind);
    script += static_cast<char>(key.bios_code & 0xff);
    script += static_cast<char>(key.bios_code >> 8);
  }
  WriteFile(dir / "KEYS.BIN", script);
  WriteFile(dir / "dosbox.conf", "[sdl]\nfullscreen=false\n[dosbox]\nmachine=" + start.machine +
                                     kConfigurationAfterMachine);

  // DOSBox keeps its own files under HOME: the run's directory, not the
  // user's. No display and no sound device: SDL's dummy drivers.
  const std::string command =
      "cd '" + dir.string() + "' && HOME='" + dir.string() +
      "' SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout " + std::to_string(kTimeoutSeconds) +
      " dosbox -conf dosbox.conf -c 'mount c " + dir.string() +
      "' -c c: " + (start.listing ? "-c DIR " : "") + (start.page_one ? "-c PAGEONE.COM " : "") +
      "-c 'KEYFEED.COM KEYS.BIN SCREENS.BIN ADQ.COM' -c exit" + " </dev/null >dosbox.log 2>&1";
  const int status = std::system(command.c_str());
  run.records = ParseRecords(ReadFile(dir / "SCREENS.BIN"));
  if (status != 0) {
    run.failure = "DOSBox ended with status " + std::to_string(status) + " (timed out after " +
                  std::to_string(kTimeoutSeconds) +
                  " s?); its log: " + ReadFile(dir / "dosbox.log");
  } else if (run.records.empty() || run.records.back().kind != RecordKind::kEnded) {
    run.failure =
        "KEYFEED.COM left no record of the end; DOSBox's log: " + ReadFile(dir / "dosbox.log");
  }
  if (run.failure.empty()) {
    fs::remove_all(dir);
  } else {
    run.failure += "\n(the run's files are kept in " + dir.string() + ")";
  }
  return run;
}

}  // namespace adq::dos_testing
