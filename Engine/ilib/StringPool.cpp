/*
 * Packs texts one after another into the last chunk of a chain and adds a chunk when the next text
 * does not fit. Space left at the end of an earlier chunk is not used again.
 */
#include "Engine/ilib/StringPool.h"

#include "Engine/ilib/LinkedChain.h"
#include "Engine/ilib/Mem.h"

#include <cstring>

namespace {
const char kStringPoolTag[] = "Engine\\ilib\\strpool";
}

char* StringPool::add(const char* text, int length) {
  if (length < -1) return nullptr;
  if (length == -1) length = text ? static_cast<int>(std::strlen(text)) : 0;
  if (length + 1 > STRING_POOL_CHUNK_BYTES) return nullptr;
  // With 3990 bytes used, a text of 12 needs 13 with its terminator; 4003 exceeds 4000, so a new
  // chunk starts.
  if (!last || last->used + length + 1 > STRING_POOL_CHUNK_BYTES) {
    auto* chunk = static_cast<StringPoolChunk*>(Mem::alloc_zeroed(sizeof(StringPoolChunk), kStringPoolTag, __LINE__));
    if (!chunk) return nullptr;
    linked_chain::append(first, last, chunk, &StringPoolChunk::next);
  }
  char* at = last->data + last->used;
  // A null text writes nothing, relying on the chunk having been allocated zeroed.
  if (text) {
    // A length longer than the text stops at its terminator; the rest stays zero.
    size_t n = strnlen(text, static_cast<size_t>(length));
    std::memcpy(at, text, n);
    std::memset(at + n, 0, static_cast<size_t>(length) - n + 1);
  }
  last->used += length + 1;
  return at;
}

void StringPool::clear() {
  for (StringPoolChunk* chunk = first; chunk;) {
    StringPoolChunk* next = chunk->next;
    Mem::del(chunk, kStringPoolTag, __LINE__);
    chunk = next;
  }
  first = last = nullptr;
}

// Terminators and reserved bytes count too.
int StringPool::used_bytes() const {
  int sum = 0;
  for (const StringPoolChunk* chunk = first; chunk; chunk = chunk->next) sum += chunk->used;
  return sum;
}
