// ADQ.COM in DOSBox, typed into by KEYFEED.COM: every screen it shows while
// waiting, and the one it leaves at the end, must equal cell for cell,
// character and attribute, the in-memory console's given the same keys at
// the same points. Both run the same questionnaire code, so these scenarios
// test the DOS console alone and can never catch a fault of the
// questionnaire's: it would show on both screens alike. DosRunResult checks
// one run against the screen's text written out here.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "dosbox_run.h"
#include "questionnaire/questionnaire.h"
#include "questionnaire/screens/screens.h"
#include "questionnaire/screens/wording.h"
#include "testing/memory_console.h"

namespace adq::dos_testing {
namespace {

const std::string kPrograms = ADQ_DOS_PROGRAMS;

// A key as the BIOS reports it and as PollKey must hand it on.
struct TypedKey {
  std::uint16_t bios_code;
  Key key;
};
const TypedKey kEnter{0x1c0d, Key(1, kEnterKey)};
const TypedKey kYes{0x1559, "Y"}, kYesLower{0x1579, "y"}, kNo{0x314e, "N"}, kNoLower{0x316e, "n"};
const TypedKey kF10{0x4400, ScanKey(68)}, kShiftF10{0x5d00, ScanKey(93)},
    kCtrlF10{0x6700, ScanKey(103)}, kAltF10{0x7100, ScanKey(113)};
// Keys the questionnaire ignores; the grey arrows of an enhanced keyboard
// come with E0h for a character.
const TypedKey kIgnored[] = {
    {0x011b, "\x1b"},      {0x4800, ScanKey(72)}, {0x50e0, ScanKey(80)}, {0x4be0, ScanKey(75)},
    {0x4d00, ScanKey(77)}, {0x1e61, "a"},         {0x1051, "Q"},         {0x0231, "1"},
    {0x0837, "7"},         {0x2e03, "\x03"},      {0x00e0, "\xe0"},
};

struct Step {
  KeyKind kind;
  TypedKey key;
};
Step Held(const TypedKey& key) { return {KeyKind::kHeld, key}; }
Step Ahead(const TypedKey& key) { return {KeyKind::kTypedAhead, key}; }
// The BIOS queues an empty key after calling int 1Bh.
const Step kCtrlBreak{KeyKind::kCtrlBreak, {0x0000, ScanKey(0)}};

struct Scenario {
  std::string name;
  std::vector<Step> steps;
  StartWith start = {};
};

// Enter on both opening screens, then twenty answers of which `yes` are
// Yes, in both cases and, for No, with Enter among them.
std::vector<Step> WholeRun(int yes) {
  std::vector<Step> steps = {Held(kEnter), Held(kEnter)};
  const TypedKey yes_keys[] = {kYes, kYesLower};
  const TypedKey no_keys[] = {kNo, kNoLower, kEnter};
  for (int i = 0; i < kCriterionCount; ++i) {
    steps.push_back(Held(i < yes ? yes_keys[i % 2] : no_keys[i % 3]));
  }
  return steps;
}

// ---- what the in-memory console shows given the same keys ----

struct Difference {
  std::size_t screen;  // the record's number
  int row = 0;         // 0 when not a cell
  int column = 0;
  std::string what;
};

std::string Show(std::uint8_t character) {
  std::ostringstream out;
  out << '\'' << (character >= 32 && character < 127 ? static_cast<char>(character) : '?') << "' ("
      << int{character} << ")";
  return out.str();
}

void CompareCells(std::size_t screen, const ScreenRecord& shown, const MemoryConsole& expected,
                  std::vector<Difference>& differences) {
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      const PageCell& cell = expected.At(row, column);
      const unsigned attribute = cell.foreground | cell.background << 4;
      if (shown.Character(row, column) == cell.character &&
          shown.Attribute(row, column) == attribute)
        continue;
      std::ostringstream what;
      what << Show(shown.Character(row, column)) << " attribute " << std::hex
           << int{shown.Attribute(row, column)} << ", expected " << Show(cell.character)
           << " attribute " << attribute;
      differences.push_back({screen, row, column, what.str()});
    }
  }
}

// While it waits: page 0 shown in 25 rows, no cursor, Ctrl+C and Ctrl+Break
// its own.
template <typename Fail>
void ExpectWaiting(std::size_t screen, const ScreenRecord& record, Fail& fail) {
  if (record.display_page != 0)
    fail(screen, "page " + std::to_string(record.display_page) + " is shown");
  if (record.rows != kScreenRows) fail(screen, std::to_string(record.rows) + " rows on screen");
  if (!record.CursorHidden()) fail(screen, "the cursor is shown while the program waits");
  if (record.break_vectors != kBreakVectorsChanged)
    fail(screen, "int 1Bh and int 23h are not both the program's");
}

// A key's arrival on the in-memory console: after so many operations.
struct Arrival {
  long after_operations;
  Key key;
};

// The questionnaire on a fresh in-memory console given `typed`; its exit
// status, 0 once it ended.
int Replay(MemoryConsole& console, const std::vector<Arrival>& typed) {
  for (const Arrival& arrival : typed) console.TypeAfter(arrival.after_operations, arrival.key);
  Questionnaire questionnaire(console);
  return console.Run([&] { questionnaire.Run(); });
}

// The BIOS's shape for mode 3's cursor, scan lines 6 and 7 of the CGA's
// 8-line cell, which is what a program that sets the mode is left with.
constexpr std::uint16_t kModeThreeCursorShape = 0x0607;

// At the end: status 0, the vectors back, page 0 shown, the cursor at row 24,
// column 1 in its first shape where the mode is the one it started in.
template <typename Fail>
void ExpectEnded(std::size_t screen, const ScreenRecord& start, const ScreenRecord& end,
                 Fail& fail) {
  if (end.exit_status != 0 || end.how_ended != 0) {
    fail(screen, "exit status " + std::to_string(end.exit_status) + ", ended by way " +
                     std::to_string(end.how_ended));
  }
  if (end.cursor_row != 23 || end.cursor_column != 0) {
    fail(screen, "the cursor ended at row " + std::to_string(end.cursor_row + 1) + ", column " +
                     std::to_string(end.cursor_column + 1));
  }
  const std::uint16_t shape =
      start.rows == kScreenRows ? start.cursor_shape : kModeThreeCursorShape;
  if (end.cursor_shape != shape) {
    std::ostringstream what;
    what << std::hex << "the cursor ended in shape " << end.cursor_shape << ", expected " << shape;
    fail(screen, what.str());
  }
  if (end.display_page != 0)
    fail(screen, "page " + std::to_string(end.display_page) + " is shown at the end");
  if (end.break_vectors != kBreakVectorsAsBefore) fail(screen, "int 1Bh or int 23h not put back");
}

// Replays the steps on the in-memory console: a held key arrives when the
// program, given the keys before it, waits; a key typed ahead arrives with
// the key before it. Each wait is compared with the next waiting record,
// the end with the last.
std::vector<Difference> Compare(const std::vector<Step>& steps,
                                const std::vector<ScreenRecord>& records) {
  std::vector<Difference> differences;
  auto fail = [&](std::size_t screen, const std::string& what) {
    differences.push_back({screen, 0, 0, what});
  };
  if (records.size() < 2 || records.front().kind != RecordKind::kStart) {
    fail(0, "no record of the start and the end");
    return differences;
  }
  std::vector<Arrival> typed;
  std::size_t next = 1;
  long arrival = 0;
  for (const Step& step : steps) {
    if (step.kind != KeyKind::kTypedAhead) {
      MemoryConsole console;
      if (Replay(console, typed) == 0) break;  // ended before this key: it is never read
      if (next >= records.size() || records[next].kind != RecordKind::kWaiting) {
        fail(next, "ADQ.COM did not wait where the in-memory console does");
        return differences;
      }
      ExpectWaiting(next, records[next], fail);
      CompareCells(next, records[next], console, differences);
      ++next;
      arrival = console.Operations();
    }
    typed.push_back({arrival, step.key.key});
  }
  MemoryConsole console;
  if (Replay(console, typed) != 0)
    fail(next, "the in-memory console did not end: the scenario is missing keys");
  if (records.back().exit_status == kStatusStillWaiting || next != records.size() - 1) {
    fail(next, "ADQ.COM waited " + std::to_string(records.size() - 2) +
                   " times, the in-memory console " + std::to_string(next - 1));
    return differences;
  }
  ExpectEnded(next, records.front(), records.back(), fail);
  CompareCells(next, records.back(), console, differences);
  return differences;
}

std::string Describe(const std::vector<Difference>& differences) {
  std::ostringstream out;
  std::size_t shown = 0;
  for (const Difference& d : differences) {
    if (++shown > 20) {
      out << "... " << differences.size() - 20 << " more\n";
      break;
    }
    out << "screen " << d.screen;
    if (d.row) out << ", row " << d.row << ", column " << d.column;
    out << ": " << d.what << "\n";
  }
  return out.str();
}

std::string TextAt(const ScreenRecord& record, int row, int column, int length) {
  std::string text;
  for (int i = 0; i < length; ++i) text += static_cast<char>(record.Character(row, column + i));
  return text;
}

std::string AttributesAt(const ScreenRecord& record, int row, int column, int length) {
  std::string attributes;
  for (int i = 0; i < length; ++i)
    attributes += static_cast<char>(record.Attribute(row, column + i));
  return attributes;
}

std::vector<ScriptKey> ScriptOf(const std::vector<Step>& steps) {
  std::vector<ScriptKey> keys;
  for (const Step& step : steps) keys.push_back({step.kind, step.key.bios_code});
  return keys;
}

// ---- the scenarios ----

std::vector<Scenario> Scenarios() {
  std::vector<Scenario> scenarios;
  for (const int yes : {0, 11, 12, 20}) {
    scenarios.push_back({"WholeRunWith" + std::to_string(yes) + "Yes", WholeRun(yes)});
  }

  const std::pair<const char*, std::vector<Step>> kScreens[] = {
      {"Credits", {}},
      {"Introduction", {Held(kEnter)}},
      {"Criterion5",
       {Held(kEnter), Held(kEnter), Held(kYes), Held(kNo), Held(kYesLower), Held(kEnter)}},
  };
  const std::pair<const char*, TypedKey> kAbortKeys[] = {
      {"F10", kF10}, {"ShiftF10", kShiftF10}, {"CtrlF10", kCtrlF10}, {"AltF10", kAltF10}};
  for (const auto& [screen, before] : kScreens) {
    for (const auto& [name, key] : kAbortKeys) {
      std::vector<Step> steps = before;
      steps.push_back(Held(key));
      scenarios.push_back({std::string(name) + "On" + screen, steps});
    }
  }

  // Every ignored key on the credits, the introduction and a criterion,
  // each waited for, then an answer; ended by F10.
  std::vector<Step> ignoring;
  for (const TypedKey& answer : {kEnter, kEnter, kYes}) {
    for (const TypedKey& key : kIgnored) ignoring.push_back(Held(key));
    ignoring.push_back(kCtrlBreak);
    ignoring.push_back(Held(answer));
  }
  ignoring.push_back(Held(kF10));
  scenarios.push_back({"IgnoredKeys", ignoring});

  // Everything typed before the program starts: it must read the keys in
  // order and wait for none.
  std::vector<Step> ahead;
  for (const Step& step : WholeRun(13)) ahead.push_back(Ahead(step.key));
  scenarios.push_back({"AllAnswersTypedAhead", ahead});

  // Started on a 50-row screen: it sets 80x25 colour text first, and ends
  // with the cursor in that mode's shape, not the one it found (scan lines
  // 1-7 of an 8-line cell, near a block).
  scenarios.push_back({"WholeRunFrom50Rows", WholeRun(12), {.rows = 50, .cursor_shape = 0x0107}});
  // Started in 80x25 colour text, it gives the cursor back in the shape it
  // found.
  scenarios.push_back(
      {"F10WithABlockCursor", {Held(kEnter), Held(kF10)}, {.cursor_shape = 0x0107}});
  // The memory it says it needs is enough.
  scenarios.push_back({"WholeRunIn64KB", WholeRun(12), {.rows = 0, .memory_kb = 64, .adq = ""}});
  // Started with page 1 shown: page 0 is shown while it runs and after.
  scenarios.push_back({"WholeRunFromPage1", WholeRun(12), {.page_one = true}});
  scenarios.push_back({"F10FromPage1", {Held(kEnter), Held(kF10)}, {.page_one = true}});
  // The colour displays before the VGA, whose BIOSes keep no row count.
  for (const auto& [name, machine] :
       {std::pair{"WholeRunOnCga", "cga"}, std::pair{"WholeRunOnEga", "ega"}}) {
    scenarios.push_back({name, WholeRun(12), {.machine = machine}});
  }
  return scenarios;
}

void PrintTo(const Scenario& scenario, std::ostream* out) { *out << scenario.name; }

class DosRun : public ::testing::TestWithParam<Scenario> {};

TEST_P(DosRun, ShowsWhatTheInMemoryConsoleShows) {
  const Scenario& scenario = GetParam();
  const DosBoxRun run = RunInDosBox(kPrograms, ScriptOf(scenario.steps), scenario.start);
  ASSERT_EQ(run.failure, "");
  if (scenario.start.rows) {
    ASSERT_EQ(run.records.front().rows, scenario.start.rows) << "started in another mode";
  }
  if (scenario.start.page_one) {
    ASSERT_EQ(run.records.front().display_page, 1) << "started on another page";
  }
  const std::vector<Difference> differences = Compare(scenario.steps, run.records);
  EXPECT_TRUE(differences.empty()) << Describe(differences);
}

INSTANTIATE_TEST_SUITE_P(Scenarios, DosRun, ::testing::ValuesIn(Scenarios()),
                         [](const auto& info) { return info.param.name; });

// The comparison itself: one character of the title changed inside a copy
// of ADQ.COM shows up as that cell, and that cell only, on every screen.
TEST(DosRunComparison, FindsABrokenCellInAdqCom) {
  namespace fs = std::filesystem;
  std::ifstream in(fs::path(kPrograms) / "ADQ.COM", std::ios::binary);
  std::string image{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // The title's first half stands in ADQ.COM twice: on its own, for the
  // credits screen, and inside the title strip of the later screens. The
  // one on its own is broken.
  const std::size_t strip = image.find(TitleStrip());
  ASSERT_NE(strip, std::string::npos);
  ASSERT_EQ(image.find(TitleStrip(), strip + 1), std::string::npos)
      << "the title strip is in ADQ.COM once";
  std::vector<std::size_t> halves;
  for (std::size_t at = image.find(wording::kTitleFirstHalf); at != std::string::npos;
       at = image.find(wording::kTitleFirstHalf, at + 1)) {
    if (at != strip + 1) halves.push_back(at);
  }
  ASSERT_EQ(halves.size(), 1u) << "the title's first half is in ADQ.COM once on its own";
  image[halves[0] + 4] = 'X';  // "The Merriwold" -> "The Xerriwold"
  const fs::path broken =
      fs::temp_directory_path() / ("adq-broken-" + std::to_string(::getpid()) + ".com");
  std::ofstream(broken, std::ios::binary) << image;

  const std::vector<Step> steps = {Held(kEnter), Held(kF10)};
  const DosBoxRun run =
      RunInDosBox(kPrograms, ScriptOf(steps), {.rows = 0, .memory_kb = 0, .adq = broken.string()});
  fs::remove(broken);
  ASSERT_EQ(run.failure, "");
  const std::vector<Difference> differences = Compare(steps, run.records);
  ASSERT_FALSE(differences.empty());
  // The title stands on the credits screen only, on row 3.
  ASSERT_EQ(differences.size(), 1u) << Describe(differences);
  EXPECT_EQ(differences[0].screen, 1u);
  EXPECT_EQ(differences[0].row, 3);
  EXPECT_EQ(TextAt(run.records[1], 3, differences[0].column - 4, 13), "The Xerriwold");
}

// One text on screen: where it starts, its characters and their attribute
// (background in the high four bits, foreground in the low).
struct TextPiece {
  int row;
  int column;
  std::string text;
  std::uint8_t attribute;
};

constexpr std::uint8_t kGreyOnBlue = 0x17, kCyanOnBlue = 0x1b, kYellowOnBlue = 0x1e,
                       kWhiteOnBlue = 0x1f;

// What every result screen shows: the frame closed on row 24 with row 25
// blank, the rule, and the verdict's lines around the count.
std::vector<TextPiece> ResultScreenPieces() {
  std::vector<TextPiece> pieces = {
      {1, 1, "\xc9\xcd\xcd\xcd", kWhiteOnBlue},
      {1, 77, "\xcd\xcd\xcd\xbb", kWhiteOnBlue},
      {24, 1, "\xc8" + std::string(78, '\xcd') + "\xbc", kWhiteOnBlue},
      {25, 1, std::string(80, ' '), kGreyOnBlue},
      {3, 6, "    If [A] is 12 or higher or you can answer [B] or [C] positively, you",
       kYellowOnBlue},
      {4, 6, "may be an Adult with Attention Deficit Disorder.", kYellowOnBlue},
      {6, 6, "A.  Out of the 20 most commonly encountered symptoms in adults with", kGreyOnBlue},
      {7, 6, "    Attention Deficit Disorder, you have responded that you related", kGreyOnBlue},
      {8, 6, "    to a total of", kGreyOnBlue},
      {9, 6, "    exhibit enough symptoms found in adults with Attention Deficit", kGreyOnBlue},
      {10, 6, "    Disorder.", kGreyOnBlue},
  };
  for (int row = 2; row <= 23; ++row) {
    pieces.push_back({row, 1, "\xba", kWhiteOnBlue});
    pieces.push_back({row, 80, "\xba", kWhiteOnBlue});
  }
  return pieces;
}

// The one scenario held to the screen's text written out here rather than to
// the in-memory console: the result screen on both sides of the threshold.
TEST(DosRunResult, ShowsTheVerdictAsWritten) {
  const struct {
    int yes;
    std::vector<TextPiece> row_8;
  } kCases[] = {
      {11,
       {{8, 23, " 11", kCyanOnBlue},
        {8, 26, ".  Based on our clinical experience, you do ", kGreyOnBlue},
        {8, 70, "NOT", kCyanOnBlue},
        {8, 73, std::string(7, ' '), kGreyOnBlue}}},
      {12,
       {{8, 23, " 12", kCyanOnBlue},
        {8, 26, ".  Based on our clinical experience, you ", kGreyOnBlue},
        {8, 67, "DO", kCyanOnBlue},
        {8, 69, std::string(11, ' '), kGreyOnBlue}}},
  };
  for (const auto& [yes, row_8] : kCases) {
    SCOPED_TRACE(std::to_string(yes) + " Yes");
    const DosBoxRun run = RunInDosBox(kPrograms, ScriptOf(WholeRun(yes)));
    ASSERT_EQ(run.failure, "");
    const ScreenRecord& end = run.records.back();
    EXPECT_EQ(end.exit_status, 0);
    EXPECT_EQ(end.cursor_row, 23);
    EXPECT_EQ(end.cursor_column, 0);
    std::vector<TextPiece> pieces = ResultScreenPieces();
    pieces.insert(pieces.end(), row_8.begin(), row_8.end());
    for (const TextPiece& piece : pieces) {
      const int length = static_cast<int>(piece.text.size());
      EXPECT_EQ(TextAt(end, piece.row, piece.column, length), piece.text)
          << "row " << piece.row << ", column " << piece.column;
      EXPECT_EQ(AttributesAt(end, piece.row, piece.column, length),
                std::string(piece.text.size(), piece.attribute))
          << "the colours of row " << piece.row << ", column " << piece.column;
    }
  }
}

// A run that will not start: it never waits for a key and ends with status
// 1, having changed nothing but for `message`, written where the cursor was
// (the screen scrolled a row when that was the last).
void ExpectRefused(const DosBoxRun& run, const std::string& message) {
  ASSERT_EQ(run.failure, "");
  ASSERT_EQ(run.records.size(), 2u) << "it waited for a key";
  ASSERT_NE(run.records.back().exit_status, kStatusStillWaiting);
  const ScreenRecord& start = run.records.front();
  const ScreenRecord& end = run.records.back();
  EXPECT_EQ(end.exit_status, 1);
  EXPECT_EQ(end.how_ended, 0);
  EXPECT_EQ(static_cast<int>(end.break_vectors), kBreakVectorsAsBefore);
  EXPECT_EQ(end.video_mode, start.video_mode);
  EXPECT_EQ(end.cursor_shape, start.cursor_shape);
  // The cursor's row from 0 is the message's from 1.
  EXPECT_EQ(TextAt(end, end.cursor_row, 1, static_cast<int>(message.size()) + 1), message + " ");
  EXPECT_EQ(end.cursor_column, 0);
  const int scrolled = start.cursor_row + 1 - end.cursor_row;
  ASSERT_TRUE(scrolled == 0 || scrolled == 1)
      << "the message stands on row " << end.cursor_row << ", the cursor was on row "
      << start.cursor_row + 1 << ": the screen was cleared or moved";
  for (int row = 1; row < end.cursor_row; ++row) {
    EXPECT_EQ(TextAt(end, row, 1, kScreenColumns), TextAt(start, row + scrolled, 1, kScreenColumns))
        << "row " << row;
    EXPECT_EQ(AttributesAt(end, row, 1, kScreenColumns),
              AttributesAt(start, row + scrolled, 1, kScreenColumns))
        << "row " << row << "'s colours";
  }
}

// With less memory than its segment needs it says so.
TEST(DosRunMemory, TooLittleEndsWithStatus1) {
  const DosBoxRun run =
      RunInDosBox(kPrograms, ScriptOf({Held(kEnter)}), {.rows = 0, .memory_kb = 48, .adq = ""});
  ExpectRefused(run, "Not enough memory for this program.");
}

// On a monochrome display (DOSBox's Hercules card, whose BIOS would answer
// a request for colour text by setting its own mode 7 and clearing the
// screen) it says so under what was there: DIR's listing stays.
TEST(DosRunDisplay, WithoutColorTextItSaysSoAndEndsWithStatus1) {
  const DosBoxRun run =
      RunInDosBox(kPrograms, ScriptOf({Held(kEnter)}), {.machine = "hercules", .listing = true});
  ExpectRefused(run, "adq needs a colour text display (CGA, EGA or VGA).");
  ASSERT_FALSE(run.records.empty());
  EXPECT_EQ(run.records.back().video_mode, 7);
  bool listed = false;
  for (int row = 1; row <= kScreenRows; ++row)
    listed |= TextAt(run.records.front(), row, 1, 12) == "ADQ      COM";
  EXPECT_TRUE(listed) << "DIR's listing was not on the screen before the run";
}

// A library error (FAILPROB.COM, the DOS console and then std::string::at
// out of range) ends with status 3, the break vectors and the cursor put
// back.
TEST(DosRunFailure, PutsTheConsoleBack) {
  const DosBoxRun run =
      RunInDosBox(kPrograms, {}, {.rows = 0, .memory_kb = 0, .adq = kPrograms + "/FAILPROB.COM"});
  ASSERT_EQ(run.failure, "");
  ASSERT_EQ(run.records.size(), 2u);
  const ScreenRecord& end = run.records.back();
  EXPECT_EQ(end.exit_status, 3);
  EXPECT_EQ(static_cast<int>(end.break_vectors), kBreakVectorsAsBefore);
  EXPECT_EQ(end.cursor_shape, run.records.front().cursor_shape);
  EXPECT_EQ(end.cursor_row, 23);
  EXPECT_EQ(end.cursor_column, 0);
}

}  // namespace
}  // namespace adq::dos_testing
