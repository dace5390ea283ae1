#include "Game/Session/ScenarioNeeds.h"

#include "Game/FrontEnd/FrontEndNeeds.h"
#include "Game/Map/MapNeeds.h"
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

// The owners of these sections will fill them. Until then no emitter or zone flag exists in a
// level: each section is empty when written, and reading takes the empty section the writer
// left.
bool cTerrainParticleInstanceManager::Save(cFile&, int32_t version) {
  needs_call("cTerrainParticleInstanceManager::Save %d", version);
  return true;
}
bool cTerrainParticleInstanceManager::Load(cFile&, int32_t version) {
  needs_call("cTerrainParticleInstanceManager::Load %d", version);
  return true;
}
bool cTerrainParticleInstanceManager::Reload(cFile&, int32_t version) {
  needs_call("cTerrainParticleInstanceManager::Reload %d", version);
  return true;
}
bool cFlagInstanceManager::Save(cFile&, int32_t version) {
  needs_call("cFlagInstanceManager::Save %d", version);
  return true;
}
bool cFlagInstanceManager::Load(cFile&, int32_t version) {
  needs_call("cFlagInstanceManager::Load %d", version);
  return true;
}
bool cFlagInstanceManager::Reload(cFile&, int32_t version) {
  needs_call("cFlagInstanceManager::Reload %d", version);
  return true;
}

// The scenario catalogue will read the language text header; until then none is read.
bool cScenarioFiles::ReadTextHeader(const char* scenarioPath, const char*, bool apply) {
  needs_call("cScenarioFiles::ReadTextHeader %s %d", scenarioPath ? scenarioPath : "", apply ? 1 : 0);
  return false;
}
