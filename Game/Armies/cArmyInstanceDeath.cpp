// An army's damage and death: the host decides every death, a client only asks; the body plays
// its death, lets its cells go, leaves the map's sight and is removed once it has faded.
#include <cmath>
#include <random>

#include "Framework/Services/cController1D.h"
#include "Framework/Services/cController3D.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/Armies/cMoraleManager.h"
#include "Game/Armies/cUnitCapManager.h"
#include "Game/GameData/cArmy.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Multiplayer/cHostOutbox.h"
#include "Game/Objects/ObjectSounds.h"
#include "Game/Objects/ObjectsMessages.h"
#include "Game/AI/cVisibleUnitsPool.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Displays/cArmyDisplay.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Rules/ParticleSystemManager.h"
#include "Game/Rules/cStatisticsManager.h"
#include "Game/Scenario/GameMode.h"

void cArmyInstance::TakeDamage(int32_t attackerId, int32_t amount) {
  if (m_invincible) return;
  const ScriptValue args[3] = {ScriptValue(m_id), ScriptValue(attackerId), ScriptValue(amount)};
  CallEventScripts(cArmyEventScripts::ON_TAKEDAMAGE, args, 3);
  cMapObjectActiveInstance::TakeDamage(attackerId, amount);
  // An army already attacking only weighs the attacker against its target; any other turns on
  // it and calls the friends in sight to join.
  const cOrder* first = m_orders.Front();
  const bool attacking = first && first->m_type == ORDER_ATTACK;
  if (!m_unitAI.RespondToAttack(attackerId, 0) || attacking || !m_alive) return;
  cVisibleUnitsPool::Lease seen;
  cVisibleUnitsPool::GetInstance()->FindVisibleUnits(m_id, seen.Get(), false);
  m_unitAI.AttackWithFriends(attackerId, seen->m_friends, 4);
}

void cArmyInstance::Die(cMapObjectActiveInstance* killer) {
  // The dead are neither asked about nor announced again.
  if (!m_alive) return;
  const int32_t killerId = killer ? killer->m_id : -1;
  const int16_t killerSide = killer ? killer->m_side : int16_t(-1);
  const int32_t now = Now();
  // A client asks the host, whose 326 kills the army here; until it comes, it asks once a second,
  // not every tick. The deciding machine never waits on an asking of its own.
  if (!cHostOutbox::Level().Decides() && m_dieAskedAt != -1 &&
      static_cast<int64_t>(now) - m_dieAskedAt < kDieAskInterval && now >= m_dieAskedAt)
    return;
  // Marked asked before the asking: where the session hands a request for the host straight back
  // to this machine, its handler reaches here again and must find the army asked for, or the two
  // would call each other without end.
  m_dieAskedAt = now;
  if (!ObjectsMessages::SendArmyDie(m_id, m_side, killerId, killerSide, now)) return;
  ActualDie(killer, now);
}

void cArmyInstance::ActualDie(cMapObjectActiveInstance* killer, int32_t diedAt) {
  if (!m_alive) return;
  LeaveTaskforce();
  cMapObjectActiveInstance::Die(killer);
  m_deathTime = diedAt;
  if (m_removeWhenFaded) m_deathTime = SaturatingSub(m_deathTime, kFadeDelay - 50);
  const ScriptValue args[2] = {ScriptValue(m_id), ScriptValue(killer ? killer->m_id : -1)};
  CallEventScripts(cArmyEventScripts::ON_DESTROY, args, 2);
  m_alive = 0;
  m_dieAskedAt = -1;
  // The host decides the death; the owner's machine may have begun a swing before the word of
  // it came, which the others, hearing of it from a dead army, dropped. A dead army never swings
  // again, so its refire clock is cleared on every machine.
  m_lastAttackTime = m_refireDelay = -1;
  if (killer) {
    m_killerId = killer->m_id;
    if (killer->m_side != 8) {
      GrantResourceEvent(1, killer->m_side);
      cStatisticsManager::AddStat(STAT_ARMIES_KILLED, killer->m_side, m_side, 0, 0, 1);
    }
  } else {
    m_killerId = kNoInstance;
  }
  if (!IsOnMap() && m_garrisonBuildingId != kNoInstance) {
    if (cBuildingInstance* building = dynamic_cast<cBuildingInstance*>(
            cActiveObjectInstanceManager::GetInstance()->GetObject(m_garrisonBuildingId)))
      building->UngarrisonUnit(m_id);
    m_remove = 1;
  }
  RefreshPanel();
  cMoraleManager::OnUnitDied(this, 1);
  cStatisticsManager::AddStat(STAT_ARMIES_LOST, m_side, 0, 0, 0, 1);
  if (m_actor) {
    m_actor->set_cast_shadow(0);
    m_actor->set_stencil_mark(0);
  }
  LeaveUnitGroup();
  Deselect();
  HoverOff();
  m_orders.Update();
  EndConceal(0);
  EndConceal(1);
  if (m_side != 8 && cGameMode::Get().IsRunningGame())
    if (cUnitCount* count = cUnitCapManager::GetInstance()->GetCount(m_side)) count->Remove(m_typeId);
}

int32_t cArmyInstance::HeadingTo(InstanceId id) const {
  const cMapObjectActiveInstance* other = cActiveObjectInstanceManager::GetInstance()->GetObject(id);
  if (!other || other == this || !IsOnMap() || other->m_gridPos.IsNone()) return -1;
  const int32_t dx = other->m_gridPos.x - m_gridPos.x, dy = other->m_gridPos.y - m_gridPos.y;
  if (dy == 0) return dx >= 0 ? 0 : 180;
  if (dx == 0) return dy > 0 ? 90 : 270;
  double degrees = std::atan2(static_cast<double>(dy), static_cast<double>(dx)) * 180.0 / M_PI;
  if (degrees < 0.0) degrees += 360.0;
  return static_cast<int32_t>(degrees);
}

void cArmyInstance::StartDying() {
  StartDeathAnimation(HeadingTo(m_killerId));
  if (cObjectSoundPlayer* sound = cObjectSoundPlayer::Get()) sound->PlayDeathSound(m_id);
}

void cArmyInstance::StartDeathAnimation(int32_t heading) {
  if (heading != -1) {
    const float radians = static_cast<float>(heading * M_PI / 180.0);
    // The parts hang from the actor's bones and turn with it.
    if (m_actor) m_actor->set_heading(radians);
  }
  const cArmyDisplay* display = ArmyDisplay();
  if (display && display->m_death.runAttachedActors) RunOffParts();
  if (display && display->m_death.explode && m_actor) {
    cParticleSpawnInfo info;
    info.m_scriptId = ParticleSystemManager::LookupParticleSystemId(display->m_death.explodeParticle.GetText());
    info.m_actor = m_actor;
    m_actor->get_position(&info.m_position);
    ParticleSystemManager::CreateParticleSystemOnActor(info);
  }
  PlayAnimation(ACTION_DYING, nullptr);
  // A death told late by the host plays from the host's time of it: the body clears its cells,
  // fades and leaves the table in the same pass on every machine.
  const int32_t now = Now();
  if (!m_alive && m_deathTime >= 0 && m_deathTime < now && m_animStart == now) {
    m_animEnd -= now - m_deathTime;
    m_animStart = m_deathTime;
  }
  m_dyingMark = m_animEnd;
  if (m_bigHit && display && display->m_death.flailOnExplosion && m_actor) FlingBody(*display);
}

void cArmyInstance::FlingBody(const cArmyDisplay& display) {
  // The flight is only seen, never agreed between machines: it draws from a stream of its own,
  // so the game's dice stay the same on every machine.
  static std::minstd_rand cosmetic(0x5EED);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  const float distance = (2.0f * unit(cosmetic) + 3.0f) * 60.0f;
  const float spin = 3.0f * unit(cosmetic) + 1.0f;
  const float rise = 100.0f * unit(cosmetic) + 150.0f;
  const cArmy* type = ArmyType();
  D3DVECTOR at;
  m_actor->get_position(&at);
  const float heading = m_actor->get_heading();
  const ControllerVector p0 = {at.x, at.y, at.z + (type ? type->m_zOffset : 0.0f)};
  ControllerVector p2 = {p0.x - distance * std::cos(heading), p0.y - distance * std::sin(heading), 0.0f};
  p2.z = Map()->GetGroundHeight(p2.x, p2.y);
  const ControllerVector p1 = {(p0.x + p2.x) / 2.0f, (p0.y + p2.y) / 2.0f, (p0.z + p2.z) / 2.0f + rise};
  std::unique_ptr<ExtraAnimation> flight(new (std::nothrow) ExtraAnimation());
  if (!flight) return;
  const float now = static_cast<float>(Now());
  flight->m_actor = m_actor;
  flight->m_positionCurve.reset(new (std::nothrow) cBezierController3D(now, now + 1000.0f, p0, p1, p2));
  if (display.m_death.rotateOnExplosion)
    flight->m_headingCurve.reset(new (std::nothrow) cLinearController1D(now, now + 1000.0f, heading, heading + spin));
  flight->m_animation = ACTION_DYING;
  flight->PlayNamedAnimation(m_display, display.m_death.flailParticle.GetText());
  m_extraAnimations.push_back(std::move(flight));
}

void cArmyInstance::UpdateDying(int32_t now) {
  const cArmyDisplay* display = ArmyDisplay();
  const bool fast = display && display->m_death.fastDisappear;
  const int32_t end = m_animEnd;
  const int64_t t1 = static_cast<int64_t>(end) + (fast ? 1 : kFadeDelay);
  const int64_t t2 = static_cast<int64_t>(end) + (fast ? 101 : kFadeDelay + kFadeLength);
  if (now >= end && m_dyingMark < t1 && m_dyingMark < now) {
    ClearFootprint();
    m_dyingMark = static_cast<int32_t>(std::min<int64_t>(t1, INT32_MAX));
  }
  if (now >= t1 && m_dyingMark < t2 && m_dyingMark < now) {
    if (IsOnMap()) m_unitAI.OnUnitDestroyed();
    m_dyingMark = static_cast<int32_t>(std::min<int64_t>(t2, INT32_MAX));
  }
  if (now >= t2 && m_dyingMark < now) ProcessAction();
}
