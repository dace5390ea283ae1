// The objects that host functions hand to scripts as pointer values (lists of active objects,
// function objects), owned by the interpreter state they were made in. A script sees a handle,
// not an address: kind, slot and generation, checked on every use, so a stale, foreign or
// wrong-kind value designates nothing instead of reaching freed or unrelated memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "Engine/ilib/VectorDynArray.h"
#include "Game/Scripting/ScriptCall.h"

using ActiveObjectList = VectorDynArray<int32_t>;

enum class HostObjectKind : uint8_t { kNone = 0, kList = 1, kFunctionObject = 2 };

class HostObjectRegistry {
public:
  // What all live lists may hold together: scripts share the state's memory budget, and a
  // script that keeps building lists without deleting them is stopped here, not by the machine.
  static constexpr int64_t kMaxListElements = 4L * 1024 * 1024;

  HostObjectRegistry() = default;
  HostObjectRegistry(const HostObjectRegistry&) = delete;
  HostObjectRegistry& operator=(const HostObjectRegistry&) = delete;

  // A new empty list and the value that designates it; null value when the budget is spent.
  ActiveObjectList* NewList(void** handle);
  // The live list the value designates, or null.
  ActiveObjectList* FindList(const void* handle) const;
  // Frees the list; false for a value that designates no live list.
  bool DeleteList(const void* handle);
  // Takes `extra` elements from the budget of all lists; false, taking nothing, when they do not
  // fit. Every element a list gains is charged, every one it loses refunded (deleting a list
  // refunds its elements).
  bool Charge(int64_t extra);
  // A function object: a call a script holds, runs and schedules. Shared so that a call that
  // deletes its own object while it runs finishes on the object it started with.
  void* NewFunctionObject(const char* function, int results);
  std::shared_ptr<ScriptCall> FindFunctionObject(const void* handle) const;
  bool DeleteFunctionObject(const void* handle);
  void Refund(int64_t count);
  int64_t ElementsInUse() const { return m_elements; }
  int32_t LiveCount() const { return m_live; }

private:
  struct Slot {
    uint32_t generation = 1;
    HostObjectKind kind = HostObjectKind::kNone;
    std::unique_ptr<ActiveObjectList> list;
    std::shared_ptr<ScriptCall> call;
  };
  // A free slot (or a new one) of the kind; its index, or false when the table is full.
  bool TakeSlot(HostObjectKind kind, uint32_t* index);
  void FreeSlot(uint32_t index);
  static void* Encode(HostObjectKind kind, uint32_t slot, uint32_t generation);
  const Slot* Find(const void* handle, HostObjectKind kind, uint32_t* index) const;

  std::vector<Slot> m_slots;
  std::vector<uint32_t> m_free;
  int32_t m_live = 0;
  int64_t m_elements = 0;
};
