// The lists of live objects a scenario or saved game holds (its armies, its buildings, the
// groups of the object table): each object as its int32 id followed by its record, the list
// closed by an int32 -1. No count stands before them: a writer walks the live objects once, and
// only the object knows the length of its record.
//
// An element is a slot with an `id` and the Save and Load of a part: its Save writes the live
// object's record, its Load makes the object for that id and reads the record into it, so a list
// names each element once for both directions:
//
//   storedlist::Ended(f, "army", m_armies, kMaxInstances, [&](ArmySlot& slot) {
//     f.Part("record", slot, at);
//   });
#pragma once

#include <cstdint>
#include <vector>

#include "Game/Scenario/StoredFields.h"

namespace storedlist {

constexpr int32_t kEnd = -1;

// Whether a reader has read everything so far (a writer and a dump always go on): what a list
// notes for its reader's log stays at the part that failed.
template <class F>
bool Whole(F& f) {
  if constexpr (F::kReading)
    return f.Ok();
  else
    return true;
}

// A reader stops at the end mark, at the first element that could not be read, or refuses the
// list when more than `max` elements stand in it (every element needs a slot of its own, so a
// longer list is damaged).
template <class F, class E, class Each>
void Ended(F& f, const char* name, std::vector<E>& list, int32_t max, Each each) {
  if constexpr (F::kReading) {
    list.clear();
    for (;;) {
      int32_t id = kEnd;
      f(name, id);
      if (!f.Ok() || id == kEnd) return;
      if (static_cast<int32_t>(list.size()) >= max) return f.Check(false);
      list.emplace_back();
      list.back().id = id;
      each(list.back());
      if (!f.Ok()) return;
    }
  } else {
    for (E& e : list) {
      f(name, e.id);
      each(e);
    }
    int32_t end = kEnd;
    f("end", end);
  }
}

}  // namespace storedlist
