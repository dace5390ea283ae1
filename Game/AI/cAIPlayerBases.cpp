// The computer player's bases: kept in step with the side's lairs, cities and villages, stepped
// on their own phases, given the side's new armies, and the side's answer to losing the last one.
#include <algorithm>
#include <vector>

#include "Game/AI/AIBuildCodes.h"
#include "Game/AI/AISideLists.h"
#include "Game/AI/cAIPlayer.h"
#include "Game/AI/cAITaskforce.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/Armies/cOrder.h"
#include "Game/GameData/cMapObjectActive.h"
#include "Game/GameData/cObjectTypeStats.h"
#include "Game/Objects/KindCast.h"
#include "Game/Objects/NoticeText.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cObjectSettings.h"
#include "Game/Scenario/StartupLogLine.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Scenario/cGameSide.h"
#include "Game/Scenario/cGameTimer.h"

namespace {

bool IsBaseKind(int32_t kind) { return kind == BK_LAIR || kind == BK_CITY || kind == BK_VILLAGE; }

// Squares are enough to compare distances and need no root: a gap of 3 by 4 cells gives 25. The
// 64-bit products keep long gaps from overflowing.
int64_t SquaredDistance(GridPos a, GridPos b) {
  const int64_t dx = a.x - b.x, dy = a.y - b.y;
  return dx * dx + dy * dy;
}

uint32_t GameNow() { return static_cast<uint32_t>(std::max(cGameTimer::GetInstance()->m_total, 0)); }

const char* ArmyTypeName(const cArmyInstance& army) {
  return army.m_type && army.m_type->m_name.GetText() ? army.m_type->m_name.GetText() : "";
}

}  // namespace

int32_t cAIPlayer::GetAILevel() const {
  const cGameSide* side = cGameScenarioData::GetInstance()->GetGameSide(static_cast<int16_t>(m_side));
  // A stored 7 is read as 4 and -1 as 0; a side without a record plays at level 0.
  return side ? std::clamp<int32_t>(side->m_aiLevel, 0, 4) : 0;
}

void cAIPlayer::UpdateBases() {
  // Taken before the refresh, which can empty the map; had is what tells losing the last base from
  // having had none.
  const bool had = !m_bases.empty();
  RefreshBases();
  const bool resigns = cGameScenarioData::GetInstance()->m_aiResigns != 0;
  // Only the think that loses the last base decides; later thinks without bases do nothing.
  if (had && m_bases.empty() && resigns) {
    CheckResignation();
    return;
  }
  // The loop holds an iterator into the map, so nothing called from a step may erase the base
  // being stepped.
  for (auto& entry : m_bases) StepBase(entry.first, entry.second);
}

void cAIPlayer::RefreshBases() {
  for (auto it = m_bases.begin(); it != m_bases.end();) {
    const cBuildingInstance* building = AIBuildingById(it->first);
    // A captured building still exists and is alive, so the side is compared as well.
    if (building && building->m_alive && building->m_side == m_side) {
      ++it;
      continue;
    }
    // A lost base's slots hold their taskforces no more: one still waiting for its first army
    // would stay in the table with nothing to end it. One with armies ends with its last.
    for (int i = 0; i < it->second.slots.size(); ++i) {
      const int32_t id = it->second.slots[i].taskforceId;
      const cAITaskforce* taskforce = m_military.GetTaskforce(id);
      if (taskforce && !taskforce->HasMembers()) m_military.DeleteTaskforce(id);
    }
    it = m_bases.erase(it);
  }
  ailists::ForEachBuildingOf(m_side, [&](cBuildingInstance& building) {
    // Buildings that already have a record are passed over, which keeps their slots, pools and
    // step times.
    if (building.m_alive && building.m_side == m_side && IsBaseKind(building.m_kind) &&
        m_bases.find(building.m_id) == m_bases.end())
      m_bases.emplace(building.m_id, CreateAIBase(*this, building.m_id));
  });
}

void cAIPlayer::StepBase(int32_t baseId, AIBase& base) {
  const uint32_t now = GameNow();
  if (base.nextStep > now) return;
  // Bases spread over the 10 s window by the last digit of their id.
  const uint32_t phase = static_cast<uint32_t>(baseId >= 0 ? baseId % 10 : 0);
  // The start of the current window plus the phase plus one window. At 23456 ms base 47 gets 20000
  // + 7000 + 10000 = 37000, and from then on 47000, 57000 and so on. The result is always later
  // than now, even when a think comes late.
  base.nextStep = now / 10000 * 10000 + phase * 1000 + 10000;
  ChooseResearch(baseId, base);
  for (int i = 0; i < base.slots.size(); ++i) StepSlot(baseId, base.slots[i]);
}

void cAIPlayer::StepSlot(int32_t baseId, AITaskforceSlot& slot) {
  // Accrued before the slot thinks, so its step sees funds up to the present; a slot without a
  // step still saves up.
  slot.pool.Accrue(GameNow());
  if (slot.think) slot.think(*this, baseId, slot);
}

// Stops at the first match, which relies on a taskforce being held by one slot at most.
void cAIPlayer::ForgetTaskforce(int32_t taskforceId) {
  for (auto& entry : m_bases)
    for (int i = 0; i < entry.second.slots.size(); ++i)
      if (entry.second.slots[i].taskforceId == taskforceId) {
        entry.second.slots[i].taskforceId = -1;
        return;
      }
}

bool cAIPlayer::BaseHasSlot(int32_t baseId, int32_t slot) const {
  const auto it = m_bases.find(baseId);
  return it != m_bases.end() && slot >= 0 && slot < it->second.slots.size();
}

void cAIPlayer::ForgetSlotOrder(const AIRequester& requester, int32_t typeId) {
  // The check must come before the indexing below: operator[] on the map would create an empty
  // base for an unknown id.
  if (!requester.IsSet() || !BaseHasSlot(requester.baseId, requester.slot)) return;
  m_bases[requester.baseId].slots[requester.slot].ClearOrderedType(typeId);
}

cBuildingInstance* cAIPlayer::FindNearestBase(GridPos cell, int32_t* baseId) const {
  cBuildingInstance* nearest = nullptr;
  int64_t best = 0;
  for (const auto& entry : m_bases) {
    cBuildingInstance* building = AIBuildingById(entry.first);
    if (!building) continue;
    const int64_t distance = SquaredDistance(building->m_gridPos, cell);
    // The strict comparison lets the lower building id win a tie, as the map is walked in
    // ascending order. baseId is written only when a base is found.
    if (!nearest || distance < best) {
      nearest = building;
      best = distance;
      if (baseId) *baseId = entry.first;
    }
  }
  return nearest;
}

cBuildingInstance* cAIPlayer::FindNearestBase(const cAITaskforce* taskforce) const {
  GridPos cell;
  if (!taskforce || !taskforce->GetPosition(&cell)) return nullptr;
  return FindNearestBase(cell, nullptr);
}

void cAIPlayer::AssignNewArmy(cArmyInstance* army) {
  // Armies kept from the computer player or given a guard radius stay out of its taskforces.
  if (m_bases.empty() || !army || army->m_keptFromAI || army->m_guardRadius) return;
  int32_t baseId = -1;
  if (!FindNearestBase(army->m_gridPos, &baseId)) return;
  AIBase& base = m_bases[baseId];
  const bool debug = cObjectSettings::Get().GetAiDebugLevel() > 1;
  for (int i = 0; i < base.slots.size(); ++i) {
    AITaskforceSlot& slot = base.slots[i];
    if (slot.orderedType != army->m_typeId) continue;
    // Cleared so that one order claims one army; the next of this type goes to another slot that
    // ordered it, or to the fallback below.
    slot.orderedType = -1;
    if (!EnsureSlotTaskforce(*this, baseId, slot)) return;
    army->SetTaskforce(slot.taskforceId);
    if (debug) StartupLogLine("DEBUG: AI got a %s for taskgroup %d\n", ArmyTypeName(*army), slot.taskforceId);
    return;
  }
  int32_t index = AI_SLOT_ATTACK;
  // The low byte of the class word holds the class; flags such as kStoneDrainer (0x400) lie above
  // it and are masked off. Diplomatic units get their own slot only in a base with at least four
  // slots.
  if (base.slots.size() >= 4 && (army->m_stats.m_class & 0xFF) == CLASS_DIPLOMATIC_UNIT) index = AI_SLOT_DIPLOMATIC;
  if (index >= base.slots.size()) return;
  AITaskforceSlot& slot = base.slots[index];
  if (!EnsureSlotTaskforce(*this, baseId, slot)) return;
  army->SetTaskforce(slot.taskforceId);
  if (debug)
    StartupLogLine("DEBUG: AI got a %s. putting in attack taskgroup %d\n", ArmyTypeName(*army), slot.taskforceId);
}

void cAIPlayer::CheckResignation() {
  // Ids first: a death runs scripts, which may make or remove armies while the side is walked.
  std::vector<int32_t> armies;
  int32_t alive = 0;
  bool champion = false;
  ForEachInList(cListManager::LIST_SIDE, ailists::kArmies, m_side, [&](cMapObjectActiveInstance* object) {
    armies.push_back(object->m_id);
    if (object->m_alive) ++alive;
    if (object->m_stats.m_flags & (UF_HERO | UF_GREATER)) champion = true;
  });
  cActiveObjectInstanceManager* table = cActiveObjectInstanceManager::GetInstance();
  // Ten live armies or a hero or greater unit mean a last attack; nine ordinary ones mean
  // resignation. With none alive the loop finds no army, no taskforce is made and no notice is
  // posted.
  if (alive >= 10 || champion || alive == 0) {
    int32_t taskforceId = -1;
    for (int32_t id : armies) {
      cMapObjectActiveInstance* object = table->GetObject(id);
      cArmyInstance* army = object && object->m_activeKind == KIND_ARMY ? KindCast<cArmyInstance>(object) : nullptr;
      if (!army || !army->m_alive) continue;
      const cOrder* first = army->m_orders.GetCount() > 0 ? army->m_orders.At(0) : nullptr;
      // An army whose first order is already an attack keeps it and its taskforce.
      if (first && first->m_type == ORDER_ATTACK) continue;
      // Made only when the first army needs it, so no empty taskforce is left behind when all are
      // attacking already.
      if (taskforceId == -1) taskforceId = m_military.CreateTaskforce(AI_TASKFORCE_ATTACK);
      if (taskforceId == -1) return;
      army->SetTaskforce(taskforceId);
    }
    // Launched only after the whole loop, so that the armies set out together.
    if (cAITaskforce* taskforce = m_military.GetTaskforce(taskforceId)) taskforce->Launch();
    return;
  }
  for (int32_t id : armies) {
    cMapObjectActiveInstance* army = table->GetObject(id);
    // Looked up afresh each time, since scripts run by an earlier death may have removed this
    // army.
    if (!army) continue;
    // Hits for 25 more than the army's life, so life 100 takes 125. The cap of 2.0e9 keeps the
    // cast within int32_t.
    const float damage = std::min(army->m_stats.m_life + 25.0f, 2.0e9f);
    army->TakeDamage(-1, static_cast<int32_t>(damage));
  }
  PostNotice(NoticeTagText("[AIRESIGNED]"), nullptr);
}
