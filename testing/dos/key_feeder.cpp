// KEYFEED.COM, the DOS key feeder: types a script of keys into a program
// run under it and records the screen each time the program waits.
//
//   KEYFEED keys-file screens-file program
//
// It takes over int 16h's functions 00h and 01h. A held key is let through
// only once the program is waiting, that is, once it has asked for a key
// and found none many times in a row over two timer ticks: it has drawn its
// screen and gone to sleep. The screen is recorded just before. A key typed
// ahead is let through at once. Ctrl+Break is delivered as the BIOS does it:
// int 1Bh, then an empty key (0000h).
//
// The keys file: a header (key_script.h: the rows to start the program in,
// the memory to leave it, the cursor shape to start it with), then three
// bytes a key: its kind, its character, its scan code.
// The screens file: records of kRecordBytes (key_script.h), the screen before
// the program starts, one per wait, the screen after it ends. A program that
// waits after the last key is recorded waiting once more and ended with
// kStatusStillWaiting.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "console/dos/bios.h"
#include "console/dos/runtime/runtime.h"
#include "testing/dos/key_script.h"

namespace {

using namespace adq::dos;
using adq::dos_testing::KeyKind;
using adq::dos_testing::kRecordBytes;
using adq::dos_testing::RecordKind;

struct ScriptKey {
  std::uint8_t kind;
  std::uint16_t code;
};

constexpr std::size_t kMostKeys = 1024;
ScriptKey g_keys[kMostKeys];
std::size_t g_key_count = 0;
std::size_t g_released = 0;  // let through, in order
std::size_t g_taken = 0;     // of those, taken by the program

// The run of polls that found nothing, and the tick it began at. The timer
// runs kFasterTimer times faster while the program runs, so that a wait
// costs milliseconds, not a tenth of a second; three of its ticks are still
// many times the longest drawing of a screen.
unsigned g_empty_polls = 0;
std::uint16_t g_first_empty_tick = 0;
constexpr unsigned kWaitingPolls = 4;
constexpr std::uint16_t kWaitingTicks = 3;
constexpr std::uint8_t kFasterTimer = 8;

std::uint16_t g_screens = 0;  // the file handle
std::uint8_t g_record[kRecordBytes];

// ---- DOS file calls (int 21h) ----

bool DosCall(std::uint16_t ax, std::uint16_t bx, std::uint16_t cx, const void* dx,
             std::uint16_t& result) {
  bool failed;
  asm volatile("int $0x21"
               : "+a"(ax), "+b"(bx), "+c"(cx), "=@ccc"(failed)
               : "d"(static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(dx)))
               : "memory");
  result = ax;
  return !failed;
}

bool Open(const char* name, std::uint16_t& handle) { return DosCall(0x3d00, 0, 0, name, handle); }
bool Create(const char* name, std::uint16_t& handle) { return DosCall(0x3c00, 0, 0, name, handle); }
std::uint16_t Read(std::uint16_t handle, void* into, std::uint16_t most) {
  std::uint16_t count = 0;
  return DosCall(0x3f00, handle, most, into, count) ? count : 0;
}
bool Write(std::uint16_t handle, const void* from, std::uint16_t size) {
  std::uint16_t count = 0;
  return DosCall(0x4000, handle, size, from, count) && count == size;
}
void Close(std::uint16_t handle) {
  std::uint16_t ignored;
  DosCall(0x3e00, handle, 0, nullptr, ignored);
}

void Say(const char* text) {
  std::uint16_t ignored;
  DosCall(0x4000, 2, static_cast<std::uint16_t>(std::strlen(text)), text, ignored);
}

void Unhook();

// From inside the int 16h handler this ends the program run, not the
// feeder, and the runner sees the wrong exit status.
[[noreturn]] void Die(const char* text) {
  Unhook();
  Say(text);
  Exit(2);
}

// ---- the record of a screen ----

// The video mode of MDA and Hercules, whose text memory is at B000.
constexpr std::uint8_t kMonochromeText = 7;

// int 1Bh and int 23h as they were before the program ran.
constexpr std::uint8_t kBreakVectorNumbers[] = {0x1b, 0x23};
FarAddress g_break_vectors[2];

bool Same(FarAddress a, FarAddress b) { return a.offset == b.offset && a.segment == b.segment; }

std::uint8_t BreakVectorsNow() {
  const bool first = Same(InterruptVector(kBreakVectorNumbers[0]), g_break_vectors[0]);
  const bool second = Same(InterruptVector(kBreakVectorNumbers[1]), g_break_vectors[1]);
  if (first && second) return adq::dos_testing::kBreakVectorsAsBefore;
  return first || second ? adq::dos_testing::kBreakVectorsMixed
                         : adq::dos_testing::kBreakVectorsChanged;
}

void Record(RecordKind kind, std::uint16_t exit_code = 0) {
  const CursorState cursor = ReadCursor();
  const std::uint8_t header[adq::dos_testing::kRecordHeaderBytes] = {
      static_cast<std::uint8_t>(kind),
      static_cast<std::uint8_t>(exit_code),
      static_cast<std::uint8_t>(exit_code >> 8),
      BiosDataByte(0x84),
      static_cast<std::uint8_t>(cursor.position >> 8),
      static_cast<std::uint8_t>(cursor.position),
      static_cast<std::uint8_t>(cursor.shape >> 8),
      static_cast<std::uint8_t>(cursor.shape),
      BreakVectorsNow(),
      BiosDataByte(0x62),
      BiosDataByte(0x49),
  };
  std::memcpy(g_record, header, sizeof header);
  void* into = g_record + sizeof header;
  const void* from = nullptr;
  std::uint32_t words = adq::dos_testing::kScreenBytes / 2;
  const std::uint16_t text_segment = BiosDataByte(0x49) == kMonochromeText ? 0xb000 : 0xb800;
  asm volatile("pushw %%ds\n\tmovw %%ax, %%ds\n\trep movsw\n\tpopw %%ds"
               : "+D"(into), "+S"(from), "+c"(words)
               : "a"(text_segment)
               : "memory");
  if (!Write(g_screens, g_record, kRecordBytes)) Die("KEYFEED: cannot write the screens file\r\n");
}

// ---- the keys ----

void ReleaseTypedAhead() {
  while (g_released < g_key_count &&
         g_keys[g_released].kind == static_cast<std::uint8_t>(KeyKind::kTypedAhead)) {
    ++g_released;
  }
}

extern "C" volatile std::uint16_t feeder_fast_ticks;

bool ProgramWaits() {
  return g_empty_polls >= kWaitingPolls &&
         static_cast<std::uint16_t>(feeder_fast_ticks - g_first_empty_tick) >= kWaitingTicks;
}

// int 16h AH=01h. Returns the key, or kNoKey.
constexpr std::uint32_t kNoKey = 0x10000;

std::uint32_t Peek() {
  if (g_taken < g_released) {
    g_empty_polls = 0;
    return g_keys[g_taken].code;
  }
  if (g_empty_polls++ == 0) g_first_empty_tick = feeder_fast_ticks;
  if (!ProgramWaits()) return kNoKey;

  Record(RecordKind::kWaiting);
  g_empty_polls = 0;
  if (g_released == g_key_count) {
    // Waiting for a key the script does not have: end the program (DOS
    // returns to the feeder's exec) rather than let the run time out.
    asm volatile("int $0x21"
                 :
                 : "a"(std::uint16_t{0x4c00 | adq::dos_testing::kStatusStillWaiting}));
  }
  if (g_keys[g_released].kind == static_cast<std::uint8_t>(KeyKind::kCtrlBreak)) {
    // The BIOS's keyboard handler calls int 1Bh and queues an empty key.
    asm volatile("int $0x1b" : : : "memory");
  }
  ++g_released;
  ReleaseTypedAhead();
  return g_keys[g_taken].code;
}

// int 16h AH=00h: waits as the BIOS does, with interrupts on.
std::uint16_t ReadScriptedKey() {
  for (;;) {
    const std::uint32_t key = Peek();
    if (key != kNoKey) {
      ++g_taken;
      return static_cast<std::uint16_t>(key);
    }
    HaltUntilInterrupt();
  }
}

// ---- the faster timer ----

// PIT channel 0's divisor of its 1.19 MHz clock: 0 for 65536, the BIOS's.
void SetTimerDivisor(std::uint16_t divisor) {
  asm volatile(
      "pushfw\n\tcli\n\t"
      "movb $0x36, %%al\n\toutb %%al, $0x43\n\t"  // channel 0, low then high byte, square wave
      "movb %%bl, %%al\n\toutb %%al, $0x40\n\t"
      "movb %%bh, %%al\n\toutb %%al, $0x40\n\t"
      "popfw"
      :
      : "b"(divisor)
      : "ax", "memory");
}

extern "C" {
volatile std::uint16_t feeder_fast_ticks;
std::uint8_t feeder_ticks_to_bios = kFasterTimer;
FarAddress feeder_old_int8;
void feeder_int8();
}

// Counts every tick; one in kFasterTimer goes on to the BIOS, which keeps
// the time of day and acknowledges the interrupt; the others are
// acknowledged here.
asm(R"(
  .section .text.feeder_int8,"ax",@progbits
  .globl feeder_int8
feeder_int8:
  incw %cs:feeder_fast_ticks
  decb %cs:feeder_ticks_to_bios
  jz .Lto_bios
  pushw %ax
  movb $0x20, %al
  outb %al, $0x20
  popw %ax
  iretw
.Lto_bios:
  movb $8, %cs:feeder_ticks_to_bios
  ljmpw *%cs:feeder_old_int8
)");
static_assert(kFasterTimer == 8, "feeder_int8 counts to 8");

}  // namespace

extern "C" FarAddress feeder_old_int16;
extern "C" void feeder_int16();

namespace {

bool g_hooked = false;

// The faster timer and the keyboard hook, for the program's run.
void Hook() {
  feeder_old_int16 = InterruptVector(0x16);
  feeder_old_int8 = InterruptVector(0x08);
  g_hooked = true;
  SetInterruptVector(0x16, Here(reinterpret_cast<const void*>(&feeder_int16)));
  SetInterruptVector(0x08, Here(reinterpret_cast<const void*>(&feeder_int8)));
  SetTimerDivisor(static_cast<std::uint16_t>(0x10000 / kFasterTimer));
}

void Unhook() {
  if (!g_hooked) return;
  g_hooked = false;
  SetTimerDivisor(0);
  SetInterruptVector(0x08, feeder_old_int8);
  SetInterruptVector(0x16, feeder_old_int16);
}

// ---- the command line and the program ----

char g_tail[128];
char* g_arguments[3];

void SplitCommandLine() {
  const auto* psp = reinterpret_cast<const std::uint8_t*>(0);
  std::size_t length = psp[0x80];
  std::memcpy(g_tail, psp + 0x81, length);
  g_tail[length] = 0;
  std::size_t found = 0;
  char* at = g_tail;
  while (found < 3) {
    while (*at == ' ' || *at == '\t') ++at;
    if (!*at || *at == '\r') break;
    g_arguments[found++] = at;
    while (*at && *at != ' ' && *at != '\t' && *at != '\r') ++at;
    if (*at) *at++ = 0;
  }
  if (found < 3) Die("usage: KEYFEED keys-file screens-file program\r\n");
}

std::uint16_t g_memory_kb = 0;  // 0: all there is

void LoadKeys(const char* name) {
  std::uint16_t handle;
  if (!Open(name, handle)) Die("KEYFEED: cannot open the keys file\r\n");
  constexpr std::size_t kHeader = adq::dos_testing::kKeysHeaderBytes;
  static std::uint8_t bytes[kHeader + 3 * kMostKeys];
  const std::uint16_t size = Read(handle, bytes, sizeof bytes);
  Close(handle);
  if (size < kHeader || (size - kHeader) % 3 != 0) Die("KEYFEED: the keys file is malformed\r\n");
  if (bytes[0] == 50) {
    std::uint16_t ax = 0x1112;
    asm volatile("pushl %%ebp\n\tint $0x10\n\tpopl %%ebp"
                 : "+a"(ax)
                 : "b"(std::uint16_t{0})
                 : "cx", "dx", "memory");
  }
  g_memory_kb = static_cast<std::uint16_t>(bytes[1] | bytes[2] << 8);
  const std::uint16_t cursor_shape = static_cast<std::uint16_t>(bytes[3] | bytes[4] << 8);
  if (cursor_shape) SetCursorShape(cursor_shape);
  g_key_count = (size - kHeader) / 3u;
  for (std::size_t i = 0; i < g_key_count; ++i) {
    const std::uint8_t* key = bytes + kHeader + 3 * i;
    g_keys[i] = {key[0], static_cast<std::uint16_t>(key[1] | key[2] << 8)};
  }
}

// Takes all free memory but `kb` for itself, which the program then gets
// (less its copy of the environment).
void LeaveOnlyMemory(std::uint16_t kb) {
  std::uint16_t ax = 0x4800, bx = 0xffff;
  asm volatile("int $0x21" : "+a"(ax), "+b"(bx) : : "memory");  // fails; BX the largest block
  const std::uint16_t leave = static_cast<std::uint16_t>(kb * 64u);
  if (bx <= leave + 1u) return;
  ax = 0x4800;
  bx = static_cast<std::uint16_t>(bx - leave - 1u);  // one for the rest's memory control block
  asm volatile("int $0x21" : "+a"(ax), "+b"(bx) : : "memory");
}

struct ExecBlock {
  std::uint16_t environment;
  FarAddress tail, first_fcb, second_fcb;
} __attribute__((packed));

extern "C" unsigned char __paragraphs_needed[];

// Runs the program; returns int 21h AH=4Dh's answer (AL its exit status,
// AH how it ended).
std::uint16_t Run(const char* program) {
  // Give back the memory past our own stack so that the program has it.
  std::uint16_t ax = 0x4a00;
  asm volatile(
      "int $0x21"
      : "+a"(ax)
      : "b"(static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(__paragraphs_needed)))
      : "memory");
  if (g_memory_kb) LeaveOnlyMemory(g_memory_kb);
  static const char kEmptyTail[] = {0, '\r'};
  static ExecBlock block;
  block = {0, Here(kEmptyTail), Here(reinterpret_cast<const void*>(0x5c)),
           Here(reinterpret_cast<const void*>(0x6c))};
  ax = 0x4b00;
  std::uint16_t bx = static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(&block));
  std::uint16_t dx = static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(program));
  bool failed;
  // DOS keeps no register of ours across the program's run but CS:IP.
  asm volatile(
      "pushl %%ebp\n\t"
      "movw %%ss, %%cs:feeder_exec_ss\n\t"
      "movl %%esp, %%cs:feeder_exec_esp\n\t"
      "int $0x21\n\t"
      "movw %%cs:feeder_exec_ss, %%ss\n\t"
      "movl %%cs:feeder_exec_esp, %%esp\n\t"
      "popl %%ebp\n\t"
      "movw %%cs, %%bx\n\t"
      "movw %%bx, %%ds\n\t"
      "movw %%bx, %%es"
      : "+a"(ax), "+b"(bx), "+d"(dx), "=@ccc"(failed)
      :
      : "cx", "si", "di", "memory");
  if (failed) Die("KEYFEED: cannot run the program\r\n");
  ax = 0x4d00;
  asm volatile("int $0x21" : "+a"(ax) : : "memory");
  return ax;
}

}  // namespace

// The int 16h handler: functions 00h and 01h on a stack of our own, the
// rest to the BIOS. While the feeder itself is in DOS (writing a record)
// a call from there goes to the BIOS too.
extern "C" {
std::uint16_t feeder_exec_ss;
std::uint32_t feeder_exec_esp;
FarAddress feeder_old_int16;
std::uint8_t feeder_busy;
std::uint16_t feeder_caller_ss;
std::uint32_t feeder_caller_esp;
alignas(16) std::uint8_t feeder_stack[2048];
void feeder_int16();

std::uint32_t FeederKeyService(std::uint32_t function) {
  return function == 0x01 ? Peek() : ReadScriptedKey();
}
}

asm(R"(
  .section .text.feeder_int16,"ax",@progbits
  .globl feeder_int16
feeder_int16:
  cmpb $0x01, %ah
  ja .Lbios
  cmpb $0, %cs:feeder_busy
  je .Lours
.Lbios:
  ljmpw *%cs:feeder_old_int16
.Lours:
  movb $1, %cs:feeder_busy
  pushw %ds
  pushw %es
  pushal
  movw %ss, %cs:feeder_caller_ss
  movl %esp, %cs:feeder_caller_esp
  movw %cs, %bx
  movw %bx, %ds
  movw %bx, %es
  movw %bx, %ss
  movl $feeder_stack+2048, %esp
  movzbl %ah, %eax
  pushl %eax
  calll FeederKeyService
  movw %cs:feeder_caller_ss, %ss
  movl %cs:feeder_caller_esp, %esp
  movw %ax, 28(%esp)
  testl $0x10000, %eax
  jz .Lkey
  orw $0x40, 40(%esp)
  jmp .Lback
.Lkey:
  andw $0xffbf, 40(%esp)
.Lback:
  popal
  popw %es
  popw %ds
  movb $0, %cs:feeder_busy
  iretw
)");

int main() {
  SplitCommandLine();
  LoadKeys(g_arguments[0]);
  if (!Create(g_arguments[1], g_screens)) Die("KEYFEED: cannot create the screens file\r\n");
  ReleaseTypedAhead();
  for (std::size_t i = 0; i < 2; ++i) g_break_vectors[i] = InterruptVector(kBreakVectorNumbers[i]);
  Record(RecordKind::kStart);

  Hook();
  const std::uint16_t ended = Run(g_arguments[2]);
  feeder_busy = 0;  // the program may have been ended from inside the handler
  Unhook();

  Record(RecordKind::kEnded, ended);
  Close(g_screens);
  // The handlers of a program that did not put them back are gone with it.
  for (std::size_t i = 0; i < 2; ++i)
    SetInterruptVector(kBreakVectorNumbers[i], g_break_vectors[i]);
  return 0;
}
