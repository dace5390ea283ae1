/*
 * Runs a building's production queue of units, techs and spells. Update has TryStartFront check
 * and charge the first item, then counts its time down and calls Complete, which makes the unit or
 * finishes the research, removes the item and tries the next. m_active, m_paid and m_paidCost
 * speak of the front item alone, so whoever removes a started front must reset the first two.
 * m_count must match the length of m_queue. After a load, FinishLoad comes first, and TakeOptions
 * then drops what the building does not offer.
 */
#include "Game/Objects/cProductionInfo.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "Game/AI/SideManager.h"
#include "Game/AI/cAIPlayer.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/Armies/cUnitCapManager.h"
#include "Game/GameData/cActiveObjectManager.h"
#include "Game/GameData/cArmy.h"
#include "Game/GameData/cBuildingEventScripts.h"
#include "Game/GameData/cTech.h"
#include "Game/GameData/cTechManager.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Multiplayer/SendToAll.h"
#include "Game/Multiplayer/cNetContext.h"
#include "Game/Objects/BuildingLookup.h"
#include "Game/Objects/NoticeText.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Objects/cListManager.h"
#include "Game/Objects/cObjectListener.h"
#include "Game/Objects/cObjectSettings.h"
#include "Game/GameData/SpellManager.h"
#include "Game/Scenario/GameMode.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Scenario/cGameSide.h"

using building_lookup::BuildingById;
using building_lookup::GameNow;
using building_lookup::RunBuildingScripts;

namespace {

// How far from the building a finished unit looks for a cell to stand on.
constexpr int32_t kUnitSearchRadius = 30;

// Converting a double outside the range of int32_t is undefined, so it is clamped first:
// 3,000,000,000 becomes 2,147,483,647. The negated comparison also catches NaN, which becomes the
// minimum.
int32_t SaturatedMs(double ms) {
  if (!(ms > std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  if (ms >= std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(ms);
}

cTech* TechById(int32_t id) { return cTechManager::GetInstance()->GetTechById(id); }

// A production item names its type in its low 16 bits.
const cArmy* ArmyType(int32_t id) {
  return cActiveObjectManager::GetInstance()->GetArmyType(static_cast<int16_t>(id & 0xFFFF));
}

bool KnowsSpell(const cGameSide& side, int32_t spell) {
  return std::find(side.m_spells.begin(), side.m_spells.end(), spell) != side.m_spells.end();
}

// A research notice: a computer side's only while its debugging is asked for, the local
// player's at the building.
void PostResearchNotice(int16_t side, const cGameSide* record, const char* name, const GridPos& cell) {
  // Without a side record the side is treated as no computer, and the notice appears only if it is
  // the local side.
  const bool computer = record && record->m_controller == cSide::kComputer;
  if (computer) {
    if (cObjectSettings::Get().GetAiDebugLevel() <= 0) return;
    const std::string text =
        FormatText(NoticeTagText("[HELP_RESEARCHCOMPLETED_AI]"), {NoticeSideName(side).text, name ? name : ""});
    PostNotice(text.c_str(), nullptr);
  } else if (side == cGameMode::Get().GetLocalSide()) {
    const std::string text = FormatText(NoticeTagText("[HELP_RESEARCHCOMPLETED]"), {name ? name : ""});
    PostNotice(text.c_str(), &cell);
  }
}

// The other players' machines learn of the research.
void SendAddTech(int16_t side, int16_t tech) {
  if (!cGameMode::Get().IsMultiplayer()) return;
  cNetContext::GetCurrent()->Machine().Log("Sending AddTech: S=%d, T=%d", side, tech);
  cAddTechMessage message;
  message.side = side;
  message.tech = tech;
  SendToAll(315, message);
}

}  // namespace

// Looked up by id at each call, since the building may have left the table; callers must test for
// null.
cBuildingInstance* cProductionInfo::Building() const { return BuildingById(m_buildingId); }

const ProductionOption* cProductionInfo::OptionOf(const Item& item) const {
  cBuildingInstance* building = Building();
  return building ? building->FindProductionOption(item.kind, item.id) : nullptr;
}

void cProductionInfo::RefreshShown() const {
  const cBuildingInstance* building = Building();
  if (building && building->m_selected) cObjectListeners::SelectionChanged();
}

// A tech or spell may stand in the queue only once, while units may repeat. Nothing is charged
// here: payment waits until the item reaches the front and starts.
bool cProductionInfo::AddItem(const ProductionOption& option) {
  if (!IsSet() || m_count >= kMaxItems) return false;
  if (option.kind == ITEM_TECH || option.kind == ITEM_SPELL)
    for (const Item& queued : m_queue)
      if (queued.kind == option.kind && queued.id == option.id) return false;
  Item item;
  item.kind = option.kind;
  item.id = option.id;
  item.baseCost = option.baseCost;
  item.cost = option.cost;
  m_queue.push_back(item);
  ++m_count;
  SideManager::ProductionChanged(m_side, option.id, 1);
  return true;
}

// Only takes the item out and reports it; it neither refunds nor resets m_active and m_paid, which
// is left to the caller.
bool cProductionInfo::RemoveAt(int16_t index) {
  if (index < 0 || index >= m_count) return false;
  const int32_t id = m_queue[static_cast<size_t>(index)].id;
  m_queue.erase(m_queue.begin() + index);
  --m_count;
  SideManager::ProductionChanged(m_side, id, 0);
  return true;
}

void cProductionInfo::Cancel(int16_t index) {
  if (!IsSet() || index < 0 || index >= m_count) return;
  // Items behind the front have not been started or paid for, so there is nothing to give back.
  if (index > 0) {
    RemoveAt(index);
    return;
  }
  const Item& front = m_queue.front();
  // Returns what was really taken, kept in m_paidCost, and not the cost noted when the item was
  // queued.
  if (m_side != 8 && m_active && m_paid) {
    if (cGameSide* side = cGameScenarioData::SideInGame(m_side)) side->m_resources += m_paidCost;
  }
  // Without this the side's tech would still count as being researched, and TryStartFront would
  // refuse it when queued again.
  if (front.kind == ITEM_TECH && m_active && m_side >= 0 && m_side < 8)
    if (cTech* tech = TechById(front.id)) tech->m_researching[m_side] = 0;
  RefreshShown();
  m_active = 0;
  m_paid = 0;
  RemoveAt(0);
  TryStartFront();
}

void cProductionInfo::CancelAll() {
  // Goes from the back so that the front is cancelled last. From the front, each Cancel would
  // start the next item and charge for it.
  for (int16_t i = static_cast<int16_t>(m_count - 1); i >= 0; --i) Cancel(i);
  // A queue whose building has no cell yet cannot run Cancel; it is emptied all the same.
  m_queue.clear();
  m_count = 0;
  m_active = 0;
  m_paid = 0;
}

// Leaves typeId untouched when no unit is queued; it may be null when only the answer matters.
bool cProductionInfo::FirstQueuedUnit(int16_t* typeId) const {
  for (const Item& item : m_queue)
    if (item.kind == ITEM_UNIT) {
      if (typeId) *typeId = static_cast<int16_t>(item.id & 0xFFFF);
      return true;
    }
  return false;
}

void cProductionInfo::Update(int32_t time) {
  if (!IsSet()) return;
  if (TryStartFront()) return;
  // -1 means there was no earlier update: this one only sets the starting point to measure from.
  if (m_lastUpdate == -1) {
    m_lastUpdate = time;
    return;
  }
  const float delta = static_cast<float>(time - m_lastUpdate);
  // Moved on even when nothing is active, so that a long idle time is not taken off the next item.
  m_lastUpdate = time;
  if (!m_active) return;
  if (m_count == 0) {
    m_active = 0;
    return;
  }
  const cBuildingInstance* building = Building();
  if (m_timeLeft != 0 && delta != 0.0f && building) {
    float rate = building->m_values.prodFactor[2];
    // A negative factor stands for none and counts as 1; a factor of 0 stops the countdown.
    if (rate < 0.0f) rate = 1.0f;
    const float maxLife = building->m_stats.m_maxLife[cObjectStats::FINAL];
    float health = maxLife > 0.0f ? building->m_stats.m_life / maxLife : 1.0f;
    // A damaged building works slower, but not below half speed; the negated test sends NaN there
    // too. With factor 1 and 30 of 100 life, 1000 ms take 500 off the time left; with factor 2 and
    // 75 life they take 1500.
    if (!(health >= 0.5f)) health = 0.5f;
    m_timeLeft = SaturatedMs(static_cast<double>(m_timeLeft) - static_cast<double>(delta) * health * rate);
  }
  // Outside the block above, so that an item already at 0, such as a unit waiting for a free cell,
  // is tried again at each update.
  if (m_timeLeft <= 0) Complete();
}

// True only when the front item was started by this call. On false the item either waits for a
// later try, for lack of resources or room, or was dropped because it cannot be made.
bool cProductionInfo::TryStartFront() {
  if (m_count <= 0 || m_active) return false;
  cBuildingInstance* building = Building();
  if (!building) return false;
  const Item& front = m_queue.front();
  const int16_t sideIndex = m_side;
  cGameSide* side = cGameScenarioData::SideInGame(sideIndex);
  const bool mortal = building->GetRace() == 0;
  int32_t buildSeconds = 0;
  cResourceAmounts cost;
  bool populationOk = true;
  cTech* tech = nullptr;
  switch (front.kind) {
    case ITEM_UNIT: {
      const cArmy* type = ArmyType(front.id);
      const ProductionOption* option = OptionOf(front);
      if (!type || !option) {
        // The reference front points into the queue and is invalid after this, hence the immediate
        // return here and in the cases below.
        RemoveAt(0);
        return false;
      }
      buildSeconds = type->m_stats.m_time;
      cost = option->cost;
      // A unit over its cap is dropped, whereas one short of population room stays in the queue
      // and waits.
      if (sideIndex >= 0 && sideIndex < 8 &&
          !cUnitCapManager::GetInstance()->CanCreateUnit(sideIndex, front.id & 0xFFFF)) {
        RemoveAt(0);
        return false;
      }
      if (sideIndex >= 0 && sideIndex < 8) {
        const int32_t count = cActiveObjectInstanceManager::GetInstance()->GetArmyCountWithQueued(sideIndex);
        if (mortal) {
          populationOk = count < SideManager::GetMaxPopulation(sideIndex);
        } else {
          const int32_t need = std::max<int32_t>(1, static_cast<int32_t>(cost.m_amount[cResourceAmounts::SOULS]));
          // The whole soul cost must fit under the limit: with a count of 48 and a need of 3, a
          // limit of 51 passes (50 < 51) and a limit of 50 does not.
          populationOk = count + need - 1 < SideManager::GetMaxSouls(sideIndex);
        }
      }
      break;
    }
    case ITEM_TECH: {
      tech = TechById(front.id);
      const bool sideOk = sideIndex >= 0 && sideIndex < 8;
      bool refused = !tech;
      // A local tech is checked against this building, any other against the side's researching
      // and researched flags.
      if (tech && tech->m_localTech)
        refused = building->HasLocalTech(static_cast<int16_t>(front.id));
      else if (tech && sideOk)
        refused = tech->m_researching[sideIndex] || tech->m_researched[sideIndex];
      const ProductionOption* option = OptionOf(front);
      if (!option || static_cast<int32_t>(option->limit) < 1) refused = true;
      // A missing tech is also refused, so tech is not null below.
      if (refused) {
        RemoveAt(0);
        return false;
      }
      buildSeconds = static_cast<int16_t>(tech->m_time);
      cost = option->cost;
      // Set before the price is checked, so each later exit that does not start the item has to
      // clear it again.
      if (sideOk) tech->m_researching[sideIndex] = 1;
      break;
    }
    case ITEM_SPELL: {
      const cSpellDefinition* spell = SpellManager::GetInstance()->GetSpell(front.id);
      // An unknown spell starts nothing and stays: the scripts may register it later.
      if (!spell) return false;
      if (side && KnowsSpell(*side, front.id)) {
        RemoveAt(0);
        return false;
      }
      // Time that is not finite becomes 0. The ceiling of 2,000,000 seconds gives 2,000,000,000
      // ms, which still fits int32_t.
      buildSeconds = std::isfinite(spell->ResearchTime)
                         ? static_cast<int32_t>(std::max(0.0f, std::min(spell->ResearchTime, 2.0e6f)))
                         : 0;
      cost = spell->ResearchCost;
      break;
    }
    default: RemoveAt(0); return false;
  }
  RefreshShown();
  bool hasCost = false;
  for (float amount : cost.m_amount) hasCost = hasCost || amount != 0.0f;
  m_paid = 0;
  // An item without cost or without build time, one of side 8, or one whose side has no record
  // starts unpaid; the population test still applies to it below.
  if (hasCost && buildSeconds != 0 && sideIndex != 8 && side) {
    // m_paid stays 0 for free research, so cancelling it refunds nothing.
    const bool freeResearch = front.kind == ITEM_TECH && side->m_controller == cSide::kComputer && mortal;
    if (!freeResearch) {
      const bool computer = SideManager::IsAIPlayer(sideIndex);
      // A computer player is not held back by a lack of resources, but the cost is still
      // subtracted.
      if (!populationOk || (!side->m_resources.CanAfford(cost) && !computer)) {
        if (tech) tech->m_researching[sideIndex] = 0;
        return false;
      }
      m_paidCost = cost;
      m_paid = 1;
      side->m_resources -= cost;
      if (front.kind == ITEM_UNIT) cActiveObjectInstanceManager::GetInstance()->RecountQueued(sideIndex);
    }
  } else if (!populationOk) {
    if (tech && sideIndex >= 0 && sideIndex < 8) tech->m_researching[sideIndex] = 0;
    return false;
  }
  m_active = 1;
  m_startTime = GameNow();
  m_timeLeft = m_totalTime = SaturatedMs(static_cast<double>(buildSeconds) * 1000.0);
  return true;
}

// True ends the item, false keeps it at the front for another try.
bool cProductionInfo::CompleteUnit(cBuildingInstance& building, const Item& item) {
  const cArmy* type = ArmyType(item.id);
  cMapSystem* map = cMapSystem::GetInstance();
  // A type gone from the game data can never be made: the item ends.
  if (!type || !map) return true;
  GridPos cell(-1, -1);
  map->GetFreeLocation(&cell, building.m_gridPos, static_cast<int16_t>(type->GetRadius() + 1), kUnitSearchRadius);
  cArmyInstance* army = cell.x >= 0 ? cActiveObjectInstanceManager::GetInstance()->CreateArmyAt(
                                          static_cast<int16_t>(item.id & 0xFFFF), m_side, cell, 1)
                                    : nullptr;
  if (!army) return false;
  army->m_unitAI.m_attitude = m_stance;
  if (cAIPlayer* computer = SideManager::GetAIPlayer(m_side)) computer->OnUnitProduced(army);
  RunBuildingScripts(&building, cBuildingEventScripts::ON_PRODUCEUNIT, building.m_id, army->m_id, 0, 2);
  bool rallied = false;
  const size_t rallies = building.m_rallyPoints.size();
  for (const GridPos& point : building.m_rallyPoints) {
    const cMapGrid* grid = map ? map->GetGrid(point) : nullptr;
    const cBuildingInstance* there = grid ? dynamic_cast<const cBuildingInstance*>(grid->m_building) : nullptr;
    if (there && there->m_alive && there->m_side == army->m_side) {
      // When the only rally point is this building itself, the loop ends with rallied still false,
      // and the unit goes straight into the garrison below instead of getting an order.
      if (rallies == 1 && there == &building) break;
      army->QueueGarrisonOrder(there->m_id, cOrderQueue::ADD_APPEND, true);
    } else {
      // A point without a living building of the army's side is simply walked to. Orders are
      // appended, so several points are visited in their listed order.
      army->QueueMoveOrder(point.x, point.y, cOrderQueue::ADD_APPEND, false, true);
    }
    rallied = true;
  }
  // Without a rally the unit enters the building that made it; one that cannot garrison stays on
  // the cell found for it.
  if (!rallied && !army->HasFlag(UF_CANT_GARRISON)) army->StartGarrison(&building);
  if (building.m_side == 8) army->m_homeBuildingId = building.m_id;
  return true;
}

void cProductionInfo::CompleteResearch(cBuildingInstance& building, const Item& item) {
  cGameSide* side = cGameScenarioData::SideInGame(m_side);
  const char* name = nullptr;
  if (item.kind == ITEM_TECH) {
    cTech* tech = TechById(item.id);
    if (!tech) return;
    tech->Complete(m_side, building.m_id);
    if (m_side >= 0 && m_side < 8) tech->m_researching[m_side] = 0;
    name = NoticeTagText(tech->m_text.GetText());
    PostResearchNotice(m_side, side, name, building.m_gridPos);
    SendAddTech(m_side, static_cast<int16_t>(item.id));
  } else {
    const cSpellDefinition* spell = SpellManager::GetInstance()->GetSpell(item.id);
    if (!spell) return;
    name = NoticeTagText(spell->Text.GetText());
    PostResearchNotice(m_side, side, name, building.m_gridPos);
    // The spell may have been learned elsewhere while this ran, and the list must not hold it
    // twice.
    if (side && !KnowsSpell(*side, item.id)) side->m_spells.push_back(item.id);
  }
  RunBuildingScripts(&building, cBuildingEventScripts::ON_RESEARCH, building.m_id, item.id, 0, 2);
  // The parent's scripts run too, but are given the id of the building that did the research, not
  // the parent's own.
  if (cBuildingInstance* parent = BuildingById(building.m_parent)) {
    RunBuildingScripts(parent, cBuildingEventScripts::ON_RESEARCH, building.m_id, item.id, 0, 2);
    parent->OnAttached();
  }
}

void cProductionInfo::Complete() {
  cBuildingInstance* building = Building();
  if (!building || m_count <= 0) return;
  // A copy, so the item stays valid whatever the scripts run below do to the queue.
  const Item item = m_queue.front();
  if (item.kind == ITEM_UNIT) {
    // A paid unit that finds no cell to stand on waits at the front and is made once one frees.
    if (!CompleteUnit(*building, item)) return;
  } else {
    CompleteResearch(*building, item);
  }
  // The building comes first, then the rest of its side's list, which skips it so that it is not
  // called twice.
  building->OnAttached();
  cListIterator it;
  it.Init(cListManager::LIST_SIDE, 2, building->m_side);
  for (cMapObjectActiveInstance* object = it.First(); object; object = it.Next())
    if (object != building) object->OnAttached();
  RemoveAt(0);
  // Must be cleared before the next start, since TryStartFront does nothing while an item is
  // active.
  m_active = 0;
  m_paid = 0;
  TryStartFront();
  RefreshShown();
}

// The divisions round up. For 100 missing life, race 1 gets 114 / 15 = 7, plus 30, so 37; the
// others get 109 / 10 = 10, plus 20, so 30.
int16_t cProductionInfo::GetRepairTime(const cBuildingInstance& building, int16_t missingLife) {
  const int32_t missing = missingLife;
  return static_cast<int16_t>(building.GetRace() == 1 ? (missing + 14) / 15 + 30 : (missing + 9) / 10 + 20);
}

void cProductionInfo::FinishLoad(const cBuildingInstance& building, const StoredContext& at) {
  m_buildingId = building.m_id;
  // Whether the front item was paid for is worked out again in TakeOptions.
  m_paid = 0;
  if (!at.SavedGame() || at.version < 14) return;
  m_optionsPending = 1;
  if (m_active && at.version < 42) {
    m_startTime = SaturatedMs(static_cast<double>(GameNow()) + m_storedB - m_storedA);
    m_timeLeft = m_totalTime = -1;
  }
}

// Works once after a load: the pending flag is cleared at the start, and later calls return at
// once.
void cProductionInfo::TakeOptions(cBuildingInstance& building) {
  if (!m_optionsPending) return;
  m_optionsPending = 0;
  // Kind 4 is no kind the queue makes: such a queue is read but never runs its first item.
  const bool firstKnown = !m_queue.empty() && m_queue.front().kind != 4;
  const Item first = m_queue.empty() ? Item() : m_queue.front();
  // Drops every item that the building does not offer; m_count is then set anew from what is left.
  m_queue.erase(std::remove_if(m_queue.begin(), m_queue.end(),
                               [&](const Item& item) { return !building.FindProductionOption(item.kind, item.id); }),
                m_queue.end());
  m_count = static_cast<int16_t>(m_queue.size());
  // The item under way must be the one read first: another was never paid for.
  const bool firstKept = !m_queue.empty() && m_queue.front().kind == first.kind && m_queue.front().id == first.id;
  // If the first item was dropped, the one that moved up must start from the beginning and be
  // charged by TryStartFront.
  if (!firstKnown || !firstKept) m_active = 0;
  m_paid = 0;
  if (!m_active) return;
  const Item& front = m_queue.front();
  // The item under way counts as paid at the price the game data gives now, which is what Cancel
  // would refund. As in TryStartFront, a spell's price comes from its definition and the others'
  // from the building's option.
  if (front.kind == ITEM_SPELL) {
    if (const cSpellDefinition* spell = SpellManager::GetInstance()->GetSpell(front.id)) {
      m_paidCost = spell->ResearchCost;
      m_paid = 1;
    }
  } else if (const ProductionOption* option = building.FindProductionOption(front.kind, front.id)) {
    m_paidCost = option->cost;
    m_paid = 1;
  }
}
