/*
 * Holds a computer side's build and production requests in lists by priority and starts at most
 * one of them per step. Inserting a request books its cost in m_committed and removing it gives
 * the cost back, so planners can see what is still free. QueueStep refreshes the army count first,
 * because ProcessQueue compares it with the cap and with each entry's reserve. The walk then works
 * on a copy of the stock and takes the cost of waiting requests out of it, so that later ones
 * cannot spend that money.
 */
#include <cstdio>

#include "Game/AI/AIBuildCodes.h"
#include "Game/AI/AIBuildingManager.h"
#include "Game/AI/SideManager.h"
#include "Game/AI/cAIPlayer.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Objects/cObjectSettings.h"
#include "Game/Rules/cStatisticsManager.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Scenario/cGameSide.h"
#include "Platform/win32/Win32MessageBox.h"

namespace {

bool ValidPriority(int32_t priority) { return priority >= 0 && priority < AIBuildingManager::kPriorities; }

// Running copies of the side's stock keep the side as payer, but their changes are no spending
// of the side's: they go past the booking of -=.
void Hold(cResourceAmounts& money, const cResourceAmounts& cost) {
  // Nothing stops at zero: an amount goes negative when more is held back than the side has.
  for (int r = 0; r < cResourceAmounts::COUNT; ++r) money.m_amount[r] -= cost.m_amount[r];
}

void DebugLine(const char* format, int32_t a, int32_t b, int32_t c) {
  // Checked first, so no text is formatted while debugging is off. Longer lines are cut to fit the
  // buffer.
  if (cObjectSettings::Get().GetAiDebugLevel() <= 0) return;
  char line[128];
  std::snprintf(line, sizeof(line), format, a, b, c);
  OutputDebugStringA(line);
}

cBuildingInstance* SideBuilding(int32_t id, int32_t side) {
  cActiveObjectInstanceManager* table = cActiveObjectInstanceManager::GetInstance();
  cBuildingInstance* building = table ? dynamic_cast<cBuildingInstance*>(table->GetObject(id)) : nullptr;
  // A building that has passed to another side is treated like one that no longer exists.
  return building && building->m_side == side ? building : nullptr;
}

// The fields both kinds of request fill alike.
AIQueueEntry Request(int32_t buildingId, AIRequester requester, int16_t aux, const cResourceAmounts& cost) {
  AIQueueEntry entry;
  entry.buildingId = buildingId;
  entry.requester = requester;
  entry.aux = aux;
  entry.cost = cost;
  return entry;
}

// Separates two cases for ProcessQueue: with any false the request is dropped, while any true
// without an idle building leaves it waiting.
struct Producers {
  cBuildingInstance* idle = nullptr;
  ProductionOption* idleOption = nullptr;
  bool any = false;
};

bool Offers(const ProductionOption* option) { return option && option->limit >= 1.0f; }

// The owner, or else the first building attached to it, that offers the unit and has nothing
// in production.
Producers FindUnitProducers(cBuildingInstance& owner, int32_t typeId) {
  Producers found;
  ProductionOption* own = owner.FindProductionOption(0, typeId);
  // The owner counts as soon as it lists the type, even with a limit below 1, so the request stays
  // queued. An attached building counts only if it offers the unit now.
  found.any = own != nullptr;
  if (Offers(own) && owner.m_production.GetItemCount() == 0) {
    found.idle = &owner;
    found.idleOption = own;
    return found;
  }
  cActiveObjectInstanceManager* table = cActiveObjectInstanceManager::GetInstance();
  for (InstanceId id : owner.m_attached) {
    cBuildingInstance* attached = dynamic_cast<cBuildingInstance*>(table->GetObject(id));
    ProductionOption* option = attached ? attached->FindProductionOption(0, typeId) : nullptr;
    if (!Offers(option)) continue;
    found.any = true;
    // A busy building only proves that the unit can be made; the search goes on for an idle one.
    if (attached->m_production.GetItemCount() == 0) {
      found.idle = attached;
      found.idleOption = option;
      break;
    }
  }
  return found;
}

}  // namespace

AIBuildingManager::AIBuildingManager(cAIPlayer* owner) : m_committed(), m_owner(owner) {
  m_committed.m_owner = cResourceAmounts::NO_OWNER;
}

int32_t AIBuildingManager::Side() const { return m_owner ? m_owner->m_side : -1; }

cResourceAmounts AIBuildingManager::SideStock() const {
  const cGameSide* side = cGameScenarioData::GetInstance()->GetGameSide(static_cast<int16_t>(Side()));
  return side ? side->m_resources : cResourceAmounts();
}

bool AIBuildingManager::Append(int32_t priority, const AIQueueEntry& entry) {
  // A full list refuses before the cost is booked, so m_committed stays the sum of the queued
  // entries. The priority indexes the array unchecked, so callers validate it first.
  if (m_queue[priority].size() >= kMaxEntries) return false;
  m_committed = m_committed + entry.cost;
  // Set again after each addition, so the tally never names a side as payer, whatever the sum took
  // over from its operands.
  m_committed.m_owner = cResourceAmounts::NO_OWNER;
  m_queue[priority].push_back(entry);
  return true;
}

// Queues one entry per piece, each with the full cost: quantity 3 at 100 gold books 300. The
// reserve is the army count from which a waiting entry holds back its money.
void AIBuildingManager::InsertByCode(int32_t priority, int32_t code, int32_t quantity, const cResourceAmounts& cost,
                                     int32_t buildingId, AIRequester requester, int16_t aux, int16_t reserveArmyCount) {
  if (!ValidPriority(priority)) return;
  AIQueueEntry entry = Request(buildingId, requester, aux, cost);
  entry.code = code;
  entry.reserveArmyCount = reserveArmyCount;
  // The planners derive quantities from income rates: stop at a full list, never loop on.
  for (int32_t i = 0; i < quantity && Append(priority, entry); ++i)
    DebugLine("Insert to AI Queue by code %i, priority %i, qty %i \n", code, priority, quantity);
}

void AIBuildingManager::InsertByTypeId(int32_t priority, int32_t typeId, int32_t itemKind, int16_t aux,
                                       int32_t quantity, const cResourceAmounts& cost, int32_t buildingId,
                                       AIRequester requester) {
  if (!ValidPriority(priority)) return;
  AIQueueEntry entry = Request(buildingId, requester, aux, cost);
  entry.typeId = typeId;
  entry.itemKind = itemKind;
  for (int32_t i = 0; i < quantity && Append(priority, entry); ++i) {
    // Reported only for entries really appended; Remove sends the matching false for each entry
    // whose code is 0.
    if (m_owner) m_owner->OnUnitTypeQueued(typeId, true);
    DebugLine("Insert to AI Queue by type id %i, priority %i, qty %i \n", typeId, priority, quantity);
  }
}

// For both priority and buildingId, -1 matches everything.
int32_t AIBuildingManager::CountQueuedByCode(int32_t code, int32_t priority, int32_t buildingId) const {
  if (priority != -1 && !ValidPriority(priority)) return 0;
  int32_t count = 0;
  for (int32_t p = 0; p < kPriorities; ++p) {
    if (priority != -1 && p != priority) continue;
    for (int32_t i = 0; i < m_queue[p].size(); ++i) {
      const AIQueueEntry& entry = m_queue[p][i];
      if (entry.code == code && (buildingId == -1 || entry.buildingId == buildingId)) ++count;
    }
  }
  return count;
}

// Works on a copy, so the side's stock is untouched. The result can be negative when the queue is
// worth more than the stock.
cResourceAmounts AIBuildingManager::GetUncommittedResources() const {
  cResourceAmounts money = SideStock();
  Hold(money, m_committed);
  return money;
}

void AIBuildingManager::ReleaseCommitted(const cResourceAmounts& cost) { Hold(m_committed, cost); }

void AIBuildingManager::MoveEntryBack(int32_t priority, int32_t index) {
  // The last entry has nothing behind it to swap with.
  if (!ValidPriority(priority) || index < 0 || index >= m_queue[priority].size() - 1) return;
  const AIQueueEntry here = m_queue[priority][index];
  m_queue[priority][index] = m_queue[priority][index + 1];
  m_queue[priority][index + 1] = here;
}

void AIBuildingManager::Remove(int32_t priority, int32_t index, bool forget) {
  // Copied because the erase below destroys the original, while its code and type are still needed
  // afterwards.
  const AIQueueEntry entry = m_queue[priority][index];
  if (forget && m_owner) m_owner->ForgetSlotOrder(entry.requester, entry.typeId);
  ReleaseCommitted(entry.cost);
  m_queue[priority].erase(index);
  if (entry.code == 0 && m_owner) m_owner->OnUnitTypeQueued(entry.typeId, false);
}

void AIBuildingManager::ProcessQueue() {
  const int32_t side = Side();
  cResourceAmounts money = SideStock();
  // Stays as read, while money shrinks during the walk. With 500 gold, a waiting request for 400
  // leaves 100 in money, so one for 150 behind it must wait too.
  const cResourceAmounts stock = money;
  const int32_t cap =
      cStatisticsManager::IsDemonSide(side) ? SideManager::GetMaxSouls(side) : SideManager::GetMaxPopulation(side);
  const bool atCap = cap <= m_armyCount;
  for (int32_t p = 0; p < kPriorities; ++p) {
    VectorDynArray<AIQueueEntry>& list = m_queue[p];
    // The top list is walked up to its full capacity, the others only through their first entries.
    const int32_t end = p == 0 ? kMaxEntries : kLookedAtBelowTop;
    for (int32_t i = 0; i < list.size() && i < end;) {
      // A reference, so that AIBuildByCode can store a building id in the queued entry. It is
      // invalid after Remove, which is why each removal is followed by return or continue.
      AIQueueEntry& entry = list[i];
      // With a reserve of 10 and 8 armies, the entry waits without blocking money for others.
      const bool holds = entry.reserveArmyCount <= m_armyCount;
      if (entry.code > 0) {
        AIBuildResult result = AI_BUILD_DONE;
        const bool byCode = entry.code <= AI_CODE_GATE4;
        if (byCode)
          result = AIBuildByCode(side, entry.code, &entry.buildingId);
        else if (entry.code == kUpgradeCode)
          result = AIUpgradeBuilding(side, entry.buildingId, entry.aux);
        else
          result = static_cast<AIBuildResult>(0);
        if (result == AI_BUILD_UNAFFORDABLE && byCode) {
          // An unaffordable building at top priority ends the whole step, so nothing behind it can
          // use up the savings.
          if (p == 0) return;
          if (holds) Hold(money, entry.cost);
          ++i;
          continue;
        }
        if (result == AI_BUILD_UNAFFORDABLE) {
          // An upgrade not yet worth its money steps back behind the next entry; the walk meets
          // it again at the next index until it is last or at the looked-at limit.
          if (holds)
            Hold(money, entry.cost);
          else
            MoveEntryBack(p, i);
          ++i;
          continue;
        }
        // Any other result takes the entry out and ends the step, since the stock copies may no
        // longer be true.
        Remove(p, i, false);
        return;
      }
      cBuildingInstance* owner = SideBuilding(entry.buildingId, side);
      if (!owner) {
        // Dropping costs nothing, so the walk goes on at the same index, where the next entry now
        // stands.
        Remove(p, i, true);
        continue;
      }
      if (entry.itemKind == 0) {
        const Producers producers = FindUnitProducers(*owner, entry.typeId);
        if (!producers.any) {
          Remove(p, i, true);
          continue;
        }
        // Reputation is compared with the untouched stock, so amounts held for earlier entries do
        // not count against it.
        if (stock.m_amount[cResourceAmounts::REPUTATION] < entry.cost.m_amount[cResourceAmounts::REPUTATION]) {
          Hold(money, entry.cost);
        } else if (atCap) {
          // Nothing held back: requests behind that raise no army may still start.
        } else if (producers.idle && money.CanAfford(entry.cost)) {
          // The order goes to the idle producer, which may be an attached building rather than the
          // owner.
          producers.idle->m_production.AddItem(*producers.idleOption);
          Remove(p, i, true);
          return;
        } else {
          Hold(money, entry.cost);
        }
        ++i;
        continue;
      }
      ProductionOption* option = owner->FindProductionOption(entry.itemKind, entry.typeId);
      if (!option) {
        Remove(p, i, true);
        continue;
      }
      // These kinds go into the owner's own production, with no test for the army cap or for an
      // idle building.
      if (entry.itemKind == 2 || entry.itemKind == 3) {
        if (money.CanAfford(entry.cost)) {
          owner->m_production.AddItem(*option);
          Remove(p, i, true);
          return;
        }
        Hold(money, entry.cost);
        ++i;
        continue;
      }
      // Placement is tried only when the money is there; both a lack of money and a refusal as
      // unaffordable lead to waiting.
      const AIBuildResult result =
          money.CanAfford(entry.cost) ? AIPlaceAttachment(side, entry.typeId, entry.buildingId) : AI_BUILD_UNAFFORDABLE;
      if (result != AI_BUILD_UNAFFORDABLE) {
        Remove(p, i, false);
        return;
      }
      // As with buildings by code, the top priority stops here, whereas a waiting unit there only
      // holds its money.
      if (p == 0) return;
      Hold(money, entry.cost);
      ++i;
    }
  }
}

void AIBuildingManager::QueueStep() {
  cActiveObjectInstanceManager* table = cActiveObjectInstanceManager::GetInstance();
  // Without an object table the count of the previous step stays in use.
  if (table) m_armyCount = table->GetArmyCountWithQueued(static_cast<int16_t>(Side()));
  ProcessQueue();
}
