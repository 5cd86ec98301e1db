// The in-memory console keeps the console's promises the tests rely on.
#include <gtest/gtest.h>

#include "questionnaire_run.h"

namespace adq::testing {
namespace {

TEST(MemoryConsole, WritingTheLastCellNeitherScrollsNorWraps) {
  MemoryConsole console;
  console.SetColor(kBrightWhite, kBlue);
  console.ClearScreen();
  console.MoveCursor(1, 1);
  console.PutText("top");
  console.MoveCursor(25, 78);
  // From column 78 the letters x, y and z fill columns 78 to 80, leaving no cell for the fourth
  // character.
  console.PutText("xyz!");  // "!" would fall past column 80
  EXPECT_EQ(console.RowText(25).substr(77), "xyz");
  // A scroll would have moved "top" off row 1, and a wrap to the top would have overwritten it.
  EXPECT_EQ(console.RowText(1).substr(0, 3), "top");
  EXPECT_EQ(console.At(1, 4).character, ' ');
}

TEST(MemoryConsole, ClearScreenUsesTheCurrentColoursAndHidesTheCursor) {
  MemoryConsole console;
  EXPECT_TRUE(console.CursorVisible());
  console.SetColor(kYellow, kBlue);
  // Moves the cursor away from the top left corner, so that finding it at 1, 1 later proves the
  // clear put it there.
  console.MoveCursor(5, 5);
  console.ClearScreen();
  EXPECT_FALSE(console.CursorVisible());
  EXPECT_EQ(console.CursorRow(), 1);
  EXPECT_EQ(console.CursorColumn(), 1);
  EXPECT_EQ(console.At(25, 80), (MemoryConsole::Cell{' ', kYellow, kBlue}));
}

TEST(MemoryConsole, KeysComeInTheOrderTypedAndCtrlCIsAKey) {
  MemoryConsole console;
  for (const Key& key : {Key("\x03"), Key("y"), kF10, ScanKey(72)}) console.Type(key);
  EXPECT_EQ(console.PollKey(), "\x03");
  EXPECT_EQ(console.PollKey(), "y");
  EXPECT_EQ(console.PollKey(), kF10) << "F10 is an ordinary key before the trap";
  EXPECT_EQ(console.PollKey(), ScanKey(72));
}

TEST(MemoryConsole, AfterTheTrapF10NeverComesOutOfPollKey) {
  for (const Key& abort : {ScanKey(kScanF10), ScanKey(kScanShiftF10), ScanKey(kScanCtrlF10), ScanKey(kScanAltF10)}) {
    // A new console for each form of F10 keeps the trap and the count of one case out of the next.
    MemoryConsole console;
    int trapped = 0;
    console.TrapAbortKey([&] { ++trapped; });
    console.Type(abort);
    // One PollKey call has to pass over the abort key and still return this one, with the handler
    // run exactly once.
    console.Type("n");
    EXPECT_EQ(console.PollKey(), "n");
    EXPECT_EQ(trapped, 1);
  }
}

TEST(MemoryConsole, EndProgramShowsTheCursorWhereItStands) {
  MemoryConsole console;
  console.ClearScreen();
  // The clear has hidden the cursor and sent it to row 1, so row 24 shows that ending the program
  // leaves the position alone.
  console.MoveCursor(24, 1);
  EXPECT_EQ(console.Run([&] { console.EndProgram(); }), 0);
  EXPECT_TRUE(console.CursorVisible());
  EXPECT_EQ(console.CursorRow(), 24);
}

}  // namespace
}  // namespace adq::testing
