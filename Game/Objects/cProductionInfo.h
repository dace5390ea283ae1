// A building's production queue: the units and researches it makes one after another. Item 0
// is paid when it starts, its time runs faster or slower with the building's health and
// production factor, and completing it makes the unit (sent to the rally points) or applies
// the research.
#pragma once

#include <cstdint>
#include <vector>

#include "Game/GameData/cResourceAmounts.h"
#include "Game/Scenario/StoredFields.h"

class cBuildingInstance;
class cFile;
struct ProductionOption;

class cProductionInfo {
public:
  enum ItemKind : int32_t { ITEM_UNIT = 0, ITEM_TECH = 2, ITEM_SPELL = 3 };
  // The queue's stored count is 16 bits.
  enum { kMaxItems = 32767 };

  // One queued item, named by its option's kind and id: the options are the building's and may
  // be rebuilt, so the queue never keeps a pointer into them.
  struct Item {
    int32_t kind = 0;
    int32_t id = 0;
    // Stored with the item for the file's sake; a load takes the option's own again.
    cResourceAmounts baseCost;
    cResourceAmounts cost;
  };

  // Appends the option; a research already queued here is refused (false). Nothing starts
  // until the next Update.
  bool AddItem(const ProductionOption& option);
  // Drops the item, refunding nothing; false when there is none at the index.
  bool RemoveAt(int16_t index);
  // Drops the item; for item 0 under way the side gets back what it paid, and the next item
  // starts.
  void Cancel(int16_t index);
  // Every item, from the last: only item 0 is refunded.
  void CancelAll();
  // Starts item 0 when it can, advances it, and completes it when its time is up.
  void Update(int32_t time);
  // True when it started an item in this call.
  bool TryStartFront();
  // Finishes item 0.
  void Complete();

  // The building's repair time for the life it misses: demons repair slower.
  static int16_t GetRepairTime(const cBuildingInstance& building, int16_t missingLife);

  // The first queued unit's type; false when there is none.
  bool FirstQueuedUnit(int16_t* typeId) const;
  int16_t GetItemCount() const { return m_count; }
  const Item* GetItem(int16_t index) const {
    return index >= 0 && index < m_count ? &m_queue[static_cast<size_t>(index)] : nullptr;
  }
  // Production runs only once the building has set the side and the cell.
  bool IsSet() const { return m_side != -1 && m_cellX != -1 && m_cellY != -1; }

  int16_t Save(cFile& stream, const StoredContext& at) const { return WriteRecord(stream, *this, at); }
  int16_t Load(cFile& stream, const StoredContext& at) { return ReadRecord(stream, *this, at); }
  // After the building's record was read: a queue of versions that kept no time left completes
  // its item at the next update.
  void FinishLoad(const cBuildingInstance& building, const StoredContext& at);
  // Once a loaded building has its options again: an item it no longer offers is dropped, and
  // the paid cost of an item under way is its cost.
  void TakeOptions(cBuildingInstance& building);

  template <class F>
  void Fields(F& f, const StoredContext& at) {
    if (at.version < 14) return;
    f("stance", m_stance);
    f("count", m_count);
    f.Check(m_count >= 0 && m_count <= kMaxItems);
    if (F::kReading) {
      m_active = 0;
      m_queue.assign(m_count > 0 && m_count <= kMaxItems ? static_cast<size_t>(m_count) : 0, Item());
    }
    if (m_count < 1) return;
    f.template As<uint8_t>("active", m_active);
    if (m_active) {
      if (at.version < 42) {
        // These versions kept two times whose difference is how long the item still had to run.
        f("storedA", m_storedA);
        f("storedB", m_storedB);
      } else {
        f("startTime", m_startTime);
        f("totalTime", m_totalTime);
        f("timeLeft", m_timeLeft);
      }
    }
    for (Item& item : m_queue) {
      f("kind", item.kind);
      f("id", item.id);
      f("baseCost", item.baseCost.m_amount);
      f("baseCostOwner", item.baseCost.m_owner);
      f("cost", item.cost.m_amount);
      f("costOwner", item.cost.m_owner);
    }
  }

  int32_t m_stance = 0;  // given to the units made here
  int16_t m_cellX = -1, m_cellY = -1;
  int16_t m_side = -1;
  std::vector<Item> m_queue;
  int16_t m_count = 0;
  uint8_t m_active = 0;
  int32_t m_startTime = 0;
  int32_t m_timeLeft = -1;
  int32_t m_totalTime = -1;
  int32_t m_lastUpdate = -1;
  int32_t m_buildingId = -1;
  // What was paid for item 0, given back in full when it is cancelled.
  cResourceAmounts m_paidCost;
  uint8_t m_paid = 0;

private:
  cBuildingInstance* Building() const;
  // The option the item names among the building's, null when it offers none.
  const ProductionOption* OptionOf(const Item& item) const;
  // The building shown on the command panel shows the change.
  void RefreshShown() const;
  // False when the unit found no cell and must wait.
  bool CompleteUnit(cBuildingInstance& building, const Item& item);
  void CompleteResearch(cBuildingInstance& building, const Item& item);

  int32_t m_storedA = 0, m_storedB = 0;
  uint8_t m_optionsPending = 0;
};
