// The orders an army carries out one after the other; the front one is current. A dead
// army's queue empties itself and puts the army into its dying task.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Game/Armies/cOrder.h"

class cArmyInstance;

class cOrderQueue {
public:
  explicit cOrderQueue(cArmyInstance* owner) : m_owner(owner) {}
  virtual ~cOrderQueue() = default;
  cOrderQueue(const cOrderQueue&) = delete;
  cOrderQueue& operator=(const cOrderQueue&) = delete;

  // Runs the front order: finished orders go (or, repeating, to the back); an empty queue
  // idles the army, a dead army's queue empties and the army takes its dying task.
  void Update();
  // The queue takes the order (appended).
  void Append(std::unique_ptr<cOrder> order);
  void Clear();
  void RemoveAt(int16_t index);
  int16_t GetCount() const { return m_count; }
  // The first (last false) or last (last true) order, when it is of that type.
  cOrder* GetOrderOfType(int32_t type, bool last = false) const;
  bool IsOrderType(int32_t type, bool last = false) const { return GetOrderOfType(type, last) != nullptr; }

  uint8_t m_repeat = 0;
  uint8_t m_linesShown = 0;

private:
  cArmyInstance* m_owner;
  std::vector<std::unique_ptr<cOrder>> m_list;
  int16_t m_count = 0;
};
