// A DynArray whose removed slots stay in place as zeroed holes ("empty rooms") that later
// additions fill again, so that the 1-based slot of every live element stays valid as its
// handle. Users walk slots 1 to count and skip zeroed elements. With a reuse interval of 0 the
// newest room is filled first; with an interval and a time source, the oldest room once it has
// been empty that long.
#pragma once

#include "Engine/ilib/DynArray.h"

#include <cstdint>

struct EmptyRoom {
  int32_t slot;  // 1-based
  int32_t time;  // of removal
};

// Kinds of time source.
enum {
  DYNARRAYB_TIME_NONE = 0,
  DYNARRAYB_TIME_INT = 1,
  DYNARRAYB_TIME_UINT = 2,
  DYNARRAYB_TIME_ROUTINE = 5,
  DYNARRAYB_TIME_ROUTINE_UNSIGNED = 6,
};

class DynArrayB : public DynArray {
public:
  typedef int (*TimeRoutine)();
  typedef unsigned (*TimeRoutineUnsigned)();
  // Creates an object, adds it to the array (its pointer first in the element) and returns it.
  typedef void* (*Allocator)(DynArrayB* array);

  EmptyRoom* rooms;
  int rooms_capacity;
  int rooms_first;  // oldest live entry
  int rooms_end;    // one past the newest
  int reuse_interval;
  unsigned char force_reuse;  // always 0 here
  unsigned char time_kind;
  union {
    const int* int_variable;
    const unsigned* uint_variable;
    TimeRoutine routine;
    TimeRoutineUnsigned routine_unsigned;
  } time_source;

  DynArrayB(int elem_size, int growth, int reuse_interval, int initial_capacity);
  ~DynArrayB();

  // Stores the record (zeros for null) in a room or a new slot; the slot is the cursor.
  void add(const void* record);
  // Zero-fills the slot (negative: the cursor) and records it as a room. A slot that is empty
  // already is not recorded twice.
  void remove(int slot);
  void clear(int shrink);

  void set_time_int(const int* variable);
  void set_time_uint(const unsigned* variable);
  void set_time_routine(TimeRoutine routine);
  void set_time_routine_unsigned(TimeRoutineUnsigned routine);

  // The slot's place when the rooms are left out.
  int packed_index(int slot) const;
  int live_rooms() const { return rooms_end - rooms_first; }

  // The DynArray image followed by the room list (a u32 count and 8-byte entries).
  bool write(File& file) const;
  bool read(File& file);
  // For elements that begin with a pointer: the element count, then per element a u16 flag
  // (1: the object's `object_size` bytes follow), then the room list.
  bool write_pointers(File& file, int object_size) const;
  bool read_pointers(File& file, int object_size, Allocator allocate);

private:
  bool has_time_source() const { return time_kind != DYNARRAYB_TIME_NONE && time_source.routine != nullptr; }
  int32_t current_time() const;
  bool write_rooms(File& file) const;
  // Reads a room list that fits an array of `slots` slots; false and nothing changed otherwise.
  bool read_rooms(File& file, int slots, EmptyRoom** list, int* n);
  void take_rooms(EmptyRoom* list, int n);
};

extern const char DYNARRAYB_TAG[];
