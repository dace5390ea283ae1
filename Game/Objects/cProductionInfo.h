// A building's production queue: the units, techs and spells it makes one after another.
#pragma once

#include <cstdint>

#include "Game/Map/GridPos.h"
#include "Game/Scenario/StoredFields.h"

class cFile;
struct ProductionOption;

// Not built yet: the queue's items, their timing and their stored record beyond the count
class cProductionInfo {
public:
  void Step(int32_t time);
  void CancelAll();
  // Queues one item of the option; false when it was not queued.
  bool AddItem(const ProductionOption& option);
  // The first queued unit's type; false when there is none.
  bool FirstQueuedUnit(int16_t* typeId) const;
  int16_t GetItemCount() const { return m_itemCount; }
  // The record is the item count alone while no item can be queued: an empty queue.
  int16_t Save(cFile& stream, const StoredContext& at) const { return WriteRecord(stream, *this, at); }
  // A stored queue with items is refused: they cannot be read yet.
  int16_t Load(cFile& stream, const StoredContext& at) { return ReadRecord(stream, *this, at); }

  template <class F>
  void Fields(F& f, const StoredContext&) {
    f("itemCount", m_itemCount);
    f.Check(m_itemCount == 0);
  }

  int32_t m_ownerId = -1;
  int16_t m_ownerSide = 8;
  GridPos m_origin;
  int16_t m_itemCount = 0;
};
