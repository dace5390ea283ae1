/*
 * Keeps the slots of live elements fixed while removed ones are used again. remove zeroes a slot
 * and queues it, stamped with the time, at the end of rooms[rooms_first..rooms_end); add takes a
 * slot from one end of that queue or else extends the array by one. The stamps come from a
 * variable or routine the caller installs, so that source has to outlive its use here. The file
 * methods store the elements first and the queue after them, and the readers check a stored queue
 * against the slot count before adopting it.
 */
#include "Engine/ilib/DynArrayB.h"

#include "Engine/ilib/File.h"
#include "Engine/ilib/Mem.h"
#include "Platform/win32/LittleEndian.h"

#include <cstring>
#include <vector>

const char DYNARRAYB_TAG[] = "Engine\\ilib\\dynarrb";

namespace {

// The result is signed, so a position beyond the end gives a negative number, which fails the
// callers' size tests instead of passing as a huge remainder.
int64_t bytes_left(File& file) { return static_cast<int64_t>(file.size()) - file.tell(); }

}  // namespace

DynArrayB::DynArrayB(int size, int step, int interval, int initial_capacity)
    : DynArray(size, step, initial_capacity),
      rooms(nullptr),
      rooms_capacity(0),
      rooms_first(0),
      rooms_end(0),
      reuse_interval(interval),
      force_reuse(0),
      time_kind(DYNARRAYB_TIME_NONE) {
  // has_time_source tests the union through this member, whatever kind is set.
  time_source.routine = nullptr;
}

DynArrayB::~DynArrayB() {
  if (rooms) Mem::del(rooms, DYNARRAYB_TAG, __LINE__);
  rooms = nullptr;
}

// Unsigned times travel as the same 32 bits in an int32_t; add casts them back before it compares.
// Without a source the time is 0.
int32_t DynArrayB::current_time() const {
  switch (time_kind) {
    case DYNARRAYB_TIME_INT: return *time_source.int_variable;
    case DYNARRAYB_TIME_UINT: return static_cast<int32_t>(*time_source.uint_variable);
    case DYNARRAYB_TIME_ROUTINE: return time_source.routine();
    case DYNARRAYB_TIME_ROUTINE_UNSIGNED: return static_cast<int32_t>(time_source.routine_unsigned());
  }
  return 0;
}

void DynArrayB::add(const void* record) {
  bool taken = false;
  if (rooms_end > rooms_first) {
    // With an interval and a clock, just the oldest room is considered, since the queue is in
    // order of removal. If it is still too fresh, the newer ones are not tried and the record gets
    // a new slot.
    if (reuse_interval != 0 && !force_reuse && has_time_source()) {
      int32_t now = current_time();
      int32_t then = rooms[rooms_first].time;
      bool old_enough;
      // Unsigned clocks are compared by a difference that wraps: a removal at 0xFFFFFFFB and a
      // time of 5 are 10 apart. Signed clocks are widened to 64 bits, so the subtraction cannot
      // overflow.
      if (time_kind == DYNARRAYB_TIME_UINT || time_kind == DYNARRAYB_TIME_ROUTINE_UNSIGNED)
        old_enough = static_cast<uint32_t>(now) - static_cast<uint32_t>(then) >= static_cast<uint32_t>(reuse_interval);
      else
        old_enough = static_cast<int64_t>(now) - then >= reuse_interval;
      if (old_enough) {
        cursor = rooms[rooms_first].slot;
        ++rooms_first;
        taken = true;
      }
    } else {
      // No waiting applies, so the queue serves as a stack and the slot emptied last is filled
      // first.
      --rooms_end;
      cursor = rooms[rooms_end].slot;
      taken = true;
    }
  }
  if (!taken) {
    // Room is made before count rises, so the slot exists when put writes to it. Slots are
    // 1-based: with count 3 the new slot is 4.
    grow_to(count + 1);
    ++count;
    cursor = count;
  }
  put(cursor, record);
}

void DynArrayB::remove(int slot) {
  if (slot < 0) slot = cursor;
  // Slots outside 1..count are ignored, including a cursor that stands on no element.
  if (slot < 1 || slot > count) return;
  std::memset(at(slot), 0, static_cast<size_t>(elem_size));
  // A second removal of the same slot would let two additions share it.
  for (int i = rooms_first; i < rooms_end; ++i)
    if (rooms[i].slot == slot) return;
  int index = rooms_end++;
  if (rooms_end > rooms_capacity) {
    // A full list is enlarged while few entries at its front are used up; otherwise the live
    // entries slide down over the used ones. With growth 4, capacity 8, first 4 and end 8, the new
    // index 8 becomes 4: four entries move to the front and end becomes 5.
    if (rooms_first < growth) {
      rooms_capacity += growth;
      rooms = static_cast<EmptyRoom*>(
          Mem::resize(rooms, static_cast<size_t>(rooms_capacity) * sizeof(EmptyRoom), DYNARRAYB_TAG, __LINE__));
    } else {
      // The new entry at index is not written yet, so the move covers the entries before it, and
      // index has to shift along with rooms_end.
      std::memmove(rooms, rooms + rooms_first, static_cast<size_t>(index - rooms_first) * sizeof(EmptyRoom));
      rooms_end -= rooms_first;
      index -= rooms_first;
      rooms_first = 0;
    }
  }
  rooms[index].slot = slot;
  rooms[index].time = has_time_source() ? current_time() : 0;
}

// The queued slots no longer exist after the base class has cleared, so the queue is emptied too;
// otherwise add would hand them out. The list's memory and capacity stay for later removals.
void DynArrayB::clear(int shrink) {
  DynArray::clear(shrink);
  rooms_first = 0;
  rooms_end = 0;
}

// Each of the four setters replaces the previous source. A null argument switches timing off:
// remove then stamps 0 and add fills the newest room first, whatever the interval.
void DynArrayB::set_time_int(const int* variable) {
  time_source.int_variable = variable;
  time_kind = variable ? DYNARRAYB_TIME_INT : DYNARRAYB_TIME_NONE;
}

void DynArrayB::set_time_uint(const unsigned* variable) {
  time_source.uint_variable = variable;
  time_kind = variable ? DYNARRAYB_TIME_UINT : DYNARRAYB_TIME_NONE;
}

void DynArrayB::set_time_routine(TimeRoutine routine) {
  time_source.routine = routine;
  time_kind = routine ? DYNARRAYB_TIME_ROUTINE : DYNARRAYB_TIME_NONE;
}

void DynArrayB::set_time_routine_unsigned(TimeRoutineUnsigned routine) {
  time_source.routine_unsigned = routine;
  time_kind = routine ? DYNARRAYB_TIME_ROUTINE_UNSIGNED : DYNARRAYB_TIME_NONE;
}

// Counts the rooms below the slot by a linear search, as the queue is not sorted by slot. With
// rooms 2 and 5, slot 6 gives 6 - 2 = 4.
int DynArrayB::packed_index(int slot) const {
  int below = 0;
  for (int i = rooms_first; i < rooms_end; ++i)
    if (rooms[i].slot < slot) ++below;
  return slot - below;
}

// --- File images --------------------------------------------------------------------------------

bool DynArrayB::write_rooms(File& file) const {
  int n = live_rooms();
  if (!file.put_u32(static_cast<uint32_t>(n))) return false;
  std::vector<unsigned char> bytes(static_cast<size_t>(n) * 8);
  // Entries are written from the oldest on, without the used ones before rooms_first, so a reader
  // can start its list at 0 and keep the order of reuse.
  for (int i = 0; i < n; ++i) {
    put_le32(&bytes[static_cast<size_t>(i) * 8], static_cast<uint32_t>(rooms[rooms_first + i].slot));
    put_le32(&bytes[static_cast<size_t>(i) * 8 + 4], static_cast<uint32_t>(rooms[rooms_first + i].time));
  }
  return file.write(bytes.data(), n * 8) != 0;
}

bool DynArrayB::read_rooms(File& file, int slots, EmptyRoom** list, int* n) {
  *list = nullptr;
  *n = 0;
  if (bytes_left(file) < 4) return false;
  uint32_t stored = file.get_u32();
  // Both limits are tested before any memory is sized from the stored count, and the product is
  // taken in 64 bits so that it cannot wrap.
  if (stored > static_cast<uint32_t>(slots) || static_cast<int64_t>(stored) * 8 > bytes_left(file)) return false;
  int rooms_n = static_cast<int>(stored);
  std::vector<unsigned char> bytes(static_cast<size_t>(rooms_n) * 8);
  if (!file.read(bytes.data(), rooms_n * 8)) return false;
  // Every room must be a slot of the array, and no slot a room twice.
  std::vector<bool> seen(static_cast<size_t>(slots) + 1, false);
  for (int i = 0; i < rooms_n; ++i) {
    int32_t slot = le_i32(&bytes[static_cast<size_t>(i) * 8]);
    if (slot < 1 || slot > slots || seen[static_cast<size_t>(slot)]) return false;
    seen[static_cast<size_t>(slot)] = true;
  }
  if (rooms_n > 0) {
    *list =
        static_cast<EmptyRoom*>(Mem::alloc(static_cast<size_t>(rooms_n) * sizeof(EmptyRoom), DYNARRAYB_TAG, __LINE__));
    for (int i = 0; i < rooms_n; ++i) {
      (*list)[i].slot = le_i32(&bytes[static_cast<size_t>(i) * 8]);
      (*list)[i].time = le_i32(&bytes[static_cast<size_t>(i) * 8 + 4]);
    }
  }
  *n = rooms_n;
  return true;
}

// Takes ownership of the list and frees the old one. Capacity equals n, so the next removal has to
// enlarge the list; a null list with n = 0 is valid.
void DynArrayB::take_rooms(EmptyRoom* list, int n) {
  if (rooms) Mem::del(rooms, DYNARRAYB_TAG, __LINE__);
  rooms = list;
  rooms_capacity = n;
  rooms_first = 0;
  rooms_end = n;
}

bool DynArrayB::write(File& file) const { return DynArray::write(file) && write_rooms(file); }

bool DynArrayB::read(File& file) {
  unsigned char* block = nullptr;
  int h[7];
  if (!read_image(file, &block, h)) return false;
  EmptyRoom* list;
  int n;
  // Both parts are read into temporaries first. A bad room list therefore ends the read before
  // take_image or take_rooms is called, and the block, still owned here, has to be freed.
  if (!read_rooms(file, h[3], &list, &n)) {
    if (block) Mem::del(block, DYNARRAY_TAG, __LINE__);
    return false;
  }
  take_image(block, h);
  take_rooms(list, n);
  return true;
}

bool DynArrayB::write_pointers(File& file, int object_size) const {
  // The elements must be wide enough to hold the pointer that is copied out of their first bytes.
  if (object_size < 0 || elem_size < static_cast<int>(sizeof(void*))) return false;
  if (!file.put_u32(static_cast<uint32_t>(count))) return false;
  for (int i = 1; i <= count; ++i) {
    void* object;
    std::memcpy(&object, at(i), sizeof object);
    if (!file.put_u16(object ? 1 : 0)) return false;
    if (object && !file.write(object, object_size)) return false;
  }
  return write_rooms(file);
}

// Objects made before a failure stay in the array: only the allocation routine knows how to
// give them back.
bool DynArrayB::read_pointers(File& file, int object_size, Allocator allocate) {
  if (object_size < 0 || !allocate || elem_size < static_cast<int>(sizeof(void*))) return false;
  if (bytes_left(file) < 4) return false;
  uint32_t stored = file.get_u32();
  // Each stored element needs at least its 2-byte flag, so a count the rest of the file cannot
  // hold is refused before the loop.
  if (static_cast<int64_t>(stored) * 2 > bytes_left(file)) return false;
  for (uint32_t i = 0; i < stored; ++i) {
    if (bytes_left(file) < 2) return false;
    uint16_t flag = file.get_u16();
    if (flag == 0) {
      // The base class's append is used because add could put the empty element into an existing
      // room instead of at the end.
      DynArray::append(nullptr);
    } else if (flag == 1) {
      // The routine adds the object to the array itself, so here just its contents remain to be
      // read.
      void* object = allocate(this);
      if (!object) return false;
      if (!file.read(object, object_size)) return false;
    } else {
      return false;
    }
  }
  // Turns the null elements into rooms, from the top down so that the lowest slot is the newest
  // room. These rooms stay in force if the stored list turns out bad; otherwise take_rooms
  // replaces them with the saved order.
  for (int i = count; i >= 1; --i) {
    void* object;
    std::memcpy(&object, at(i), sizeof object);
    if (!object) remove(i);
  }
  EmptyRoom* list;
  int n;
  if (!read_rooms(file, count, &list, &n)) return false;
  take_rooms(list, n);
  return true;
}
