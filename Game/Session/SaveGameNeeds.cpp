/*
 * Bodies for the saved-game blocks of several owners, which for now trace their call and do
 * nothing else. The stream parameter has no name in any of them, so no body can move the stream's
 * position. Each Save and Load returns true, which tells a caller that checks the result that the
 * block succeeded. A block's Save and Load must change together: if one handled bytes that the
 * other did not, whatever follows in the stream would be read from the wrong place.
 */
#include "Game/Session/SaveGameNeeds.h"

#include "Game/Map/MapNeeds.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/Objects/ObjectsMessages.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Objects/cChestInstance.h"
#include "Game/Objects/cFlagInstance.h"
#include "Game/Rules/cCombat.h"
#include "Game/Rules/cDemonstoneManager.h"
#include "Game/Session/LevelLoaderNeeds.h"
#include "Game/VQRMain/NeedsTrace.h"
#include "Game/VQRMain/VQRMainNeeds.h"
#include "Game/VQRMain/VorlSystemNeeds.h"

// The campaign will store its progress here.
bool cCampaignData::Save(cFile&, int32_t version) {
  // The version goes only into the trace text; no layout depends on it yet.
  needs_call("cCampaignData::Save %d", version);
  return true;
}
bool cCampaignData::Load(cFile&, int32_t version) {
  needs_call("cCampaignData::Load %d", version);
  return true;
}
// Changes no campaign state, so progress held elsewhere stays as it was before the call.
void cCampaignData::Reload() { needs_call("cCampaignData::Reload"); }

// The game rules will keep the statistics, the stones, the missiles and the events here.
void cStatisticsManager::Reset() { needs_call("cStatisticsManager::Reset"); }
void cStatisticsManager::RestartClocks() { needs_call("cStatisticsManager::RestartClocks"); }
void cStatisticsManager::RefreshRaceFlags() { needs_call("cStatisticsManager::RefreshRaceFlags"); }
bool cStatisticsManager::Save(cFile&, int32_t version) {
  needs_call("cStatisticsManager::Save %d", version);
  return true;
}
bool cStatisticsManager::Load(cFile&, int32_t version) {
  needs_call("cStatisticsManager::Load %d", version);
  return true;
}
bool cDemonstoneManager::Save(cFile&, int32_t version) {
  needs_call("cDemonstoneManager::Save %d", version);
  return true;
}
// Succeeds without touching any stone, so the state from before the load remains.
bool cDemonstoneManager::Load(cFile&, int32_t version) {
  needs_call("cDemonstoneManager::Load %d", version);
  return true;
}
bool cMissileInstanceManager::Save(cFile&, int32_t version) {
  needs_call("cMissileInstanceManager::Save %d", version);
  return true;
}
bool cMissileInstanceManager::Load(cFile&, int32_t version) {
  needs_call("cMissileInstanceManager::Load %d", version);
  return true;
}
bool EventManager::Save(cFile&, int32_t version) {
  needs_call("EventManager::Save %d", version);
  return true;
}
bool EventManager::Load(cFile&, int32_t version) {
  needs_call("EventManager::Load %d", version);
  return true;
}

// The armies will keep their morale here.
bool cMoraleManager::Save(cFile&, int32_t version) {
  needs_call("cMoraleManager::Save %d", version);
  return true;
}
// Pairs with the Save above: zero bytes written, zero bytes read.
bool cMoraleManager::Load(cFile&, int32_t version) {
  needs_call("cMoraleManager::Load %d", version);
  return true;
}

// The HUD will keep the resource bar's display here.
bool cResourcesPanel::Save(cFile&, int32_t version) {
  needs_call("cResourcesPanel::Save %d", version);
  return true;
}
bool cResourcesPanel::Load(cFile&, int32_t version) {
  needs_call("cResourcesPanel::Load %d", version);
  return true;
}
