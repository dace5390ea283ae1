/*
 * Holds bytes in one Mem block: appending reserves room and extends the length, and consuming
 * slides the remaining bytes down to the start. read_pos is a raw pointer into that block, so the
 * steps that replace or shift the block rebuild it from its offset. An address given by
 * append_space is therefore good only until the block next grows or is consumed from.
 */
#include "Engine/ilib/VQueue.h"

#include "Engine/ilib/EngineCopy.h"
#include "Engine/ilib/ErrorHandler.h"
#include "Engine/ilib/Mem.h"

#include <climits>
#include <cstring>
#include <utility>

namespace {
const char* const kVQueueTag = "Engine\\ilib\\vqueue";
}

VQueue::VQueue(int bytes) {
  if (bytes < 0) bytes = 0;
  data = static_cast<unsigned char*>(Mem::alloc(bytes, kVQueueTag, __LINE__));
  if (data) capacity = bytes;
  read_pos = data;
}

VQueue::VQueue(const VQueue& other) {
  if (other.capacity > 0) {
    data = static_cast<unsigned char*>(Mem::alloc(other.capacity, kVQueueTag, __LINE__));
    if (!data) return;
    capacity = other.capacity;
    if (other.length) engine_copy(data, other.data, other.length);
    length = other.length;
  }
  read_pos = data ? data + (other.read_pos - other.data) : nullptr;
}

VQueue& VQueue::operator=(const VQueue& other) {
  if (this != &other) assign(other);
  return *this;
}

VQueue::~VQueue() {
  if (data) Mem::del(data, kVQueueTag, __LINE__);
}

void VQueue::assign(const VQueue& other) {
  if (this == &other) return;
  reserve(other.length);
  if (other.length > capacity) return;  // growth failed while another error box was up
  if (other.length) engine_copy(data, other.data, other.length);
  length = other.length;
  read_pos = data ? data + (other.read_pos - other.data) : nullptr;
}

void VQueue::reset() {
  length = 0;
  read_pos = data;
}

void VQueue::reserve(int bytes) {
  if (bytes <= capacity) return;
  if (bytes > INT_MAX - 4096) {
    ErrorHandler::out_of_memory();
    return;
  }
  // The size lands strictly above the request: 5000 gives (1 + 1) * 4096 = 8192, and 4096 also
  // gives 8192. The limit of INT_MAX - 4096 keeps this sum from overflowing.
  int grown = (bytes / 4096 + 1) * 4096;
  long offset = read_pos - data;
  auto* moved = static_cast<unsigned char*>(Mem::resize(data, grown, kVQueueTag, __LINE__));
  if (!moved) return;
  data = moved;
  capacity = grown;
  read_pos = data + offset;
}

unsigned char* VQueue::append_space(int bytes) {
  if (bytes < 0) bytes = 0;
  if (bytes > INT_MAX - length) {
    ErrorHandler::out_of_memory();
    return nullptr;
  }
  reserve(length + bytes);
  if (length + bytes > capacity) return nullptr;
  unsigned char* end = data + length;
  length += bytes;
  return end;
}

void VQueue::append_queue(const VQueue& other) {
  // Taken before append_space raises length, because in a self-append other.length would then
  // already include the new room.
  int bytes = other.length;
  // Appending a queue to itself: the source moves with the block.
  unsigned char* target = append_space(bytes);
  if (target && bytes) engine_copy(target, this == &other ? data : other.data, bytes);
}

// The rest moves by memmove since source and target can overlap. Consuming 4 of 10 bytes moves 6;
// a read offset of 6 becomes 2, and one of 3 becomes 0.
int VQueue::consume(int bytes) {
  if (bytes > length) bytes = length;
  if (bytes <= 0) return 0;
  std::memmove(data, data + bytes, length - bytes);
  length -= bytes;
  // The read position never falls in front of the block.
  read_pos = (read_pos - data) > bytes ? read_pos - bytes : data;
  return bytes;
}

void VQueue::swap(VQueue& other) {
  std::swap(data, other.data);
  std::swap(capacity, other.capacity);
  std::swap(length, other.length);
  std::swap(read_pos, other.read_pos);
}
