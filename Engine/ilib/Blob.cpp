/*
 * Owns one Mem block and records its length only once the allocation has succeeded. If growing
 * fails, resize leaves the old data and size alone, and assign depends on that.
 */
#include "Engine/ilib/Blob.h"

#include "Engine/ilib/EngineCopy.h"
#include "Engine/ilib/Mem.h"

namespace {
const char* const kTag = "Engine\\ilib\\blob";
}

Blob::Blob(int bytes) {
  if (bytes < 0) bytes = 0;
  data = static_cast<unsigned char*>(Mem::alloc(bytes, kTag, __LINE__));
  if (data) size = bytes;
}

Blob::Blob(const Blob& other) : Blob(other.size) {
  if (data && size) engine_copy(data, other.data, size);
}

Blob& Blob::operator=(const Blob& other) {
  assign(other);
  return *this;
}

Blob::~Blob() {
  if (data) Mem::del(data, kTag, __LINE__);
}

void Blob::resize(int bytes) {
  if (bytes < 0) bytes = 0;
  if (!data && bytes == 0) return;
  auto* moved = static_cast<unsigned char*>(Mem::resize(data, bytes, kTag, __LINE__));
  if (!moved && bytes) return;  // growth failed while another error box was up
  data = moved;
  size = bytes;
}

void Blob::assign(const Blob& other) {
  if (this == &other) return;
  resize(other.size);
  // Sizes differ here only when resize failed, and the old contents then stay.
  if (size == other.size && size) engine_copy(data, other.data, size);
}
