#include "Game/AI/SideManager.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

#include "Game/AI/cVisionMap.h"
#include "Game/GameData/cCity.h"
#include "Game/GameData/cLair.h"
#include "Game/GameData/cVillage.h"
#include "Game/Multiplayer/cDirectPlayPeer.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Objects/cCityInstance.h"
#include "Game/Objects/cListManager.h"
#include "Game/Objects/cVillageInstance.h"
#include "Game/Scenario/cGameSide.h"

namespace {

constexpr unsigned kVisionSides = 8;

// The vision slots live for the level: the map loader clears them, the level's end empties them.
std::unique_ptr<cVisionMap>& VisionSlot(unsigned side) {
  static std::unique_ptr<cVisionMap> slots[kVisionSides];
  return slots[side];
}

}  // namespace

cVisionMap* SideManager::GetVisionMap(unsigned side) {
  if (side >= kVisionSides) return nullptr;
  std::unique_ptr<cVisionMap>& slot = VisionSlot(side);
  if (!slot) slot.reset(new cVisionMap(static_cast<int32_t>(side)));
  return slot.get();
}

void SideManager::Reset(int sides) {
  for (unsigned side = 0; side < kVisionSides; ++side) {
    std::unique_ptr<cVisionMap>& slot = VisionSlot(side);
    if (static_cast<int>(side) < sides) {
      if (slot) slot->Reset();
    } else {
      slot.reset();
    }
  }
  // No computer player exists yet, so there is none to delete.
}

void SideManager::DestroyInstance() { Reset(0); }

// Not built yet: the computer players; no side is played by the computer
bool SideManager::IsAIPlayer(int) { return false; }
// Not built yet: the computer players' tally of new armies
void SideManager::CountNewArmy(int, uint32_t) {}
// Not built yet: the computer players' adoption of placed armies
void SideManager::AdoptArmy(int, int32_t) {}
// Not built yet: the computer players' account of their buildings' queues
void SideManager::ProductionChanged(int, int32_t, int32_t) {}
// Not built yet: the computer players; there is none to run.
void SideManager::Tick() {}
// Not built yet: the computer players; none is made for the level.
void SideManager::CreateAIPlayers() {}
// Not built yet: the demon sides' start-up.
void SideManager::StartDemonSides() {}
// Not built yet: the computer players; there is none to destroy.
void SideManager::DestroyAIPlayer(int) {}
// Not built yet: the computer players; none can be made.
bool SideManager::CreateAIPlayer(int) { return false; }

bool SideManager::HandToComputer(cGameSide& side) {
  side.ResetToComputer(static_cast<int16_t>(cDirectPlayPeer::GetInstance()->GetHostIndex()));
  DestroyAIPlayer(side.m_index);
  return CreateAIPlayer(side.m_index);
}
namespace {

// Every building of the side, cities and villages first of all: they hold its people and souls.
template <class Visit>
void ForEachBuildingOf(int side, Visit visit) {
  if (side < 0 || side > 8 || !cListManager::HasInstance()) return;
  cListIterator it;
  it.Init(cListManager::LIST_SIDE, 2, static_cast<int16_t>(side));
  for (cMapObjectActiveInstance* object = it.First(); object; object = it.Next())
    if (const cBuildingInstance* building = dynamic_cast<const cBuildingInstance*>(object)) visit(*building);
}

}  // namespace

int32_t SideManager::GetMaxPopulation(int side) {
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
    total = std::isfinite(sum) ? static_cast<int32_t>(std::max(-2147483648.0, std::min(sum, 2147483647.0))) : total;
  });
  return total;
}

int32_t SideManager::GetMaxSouls(int side) {
  int64_t total = 0;
  ForEachBuildingOf(side, [&](const cBuildingInstance& building) {
    if (const cCity* city = dynamic_cast<const cCity*>(building.m_type))
      total += city->m_own.demonSouls;
    else if (const cVillage* village = dynamic_cast<const cVillage*>(building.m_type))
      total += village->m_own.demonSouls;
    else if (const cLair* lair = dynamic_cast<const cLair*>(building.m_type))
      total += lair->m_own.demonSouls;
  });
  return static_cast<int32_t>(std::max<int64_t>(INT32_MIN, std::min<int64_t>(total, INT32_MAX)));
}
