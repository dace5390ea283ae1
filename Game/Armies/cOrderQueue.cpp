#include "Game/Armies/cOrderQueue.h"

#include "Game/Armies/cArmyInstance.h"

void cOrderQueue::Append(std::unique_ptr<cOrder> order) {
  if (!order) return;
  order->m_owner = m_owner;
  m_list.push_back(std::move(order));
  m_count = static_cast<int16_t>(m_list.size());
}

void cOrderQueue::Clear() {
  m_list.clear();
  m_count = 0;
  m_repeat = 0;
}

void cOrderQueue::RemoveAt(int16_t index) {
  if (index < 0 || index >= m_count) return;
  m_list.erase(m_list.begin() + index);
  m_count = static_cast<int16_t>(m_list.size());
}

cOrder* cOrderQueue::GetOrderOfType(int32_t type, bool last) const {
  if (m_list.empty()) return nullptr;
  cOrder* order = last ? m_list.back().get() : m_list.front().get();
  return order->m_type == type ? order : nullptr;
}

void cOrderQueue::Update() {
  cArmyInstance* army = m_owner;
  if (!army->m_alive) {
    if (!m_list.empty()) Clear();
    // A body that only fades out idles; any other dead army plays its death.
    const int32_t task = army->m_removeWhenFaded ? int32_t(ACTION_IDLE) : int32_t(ACTION_DYING);
    if (army->m_action.action != task) {
      army->SetAction(task, -1, -1, nullptr);
      army->ProcessAction();
    }
    return;
  }
  while (!m_list.empty()) {
    if (!m_list.front()->CheckState()) break;
    if (m_repeat && !m_list.front()->m_oneShot) {
      // At most one order goes round per step.
      std::unique_ptr<cOrder> front = std::move(m_list.front());
      m_list.erase(m_list.begin());
      m_list.push_back(std::move(front));
      break;
    }
    RemoveAt(0);
  }
  if (m_list.empty()) army->SetAction(ACTION_IDLE, -1, -1, nullptr);
}
