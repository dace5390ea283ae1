#include "Game/Session/ScenarioNeeds.h"

#include "Game/Map/MapNeeds.h"
#include "Game/Session/cGameSide.h"
#include "Game/VQRMain/NeedsTrace.h"
#include "Game/VQRMain/VQRMainNeeds.h"

// The computer players will fill these: no computer player can be made without them.
void SideManager::DestroyAIPlayer(int side) { needs_call("SideManager::DestroyAIPlayer %d", side); }
bool SideManager::CreateAIPlayer(int side) {
  needs_call("SideManager::CreateAIPlayer %d", side);
  return false;
}

