#include "Game/Objects/BuildingNeeds.h"

#include "Game/GameData/StreamFields.h"
#include "Game/Objects/ObjectsNeeds.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Session/cvqrSoundManager.h"
#include "Game/VQRMain/NeedsTrace.h"
#include "Game/VQRMain/VQRMainNeeds.h"
#include "Game/VQRMain/VorlSystemNeeds.h"

BuildingNeedsHooks g_BuildingNeeds;

// The level loader will fill this with its saved-game flag.
bool BuildingNeeds::IsSavedGame() { return g_BuildingNeeds.isSavedGame ? g_BuildingNeeds.isSavedGame() : false; }

// The victory conditions decide this.
bool BuildingNeeds::IsGameOver() { return g_BuildingNeeds.gameOver ? g_BuildingNeeds.gameOver() : cVictoryConditions::IsGameOver(); }

// The production queue will fill these with its items and their record.
void cProductionInfo::Step(int32_t) {}
void cProductionInfo::CancelAll() { m_itemCount = 0; }
bool cProductionInfo::AddItem(const ProductionOption& option) {
  if (g_BuildingNeeds.addItem) return g_BuildingNeeds.addItem(this, option);
  needs_call("cProductionInfo::AddItem %d %d", m_ownerId, option.id);
  return false;
}
bool cProductionInfo::Save(cFile& stream, int32_t) const {
  cFieldWriter w(stream);
  w.I16(m_itemCount);
  return w.Ok();
}
bool cProductionInfo::Load(cFile& stream, int32_t) {
  cFieldReader r(stream);
  const int16_t count = r.I16();
  if (!r.Ok() || count != 0) return false;
  m_itemCount = 0;
  return true;
}

// The computer player will fill these (placement, removal and side change are in
// Game/AI/cBuildingAI.cpp).
void cBuildingAI::Step(int32_t) {}
bool cBuildingAI::OnAttacked(int32_t attackerId) {
  needs_call("cBuildingAI::OnAttacked %d", attackerId);
  return false;
}

// The unit groups will fill these; until then no group can be made.
UnitGroupManager* UnitGroupManager::GetInstance() {
  static UnitGroupManager groups;
  return &groups;
}
int32_t UnitGroupManager::CreateGroup() {
  if (g_BuildingNeeds.createGroup) return g_BuildingNeeds.createGroup();
  needs_call("UnitGroupManager::CreateGroup");
  return -1;
}
void UnitGroupManager::DeleteGroup(int32_t groupId) {
  if (g_BuildingNeeds.deleteGroup) return g_BuildingNeeds.deleteGroup(groupId);
  needs_call("UnitGroupManager::DeleteGroup %d", groupId);
}
UnitGroup* UnitGroupManager::GetGroup(int32_t groupId) {
  return g_BuildingNeeds.getGroup ? g_BuildingNeeds.getGroup(groupId) : nullptr;
}
bool UnitGroupManager::SaveGroup(cFile&, int32_t groupId, int32_t version) {
  needs_call("UnitGroupManager::SaveGroup %d %d", groupId, version);
  return false;
}
bool UnitGroupManager::LoadGroup(cFile&, int32_t groupId, int32_t version) {
  needs_call("UnitGroupManager::LoadGroup %d %d", groupId, version);
  return false;
}

// The HUD will draw these lines.
void cAnimatedLine::SetEnds(const float start[3], const float end[3]) {
  for (int i = 0; i < 3; ++i) {
    m_start[i] = start[i];
    m_end[i] = end[i];
  }
}

// The HUD will draw the crown over the building.
cCrownPanel::cCrownPanel(cBuildingInstance* b) { needs_call("cCrownPanel %d", b ? b->m_id : -1); }
void cCrownPanel::Show(bool on) { m_shown = on ? 1 : 0; }

void cAnimatedLine::Draw() {}

// The sound manager, the particle effects, the script host and the notices will fill these.
int16_t BuildingNeeds::StartLoopSound(cBuildingInstance* b, int32_t variant) {
  if (g_BuildingNeeds.startLoopSound) return g_BuildingNeeds.startLoopSound(b, variant);
  if (!b) return -1;
  return static_cast<int16_t>(cvqrSoundManager::GetInstance()->PlayBuildingStateSound(b->m_id, variant));
}
void BuildingNeeds::RefreshLoopSound(int16_t handle) { needs_call("BuildingNeeds::RefreshLoopSound %d", handle); }
void BuildingNeeds::StopLoopSound(int16_t handle) { needs_call("BuildingNeeds::StopLoopSound %d", handle); }
ParticleEffect* BuildingNeeds::CreateConstructionEffect(const float[3], float area) {
  needs_call("BuildingNeeds::CreateConstructionEffect %g", area);
  return nullptr;
}
void BuildingNeeds::StopConstructionEffect(ParticleEffect*) {}
bool BuildingNeeds::RunScript(const char* function, int32_t a, int32_t b, int32_t c, int argc) {
  if (g_BuildingNeeds.script) g_BuildingNeeds.script(function, a, b, c, argc);
  needs_call("BuildingNeeds::RunScript %s %d %d %d %d", function ? function : "", a, b, c, argc);
  return false;
}
void BuildingNeeds::ShowConstructionComplete(cBuildingInstance* b) {
  needs_call("BuildingNeeds::ShowConstructionComplete %d", b ? b->m_id : -1);
}

// The tech list and the spell manager will fill this.
const char* BuildingNeeds::ProductionItemName(int kind, int32_t id) {
  needs_call("BuildingNeeds::ProductionItemName %d %d", kind, id);
  return nullptr;
}
// The production queue and the neutral buildings' own production will fill these.
bool BuildingNeeds::FirstQueuedUnit(const cBuildingInstance* b, int16_t* typeId) {
  return g_BuildingNeeds.firstQueuedUnit ? g_BuildingNeeds.firstQueuedUnit(b, typeId) : false;
}
// The city, village and mercenary camp kinds keep their own tables; a building of another kind
// has none.
void BuildingNeeds::RollAttitudes(cBuildingInstance* b) {
  if (cVillageInstance* village = dynamic_cast<cVillageInstance*>(b)) village->RollAttitudes();
}
void BuildingNeeds::UpdateAmbassadorCosts(cBuildingInstance* b) {
  if (cVillageInstance* village = dynamic_cast<cVillageInstance*>(b)) village->UpdateAmbassadorCosts();
}

// The notification panel will post these.
void BuildingNeeds::PostNotice(const char* text, const GridPos* cell) {
  if (g_BuildingNeeds.notice) return g_BuildingNeeds.notice(text, cell);
  needs_call("cNotificationPanel::AddMessage %s", text ? text : "");
}
// The game's sound player.
void BuildingNeeds::PlayWorldSound(const char* file, const float position[3]) {
  if (!file || !position) return;
  cvqrSoundManager::GetInstance()->PlayWorldSound(file, -1, position[0], position[1], position[2], true, false, false,
                                                  false);
}
void BuildingNeeds::PlayScreenSound(const char* file) { cvqrSoundManager::GetInstance()->PlayScreenSound(file, -1, -1, -1, -1); }
int32_t BuildingNeeds::PlaySelectSound(cBuildingInstance* b, int32_t previous) {
  if (!b) return -1;
  return cvqrSoundManager::GetInstance()->PlayBuildingSelectSound(b->m_id, previous);
}
// The game's sound player will choose the sound by the building's kind.
void BuildingNeeds::PlayDestroyedSound(cBuildingInstance* b) {
  needs_call("cvqrSoundManager::PlayBuildingDestroyedSound %d", b ? b->m_id : -1);
}
// The selection manager will clear and refresh its selection.
void BuildingNeeds::ClearSelection() { needs_call("cSelectionManager::ClearSelection"); }
void BuildingNeeds::UpdateSelection() { needs_call("cSelectionManager::Update"); }
// The production panel will show the building.
void BuildingNeeds::ShowProductionBuilding(cBuildingInstance* b) {
  needs_call("cProductionPanel::SetBuilding %d", b ? b->m_id : -1);
}
// The editor scenario will keep its building records.
void BuildingNeeds::SetEditorBuildingSide(int16_t index, int16_t side) {
  needs_call("cEditorScenarioData::SetBuildingSide %d %d", index, side);
}
// A dying portal takes the building it stood in for with it.
void BuildingNeeds::PortalDeath(cBuildingInstance* b) {
  if (cPortalInstance* portal = dynamic_cast<cPortalInstance*>(b)) portal->ReleasePendingBuilding();
}
// The selections panel will re-evaluate its buttons.
void BuildingNeeds::RefreshUnitButtons() { needs_call("cSelectionsPanel::RefreshUnitButtons"); }
// The portal stands in for the building it replaces until its construction completes.
void BuildingNeeds::SetPreviousPortal(cBuildingInstance* b, int32_t previousId) {
  if (cPortalInstance* portal = dynamic_cast<cPortalInstance*>(b)) portal->m_pendingBuildingId = previousId;
}
// The computer player's vision will fill this.
bool BuildingNeeds::CountVisibleAllies(cBuildingInstance* b, int32_t* allied, int32_t* alliedSecond) {
  *allied = *alliedSecond = 0;
  if (g_BuildingNeeds.visibleAllies) return g_BuildingNeeds.visibleAllies(b, allied, alliedSecond);
  return false;
}
// The army code will promote.
bool BuildingNeeds::PromoteFree(cArmyInstance* army) {
  if (g_BuildingNeeds.promote) return g_BuildingNeeds.promote(army);
  needs_call("cMapObjectActiveInstance::Promote %d 1", army ? army->m_id : -1);
  return false;
}
