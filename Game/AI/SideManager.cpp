#include "Game/AI/SideManager.h"

#include <memory>

#include "Game/AI/cVisionMap.h"
#include "Game/Multiplayer/cDirectPlayPeer.h"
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
// Not built yet: the side manager's count of the souls its buildings hold; without it a demon
// side has room for none.
int32_t SideManager::GetMaxSouls(int) { return 0; }
