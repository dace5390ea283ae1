#include "Game/Scripting/HostObjectRegistry.h"

#include <cstdint>

namespace {

// A handle: the generation in the high half, the slot and the kind below. Kinds start at 1, so
// no handle is null.
constexpr unsigned kKindBits = 4;
constexpr unsigned kSlotBits = 24;
constexpr uint32_t kMaxSlots = 1u << kSlotBits;

}  // namespace

void* HostObjectRegistry::Encode(HostObjectKind kind, uint32_t slot, uint32_t generation) {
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
  if (s.kind != kind || s.generation != generation) return nullptr;
  if (index) *index = slot;
  return &s;
}

bool HostObjectRegistry::Charge(int64_t extra) {
  if (extra < 0 || m_elements + extra > kMaxListElements) return false;
  m_elements += extra;
  return true;
}

void HostObjectRegistry::Refund(int64_t count) { m_elements = count > m_elements ? 0 : m_elements - count; }

ActiveObjectList* HostObjectRegistry::NewList(void** handle) {
  *handle = nullptr;
  uint32_t index;
  if (!m_free.empty()) {
    index = m_free.back();
    m_free.pop_back();
  } else {
    if (m_slots.size() >= kMaxSlots) return nullptr;
    index = static_cast<uint32_t>(m_slots.size());
    m_slots.emplace_back();
  }
  Slot& s = m_slots[index];
  s.kind = HostObjectKind::kList;
  s.list.reset(new ActiveObjectList(30));
  ++m_live;
  *handle = Encode(HostObjectKind::kList, index, s.generation);
  return s.list.get();
}

ActiveObjectList* HostObjectRegistry::FindList(const void* handle) const {
  const Slot* s = Find(handle, HostObjectKind::kList, nullptr);
  return s ? s->list.get() : nullptr;
}

bool HostObjectRegistry::DeleteList(const void* handle) {
  uint32_t index = 0;
  if (!Find(handle, HostObjectKind::kList, &index)) return false;
  Slot& s = m_slots[index];
  Refund(s.list->size());
  s.list.reset();
  s.kind = HostObjectKind::kNone;
  // A generation that wrapped to 0 would be the first one again: skip it.
  if (++s.generation == 0) s.generation = 1;
  m_free.push_back(index);
  --m_live;
  return true;
}
