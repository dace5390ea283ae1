/*
 * Paces a computer side's planning and turns its choices into queue requests. A pass refreshes the
 * army count, which the planners compare with their thresholds, runs the planner for the side's
 * race, then considers one upgrade. Attachments go from PlanAttachments, which gathers candidates,
 * through ChooseAttachment, which tries them best first, to QueueAttachment, which files the
 * request. An affordable upgrade skips the queue and is sent at once.
 */
#include "Game/AI/AIBuildingManager.h"

#include <algorithm>
#include <cstdio>

#include "Framework/Services/cDice.h"
#include "Game/AI/AIBuildCodes.h"
#include "Game/AI/AISideLists.h"
#include "Game/AI/cAIPlayer.h"
#include "Game/GameData/cBuilding.h"
#include "Game/GameData/cVillage.h"
#include "Game/Objects/BuildingMessages.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Objects/cObjectSettings.h"
#include "Game/Rules/cStatisticsManager.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Scenario/cGameSide.h"
#include "Game/Scenario/cGameTimer.h"
#include "Platform/win32/CRuntime.h"
#include "Platform/win32/Win32MessageBox.h"
#include "Platform/win32/Win32Time.h"

namespace {

bool IsForcedVillage(const cBuildingInstance& building) {
  // The kind and the type's class must both say village, and camps are left out.
  const cVillage* village = dynamic_cast<const cVillage*>(building.GetBuildingType());
  return building.m_kind == BK_VILLAGE && village && !village->m_own.isCamp;
}

// Fortifying and infesting are what the village permission governs.
bool OnlyVillageActions(const std::vector<const cUpgradeRule*>& rules) {
  // True for an empty list as well, so PlanUpgrades turns away buildings without rules first.
  return std::all_of(rules.begin(), rules.end(), [](const cUpgradeRule* rule) {
    return rule->action == UPGRADE_FORTIFY || rule->action == UPGRADE_INFEST;
  });
}

}  // namespace

void AIBuildingManager::ProcessLoop() {
  const int32_t now = cGameTimer::GameTime();
  // The first call only starts the clock. Side 3 gets a start 60 ms ahead, so its first pass comes
  // more than 1210 ms later.
  if (m_lastPlanTime == -1) m_lastPlanTime = Side() * kSideSpread + now;
  if (now - m_lastPlanTime <= kPlanInterval) return;
  m_lastPlanTime = now;
  const bool demon = cStatisticsManager::IsDemonSide(Side());
  const DWORD start = timeGetTime();
  // Without the instance table the count from the previous pass stays in use.
  if (cActiveObjectInstanceManager* table = cActiveObjectInstanceManager::GetInstance())
    m_armyCount = table->GetArmyCountWithQueued(static_cast<int16_t>(Side()));
  if (demon)
    PlanDemonBuildings();
  else
    PlanMortalBuildings();
  // Runs after the planner, so the requests just queued already weigh on the uncommitted
  // resources.
  PlanUpgrades(demon);
  if (cObjectSettings::Get().GetAiDebugLevel() > 0) {
    char line[96];
    std::snprintf(line, sizeof(line), "AIBuildingManager process loop time: %i ms\n",
                  static_cast<int>(timeGetTime() - start));
    OutputDebugStringA(line);
  }
}

void AIBuildingManager::PlanUpgrades(bool demon) {
  const int32_t now = cGameTimer::GameTime();
  // The first call only draws a start time, which spreads the checks of different sides.
  if (m_nextUpgradeCheck == -1) {
    m_nextUpgradeCheck = now + cDice::GetInstance()->RandomRange(1, 100);
    return;
  }
  if (m_nextUpgradeCheck > now) return;
  // Set before the conditions are tested, so a check that fails also waits the full interval.
  m_nextUpgradeCheck = now + kUpgradeInterval;
  // Without a city six armies are enough; one city asks for (1 + 1) * 20 = 40, two for 60. An
  // upgrade still in the queue blocks another.
  const int32_t cities = m_owner ? m_owner->m_cityCount : 0, villages = m_owner ? m_owner->m_villageCount : 0;
  // A side with cities upgrades only once it has the armies to hold what it has.
  if (m_armyCount < 6 || CountQueuedByCode(kUpgradeCode, -1, -1) > 0 ||
      (cities >= 1 && m_armyCount < (cities + 1) * 20))
    return;
  const cGameSide* side = cGameScenarioData::GetInstance()->GetGameSide(static_cast<int16_t>(Side()));
  if (!side) return;
  const cResourceAmounts available = GetUncommittedResources();
  const cResourceAmounts stock = SideStock();
  const int16_t side16 = static_cast<int16_t>(Side());
  // The list holds raw building pointers, so it is refilled in each pass and must not be read
  // across passes.
  m_upgradeCandidates.clear();
  bool forcedFound = false;
  ailists::ForEachBuildingOf(Side(), [&](cBuildingInstance& building) {
    const cBuilding* type = building.GetBuildingType();
    if (forcedFound || !type) return;
    const std::vector<const cUpgradeRule*> rules = type->GetUpgradeRules(side16);
    if (rules.empty() || building.m_canUpgrade != 1 || !side->m_canUpgradeBuildings ||
        building.m_production.GetItemCount() > 0 || !building.m_complete)
      return;
    if (!side->m_canUpgradeVillages && OnlyVillageActions(rules)) return;
    for (const cUpgradeRule* rule : rules) {
      if (rule->action == UPGRADE_NONE || rule->campaignOnly) continue;
      const int16_t index = static_cast<int16_t>(rule->index);
      // A lone city's side grows into a village it holds once it has the armies or the villages.
      if (!demon && cities <= 1 && IsForcedVillage(building) && (m_armyCount > 22 || villages > 1)) {
        // Tested before affordability: the village displaces the candidates gathered so far and
        // ends the search, even if its first usable rule can't be paid yet.
        m_upgradeCandidates.clear();
        m_upgradeCandidates.push_back({&building, index, true});
        forcedFound = true;
        return;
      }
      // The uncommitted amount protects money promised to queued requests. The first rule that
      // passes is the building's only candidate.
      if (available.CanAfford(rule->cost) && stock.CanAfford(rule->cost)) {
        m_upgradeCandidates.push_back({&building, index, false});
        return;
      }
    }
  });
  const size_t count = m_upgradeCandidates.size();
  if (count == 0) return;
  // Takes the second of two or three candidates, otherwise the first. A forced village stands
  // alone in the list, so it is the one taken.
  const UpgradeCandidate chosen = m_upgradeCandidates[count == 2 || count == 3 ? 1 : 0];
  const cUpgradeRule* rule = chosen.building->GetBuildingType()->GetUpgradeRule(side16, chosen.rule);
  if (!rule) return;
  // Tests the whole stock, so a forced upgrade may draw on money committed to the queue. The other
  // candidates have passed this test already.
  if (stock.CanAfford(rule->cost)) {
    // The C runtime's sequence, which every machine of a game draws alike.
    const int16_t target = rule->targetCount > 0 ? static_cast<int16_t>(crt::rand() % rule->targetCount) : 0;
    SendUpgrade(*chosen.building, chosen.rule, target);
  } else if (chosen.forced) {
    // The aux value carries the rule index, so the queued request still knows which upgrade was
    // meant.
    InsertByCode(1, kUpgradeCode, 1, rule->cost, chosen.building->m_id, AIRequester(), chosen.rule, 18);
  }
}

bool AIBuildingManager::QueueAttachment(const AttachCandidate& candidate) {
  cBuildingInstance* owner = AIBuildingById(candidate.building);
  const cBuilding* type = AIBuildingType(candidate.type);
  if (!owner || !type) return false;
  const int32_t race = cStatisticsManager::IsDemonSide(owner->m_side) ? 1 : 0;
  // Keeps its default amounts if none of the owner's options matches the type.
  cResourceAmounts cost;
  for (const ProductionOption& option : owner->m_productionOptions[race][1])
    if ((option.id & 0xFFFF) == candidate.type) {
      cost = option.cost;
      break;
    }
  if (!owner->m_attachReady || !owner->CanAttachMore()) return false;
  // The site only proves there is room: the placement is chosen again when the request is
  // carried out.
  const GridPos site = candidate.site.IsNone() ? FindAttachmentSite(owner, type) : candidate.site;
  if (site.IsNone()) return false;
  // The first 1 is the middle priority list and the second the item kind for an attachment; the
  // aux value holds the type's building kind.
  InsertByTypeId(1, candidate.type, 1, static_cast<int16_t>(type->m_buildingKind), 1, cost, owner->m_id, AIRequester());
  return true;
}

bool AIBuildingManager::ChooseAttachment(std::vector<AttachCandidate>& candidates) {
  // Sorted in ascending order, so the best candidate is at the back, where removing it is cheap.
  std::sort(candidates.begin(), candidates.end(), CompareAttachCandidates);
  while (!candidates.empty()) {
    // Copied because pop_back destroys the element it came from.
    const AttachCandidate best = candidates.back();
    candidates.pop_back();
    cBuildingInstance* owner = AIBuildingById(best.building);
    // A lost owner gives race 0, and CanAttachType then refuses the null building.
    const int32_t race = owner && cStatisticsManager::IsDemonSide(owner->m_side) ? 1 : 0;
    if (CanAttachType(owner, best.type, race) == 1 && QueueAttachment(best)) {
      candidates.clear();
      return true;
    }
  }
  return false;
}

void AIBuildingManager::PlanAttachments(bool skipFirstCity) {
  m_candidates.clear();
  // Starting as true means there is no city to leave out.
  bool cityLeftOut = !skipFirstCity;
  ailists::ForEachBuildingOf(Side(), [&](cBuildingInstance& building) {
    const int32_t kind = building.m_kind;
    // Comes before the city test, so the city left out is the first one that could take an
    // attachment now, not simply the first in the list.
    if (!building.m_attachReady || !building.CanAttachMore() ||
        (kind != BK_CITY && kind != BK_LAIR && kind != BK_VILLAGE))
      return;
    if (kind == BK_CITY && !cityLeftOut) {
      cityLeftOut = true;
      return;
    }
    CollectAttachCandidates(building.m_id, m_candidates, m_owner);
  });
  // Queues one attachment at most per pass; the next pass gathers the candidates afresh.
  ChooseAttachment(m_candidates);
}
