// An army taken over for another side, hidden from its enemies (concealment and invisibility),
// given a limited life span. The timers of these states run in the army's update.
#include <cstdio>

#include "Engine/ar3d/Actor.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/Armies/cOrder.h"
#include "Game/GameData/cArmy.h"
#include "Game/Objects/ObjectSounds.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Objects/cListManager.h"
#include "Game/Rules/cStatisticsManager.h"
#include "Game/Scenario/GameMode.h"
#include "Game/Scenario/cGameScenarioData.h"

namespace {

// Every actor the army shows: its own, its display's extra parts and its attached animations.
template <class Each>
void ForEachActor(cArmyInstance& army, Each each) {
  // Null slots are skipped in all three sources, so the callback may use its actor untested, as
  // ShowActors does.
  if (army.m_actor) each(army.m_actor);
  for (int32_t i = 0; i < static_cast<int32_t>(army.m_extraActors.size()); ++i)
    if (army.m_extraActors[i]) each(army.m_extraActors[i]);
  for (int32_t i = 0; i < static_cast<int32_t>(army.m_actorList.size()); ++i)
    if (army.m_actorList[i].actor) each(army.m_actorList[i].actor);
}

void ShowActors(cArmyInstance& army, uint8_t visible) {
  ForEachActor(army, [visible](Actor* actor) { actor->visible = visible; });
}

}  // namespace

void cArmyInstance::ConvertToSide(int16_t newSide) {
  // Per-side tables hold 0..7 and the neutral 8; any other side would index past them.
  if (newSide < 0 || newSide > 8) return;
  // Read before ChangeSide, because the last side and the loss statistic below need the former
  // owner.
  const int16_t old = m_side;
  // Converting to the same side skips only the resets under this flag; the effect, the cleared
  // orders and the idle action still follow.
  const bool changes = newSide != old;
  // The change of side lets go of the selection.
  const bool wasSelected = m_selected != 0;
  // Only the player sides set the army alive; a change to neutral leaves m_alive as it is.
  if (newSide != 8) m_alive = 1;
  if (changes) {
    m_guardRadius = 0;
    m_homeBuildingId = kNoInstance;
    m_status.m_lastSide = old;
  }
  // The side's lists follow the change of side.
  ChangeSide(newSide, old, 1);
  cBuildingInstance::StartNamedEffect("Capture", m_position);
  char sound[160];
  std::snprintf(sound, sizeof sound, "%sCapture.wav", "Assets\\Sounds\\Buildings\\");
  PlayWorldSoundAt(sound, m_position);
  if (wasSelected) {
    // Cleared first, so that the army ends up as the only one selected.
    cListManager::GetInstance()->ClearSelection();
    Select();
  }
  LeaveUnitGroup();
  SetAction(ACTION_IDLE, -1, -1, nullptr);
  m_orders.Clear();
  // Set again after the queue is emptied, so that ProcessAction starts from idle whatever clearing
  // the orders did to the action.
  SetAction(ACTION_IDLE, -1, -1, nullptr);
  ProcessAction();
  cStatisticsManager::AddStat(STAT_ARMIES_GAINED, newSide, -1, -1, -1, 1);
  cStatisticsManager::AddStat(STAT_ARMIES_LOST, old, -1, -1, -1, 1);
}

void cArmyInstance::ApplyTypeConcealment() {
  const cArmy* type = ArmyType();
  // An army already in its type's mode is left alone, which keeps its remaining time from being
  // reset to 0.
  if (!type || type->m_cloak == static_cast<uint8_t>(m_status.m_concealMode)) return;
  m_revealed = 0;
  SetConcealment(static_cast<int8_t>(type->m_cloak), 0);
}

void cArmyInstance::SetConcealment(int8_t mode, int32_t timeLeft) {
  // Mode 2 outranks mode 1: a request for 1 is dropped together with its time, while 2 may replace
  // 1.
  if (mode == 1 && m_status.m_concealMode == 2) return;
  if (mode == 1 || mode == 2) BeginConceal();
  m_status.m_concealMode = mode;
  m_status.m_concealTimeLeft = timeLeft;
}

// Breaks off fighting both ways: this army loses its attack orders, and every other army loses its
// orders aimed at this one.
void cArmyInstance::BeginConceal() {
  // The index moves on only past a kept order, since a removal brings the next one into the same
  // place. With attack, attack, move, i stays 0 twice and then steps to 1.
  for (int16_t i = 0; i < m_orders.GetCount();) {
    if (m_orders.At(i)->m_type == ORDER_ATTACK)
      m_orders.RemoveAt(i);
    else
      ++i;
  }
  ShowConcealed();
  cActiveObjectInstanceManager* table = cActiveObjectInstanceManager::GetInstance();
  for (InstanceId id = 0; id <= table->m_highestId && id < kMaxInstances; ++id) {
    cMapObjectActiveInstance* object = table->GetObject(id);
    // The kind test is what makes the static_cast below valid.
    if (!object || object == this || object->m_activeKind != KIND_ARMY) continue;
    cArmyInstance* other = static_cast<cArmyInstance*>(object);
    other->RemoveOrdersWithTarget(m_id);
    // The running action is held apart from the queue, so removing the orders alone would not end
    // an attack under way.
    if (other->m_action.action == ACTION_ATTACK && other->m_action.targetId == m_id)
      other->SetAction(ACTION_IDLE, -1, -1, nullptr);
  }
}

void cArmyInstance::RestoreConcealment() {
  const int8_t mode = m_status.m_concealMode;
  // Puts back only the look and the flags; going through BeginConceal would also strip orders.
  if (mode == 1 || mode == 2) ShowConcealed();
}

void cArmyInstance::ShowConcealed() {
  m_stats.m_flags |= kConcealedFlag;
  m_concealed = 1;
  // The outcome depends on the machine: allies of its local side see the army half transparent,
  // while others lose selection, hover and actors.
  if (cGameScenarioData::GetInstance()->AreAllied(cGameMode::Get().GetLocalSide(), m_side)) {
    SetTransparency(50, true, true);
  } else {
    Deselect();
    HoverOff();
    ShowActors(*this, 0);
  }
}

// Mode 1 also clears the invisibility fields, mode 0 leaves them, and any other value does
// nothing. ActualDie calls it with 0 and then 1.
void cArmyInstance::EndConceal(int mode) {
  if (mode == 1) {
    m_status.m_invisible = 0;
    m_status.m_invisibleCell = GridPos(-1, -1);
    m_status.m_concealDelay = 0;
    m_status.m_invisibleTimeLeft = 0;
  } else if (mode != 0) {
    return;
  }
  if (m_status.m_concealMode == 1 || m_status.m_concealMode == 2) {
    SetTransparency(100, true, true);
    const cArmy* type = ArmyType();
    // A type that carries the flag itself keeps it; otherwise the flag ShowConcealed set is taken
    // off.
    if (!type || !(type->m_stats.m_flags & kConcealedFlag)) m_stats.m_flags &= ~kConcealedFlag;
    ShowActors(*this, 1);
  }
  m_concealed = 0;
  // Cleared only after the test above has read it; a second call then skips the actors.
  m_status.m_concealMode = 0;
  m_status.m_concealTimeLeft = 0;
}

bool cArmyInstance::IsSeenByEnemy(int32_t) const { return false; }

void cArmyInstance::SetLifeSpan(uint8_t flag, int32_t ms) {
  m_status.m_hasLifeSpan = flag;
  m_status.m_lifeSpanLeft = ms;
}

void cArmyInstance::TakeConceal(uint8_t concealed, GridPos cell) {
  // Only x is tested for the "no cell" mark. Not concealed but with a real cell is no ending: the
  // flag goes to 0 and the cell is stored.
  if (!concealed && cell.x == -1) return EndConceal(1);
  m_status.m_invisible = concealed;
  if (concealed) m_status.m_invisibleTimeLeft = 0;
  m_status.m_invisibleCell = cell;
}
