// Records held by slot number from 1, for lists whose callers keep the numbers: a freed slot is
// reused before the list grows, the most recently freed first.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

// Stores the record in a free slot (or a new one) and gives its number.
template <class T>
int32_t place_in_slot(std::vector<std::unique_ptr<T>>& slots, std::vector<int32_t>& free_slots,
                      std::unique_ptr<T> record) {
  int32_t slot;
  if (!free_slots.empty()) {
    slot = free_slots.back();
    free_slots.pop_back();
  } else {
    slots.emplace_back();
    slot = static_cast<int32_t>(slots.size());
  }
  slots[static_cast<size_t>(slot - 1)] = std::move(record);
  return slot;
}
