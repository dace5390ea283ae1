#include "Game/Objects/cDemonStoneInstance.h"

#include <algorithm>
#include <cmath>

#include "Game/GameData/StreamFields.h"
#include "Game/GameData/cActiveObjectManager.h"
#include "Game/GameData/cDemonStone.h"
#include "Game/Multiplayer/DispatchNetMessage.h"
#include "Game/Multiplayer/NetMessages.h"
#include "Game/Multiplayer/cHostOutbox.h"
#include "Game/Multiplayer/cMultiplayerManager.h"
#include "Game/Multiplayer/cNetContext.h"
#include "Game/Multiplayer/SendToAll.h"
#include "Game/Objects/BuildingLookup.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Rules/cDemonstoneManager.h"
#include "Game/Objects/cListManager.h"
#include "Game/Rules/cStatisticsManager.h"

namespace {
// A charge above this keeps the vanish timer from running down.
const int16_t kChargeHoldsVanish = 60;
// Each drainer after the first drains 5 % faster.
const double kExtraDrainerRate = 0.05;
// Life regained per second by a stone nobody drains.
const float kRegenPerSecond = 2.0f;
// The drain action of an army (its current action while it drains).
const int32_t kDrainAction = 3;

}  // namespace

cDemonStoneInstance::cDemonStoneInstance() : cBuildingKind(BK_DEMONSTONE) { Init(); }

cDemonStoneInstance::cDemonStoneInstance(const cBuildingStart& start) : cBuildingKind(BK_DEMONSTONE, start) { Init(); }

void cDemonStoneInstance::Init() {
  m_destroyOnDeath = 1;
  m_attachFlag = 0;  // it sinks when destroyed
  m_charge = 0;
  m_vanishActive = 1;
}

int32_t cDemonStoneInstance::DrainTimePerPercent() const {
  const cDemonStone* type = dynamic_cast<const cDemonStone*>(m_type);
  return type ? type->m_own.drainTime * 10 : 0;
}

void cDemonStoneInstance::AttachActors() {
  m_destroyOnDeath = 1;
  cBuildingInstance::AttachActors();
  m_vanishLeft = kVanishTime;
  m_vanishActive = 1;
}

void cDemonStoneInstance::Vanish(cMapObjectActiveInstance* killer) {
  // Every machine lets the stone go on its own clock; the host's word, dated, reaches a client
  // whose clock had not got there yet.
  cDemonStoneDieMessage message;
  message.stone = m_id;
  message.killer = killer ? killer->m_id : -1;
  message.time = building_lookup::GameNow();
  if (cHostOutbox::Level().Tell(401, message))
    cNetContext::GetCurrent()->Machine().Log("Server sending xMESSAGE_DS_DIE: %4d , %4d", message.stone,
                                             message.killer);
  Die(killer);
}

void cDemonStoneInstance::Update(int32_t gameTime, int32_t realTime) {
  if (m_alive) {
    const int32_t elapsed = gameTime - m_sideChangeTime;
    if (cGameMode::Get().IsRunningGame()) {
      if (m_vanishActive && m_charge < kChargeHoldsVanish) m_vanishLeft = std::max(0, m_vanishLeft - elapsed);
      m_sideChangeTime = gameTime;
    }
    if (m_drainers.empty()) {
      if (m_vanishActive && m_vanishLeft < kFadeTime) {
        if (m_vanishLeft > 0) {
          const int32_t percent = static_cast<int32_t>(static_cast<float>(m_vanishLeft) / kFadeTime * 100.0f);
          SetTransparency(static_cast<int16_t>(std::clamp(percent, 0, 100)), true, true);
        } else {
          Vanish(nullptr);
          cBuildingInstance::Update(gameTime, realTime);
          return;
        }
      }
      const float maxLife = m_stats.m_maxLife[2];
      m_stats.m_life = std::min(maxLife, m_stats.m_life + static_cast<float>(elapsed) / 1000.0f * kRegenPerSecond);
    } else {
      StepDrain(gameTime, elapsed);
    }
  }
  cBuildingInstance::Update(gameTime, realTime);
}

void cDemonStoneInstance::StepDrain(int32_t, int32_t elapsed) {
  // The host keeps the list of drainers; a client's follows its word.
  const bool host = cHostOutbox::Level().Decides();
  int16_t side = -1;
  for (size_t i = 0; i < m_drainers.size();) {
    cMapObjectActiveInstance* army = building_lookup::ObjectById(m_drainers[i]);
    const bool counts = army && army->m_action.targetId == m_id && army->m_action.action == kDrainAction;
    if (counts) {
      if (side == -1) {
        side = army->m_side;
      } else if (army->m_side != side) {
        m_drainers.clear();
        break;
      }
      ++i;
    } else if (host) {
      m_drainers.erase(m_drainers.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
  if (m_drainers.empty()) {
    m_drainLeft = 0;
    return;
  }
  if (m_drainLeft == -1) return;
  const double rate = (static_cast<double>(m_drainers.size()) - 1.0) * kExtraDrainerRate + 1.0;
  m_drainLeft -= static_cast<int32_t>(elapsed * rate);
  if (m_drainLeft > 0) {
    const int32_t perPercent = DrainTimePerPercent();
    const int32_t life = perPercent > 0 ? m_drainLeft / perPercent : 0;
    m_stats.m_life = static_cast<float>(std::clamp(life, 0, 100));
    return;
  }
  m_drainLeft = 0;
  Vanish(building_lookup::ObjectById(m_drainers.front()));
}

bool cDemonStoneInstance::AddDrainer(InstanceId armyId) {
  cMapObjectActiveInstance* army = building_lookup::ObjectById(armyId);
  if (!army) return false;
  // The host refuses a second side and restarts a spent drain; a client takes its word as it is.
  const bool host = cHostOutbox::Level().Decides();
  bool sideDraining = false, listed = false;
  for (InstanceId id : m_drainers) {
    cMapObjectActiveInstance* other = building_lookup::ObjectById(id);
    if (id == armyId) listed = true;
    if (!other) continue;
    if (other->m_side == army->m_side)
      sideDraining = true;
    else if (host)
      return false;
  }
  if (!listed) m_drainers.push_back(armyId);
  if (!sideDraining || (host && m_drainLeft < 1))
    m_drainLeft = std::max(0, static_cast<int32_t>(static_cast<float>(DrainTimePerPercent()) * m_stats.m_life));
  SetTransparency(100, true, true);
  cDrainStoneMessage message;
  message.stone = m_id;
  message.army = armyId;
  if (cHostOutbox::Level().Tell(400, message))
    cNetContext::GetCurrent()->Machine().Log("Server sending DrainStone: %4d , %4d", message.stone, message.army);
  return true;
}

void cDemonStoneInstance::Die(cMapObjectActiveInstance* killer) {
  if (killer) {
    cDemonstoneManager::GetInstance()->SendTakeDemonStone(killer->m_side, m_typeId, m_charge);
    cStatisticsManager::AddStat(15, killer->m_side, -1, -1, -1, 1);
  }
  // A new stone takes the place of the one that died somewhere else on the map.
  cActiveObjectInstanceManager::GetInstance()->ScatterDemonStones(1);
  cBuildingInstance::Die(killer);
}

template <class Match>
bool cDemonStoneInstance::ChargedAndAnyArmy(Match match) const {
  if (m_charge <= kTargetedCharge) return false;
  for (cMapObjectActiveInstance* o = cListManager::GetInstance()->m_allHead; o; o = o->m_allNext)
    if (const cArmyInstance* army = dynamic_cast<const cArmyInstance*>(o))
      if (match(*army)) return true;
  return false;
}

bool cDemonStoneInstance::IsTargeted() const {
  return ChargedAndAnyArmy([this](const cArmyInstance& army) { return army.m_demonStoneTarget == m_id; });
}

bool cDemonStoneInstance::HasGuardian() const {
  return ChargedAndAnyArmy(
      [this](const cArmyInstance& army) { return army.m_side == 8 && army.m_guardedStoneId == m_id && army.m_alive; });
}

bool cDemonStoneInstance::IsDrainerOrCompatible(InstanceId armyId) const {
  if (m_drainers.empty()) return true;
  const cMapObjectActiveInstance* army = building_lookup::ObjectById(armyId);
  for (InstanceId id : m_drainers) {
    if (id == armyId) return true;
    const cMapObjectActiveInstance* other = building_lookup::ObjectById(id);
    if (!army || !other || other->m_side != army->m_side) return false;
  }
  return true;
}

bool cDemonStoneInstance::AllDrainersOfSide(int16_t side) const {
  for (InstanceId id : m_drainers)
    if (const cMapObjectActiveInstance* army = building_lookup::ObjectById(id))
      if (army->m_side != side) return false;
  return true;
}

bool cDemonStoneInstance::RefusesAttacker(const cMapObjectActiveInstance* attacker) const {
  // One side drains a stone at a time: another side's army waits until the stone is free. A
  // listed drainer that is gone holds nothing, so a stale entry never locks a side out.
  return attacker && !AllDrainersOfSide(attacker->m_side);
}
