/*
 * Routes static calls to two arrays of owned objects held by one singleton. Vision maps are made
 * on first request, computer players only through CreateAIPlayer. Calls that read or tear down
 * players go through Peek and do nothing when there is no manager. Army and production events are
 * passed to the side's computer player and dropped where it has none. The population and souls
 * limits are not stored but summed from the side's buildings at each call.
 */
#include "Game/AI/SideManager.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <new>

#include "Framework/Base/Singleton.h"
#include "Game/AI/AISideLists.h"
#include "Game/AI/cAIPlayer.h"
#include "Game/AI/cVisionMap.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/GameData/cCity.h"
#include "Game/GameData/cLair.h"
#include "Game/GameData/cTech.h"
#include "Game/GameData/cTechManager.h"
#include "Game/GameData/cVillage.h"
#include "Game/Multiplayer/cDirectPlayPeer.h"
#include "Game/Multiplayer/cHostOutbox.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Objects/cCityInstance.h"
#include "Game/Objects/cListManager.h"
#include "Game/Objects/cVillageInstance.h"
#include "Game/Scenario/GameMode.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Scenario/cGameSide.h"

namespace {

// A demon side's lair tech, by realm: its group id is 2000 + realm.
constexpr const char* kLairTechs[] = {"tech_beasts_lair", "tech_nightmare_lair", "tech_shadow_lair", "tech_ice_lair",
                                      "tech_plague_lair", "tech_serpents_lair",  "tech_fire_lair"};
constexpr int32_t kLairTechGroups = 2000;

// The range is checked before the cast to 16 bits, so a large index cannot wrap round to a real
// side.
cGameSide* RunningSide(int side) {
  if (side < 0 || side >= SideManager::kVisionSides) return nullptr;
  return cGameScenarioData::GetInstance()->GetGameSide(static_cast<int16_t>(side));
}

}  // namespace

// Defined here because the header only forward-declares cVisionMap and cAIPlayer, and unique_ptr
// needs the complete types to delete them.
SideManager::~SideManager() = default;

// The parameter is unsigned, so a negative side turns into a huge number and fails the same test
// as one above 7.
cVisionMap* SideManager::GetVisionMap(unsigned side) {
  if (side >= kVisionSides) return nullptr;
  SideManager* manager = GetInstance();
  if (!manager) return nullptr;
  std::unique_ptr<cVisionMap>& slot = manager->m_vision[side];
  // A failed allocation leaves the slot empty and the caller gets null; the next request tries
  // again.
  if (!slot) slot.reset(new (std::nothrow) cVisionMap(static_cast<int32_t>(side)));
  return slot.get();
}

void SideManager::Reset(int sides) {
  SideManager* manager = Singleton<SideManager>::Peek();
  if (!manager) return;
  for (unsigned side = 0; side < kVisionSides; ++side) {
    std::unique_ptr<cVisionMap>& slot = manager->m_vision[side];
    if (static_cast<int>(side) < sides) {
      // A map that was never requested is not made here; it stays absent until GetVisionMap is
      // called.
      if (slot) slot->Reset();
    } else {
      slot.reset();
    }
  }
  for (std::unique_ptr<cAIPlayer>& player : manager->m_players) player.reset();
}

// The maps and players are freed while the manager still exists, so code run by their destructors
// can still call Peek; the manager itself goes last.
void SideManager::DestroyInstance() {
  Reset(0);
  Singleton<SideManager>::Destroy();
}

// Answers from the player slot, not from the controller in the side's record.
bool SideManager::IsAIPlayer(int side) {
  const SideManager* manager = Singleton<SideManager>::Peek();
  return manager && side >= 0 && side < kVisionSides && manager->m_players[side] != nullptr;
}

cAIPlayer* SideManager::GetAIPlayer(int side) {
  const SideManager* manager = Singleton<SideManager>::Peek();
  // RunningSide also checks the range, so the index below stays within 0 to 7.
  if (!manager || !RunningSide(side)) return nullptr;
  return manager->m_players[side].get();
}

cAIPlayer* SideManager::PeekAIPlayer(int side) {
  const SideManager* manager = Singleton<SideManager>::Peek();
  return manager && side >= 0 && side < kVisionSides ? manager->m_players[side].get() : nullptr;
}

void SideManager::Tick() {
  SideManager* manager = Singleton<SideManager>::Peek();
  // The computer players think on the host alone: their orders reach the others as every
  // order does.
  if (!manager || !cHostOutbox::Level().Decides()) return;
  for (std::unique_ptr<cAIPlayer>& player : manager->m_players)
    if (player) player->Think();
}

// The result of CreateAIPlayer is not looked at: a side whose player could not be made stays
// without one, and the loop goes on.
void SideManager::CreateAIPlayers() {
  for (int side = 0; side < kVisionSides; ++side) {
    const cGameSide* record = RunningSide(side);
    if (record && record->m_controller == cSide::kComputer) CreateAIPlayer(side);
  }
}

void SideManager::DestroyAIPlayer(int side) {
  SideManager* manager = Singleton<SideManager>::Peek();
  if (manager && side >= 0 && side < kVisionSides) manager->m_players[side].reset();
}

bool SideManager::CreateAIPlayer(int side) {
  if (side < 0 || side >= kVisionSides) return false;
  SideManager* manager = GetInstance();
  if (!manager) return false;
  // The old player goes first: the new one counts the side's stone drainers afresh.
  manager->m_players[side].reset();
  // A single reset(new ...) would construct the new player before deleting the old, which is why
  // the slot is emptied in a step of its own.
  manager->m_players[side].reset(new (std::nothrow) cAIPlayer(side));
  return manager->m_players[side] != nullptr;
}

void SideManager::SetUpDemonSides() {
  for (int side = 0; side < kVisionSides; ++side) {
    cGameSide* record = RunningSide(side);
    if (!record || record->m_race != cSide::kDemon) continue;
    const int realm = record->m_civilisation;
    // A realm the table does not know has no lair tech to give.
    if (realm < 0 || realm >= static_cast<int>(sizeof kLairTechs / sizeof *kLairTechs)) continue;
    // Realm 3, for example, adds group 2003 and marks tech_ice_lair as researched for this side.
    // The group is added even if the tech is not found.
    record->m_unlockIds.push_back(kLairTechGroups + realm);
    if (cTech* tech = cTechManager::GetInstance()->GetTech(kLairTechs[realm])) tech->m_researched[side] = 1;
  }
}

bool SideManager::HandToComputer(cGameSide& side) {
  // The record is switched to the computer before the player is constructed, and it stays switched
  // if that construction fails.
  side.ResetToComputer(static_cast<int16_t>(cDirectPlayPeer::GetInstance()->GetHostIndex()));
  return CreateAIPlayer(side.m_index);
}

void SideManager::CountNewArmy(int side, uint32_t classWord) {
  if (cAIPlayer* player = GetAIPlayer(side)) player->OnClassAdded(classWord, true);
}

void SideManager::AdoptArmy(int side, int32_t armyId) {
  cAIPlayer* player = GetAIPlayer(side);
  if (!player) return;
  // The cast yields null when the id names no object or something other than an army, and
  // AssignNewArmy is then given that null.
  player->AssignNewArmy(dynamic_cast<cArmyInstance*>(cActiveObjectInstanceManager::GetInstance()->GetObject(armyId)));
}

void SideManager::ProductionChanged(int side, int32_t optionId, int32_t state) {
  if (cAIPlayer* player = GetAIPlayer(side)) player->OnUnitTypeQueued(optionId, state != 0);
}

using ailists::ForEachBuildingOf;

int32_t SideManager::GetMaxPopulation(int side) {
  // The total is an integer that drops its fraction after each building: two capacities of 2.6
  // give 2, then 4, not 5.
  int32_t total = 0;
  ForEachBuildingOf(side, [&](const cBuildingInstance& building) {
    float capacity = 0.0f;
    if (const cCityInstance* city = dynamic_cast<const cCityInstance*>(&building))
      capacity = city->m_city.population;
    else if (const cVillageInstance* village = dynamic_cast<const cVillageInstance*>(&building))
      capacity = village->m_village.population;
    else
      return;
    const double sum = static_cast<double>(total) + capacity;
    // A sum that is not finite leaves the total as it was. The clamp comes before the cast because
    // converting an out-of-range double to an integer is undefined.
    total = std::isfinite(sum) ? static_cast<int32_t>(std::max(-2147483648.0, std::min(sum, 2147483647.0))) : total;
  });
  return total;
}

int32_t SideManager::GetMaxSouls(int side) {
  // Summed in 64 bits and clamped only at the end, so large values cannot overflow on the way.
  int64_t total = 0;
  ForEachBuildingOf(side, [&](const cBuildingInstance& building) {
    if (const cBuilding* type = building.GetBuildingType()) total += type->DemonSouls();
  });
  return static_cast<int32_t>(std::max<int64_t>(INT32_MIN, std::min<int64_t>(total, INT32_MAX)));
}
