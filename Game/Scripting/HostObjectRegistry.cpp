/*
 * Keeps the scripts' lists and function objects in a table of slots and gives out handles to them.
 * Creating an object takes a slot, stamps it with a fresh generation and encodes the handle;
 * finding and deleting go back through Find. Charge and Refund keep a separate count of list
 * elements, which adding to a list does not change, so the caller must charge.
 */
#include "Game/Scripting/HostObjectRegistry.h"

#include <cstdint>

namespace {

// A handle: the generation in the high half, the slot and the kind below. Kinds start at 1, so
// no handle is null.
constexpr unsigned kKindBits = 4;
constexpr unsigned kSlotBits = 24;
constexpr uint32_t kMaxSlots = 1u << kSlotBits;

// Generations are counted over every registry of the process, so a handle kept from an earlier
// level's state never matches an object of a later one.
uint32_t s_generation = 0;
uint32_t NextGeneration() {
  // Wrapping round skips 0, so no slot in use carries generation 0.
  if (++s_generation == 0) s_generation = 1;
  return s_generation;
}

}  // namespace

void* HostObjectRegistry::Encode(HostObjectKind kind, uint32_t slot, uint32_t generation) {
  // A list in slot 5 with generation 7 becomes 0x0000000700000051: 7 in the high half, then 5
  // shifted up four bits, then kind 1.
  const uint64_t value = (static_cast<uint64_t>(generation) << 32) | (static_cast<uint64_t>(slot) << kKindBits) |
                         static_cast<uint64_t>(kind);
  return reinterpret_cast<void*>(static_cast<uintptr_t>(value));
}

const HostObjectRegistry::Slot* HostObjectRegistry::Find(const void* handle, HostObjectKind kind,
                                                         uint32_t* index) const {
  const uint64_t value = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(handle));
  const uint32_t low = static_cast<uint32_t>(value);
  const uint32_t generation = static_cast<uint32_t>(value >> 32);
  // Bits above the slot are never set in a handle that was given out.
  if ((low & ((1u << kKindBits) - 1)) != static_cast<uint32_t>(kind) || (low >> (kKindBits + kSlotBits)) != 0)
    return nullptr;
  const uint32_t slot = low >> kKindBits;
  if (slot >= m_slots.size()) return nullptr;
  const Slot& s = m_slots[slot];
  // A freed slot fails on its kind and a reused one on its generation, so an old handle finds
  // neither.
  if (s.kind != kind || s.generation != generation) return nullptr;
  if (index) *index = slot;
  return &s;
}

bool HostObjectRegistry::Charge(int64_t extra) {
  // A negative amount would act as a refund. With 4194300 elements in use, 4 more fit and 5 do
  // not.
  if (extra < 0 || m_elements + extra > kMaxListElements) return false;
  m_elements += extra;
  return true;
}

void HostObjectRegistry::Refund(int64_t count) { m_elements = count > m_elements ? 0 : m_elements - count; }

bool HostObjectRegistry::TakeSlot(HostObjectKind kind, uint32_t* index) {
  if (!m_free.empty()) {
    *index = m_free.back();
    m_free.pop_back();
  } else {
    if (m_slots.size() >= kMaxSlots) return false;
    *index = static_cast<uint32_t>(m_slots.size());
    m_slots.emplace_back();
  }
  Slot& s = m_slots[*index];
  s.kind = kind;
  s.generation = NextGeneration();
  ++m_live;
  return true;
}

// Expects a slot in use, which the callers establish through Find; freeing one twice would list it
// as free twice and later give it to two objects.
void HostObjectRegistry::FreeSlot(uint32_t index) {
  Slot& s = m_slots[index];
  s.list.reset();
  s.call.reset();
  s.kind = HostObjectKind::kNone;
  m_free.push_back(index);
  --m_live;
}

ActiveObjectList* HostObjectRegistry::NewList(void** handle) {
  *handle = nullptr;
  uint32_t index = 0;
  if (!TakeSlot(HostObjectKind::kList, &index)) return nullptr;
  Slot& s = m_slots[index];
  s.list.reset(new ActiveObjectList(30));
  *handle = Encode(HostObjectKind::kList, index, s.generation);
  return s.list.get();
}

// The pointer survives growth of the slot table, since the list is allocated apart from its slot,
// but not DeleteList.
ActiveObjectList* HostObjectRegistry::FindList(const void* handle) const {
  const Slot* s = Find(handle, HostObjectKind::kList, nullptr);
  return s ? s->list.get() : nullptr;
}

bool HostObjectRegistry::DeleteList(const void* handle) {
  uint32_t index = 0;
  if (!Find(handle, HostObjectKind::kList, &index)) return false;
  // The size must be read first, as FreeSlot destroys the list.
  Refund(m_slots[index].list->size());
  FreeSlot(index);
  return true;
}

void* HostObjectRegistry::NewFunctionObject(const char* function, int results) {
  uint32_t index = 0;
  // Function objects share the slot table with lists but take nothing from the element budget.
  if (!TakeSlot(HostObjectKind::kFunctionObject, &index)) return nullptr;
  Slot& s = m_slots[index];
  s.call = std::make_shared<ScriptCall>(function, results);
  return Encode(HostObjectKind::kFunctionObject, index, s.generation);
}

std::shared_ptr<ScriptCall> HostObjectRegistry::FindFunctionObject(const void* handle) const {
  const Slot* s = Find(handle, HostObjectKind::kFunctionObject, nullptr);
  return s ? s->call : nullptr;
}

bool HostObjectRegistry::DeleteFunctionObject(const void* handle) {
  uint32_t index = 0;
  if (!Find(handle, HostObjectKind::kFunctionObject, &index)) return false;
  FreeSlot(index);
  return true;
}
