#include "Game/Session/ScenarioNeeds.h"

#include "Framework/Base/Singleton.h"
#include "Game/Session/cGameSide.h"
#include "Game/VQRMain/NeedsTrace.h"
#include "Game/VQRMain/VQRMainNeeds.h"

ScenarioNeeds g_ScenarioNeeds;

// The spell table will fill these.
SpellManager* SpellManager::GetInstance() { return Singleton<SpellManager>::Get(); }
void SpellManager::DestroyInstance() { Singleton<SpellManager>::Destroy(); }
const char* SpellManager::GetSpellName(int32_t id) {
  return g_ScenarioNeeds.spellName ? g_ScenarioNeeds.spellName(id) : nullptr;
}
cSpell* SpellManager::GetSpell(int32_t id) {
  needs_call("SpellManager::GetSpell %d", id);
  return nullptr;
}
int32_t SpellManager::LookupSpellIdFromName(const char* name) {
  return g_ScenarioNeeds.spellId ? g_ScenarioNeeds.spellId(name) : -1;
}

// The side economy will fill these.
void cGameSide::ResetIncomes() { needs_call("cGameSide::ResetIncomes %d", m_index); }
void cGameSide::ApplyIncomes(double minutes, int side) { needs_call("cGameSide::ApplyIncomes %g %d", minutes, side); }

// The fog of war will fill this.
void GlobalVisibilityMap::InvalidateSideMasks(int sideA, int sideB) {
  needs_call("GlobalVisibilityMap::InvalidateSideMasks %d %d", sideA, sideB);
}

// The computer players will fill these: no computer player can be made without them.
void SideManager::DestroyAIPlayer(int side) { needs_call("SideManager::DestroyAIPlayer %d", side); }
bool SideManager::CreateAIPlayer(int side) {
  needs_call("SideManager::CreateAIPlayer %d", side);
  return false;
}
