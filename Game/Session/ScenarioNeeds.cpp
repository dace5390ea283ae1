#include "Game/Session/ScenarioNeeds.h"

#include "Game/FrontEnd/FrontEndNeeds.h"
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
