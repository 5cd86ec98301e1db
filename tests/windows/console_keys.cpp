// console_keys.exe: presses and releases keys in the console of a program
// already running, as a keyboard does; for the Wine smoke test, events that
// a terminal cannot type into Wine's console: a release alone, a lone Shift,
// a key held down (key-downs with no release between, as a keyboard repeats).
//
//   console_keys.exe PROGRAM EVENT...
//
// PROGRAM is the file name of the running program (adq.exe), the only one
// of that name. An EVENT is +KEY (pressed) or -KEY (released), KEY one of
// the names below or a single letter or digit. Ends with status 0 once the
// events are in the console's input, 2 when something here fails.
// windows.h first: tlhelp32.h uses its types.
#include <windows.h>

#include <tlhelp32.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <vector>

namespace {

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "console_keys: %s (error %lu)\n", what.c_str(),
               static_cast<unsigned long>(GetLastError()));
  std::exit(2);
}

struct NamedKey {
  const char* name;
  WORD virtual_key;
  DWORD state;  // the modifier it holds while pressed
};
constexpr NamedKey kNamedKeys[] = {
    {"shift", VK_SHIFT, SHIFT_PRESSED},
    {"ctrl", VK_CONTROL, LEFT_CTRL_PRESSED},
    {"alt", VK_MENU, LEFT_ALT_PRESSED},
    {"f10", VK_F10, 0},
};

INPUT_RECORD ParseEvent(const std::string& event) {
  if (event.size() < 2 || (event[0] != '+' && event[0] != '-'))
    Fail("an event is +KEY or -KEY: " + event);
  INPUT_RECORD record{};
  record.EventType = KEY_EVENT;
  KEY_EVENT_RECORD& key = record.Event.KeyEvent;
  key.bKeyDown = event[0] == '+';
  key.wRepeatCount = 1;
  const std::string name = event.substr(1);
  for (const NamedKey& named : kNamedKeys) {
    if (name != named.name) continue;
    key.wVirtualKeyCode = named.virtual_key;
    if (key.bKeyDown) key.dwControlKeyState = named.state;
    return record;
  }
  if (name.size() != 1 || !std::isalnum(static_cast<unsigned char>(name[0])))
    Fail("no key named " + name);
  key.wVirtualKeyCode = static_cast<WORD>(std::toupper(static_cast<unsigned char>(name[0])));
  key.uChar.UnicodeChar = static_cast<WCHAR>(name[0]);
  return record;
}

DWORD FindProcess(const std::string& name) {
  const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) Fail("cannot list the processes");
  const std::wstring wanted(name.begin(), name.end());
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  DWORD found = 0;
  int running = 0;
  for (BOOL more = Process32FirstW(snapshot, &entry); more;
       more = Process32NextW(snapshot, &entry)) {
    if (_wcsicmp(entry.szExeFile, wanted.c_str()) != 0) continue;
    found = entry.th32ProcessID;
    ++running;
  }
  CloseHandle(snapshot);
  if (running != 1) Fail(name + (running == 0 ? " is not running" : " runs more than once"));
  return found;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fputs("usage: console_keys PROGRAM EVENT...\n", stderr);
    return 2;
  }
  std::vector<INPUT_RECORD> records;
  for (int i = 2; i < argc; ++i) records.push_back(ParseEvent(argv[i]));

  FreeConsole();
  if (!AttachConsole(FindProcess(argv[1])))
    Fail(std::string("cannot attach to the console of ") + argv[1]);
  const HANDLE input =
      CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  if (input == INVALID_HANDLE_VALUE) Fail("cannot open the console's input");
  // Detached before writing: a program the events bring to its end must find
  // itself alone on its console, as it would with a keyboard's keys.
  FreeConsole();
  DWORD written = 0;
  if (!WriteConsoleInputW(input, records.data(), static_cast<DWORD>(records.size()), &written) ||
      written != records.size()) {
    Fail("cannot write into the console's input");
  }
  CloseHandle(input);
  return 0;
}
