// console_window.exe: runs a program in this console, the console's window
// (and buffer) set to a size first and changed while it runs, as a user
// changes a window's size; the Wine smoke test starts adq.exe through it.
//
//   console_window.exe COLUMNSxROWS [STEP...] PROGRAM
//
// PROGRAM is a Windows path (Z:\... for a path of the machine under Wine).
// The steps, in order, once the program runs:
//   --wait-for TEXT    until the console's window shows TEXT on some row
//   --type TEXT        types TEXT into the console's input, \r as Enter
//   --drain            until the program has read all the console's input
//   --size COLUMNSxROWS           the window and the buffer
//   --buffer COLUMNSxROWS         the buffer alone, the window kept
//   --window COLUMNSxROWS         the window alone, inside the buffer
//   --suspend          holds the program still (its main thread), so that
//                      what the steps up to --resume do reaches it at once,
//                      in one read, as if done in the same instant
//   --resume           lets it go on
// After the last step it sets the console's title to "console_window: steps
// done", for the test to wait on. Each wait gives up after a few seconds,
// saying what it waited for. Ends with the program's exit status, or 2 when
// something here fails. It shares its console with the program, as cmd does.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr DWORD kStepTimeoutMilliseconds = 5000;
constexpr char kStepsDone[] = "console_window: steps done";

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "console_window: %s (error %lu)\n", what.c_str(),
               static_cast<unsigned long>(GetLastError()));
  std::exit(2);
}

COORD ParseSize(const char* text) {
  int columns = 0, rows = 0;
  if (std::sscanf(text, "%dx%d", &columns, &rows) != 2 || columns < 1 || rows < 1)
    Fail("a size is COLUMNSxROWS");
  return {static_cast<SHORT>(columns), static_cast<SHORT>(rows)};
}

// The window at the buffer's top-left, as large as the buffer. The window
// may never be larger than the buffer: it shrinks first, the buffer takes
// the size, then the window does.
void SetConsoleSize(HANDLE output, COORD size) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(output, &info)) Fail("cannot read the console's size");
  const int columns = std::min<int>(size.X, info.srWindow.Right - info.srWindow.Left + 1);
  const int rows = std::min<int>(size.Y, info.srWindow.Bottom - info.srWindow.Top + 1);
  const SMALL_RECT smaller{0, 0, static_cast<SHORT>(columns - 1), static_cast<SHORT>(rows - 1)};
  const SMALL_RECT window{0, 0, static_cast<SHORT>(size.X - 1), static_cast<SHORT>(size.Y - 1)};
  if (!SetConsoleWindowInfo(output, TRUE, &smaller) || !SetConsoleScreenBufferSize(output, size) ||
      !SetConsoleWindowInfo(output, TRUE, &window)) {
    Fail("cannot set the console's size");
  }
}

// The buffer alone; Windows' console refuses one smaller than the window.
void SetBufferSize(HANDLE output, COORD size) {
  if (!SetConsoleScreenBufferSize(output, size)) Fail("cannot set the buffer's size");
}

// The window alone, at the buffer's top-left; it must fit in the buffer.
void SetWindowSize(HANDLE output, COORD size) {
  const SMALL_RECT window{0, 0, static_cast<SHORT>(size.X - 1), static_cast<SHORT>(size.Y - 1)};
  if (!SetConsoleWindowInfo(output, TRUE, &window)) Fail("cannot set the window's size");
}

bool Shows(HANDLE output, const std::string& text) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(output, &info)) return false;
  const int columns = info.srWindow.Right - info.srWindow.Left + 1;
  std::vector<char> row(static_cast<std::size_t>(columns));
  for (SHORT y = info.srWindow.Top; y <= info.srWindow.Bottom; ++y) {
    DWORD read = 0;
    if (!ReadConsoleOutputCharacterA(output, row.data(), static_cast<DWORD>(columns),
                                     COORD{info.srWindow.Left, y}, &read)) {
      return false;
    }
    if (std::string(row.data(), read).find(text) != std::string::npos) return true;
  }
  return false;
}

void Type(HANDLE input, const std::string& text) {
  std::vector<INPUT_RECORD> records;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool enter = text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'r';
    const char character = enter ? '\r' : text[i];
    if (enter) ++i;
    const SHORT scan = VkKeyScanA(character);
    for (const BOOL down : {TRUE, FALSE}) {
      INPUT_RECORD record{};
      record.EventType = KEY_EVENT;
      KEY_EVENT_RECORD& key = record.Event.KeyEvent;
      key.bKeyDown = down;
      key.wRepeatCount = 1;
      key.wVirtualKeyCode = enter ? VK_RETURN : static_cast<WORD>(scan & 0xff);
      key.uChar.UnicodeChar = static_cast<WCHAR>(static_cast<unsigned char>(character));
      if (!enter && (scan & 0x100)) key.dwControlKeyState = SHIFT_PRESSED;
      records.push_back(record);
    }
  }
  DWORD written = 0;
  if (!WriteConsoleInputW(input, records.data(), static_cast<DWORD>(records.size()), &written) ||
      written != records.size()) {
    Fail("cannot type into the console");
  }
}

// Waits, a few milliseconds at a time, until `done` holds; fails when the
// program ends first or the time is up.
template <typename Done>
void WaitUntil(HANDLE program, const std::string& what, Done done) {
  for (DWORD waited = 0; waited < kStepTimeoutMilliseconds; waited += 10) {
    if (done()) return;
    if (WaitForSingleObject(program, 10) == WAIT_OBJECT_0) Fail("the program ended before " + what);
  }
  Fail("timed out before " + what);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fputs("usage: console_window COLUMNSxROWS [STEP...] PROGRAM\n", stderr);
    return 2;
  }
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  SetConsoleSize(output, ParseSize(argv[1]));

  std::string command = "\"" + std::string(argv[argc - 1]) + "\"";
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                      &startup, &process)) {
    Fail("cannot start " + command);
  }
  // As Windows' cmd while it runs a program: Ctrl+C is the program's. (Under
  // Wine in a terminal it reaches every process on the terminal.) Set once
  // the program runs, so that it does not inherit it.
  SetConsoleCtrlHandler(nullptr, TRUE);

  for (int i = 2; i < argc - 1; ++i) {
    const std::string step = argv[i];
    if (step == "--drain") {
      WaitUntil(process.hProcess, "reading all input", [&] {
        DWORD waiting = 1;
        return GetNumberOfConsoleInputEvents(input, &waiting) && waiting == 0;
      });
      continue;
    }
    if (step == "--suspend") {
      if (SuspendThread(process.hThread) == static_cast<DWORD>(-1))
        Fail("cannot suspend the program");
      continue;
    }
    if (step == "--resume") {
      if (ResumeThread(process.hThread) == static_cast<DWORD>(-1))
        Fail("cannot resume the program");
      continue;
    }
    if (i + 1 >= argc - 1) Fail(step + " needs a value");
    const std::string value = argv[++i];
    if (step == "--wait-for") {
      WaitUntil(process.hProcess, "showing \"" + value + "\"",
                [&] { return Shows(output, value); });
    } else if (step == "--type") {
      Type(input, value);
    } else if (step == "--size") {
      SetConsoleSize(output, ParseSize(value.c_str()));
    } else if (step == "--buffer") {
      SetBufferSize(output, ParseSize(value.c_str()));
    } else if (step == "--window") {
      SetWindowSize(output, ParseSize(value.c_str()));
    } else {
      Fail("no step " + step);
    }
  }

  SetConsoleTitleA(kStepsDone);

  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 2;
  GetExitCodeProcess(process.hProcess, &status);
  return static_cast<int>(status);
}
