// The trap's rules and the page's promises, tested once against the console
// core; the in-memory console is only the platform under it (scripted keys,
// the page kept for the test).
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "testing/memory_console.h"

namespace adq {
namespace {

const Key kAbortKeys[] = {ScanKey(kScanF10), ScanKey(kScanShiftF10), ScanKey(kScanCtrlF10),
                          ScanKey(kScanAltF10)};

std::string Shown(const Key& key) {
  std::string out;
  for (char c : key)
    out += (out.empty() ? "" : ",") + std::to_string(static_cast<unsigned char>(c));
  return "{" + out + "}";
}

TEST(ConsoleCorePage, WritingTheLastCellNeitherScrollsNorWraps) {
  MemoryConsole console;
  console.SetColor(kBrightWhite, kBlue);
  console.ClearScreen();
  console.MoveCursor(1, 1);
  console.PutText("top");
  console.MoveCursor(25, 78);
  console.PutText("xyz!");  // "!" would fall past column 80
  EXPECT_EQ(console.RowText(25).substr(77), "xyz");
  EXPECT_EQ(console.RowText(1).substr(0, 3), "top");
  EXPECT_EQ(console.At(1, 4).character, ' ');
}

// A text crossing column 80 is cut there on every row: the cells of the row
// below stay as they were, and nothing before the text changes.
TEST(ConsoleCorePage, TextCrossingColumn80StopsThereOnEveryRow) {
  struct Crossing {
    int row;
    int column;
    std::string text;
    std::string row_end;  // what columns 71 to 80 then hold
  };
  const Crossing crossings[] = {
      {1, 75, "abcdefghij", "    abcdef"},
      {12, 79, "xyz", "        xy"},
      {13, 80, "pq", "         p"},
      {24, 71, "0123456789ABC", "0123456789"},
  };
  for (const Crossing& c : crossings) {
    SCOPED_TRACE("row " + std::to_string(c.row) + ", column " + std::to_string(c.column));
    MemoryConsole console;
    console.SetColor(kLightGrey, kBlue);
    console.ClearScreen();
    console.SetColor(kYellow, kBlue);
    console.MoveCursor(c.row, c.column);
    console.PutText(c.text);
    EXPECT_EQ(console.RowText(c.row).substr(70), c.row_end);
    EXPECT_EQ(console.At(c.row, 80).foreground, kYellow);
    EXPECT_EQ(console.RowText(c.row).substr(0, 70), std::string(70, ' '));
    const int below = c.row + 1;
    EXPECT_EQ(console.RowText(below), std::string(80, ' ')) << "written into row " << below;
    EXPECT_EQ(console.At(below, 1), (MemoryConsole::Cell{' ', kLightGrey, kBlue}))
        << "written into row " << below;
  }
}

TEST(ConsoleCorePage, ClearScreenUsesTheCurrentColorsAndHidesTheCursor) {
  MemoryConsole console;
  EXPECT_TRUE(console.CursorVisible());
  console.SetColor(kYellow, kBlue);
  console.MoveCursor(5, 5);
  console.ClearScreen();
  EXPECT_FALSE(console.CursorVisible());
  EXPECT_EQ(console.CursorRow(), 1);
  EXPECT_EQ(console.CursorColumn(), 1);
  EXPECT_EQ(console.At(25, 80), (MemoryConsole::Cell{' ', kYellow, kBlue}));
}

TEST(ConsoleCorePage, EndProgramShowsTheCursorWhereItStands) {
  MemoryConsole console;
  console.ClearScreen();
  console.MoveCursor(24, 1);
  EXPECT_EQ(console.Run([&] { console.EndProgram(); }), 0);
  EXPECT_TRUE(console.CursorVisible());
  EXPECT_EQ(console.CursorRow(), 24);
}

TEST(ConsoleCoreKeys, KeysComeInTheOrderTypedAndBeforeTheTrapF10IsAnOrdinaryKey) {
  MemoryConsole console;
  std::vector<Key> typed = {Key("\x03"), Key("y")};  // Ctrl+C is a key like any other
  for (const Key& abort : kAbortKeys) typed.push_back(abort);
  typed.push_back(ScanKey(72));
  for (const Key& key : typed) console.Type(key);
  for (const Key& key : typed) EXPECT_EQ(Shown(console.PollKey()), Shown(key));
}

// Every form a key takes comes out of the queue as it went in, the ones a
// fixed slot could confuse among them: character 0 alone (Ctrl+@) beside 0
// and scan code 0 (Ctrl+Break on DOS), and the highest byte in either place.
// Longer than PollKey's form, a "key" is none and is dropped.
TEST(ConsoleCoreKeys, EachFormOfKeyComesOutAsTyped) {
  MemoryConsole console;
  const std::vector<Key> typed = {Key(1, '\0'),   ScanKey(0),    Key(1, '\xe0'),   ScanKey(0xe0),
                                  Key(1, '\xff'), ScanKey(0xff), Key(1, kEnterKey)};
  for (const Key& key : typed) console.Type(key);
  console.Type("abc");
  console.Type("y");
  for (const Key& key : typed) EXPECT_EQ(Shown(console.PollKey()), Shown(key));
  EXPECT_EQ(Shown(console.PollKey()), Shown("y"));
}

// Where the F10 comes from when the trap is armed: typed long before and
// already queued, typed before and not yet taken, or typed after.
struct TrapCase {
  const char* name;
  bool queued_before_trap;  // taken into the queue by an operation before TrapAbortKey
  bool typed_after_trap;
};
void PrintTo(const TrapCase& c, std::ostream* out) { *out << c.name; }

class ConsoleCoreTrap : public ::testing::TestWithParam<TrapCase> {};

TEST_P(ConsoleCoreTrap, PollKeyNeverReturnsF10AndTheTrapRunsOncePerPress) {
  const TrapCase& c = GetParam();
  for (const Key& abort : kAbortKeys) {
    SCOPED_TRACE(Shown(abort));
    MemoryConsole console;
    int trapped = 0;
    if (!c.typed_after_trap) {
      console.Type("y");
      console.Type(abort);
      console.Type("n");
      if (c.queued_before_trap) {
        console.SetColor(kLightGrey, kBlue);
        ASSERT_EQ(console.KeysWaiting(), 3u) << "typed ahead, queued before the trap";
      }
    }
    console.TrapAbortKey([&] { ++trapped; });
    if (c.typed_after_trap) {
      console.Type("y");
      console.Type(abort);
      console.Type("n");
    }
    EXPECT_EQ(Shown(console.PollKey()), Shown("y"));
    EXPECT_EQ(Shown(console.PollKey()), Shown("n"));
    EXPECT_EQ(trapped, 1);
    EXPECT_EQ(console.KeysWaiting(), 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(WhenTyped, ConsoleCoreTrap,
                         ::testing::Values(TrapCase{"QueuedBeforeTheTrap", true, false},
                                           TrapCase{"TypedBeforeTheTrap", false, false},
                                           TrapCase{"TypedAfterTheTrap", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A short drawing: three texts, each a move, a colour and a text.
void DrawThreeTexts(Console& console) {
  for (int row = 1; row <= 3; ++row) {
    console.MoveCursor(row, 1);
    console.SetColor(kYellow, kBlue);
    console.PutText("text " + std::to_string(row));
  }
}

TEST(ConsoleCoreTrap, AnF10TypedWhileDrawingRunsTheTrapAtTheNextOperationBeforeItActs) {
  // F10 arrives after each operation of the drawing in turn; after the last
  // one it is PollKey that finds it.
  for (long typed_after = 0; typed_after <= 9; ++typed_after) {
    SCOPED_TRACE("F10 typed after " + std::to_string(typed_after) + " operations");
    MemoryConsole console;
    std::string page_at_trap;
    long operations_at_trap = -1;
    console.TrapAbortKey([&] {
      operations_at_trap = console.Operations();
      page_at_trap = console.RowText(1) + console.RowText(2) + console.RowText(3);
      console.MoveCursor(24, 1);
      console.EndProgram();
    });
    const long armed = console.Operations();
    console.TypeAfter(armed + typed_after, ScanKey(kScanF10));
    EXPECT_EQ(console.Run([&] {
      DrawThreeTexts(console);
      console.PollKey();
    }),
              0);
    // The operation that found the F10 ran the trap before doing anything:
    // the texts written before it stand, none after.
    EXPECT_EQ(operations_at_trap, armed + typed_after);
    const long texts_written = typed_after / 3;
    for (int row = 1; row <= 3; ++row) {
      const std::string expected = row <= texts_written ? "text " + std::to_string(row) : "    ";
      const std::size_t row_start = static_cast<std::size_t>(row - 1) * kScreenColumns;
      EXPECT_EQ(page_at_trap.substr(row_start, expected.size()), expected) << "row " << row;
    }
    EXPECT_EQ(console.RowText(1), page_at_trap.substr(0, 80)) << "the partial screen stays";
    EXPECT_EQ(console.CursorRow(), 24);
    EXPECT_TRUE(console.CursorVisible());
  }
}

TEST(ConsoleCoreTrap, TheAbortRoutinesOwnStepsRunToTheEndEvenWithMoreF10s) {
  MemoryConsole console;
  int runs = 0;
  console.TrapAbortKey([&] {
    ++runs;
    // Each further press arrives in the middle of the routine's steps.
    console.Type(ScanKey(kScanF10));
    console.MoveCursor(24, 1);
    console.Type(ScanKey(kScanAltF10));
    console.SetColor(kLightCyan, kBlue);
    console.PutText("ending");
    console.EndProgram();
  });
  console.Type(ScanKey(kScanCtrlF10));
  EXPECT_EQ(console.Run([&] {
    for (;;) console.PollKey();
  }),
            0);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(console.RowText(24).substr(0, 6), "ending");
  EXPECT_EQ(console.At(24, 1).foreground, kLightCyan);
  EXPECT_EQ(console.CursorRow(), 24);
  EXPECT_EQ(console.CursorColumn(), 7);
  EXPECT_TRUE(console.Ended());
}

// A platform whose input costs more than it should: a drawing may take it
// at every third step only. It counts how often it is asked and how often
// input is read.
class EveryThirdStep : public ConsoleCore {
 public:
  int asked = 0;
  int reads = 0;

 private:
  void ReadWaitingKeys(std::vector<Key>&, std::size_t) override { ++reads; }
  void ShowPage() override {}
  void WaitForInput() override {}
  [[noreturn]] void End() override { throw 0; }
  bool TimeToTakeInput() override { return ++asked % 3 == 0; }
};

TEST(ConsoleCoreInput, ADrawingTakesItWhenThePlatformSaysAndPollKeyAlways) {
  // 'd': an operation of a drawing; 'k': PollKey, which takes input without
  // asking (twice here, before and after its wait, as no key comes).
  struct InputCase {
    const char* steps;
    int asked;
    int reads;
  };
  const InputCase cases[] = {
      {"dd", 2, 0},       // not yet the third step
      {"ddddddd", 7, 2},  // the third and the sixth take it
      {"kk", 0, 4},       // PollKey's, the platform not asked
      {"ddkd", 3, 3},     // PollKey's two, then the third step asked
  };
  for (const InputCase& c : cases) {
    SCOPED_TRACE(c.steps);
    EveryThirdStep console;
    for (const char* step = c.steps; *step != '\0'; ++step) {
      if (*step == 'd') {
        console.SetColor(kLightGrey, kBlue);
      } else {
        console.PollKey();
      }
    }
    EXPECT_EQ(console.asked, c.asked);
    EXPECT_EQ(console.reads, c.reads);
  }
}

}  // namespace
}  // namespace adq
