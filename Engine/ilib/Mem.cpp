#include "Engine/ilib/Mem.h"

#include "Engine/ilib/EngineCopy.h"
#include "Engine/ilib/ErrorHandler.h"
#include "Engine/ilib/LinkedChain.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <unordered_set>

namespace {

constexpr std::align_val_t kAlign{alignof(MemBlockHeader)};

// The live headers, so that a free of a pointer that is not ours (foreign, or freed already) is
// reported instead of corrupting the heap. Built on first use and never destroyed, as the
// allocator must work before and after every other static object.
std::unordered_set<const MemBlockHeader*>& live_set() {
  static auto* set = new std::unordered_set<const MemBlockHeader*>();
  return *set;
}

// The header that would stand in front of `block`, computed without touching memory.
const MemBlockHeader* header_address(const void* block) {
  return reinterpret_cast<const MemBlockHeader*>(reinterpret_cast<uintptr_t>(block) - sizeof(MemBlockHeader));
}

MemBlockHeader* raw_alloc(size_t size) {
  if (size > UINT32_MAX || size > SIZE_MAX - MEM_OVERHEAD) return nullptr;
  return static_cast<MemBlockHeader*>(::operator new(size + MEM_OVERHEAD, kAlign, std::nothrow));
}

void raw_free(MemBlockHeader* header) { ::operator delete(header, kAlign); }

// A fresh block's header, known to the live set, or null (reported) when memory is out.
MemBlockHeader* new_header(size_t size) {
  MemBlockHeader* header = raw_alloc(size);
  if (!header) {
    ErrorHandler::out_of_memory();
    return nullptr;
  }
  live_set().insert(header);
  header->size = static_cast<uint32_t>(size);
  header->guard = MEM_GUARD;
  return header;
}

void bad_free(const char* file, int line) {
  ErrorHandler::fatal("Mem::del - Free value not found, File name:%s, line no.:%d\n", file ? file : "", line);
}

}  // namespace

int Mem::count = 0;
MemBlockHeader* Mem::first = nullptr;
MemBlockHeader* Mem::last = nullptr;

bool Mem::is_live(const void* block) { return block && live_set().count(header_address(block)) != 0; }

void* Mem::alloc(size_t size, const char*, int) {
  MemBlockHeader* header = new_header(size);
  if (!header) return nullptr;
  linked_chain::append(first, last, header, &MemBlockHeader::next, &MemBlockHeader::prev);
  ++count;
  return block_of(header);
}

void* Mem::alloc_zeroed(size_t size, const char* file, int line) {
  void* block = alloc(size, file, line);
  if (block && size) std::memset(block, 0, size);
  return block;
}

void* Mem::resize(void* block, size_t size, const char* file, int line) {
  return resize_keep(block, size, size, file, line);
}

void* Mem::resize_keep(void* block, size_t keep, size_t size, const char* file, int line) {
  if (!block) return size ? alloc(size, file, line) : nullptr;
  if (size == 0) {
    del(block, file, line);
    return nullptr;
  }
  if (!is_live(block)) {
    bad_free(file, line);
    return nullptr;
  }
  MemBlockHeader* old_header = header_of(block);
  if (size == old_header->size) return block;

  MemBlockHeader* header = new_header(size);
  if (!header) return nullptr;
  size_t carried = old_header->size < size ? old_header->size : size;
  if (keep < carried) carried = keep;
  if (carried) engine_copy(block_of(header), block, carried);

  // The moved block keeps its place in the age order.
  header->prev = old_header->prev;
  header->next = old_header->next;
  if (header->prev)
    header->prev->next = header;
  else
    first = header;
  if (header->next)
    header->next->prev = header;
  else
    last = header;
  live_set().erase(old_header);
  raw_free(old_header);
  return block_of(header);
}

void Mem::del(void* block, const char* file, int line) {
  if (!is_live(block)) {
    bad_free(file, line);
    return;
  }
  MemBlockHeader* header = header_of(block);
  linked_chain::unlink(first, last, header, &MemBlockHeader::next, &MemBlockHeader::prev);
  --count;
  live_set().erase(header);
  raw_free(header);
}

uint32_t Mem::get_mem_size(const void* block) {
  if (!is_live(block)) {
    ErrorHandler::fatal("Error: Mem::get_mem_size().");
    return 0;
  }
  return header_address(block)->size;
}
