// The orders an army carries out one after the other; the front one is current. A dead
// army's queue empties itself and puts the army into its dying task.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "Game/Armies/cOrder.h"
#include "Game/Scenario/StoredFields.h"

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
  enum AddMode { ADD_FRONT = 0, ADD_REPLACE = 1, ADD_APPEND = 2 };
  // The queue takes the order: in front, in place of all, or at the back. A restricted order is
  // refused while the owner's orders are locked, and in front takes the place of a one-shot
  // current order when it is one-shot itself. An order that became current takes effect at
  // once when the owner idles or moves.
  void AddOrder(std::unique_ptr<cOrder> order, int mode, bool restricted);
  // The queue takes the order (appended), unless it is full.
  void Append(std::unique_ptr<cOrder> order);
  void RemoveOrder(const cOrder* order);
  // Deletes every order aimed at the object; how many went.
  int16_t RemoveOrdersWithTarget(int32_t id);
  void Clear();
  void RemoveAt(int16_t index);
  int16_t GetCount() const { return m_count; }
  // The first (last false) or last (last true) order, when it is of that type.
  cOrder* GetOrderOfType(int32_t type, bool last = false) const;
  // The chain of lines from the army through each order's target, while the army is selected
  // with Ctrl held or for a while after a command asked for them (now in real ms); hidden, the
  // lines go.
  void DrawOrderLines(int32_t now);
  cOrder* Front() const { return m_list.empty() ? nullptr : m_list.front().get(); }
  // The order at the index; null beyond the end.
  cOrder* At(int16_t index) const {
    return index >= 0 && index < m_count ? m_list[static_cast<size_t>(index)].get() : nullptr;
  }
  bool IsOrderType(int32_t type, bool last = false) const { return GetOrderOfType(type, last) != nullptr; }

  // The queue's part of its army's record in a saved game: the count, the two flags, then each
  // order's type tag and record.
  int16_t Save(cFile& stream, const StoredContext& at) const;
  // A damaged record fails, with a line naming the army and the offset, and the queue keeps
  // what it held; a file older than the queues leaves it as it is.
  int16_t Load(cFile& stream, const StoredContext& at);
  template <class F>
  void Fields(F& f, const StoredContext& at) {
    if (at.version < kFirstVersion) return;
    int16_t count = m_count;
    f("count", count);
    f.Check(count >= 0);
    f("repeat", m_repeat);
    // Whether the order lines show follows this machine's selection.
    at.Machine([&] { f("linesShown", m_linesShown); });
    for (int16_t i = 0; i < count; ++i) {
      if constexpr (F::kReading) {
        if (!f.Ok()) return;
        m_list.emplace_back();
      }
      std::unique_ptr<cOrder>& order = m_list[static_cast<size_t>(i)];
      int32_t type = order ? order->m_type : -1;
      f("type", type);
      if constexpr (F::kReading) {
        // Codes 2 and 3 and those above 9 name no order.
        order = cOrder::Make(type);
        f.Check(order != nullptr);
        if (!f.Ok()) return;
        order->m_owner = m_owner;
      }
      order->VisitFields(f, at);
    }
    if constexpr (F::kReading) m_count = count;
  }
  // The most orders the 16-bit count names.
  static constexpr int16_t kMostOrders = INT16_MAX;
  // Saved games before this version hold no order queues.
  static constexpr int32_t kFirstVersion = 14;

  uint8_t m_repeat = 0;
  uint8_t m_linesShown = 0;

private:
  cArmyInstance* m_owner;
  std::vector<std::unique_ptr<cOrder>> m_list;
  int16_t m_count = 0;
};
