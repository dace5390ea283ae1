// An append-only store for many short texts, kept in chunks of 4000 bytes and freed all at
// once. A stored text never moves until the pool is cleared.
#pragma once

#include <cstdint>

constexpr int STRING_POOL_CHUNK_BYTES = 4000;

struct StringPoolChunk {
  StringPoolChunk* next;
  int32_t used;
  char data[STRING_POOL_CHUNK_BYTES];
};

class StringPool {
public:
  StringPoolChunk* first = nullptr;
  StringPoolChunk* last = nullptr;

  StringPool() = default;
  ~StringPool() { clear(); }
  StringPool(const StringPool&) = delete;
  StringPool& operator=(const StringPool&) = delete;

  // Stores the text (length -1: all of it) and gives its address; a null text reserves
  // length + 1 zero bytes. Null for a text of more than 3999 characters.
  char* add(const char* text, int length = -1);
  void clear();
  int used_bytes() const;
};
