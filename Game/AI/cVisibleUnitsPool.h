// What an object sees, sorted into enemies and friends, for the unit and building AI and the
// scripts' vision lists. The pool hands out four preallocated records so that the usual
// acquire-search-release pattern allocates nothing once their lists have grown.
#pragma once

#include <cstdint>
#include <vector>

#include "Engine/ilib/VectorDynArray.h"
#include "Framework/Base/Singleton.h"
#include "Game/Map/InstanceId.h"

class cBuildingInstance;

struct cVisibleUnits {
  cVisibleUnits() : m_enemies(30), m_friends(30), m_friendlyArmies(30) {}
  // Empties the lists and keeps their storage.
  void Clear();

  // In the order of the area search, enemy demonstones after all others.
  VectorDynArray<int32_t> m_enemies;
  // Allied objects and neutral buildings friendly to the viewer, the viewer itself included.
  VectorDynArray<int32_t> m_friends;
  VectorDynArray<int32_t> m_friendlyArmies;
};

class cVisibleUnitsPool : public SingletonBase<cVisibleUnitsPool> {
public:
  enum { kRecords = 4 };
  // How far the walk up a chain of attached-to buildings goes: a longer chain is a loop from a
  // damaged save and has no root.
  enum { kMaxAttachDepth = 64 };

  // The first free preallocated record, cleared; a new one from the heap when all are out.
  cVisibleUnits* Acquire();
  // Gives a record back: a preallocated one is marked free, a heap one is freed. A record that
  // is not out (given back twice, or never handed out) is refused: false.
  bool Release(cVisibleUnits* record);
  // Appends the viewer's surroundings to the record's lists (the caller passes a cleared one).
  void FindVisibleUnits(InstanceId viewer, cVisibleUnits* out, bool excludeInvulnerable);
  // Enemies in sight that are armies, or buildings that can attack; invulnerable ones left out.
  int32_t CountCombatThreats(InstanceId viewer);
  int32_t HeapRecordsOut() const { return static_cast<int32_t>(m_heap.size()); }
  bool IsPreallocated(const cVisibleUnits* record) const;

  // What the building sees: the counts of its friends and of its friendly armies; false, both
  // 0, when nothing could be looked at.
  static bool CountVisibleAllies(const cBuildingInstance* building, int32_t* allied, int32_t* alliedSecond);

  // A record held for the span of a scope: released on every path out of it.
  class Lease {
  public:
    Lease() : m_record(GetInstance()->Acquire()) {}
    ~Lease() { GetInstance()->Release(m_record); }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    cVisibleUnits* operator->() const { return m_record; }
    cVisibleUnits* Get() const { return m_record; }

  private:
    cVisibleUnits* m_record;
  };

private:
  cVisibleUnitsPool();
  ~cVisibleUnitsPool();
  friend class Singleton<cVisibleUnitsPool>;

  VectorDynArray<int32_t> m_candidates;
  VectorDynArray<int32_t> m_deferred;
  cVisibleUnits m_query;
  cVisibleUnits m_records[kRecords];
  uint8_t m_inUse[kRecords] = {};
  std::vector<cVisibleUnits*> m_heap;
};
