// The console's colour table while adq holds the console, and after it has
// let go: read back from the console itself. Needs a console: under Wine,
// the smoke test runs it in a pseudo-terminal.
#include <gtest/gtest.h>

#include "console/windows/windows_console.h"

namespace adq {
namespace {

HANDLE OpenConsole(const wchar_t* name) {
  return CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                     nullptr, OPEN_EXISTING, 0, nullptr);
}

bool SameWindow(const SMALL_RECT& a, const SMALL_RECT& b) {
  return a.Left == b.Left && a.Top == b.Top && a.Right == b.Right && a.Bottom == b.Bottom;
}

TEST(WindowsConsoleColors, HoldsTheVgaValuesAndPutsTheConsolesOwnBack) {
  // Under the test runner there may be no console, and Wine without a
  // display makes none: the Wine smoke test runs this in a terminal, where
  // Wine's console is.
  HANDLE output = OpenConsole(L"CONOUT$");
  if (output == INVALID_HANDLE_VALUE && AllocConsole()) output = OpenConsole(L"CONOUT$");
  if (output == INVALID_HANDLE_VALUE) GTEST_SKIP() << "no console here";
  HANDLE input = OpenConsole(L"CONIN$");
  ASSERT_NE(output, INVALID_HANDLE_VALUE);
  ASSERT_NE(input, INVALID_HANDLE_VALUE);

  // A scheme of the user's, far from the VGA's.
  ColorTable scheme;
  for (std::size_t i = 0; i < scheme.size(); ++i) {
    scheme[i] = RGB(8 * i + 1, 200 - 5 * i, 3 * i + 2);
  }
  ASSERT_TRUE(WriteColorTable(output, scheme));
  // Windows' console keeps it. Wine's (8.0) takes the call but not the
  // table, and reads back zeros: there only the rest is checked.
  const bool keeps_tables = ReadColorTable(output) == scheme;
  if (!keeps_tables) RecordProperty("color_table", "not kept by this console");
  CONSOLE_SCREEN_BUFFER_INFO before;
  ASSERT_TRUE(GetConsoleScreenBufferInfo(output, &before));

  const std::optional<FoundConsole> found = FoundConsole::Read(input, output);
  ASSERT_TRUE(found.has_value());
  {
    WindowsConsole console(*found);
    CONSOLE_SCREEN_BUFFER_INFO held_window;
    ASSERT_TRUE(GetConsoleScreenBufferInfo(output, &held_window));
    EXPECT_TRUE(SameWindow(before.srWindow, held_window.srWindow));
    if (!keeps_tables) return;
    const std::optional<ColorTable> held = ReadColorTable(output);
    ASSERT_TRUE(held.has_value());
    // The colours the questionnaire writes, by hand: blue, light grey,
    // light cyan, yellow, bright white; and black.
    EXPECT_EQ((*held)[0], RGB(0x00, 0x00, 0x00));
    EXPECT_EQ((*held)[1], RGB(0x00, 0x00, 0xAA));
    EXPECT_EQ((*held)[7], RGB(0xAA, 0xAA, 0xAA));
    EXPECT_EQ((*held)[11], RGB(0x55, 0xFF, 0xFF));
    EXPECT_EQ((*held)[14], RGB(0xFF, 0xFF, 0x55));
    EXPECT_EQ((*held)[15], RGB(0xFF, 0xFF, 0xFF));
    EXPECT_EQ(*held, kVgaColorTable);
  }
  EXPECT_EQ(ReadColorTable(output), scheme);
  CONSOLE_SCREEN_BUFFER_INFO after;
  ASSERT_TRUE(GetConsoleScreenBufferInfo(output, &after));
  EXPECT_TRUE(SameWindow(before.srWindow, after.srWindow));
  CloseHandle(input);
  CloseHandle(output);
}

}  // namespace
}  // namespace adq
