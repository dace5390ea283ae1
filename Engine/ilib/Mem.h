// The engine's tracked allocator. Every engine heap block passes through `Mem`, tagged with the
// caller's source file and line (they appear only in the report of a bad free). Live blocks form
// a list, oldest first, that can be walked from `Mem::first` by `next`.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr uint32_t MEM_GUARD = 0x12345678u;

// In front of every block. Aligned to 16 bytes so that the block behind it is 16-byte aligned
// on 64-bit too (the header is never stored, so its size changes no file format).
struct alignas(16) MemBlockHeader {
  MemBlockHeader* next;  // the next newer block, null for the newest
  MemBlockHeader* prev;  // the next older block, null for the oldest
  uint32_t size;         // bytes as requested
  uint32_t guard;        // MEM_GUARD
};

class Mem {
public:
  static int count;              // live blocks
  static MemBlockHeader* first;  // oldest live block
  static MemBlockHeader* last;   // newest live block

  // A block of `size` bytes (0 gives a valid block); contents undefined. Exhausted memory ends the
  // program through ErrorHandler::out_of_memory.
  static void* alloc(size_t size, const char* file, int line);
  static void* alloc_zeroed(size_t size, const char* file, int line);
  // Null with size 0: null. Size 0: frees the block, null. Null block: a new one. Otherwise the
  // block, moved when it had another size, keeping min(old, new) bytes and its place in the list.
  static void* resize(void* block, size_t size, const char* file, int line);
  // As resize; when keep < size only the first `keep` bytes are carried over.
  static void* resize_keep(void* block, size_t keep, size_t size, const char* file, int line);
  // Frees a live block. Null or a pointer that is not a live block is the fatal report
  // "Mem::del - Free value not found, ...".
  static void del(void* block, const char* file, int line);
  static uint32_t get_mem_size(const void* block);

  // True when `block` is a live block of this allocator.
  static bool is_live(const void* block);
  static void* block_of(MemBlockHeader* header) { return header + 1; }
  static MemBlockHeader* header_of(void* block) { return static_cast<MemBlockHeader*>(block) - 1; }
};

// Bytes behind every block: its header, and one spare byte after the data so that a
// terminator written just past the size asked for stays inside the block.
constexpr size_t MEM_OVERHEAD = sizeof(MemBlockHeader) + 1;
