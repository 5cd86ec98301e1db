// operator new and delete over one fixed arena that the linker script places
// between the program's data and its stack: a free list in address order,
// first fit, neighbours merged when freed. Enough for a program whose
// allocations are few and small; exhausting it is a failure.
#include <cstddef>
#include <cstdint>
#include <new>

#include "console/dos/runtime/runtime.h"

extern "C" unsigned char __heap_start[], __heap_end[];

namespace {

struct Block {
  std::size_t size;  // in bytes, header included
  Block* next;       // free blocks only
};

constexpr std::size_t kGrain = 8;
constexpr std::size_t kHeader = sizeof(std::size_t);
constexpr std::size_t kSmallest = (sizeof(Block) + kGrain - 1) / kGrain * kGrain;

Block* g_free = nullptr;
bool g_ready = false;

void MakeArena() {
  g_free = reinterpret_cast<Block*>(__heap_start);
  g_free->size = static_cast<std::size_t>(__heap_end - __heap_start);
  g_free->next = nullptr;
  g_ready = true;
}

void* Allocate(std::size_t size) {
  if (!g_ready) MakeArena();
  std::size_t need = (size + kHeader + kGrain - 1) / kGrain * kGrain;
  if (need < kSmallest) need = kSmallest;
  for (Block** link = &g_free; *link; link = &(*link)->next) {
    Block* block = *link;
    if (block->size < need) continue;
    if (block->size - need >= kSmallest) {
      auto* rest = reinterpret_cast<Block*>(reinterpret_cast<unsigned char*>(block) + need);
      rest->size = block->size - need;
      rest->next = block->next;
      *link = rest;
      block->size = need;
    } else {
      *link = block->next;
    }
    return reinterpret_cast<unsigned char*>(block) + kHeader;
  }
  adq::dos::Fail();
}

void Release(void* pointer) {
  if (!pointer) return;
  auto* block = reinterpret_cast<Block*>(static_cast<unsigned char*>(pointer) - kHeader);
  auto end = [](Block* b) { return reinterpret_cast<unsigned char*>(b) + b->size; };
  Block* before = nullptr;
  Block* after = g_free;
  while (after && after < block) {
    before = after;
    after = after->next;
  }
  block->next = after;
  if (after && end(block) == reinterpret_cast<unsigned char*>(after)) {
    block->size += after->size;
    block->next = after->next;
  }
  if (before && end(before) == reinterpret_cast<unsigned char*>(block)) {
    before->size += block->size;
    before->next = block->next;
  } else if (before) {
    before->next = block;
  } else {
    g_free = block;
  }
}

}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void operator delete(void* pointer) noexcept { Release(pointer); }
void operator delete[](void* pointer) noexcept { Release(pointer); }
void operator delete(void* pointer, std::size_t) noexcept { Release(pointer); }
void operator delete[](void* pointer, std::size_t) noexcept { Release(pointer); }
