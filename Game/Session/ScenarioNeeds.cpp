#include "Game/Session/ScenarioNeeds.h"

#include "Game/Session/cGameSide.h"
#include "Game/VQRMain/NeedsTrace.h"
#include "Game/VQRMain/VQRMainNeeds.h"

// The side economy will fill these.
void cGameSide::ResetIncomes() { needs_call("cGameSide::ResetIncomes %d", m_index); }
void cGameSide::ApplyIncomes(double minutes, int side) { needs_call("cGameSide::ApplyIncomes %g %d", minutes, side); }

// The computer players will fill these: no computer player can be made without them.
void SideManager::DestroyAIPlayer(int side) { needs_call("SideManager::DestroyAIPlayer %d", side); }
bool SideManager::CreateAIPlayer(int side) {
  needs_call("SideManager::CreateAIPlayer %d", side);
  return false;
}
