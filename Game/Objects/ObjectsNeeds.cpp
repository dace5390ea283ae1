#include "Game/Objects/ObjectsNeeds.h"

#include "Game/GameData/StreamFields.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cListManager.h"
#include "Game/VQRMain/NeedsTrace.h"
#include "Game/VQRMain/ORVMain.h"
#include "Game/VQRMain/VQRMainNeeds.h"

ObjectsNeeds g_ObjectsNeeds;

// The active objects' own behaviour will fill these: until then an object only tints itself
// per tick and draws nothing.
void cMapObjectActiveInstance::Update(int32_t gameTime, int32_t realTime) {
  TintStep();
  const int32_t mode = ORVMain::GetInstance()->m_runMode;
  if (mode == ORVMain::MODE_GAME || mode == ORVMain::MODE_LOADING_GAME) RecomputeStats();
  ExtraAnimationStep(gameTime);
  OutlineStep();
  if (g_ObjectsNeeds.update) g_ObjectsNeeds.update(this, gameTime, realTime);
}
void cMapObjectActiveInstance::Draw(int32_t realTime) {
  if (g_ObjectsNeeds.draw) g_ObjectsNeeds.draw(this, realTime);
}
void cArmyInstance::Update(int32_t g, int32_t r) { cMapObjectActiveInstance::Update(g, r); }

// The army will fill these.
cArmyInstance::cArmyInstance(InstanceId id, int16_t side, int16_t typeId, const cObjectStats& stats)
    : cMapObjectActiveInstance(id, side, typeId, KIND_ARMY) {
  m_stats = stats;
}
void cArmyInstance::EndConceal() { needs_call("cArmyInstance::EndConceal %d", m_id); }
void cArmyInstance::ApplyTypeConcealment() { needs_call("cArmyInstance::ApplyTypeConcealment %d", m_id); }
bool cArmyInstance::PlaceAtCell(GridPos cell, int flag) {
  needs_call("cArmyInstance::PlaceAtCell %d %d %d %d", m_id, cell.x, cell.y, flag);
  return g_ObjectsNeeds.placeArmyAtCell ? g_ObjectsNeeds.placeArmyAtCell(this, cell, flag) : false;
}

// The demonstones will fill these: no side gains a stone's power yet.
void cDemonstoneManager::Update(int32_t) {}
void cDemonstoneManager::TakeStone(int16_t side, int32_t stoneTypeIndex, int16_t charge) {
  needs_call("cDemonstoneManager::TakeStone %d %d %d", side, stoneTypeIndex, charge);
}

// The computer players will fill these: no side is played by the computer yet.
bool SideManager::IsAIPlayer(int side) { return g_ObjectsNeeds.isAIPlayer ? g_ObjectsNeeds.isAIPlayer(side) : false; }
void SideManager::CountNewArmy(int side, uint32_t classWord) {
  needs_call("SideManager::CountNewArmy %d %u", side, classWord);
}
void SideManager::AdoptArmy(int side, int32_t armyId) { needs_call("SideManager::AdoptArmy %d %d", side, armyId); }

// The game messages of the multiplayer game will fill these; the scores are the strategic
// points', and until they exist no side has one.
void ObjectsMessages::SendArmyCreated(InstanceId id, int16_t typeId, int16_t side, GridPos cell) {
  needs_call("ObjectsMessages::SendArmyCreated %d %d %d %u", id, typeId, side, cell.Packed());
}
void ObjectsMessages::GetControlPointScores(int32_t scores[8]) {
  for (int i = 0; i < 8; ++i) scores[i] = 0;
}
void ObjectsMessages::SendControlPointScores(const int32_t*, uint8_t anyNonzero) {
  needs_call("ObjectsMessages::SendControlPointScores %d", anyNonzero);
}

// The combat rules will fill this with the rest of a hit: friendly fire, the building's capture
// tally and attack notice, the commander's morale, the last-combat times and the attacker's
// unmasking. Until then the victim only takes the damage by its own rule, as it did before the
// hit went through the combat rules.
cCombat* cCombat::GetInstance() {
  static cCombat combat;
  return &combat;
}
void cCombat::ApplyDamage(InstanceId attacker, InstanceId victim, int32_t amount) {
  needs_call("cCombat::ApplyDamage %d %d %d", attacker, victim, amount);
  cMapObjectActiveInstance* object = cActiveObjectInstanceManager::HasInstance()
                                         ? cActiveObjectInstanceManager::GetInstance()->GetObject(victim)
                                         : nullptr;
  if (object && object->m_alive) object->TakeDamage(attacker, amount);
}

// The side economy will fill this.
void AddSidePopulation(int side, float amount) { needs_call("AddSidePopulation %d %g", side, amount); }
