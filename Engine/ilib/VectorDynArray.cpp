/*
 * Adapts DynArray, which is called here with 1-based positions, to 0-based indices by adding one
 * on the way in. Inserting, erasing, resizing, reserving and swapping also advance stamp, which
 * check_iterator compares with the value an iterator saved when it was made. Whole runs of
 * elements are copied, moved and zeroed as count * elem_size bytes, without constructors.
 */
#include "Engine/ilib/VectorDynArray.h"

#include "Engine/ilib/ErrorHandler.h"
#include "Engine/ilib/Mem.h"

#include <cstring>
#include <utility>

VectorDynArrayBase::VectorDynArrayBase(int size, int step, int initial_capacity)
    : DynArray(size, step, initial_capacity) {}

// Takes over the other's capacity along with its elements. The stamp is not copied and starts at
// 0.
VectorDynArrayBase::VectorDynArrayBase(const VectorDynArrayBase& other)
    : DynArray(other.elem_size, other.growth, other.capacity) {
  if (other.count > 0) std::memcpy(data, other.data, static_cast<size_t>(other.count) * elem_size);
  count = other.count;
  cursor = other.cursor;
  key_offset = other.key_offset;
  key_type = other.key_type;
}

VectorDynArrayBase& VectorDynArrayBase::operator=(const VectorDynArrayBase& other) {
  if (this == &other) return *this;
  // The present block is reused when the element size matches and it is large enough. Otherwise it
  // is dropped first, so that reserve sizes the new one by the new elem_size.
  if (elem_size != other.elem_size || capacity < other.count) {
    clear();
    elem_size = other.elem_size;
    reserve(other.count);
  }
  if (other.count > 0) std::memcpy(data, other.data, static_cast<size_t>(other.count) * elem_size);
  count = other.count;
  cursor = other.cursor;
  return *this;
}

void* VectorDynArrayBase::at(int i) {
  if (i < 0 || i >= count) {
    ErrorHandler::fatal("VectorDynArray[] invalid");
    return nullptr;
  }
  return DynArray::at(i + 1);
}

const void* VectorDynArrayBase::at(int i) const { return const_cast<VectorDynArrayBase*>(this)->at(i); }

void* VectorDynArrayBase::get(int i) const { return element(i + 1); }

void VectorDynArrayBase::check_range(int first, int last) const {
  if (!(0 <= first && first <= last && last <= count)) ErrorHandler::fatal("VectorDynArray range invalid");
}

// For walks from high to low with last exclusive: all of a 3-element vector is first 2, last -1,
// and an empty vector passes with both at -1.
void VectorDynArrayBase::check_reverse_range(int first, int last) const {
  if (!(-1 <= last && last <= first && first < count)) ErrorHandler::fatal("VectorDynArray range invalid");
}

void VectorDynArrayBase::check_iterator(const VectorDynArrayBase* vector, int iterator_stamp) {
  if (!vector || vector->stamp != iterator_stamp) ErrorHandler::fatal("expired VectorDynArray iterator stamp");
}

void* VectorDynArrayBase::append_new() {
  DynArray::append(nullptr);
  ++stamp;
  return DynArray::at(count);
}

int VectorDynArrayBase::insert_at(int i) {
  DynArray::insert(i + 1, nullptr);
  ++stamp;
  // The cursor counts from 1, so one less is the 0-based index.
  return cursor - 1;
}

void VectorDynArrayBase::erase(int i) {
  if (i < 0 || i >= count) return;
  ++stamp;
  DynArray::remove(i + 1);
}

void VectorDynArrayBase::erase_range(int first, int last) {
  if (first < 0) first = 0;
  if (last > count) last = count;
  if (first >= last) return;
  ++stamp;
  // With 10 elements, erasing 2 to 5 moves elements 5 to 9 down to 2 and leaves 7.
  std::memmove(data + static_cast<size_t>(first) * elem_size, data + static_cast<size_t>(last) * elem_size,
               static_cast<size_t>(count - last) * elem_size);
  count -= last - first;
  if (cursor > count) cursor = count;
}

void VectorDynArrayBase::clear() {
  count = 0;
  cursor = 0;
  set_capacity(0);
  ++stamp;
}

void VectorDynArrayBase::grow_rounded(int n) {
  // Rounds up to a multiple of growth: with 30, a request for 31 gives 60 and one for 30 gives 30.
  // The division needs a nonzero growth.
  if (n > capacity) set_capacity((n + growth - 1) / growth * growth);
}

void VectorDynArrayBase::resize(int n) {
  if (n < 0) n = 0;
  grow_rounded(n);
  // Fresh elements are zeroed, so nothing reads what the block held before.
  if (n > count)
    std::memset(data + static_cast<size_t>(count) * elem_size, 0, static_cast<size_t>(n - count) * elem_size);
  count = n;
  if (cursor > count) cursor = count;
  ++stamp;
}

void VectorDynArrayBase::reserve(int n) {
  grow_rounded(n);
  ++stamp;
}

void VectorDynArrayBase::swap(VectorDynArrayBase& other) {
  std::swap(capacity, other.capacity);
  std::swap(growth, other.growth);
  std::swap(cursor, other.cursor);
  std::swap(count, other.count);
  std::swap(elem_size, other.elem_size);
  std::swap(key_offset, other.key_offset);
  std::swap(key_type, other.key_type);
  std::swap(data, other.data);
  // The stamps advance instead of changing places, so iterators made on either vector before the
  // swap expire.
  ++stamp;
  ++other.stamp;
}
