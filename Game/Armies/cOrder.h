// An order of an army: what its queue turns into the army's task, one after the other.
#pragma once

#include <cstdint>

class cArmyInstance;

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

  int32_t m_type;
  cArmyInstance* m_owner = nullptr;  // not owned
  uint8_t m_oneShot = 1;
};
