// An order of an army: what its queue turns into the army's task, one after the other.
#pragma once

#include <cstdint>

#include "Game/Map/GridPos.h"

class cArmyInstance;
class cMapObjectActiveInstance;

enum OrderType : int32_t {
  ORDER_MOVE = 0,
  ORDER_ATTACK = 1,
  ORDER_GUARD = 4,
  ORDER_GUARD_AREA = 5,
  ORDER_GARRISON = 6,
  ORDER_UNGARRISON = 7,
  ORDER_ACTIVATE = 8,
  ORDER_CAST_SPELL = 9,
};

class cOrder {
public:
  explicit cOrder(int32_t type) : m_type(type) {}
  virtual ~cOrder() = default;
  cOrder(const cOrder&) = delete;
  cOrder& operator=(const cOrder&) = delete;

  // Sets the owner's task for the order; true once the order is finished.
  virtual bool CheckState() = 0;
  // The object the order is aimed at; -1 none.
  virtual int32_t GetTargetId() const { return -1; }

  // The object of the id when it is alive and on the map; null otherwise.
  static cMapObjectActiveInstance* PresentTarget(int32_t id);

  int32_t m_type;
  cArmyInstance* m_owner = nullptr;  // not owned
  uint8_t m_oneShot = 1;

protected:
  // An owner off the map leaves its building first (false, the order goes on) or, in none,
  // the order is over (true). Unset when the owner stands on the map.
  bool LeaveBuildingStep(bool& finished) const;
  // The owner's path to the cell was searched and none was found: the order cannot be done.
  bool DeadPath(GridPos cell) const;
  // A debug line naming the owner, the order and its cell.
  void LogUncompleteable(const char* order, GridPos cell) const;
};
