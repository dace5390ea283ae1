/*
 * Keeps an army's orders in a list whose front one is current, and carries them out. Update calls
 * the front order's CheckState, which sets the army's task, and drops the order or sends it round
 * once it reports that it is finished. AddOrder may make the army act on a new current order at
 * once, while Append and Load only fill the list. The queue owns its orders, so a removed one is
 * destroyed and pointers to it must not be kept. m_count mirrors the list's size and has to follow
 * each change of it.
 */
#include "Game/Armies/cOrderQueue.h"

#include "Game/Armies/PathFinder.h"
#include "Game/Armies/cArmyInstance.h"
#include "Framework/Base/cFile.h"
#include "Framework/Core/RootWindow.h"
#include "Game/Objects/cListManager.h"
#include "Game/Scenario/StartupLogLine.h"

namespace {
// A queue longer than this is worth a line when the computer players are debugged.
constexpr size_t kLongQueue = 16;
}  // namespace

void cOrderQueue::AddOrder(std::unique_ptr<cOrder> order, int mode, bool restricted) {
  cArmyInstance* army = m_owner;
  // The order was handed over by value, so a refused one is destroyed here.
  if (!order || !army->m_alive || (restricted && army->m_status.m_ordersLocked)) return;
  order->m_owner = army;
  bool current = true;
  if (mode == ADD_FRONT) {
    // Only a one-shot order is replaced; a standing one such as a guard is pushed back and becomes
    // current again when the new order ends.
    if (restricted && order->m_oneShot && !m_list.empty() && m_list.front()->m_oneShot)
      m_list.front() = std::move(order);
    else
      m_list.insert(m_list.begin(), std::move(order));
  } else if (mode == ADD_REPLACE) {
    m_list.clear();
    m_list.push_back(std::move(order));
    m_repeat = 0;
  } else if (mode == ADD_APPEND) {
    m_list.push_back(std::move(order));
    current = m_list.size() == 1;
  } else {
    return;
  }
  // The count is 16-bit: a queue never holds more than it can name.
  if (m_list.size() > static_cast<size_t>(kMostOrders)) {
    // Either way the newcomer is what goes, so the current order stays as it was.
    if (mode == ADD_FRONT)
      m_list.erase(m_list.begin());
    else
      m_list.pop_back();
    current = false;
  }
  m_count = static_cast<int16_t>(m_list.size());
  if (m_list.size() > kLongQueue && cArmyInstance::Finder().m_debugLines)
    StartupLogLine("DEBUG: unit%d's order queue has grown to %d\n", army->m_id, static_cast<int32_t>(m_list.size()));
  if (!current) return;
  const int32_t task = army->m_action.action;
  const int32_t anim = army->m_animAction;
  const bool idleOrMoving = task == 0 || task == 1 || task == 2 || task == 8;
  // During these animations the army is not interrupted: the order waits in the queue for a later
  // Update.
  const bool busyAnimation = anim == ACTION_THROWN || anim == ACTION_LANDING || anim == ACTION_CASTING ||
                             anim == ACTION_KNOCKED_DOWN || anim == ACTION_CUSTOM;
  if (idleOrMoving && !busyAnimation) army->ProcessAction();
}

void cOrderQueue::DrawOrderLines(int32_t now) {
  cArmyInstance* army = m_owner;
  const bool ctrl = g_KeyState[KEY_LCTRL] || g_KeyState[KEY_RCTRL];
  const bool shown = (army->m_selected && ctrl) || now < army->m_orderLinesUntil;
  if (!shown) {
    // Remembering that lines were shown lets the views be released once instead of at each hidden
    // call.
    if (!m_linesShown) return;
    m_linesShown = 0;
    for (auto& order : m_list) order->m_line.view.reset();
    return;
  }
  m_linesShown = 1;
  // The target's arrow only when the army is the one object selected.
  const bool marker = cListManager::GetInstance()->m_selectionCount == 1;
  cOrderLineMaker* maker = cOrderLineMaker::Registered();
  const float* from = army->m_position;
  for (auto& order : m_list) {
    OrderLine& line = order->m_line;
    if (!line.view && maker) line.view = maker->MakeLine();
    // An order without a place leaves the end as it was, and the next line starts from there.
    order->GetTargetPosition(line.end);
    for (int i = 0; i < 3; ++i) line.start[i] = from[i];
    if (line.view) line.view->Draw(line.start, line.end, marker);
    from = line.end;
  }
}

void cOrderQueue::RemoveOrder(const cOrder* order) {
  for (size_t i = 0; i < m_list.size(); ++i)
    if (m_list[i].get() == order) {
      RemoveAt(static_cast<int16_t>(i));
      return;
    }
}

int16_t cOrderQueue::RemoveOrdersWithTarget(int32_t id) {
  int16_t removed = 0;
  for (size_t i = 0; i < m_list.size();) {
    // After an erase the next order slides into index i, so i moves on only when nothing was
    // removed.
    if (m_list[i]->GetTargetId() == id) {
      m_list.erase(m_list.begin() + static_cast<std::ptrdiff_t>(i));
      ++removed;
    } else {
      ++i;
    }
  }
  m_count = static_cast<int16_t>(m_list.size());
  return removed;
}

void cOrderQueue::Append(std::unique_ptr<cOrder> order) {
  if (!order || m_count == kMostOrders) return;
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
  // Checked against m_count, not the list, so a stale count would let a bad index through.
  if (index < 0 || index >= m_count) return;
  m_list.erase(m_list.begin() + index);
  m_count = static_cast<int16_t>(m_list.size());
}

cOrder* cOrderQueue::GetOrderOfType(int32_t type, bool last) const {
  // Only one end is looked at: in a queue of move, attack, guard, asking for an attack gives null.
  if (m_list.empty()) return nullptr;
  cOrder* order = last ? m_list.back().get() : m_list.front().get();
  return order->m_type == type ? order : nullptr;
}

int16_t cOrderQueue::Save(cFile& stream, const StoredContext& at) const { return WriteRecord(stream, *this, at); }

int16_t cOrderQueue::Load(cFile& stream, const StoredContext& at) {
  // Reading into a second queue with the same owner keeps this one whole if the record fails
  // halfway.
  cOrderQueue scratch(m_owner);
  FieldReader in(stream);
  scratch.Fields(in, at);
  if (!in.Ok()) {
    StartupLogLine("ERROR: unit%d's order queue is damaged at offset %d (error %d)\n", m_owner ? m_owner->m_id : -1,
                   stream.Seek(0, 1), in.Status());
    return in.Status();
  }
  // Fields read nothing for such a file, so swapping in the empty scratch queue would wipe the
  // orders held.
  if (at.version < kFirstVersion) return kStoredOk;
  m_list.swap(scratch.m_list);
  m_count = scratch.m_count;
  m_repeat = scratch.m_repeat;
  m_linesShown = scratch.m_linesShown;
  return kStoredOk;
}

void cOrderQueue::Update() {
  cArmyInstance* army = m_owner;
  if (!army->m_alive) {
    if (!m_list.empty()) Clear();
    // A body that only fades out idles; any other dead army plays its death.
    const int32_t task = army->m_removeWhenFaded ? int32_t(ACTION_IDLE) : int32_t(ACTION_DYING);
    // Set only on a change, so that later updates do not start the same task over.
    if (army->m_action.action != task) {
      army->SetAction(task, -1, -1, nullptr);
      army->ProcessAction();
    }
    return;
  }
  while (!m_list.empty()) {
    if (!m_list.front()->CheckState()) break;
    // Without the break below, a repeating queue whose orders are all finished at once would
    // circle forever. One-shot orders are dropped even while repeating, and the next order is
    // checked in the same step.
    if (m_repeat && !m_list.front()->m_oneShot) {
      // At most one order goes round per step.
      std::unique_ptr<cOrder> front = std::move(m_list.front());
      // One order leaves and the same one returns, so m_count stays right.
      m_list.erase(m_list.begin());
      m_list.push_back(std::move(front));
      break;
    }
    RemoveAt(0);
  }
  if (m_list.empty()) army->SetAction(ACTION_IDLE, -1, -1, nullptr);
}
