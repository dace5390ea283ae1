// Promotion: an army buys (or is given) its next level through its type's promotion set, whose
// script may refuse it; in a multiplayer game the host decides and every machine runs the same
// step. The look follows the level lazily: the army's next refresh takes the display its type
// names for the new level and rebuilds its actors.
#include <cmath>
#include <memory>

#include "Engine/ar3d/Actor.h"
#include "Engine/ar3d/BoundingBox.h"
#include "Engine/ar3d/VectorLib.h"
#include "Game/Multiplayer/cHostOutbox.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/Armies/cMoraleManager.h"
#include "Game/GameData/cActiveObjectManager.h"
#include "Game/GameData/cArmy.h"
#include "Game/GameData/cMapObjectDisplayManager.h"
#include "Game/Multiplayer/SendToAll.h"
#include "Game/Displays/cArmyDisplay.h"
#include "Game/Objects/cObjectListener.h"
#include "Game/Rules/ParticleSystemManager.h"
#include "Game/Rules/cObjectivesManager.h"
#include "Game/Scenario/GameMode.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Scenario/cGameSide.h"
#include "Game/Scripting/ScriptCall.h"

namespace {

// The level from which an army counts among the veterans the end of a game tells of.
constexpr int16_t kVeteranLevel = 9;
constexpr float kPromotionDegreesToRadians = 0.017453292f;

const cPromotionSet* PromotionSetOf(const cArmy* type) {
  if (!type || !type->m_canPromote) return nullptr;
  return cActiveObjectManager::GetInstance()->GetPromotionSet(type->m_promotionSet);
}

}  // namespace

bool cArmyInstance::GetPromotionCost(cResourceAmounts* cost) const {
  const cPromotionSet* set = PromotionSetOf(ArmyType());
  const cResourceAmounts* entry = set ? set->GetLevelEntry(m_stats.m_level) : nullptr;
  if (!entry) return false;
  if (cost) *cost = *entry;
  return true;
}

bool cArmyInstance::CanPromote(int32_t free) const {
  cResourceAmounts cost;
  if (!GetPromotionCost(&cost)) return false;
  if (free) return true;
  const cGameSide* side = cGameScenarioData::GetInstance()->GetGameSide(m_side);
  if (!side) return false;
  // The controlling machine tested the price before it asked; the others follow its word.
  return !IsLocallyControlled() || side->m_resources.CanAfford(cost);
}

bool cArmyInstance::Promote(int32_t free) {
  const cGameMode& mode = cGameMode::Get();
  cPromoteMessage message;
  message.unit = m_id;
  message.free = static_cast<uint8_t>(free ? 1 : 0);
  const cHostOutbox& outbox = cHostOutbox::Level();
  if (outbox.AskHost(341, message)) return CanPromote(free);
  if (mode.IsMultiplayer() && !CanPromote(free)) return false;
  outbox.Tell(340, message);
  return PromoteLocal(free);
}

bool cArmyInstance::PromoteLocal(int32_t free) {
  if (!CanPromote(free)) return false;
  const cPromotionSet* set = PromotionSetOf(ArmyType());
  const InstanceId id = m_id;
  if (set && !set->callback.IsEmpty()) {
    ScriptCall call(set->callback.GetText(), 1);
    const ScriptValue& answer = call.Call(ScriptValue(static_cast<double>(id)), ScriptValue(m_stats.m_level));
    if (static_cast<int32_t>(answer.GetNumber()) == 0) return false;
  }
  cObjectListeners::UnitAbilitiesChanged();
  cResourceAmounts cost;
  // The script may have spent what the test saw; the price is taken only while it is there.
  if (!free && GetPromotionCost(&cost))
    if (cGameSide* side = cGameScenarioData::GetInstance()->GetGameSide(m_side)) side->m_resources -= cost;
  if (m_stats.m_level < INT16_MAX) ++m_stats.m_level;
  if (m_stats.m_level >= kVeteranLevel && m_side >= 0 && m_side <= 7)
    cObjectivesManager::GetInstance()->RecordLevelNine(m_side);
  if (m_actor && IsOnScreen()) {
    cParticleSpawnInfo info;
    info.m_scriptId = ParticleSystemManager::LookupParticleSystemId("LevelUp");
    info.m_actor = m_actor;
    if (info.m_scriptId >= 0) ParticleSystemManager::CreateParticleSystemOnActor(info);
  }
  return true;
}

int16_t cArmyInstance::ChooseLevelDisplay(const cArmy& type, int16_t level) {
  int16_t chosen = type.m_display ? type.m_display->m_id : int16_t(-1);
  int32_t nearest = -1;
  for (int32_t i = 0; i < type.m_levelDisplays.size(); ++i) {
    // Each pair packs the display id above the level it starts from.
    const int16_t from = static_cast<int16_t>(type.m_levelDisplays[i] & 0xFFFF);
    const int16_t display = static_cast<int16_t>(type.m_levelDisplays[i] >> 16);
    if (from > level) continue;
    const int32_t difference = level - from;
    if (nearest < 0 || difference < nearest) {
      nearest = difference;
      chosen = display;
    }
  }
  return chosen;
}

void cArmyInstance::RefreshLevelDisplay() {
  const cArmy* type = ArmyType();
  const int16_t level = m_stats.m_level;
  if (!type || !m_actor || m_displayLevel == level) return;
  m_displayLevel = level;
  const int16_t id = ChooseLevelDisplay(*type, level);
  if (m_display && m_display->m_id == id) return;
  cArmyDisplay* display = dynamic_cast<cArmyDisplay*>(cMapObjectDisplayManager::GetInstance()->GetDisplay(id));
  if (!display) return;
  std::unique_ptr<Actor> made = display->MakeMainActor(true);
  if (!made) return;

  // The army leaves its cell and comes back on it with its new actors, as any army placed is.
  const bool placed = IsOnMap();
  const GridPos cell = m_gridPos;
  const bool selected = m_selected != 0;
  const float heading = m_actor->get_heading();
  if (placed) RemoveFromMap();
  ParticleSystemManager::MoveActorParticleSystems(m_actor, made.get());
  m_display = display;
  m_displayId = id;
  m_ownActor = std::move(made);
  m_actor = m_ownActor.get();
  m_heading = heading;
  m_scale = display->m_scale;
  cMapObjectInstance::AttachActors();
  ApplySideColours(m_side);
  PlayAnimation(ACTION_IDLE, nullptr);
  if (placed) PlaceAtCell(cell, 1);
  SetAction(ACTION_IDLE, -1, -1, nullptr);
  if (!cGameMode::Get().IsLoadingGame()) ProcessAction();
  RefreshLeaderEffect();
  if (selected && placed) Select();
}

void cArmyInstance::RefreshLeaderEffect() {
  if (m_leaderEffectId != -1) ParticleSystemManager::RemoveParticleSystem(m_leaderEffectId);
  m_leaderEffectId = -1;
  if (!m_alive || m_remove || !m_actor || m_stats.m_leadership[cObjectStats::FINAL] <= 0) return;
  const cCommanderList* commanders = cMoraleManager::GetList(m_side);
  if (!commanders || !commanders->Contains(this)) return;
  cParticleSpawnInfo info;
  info.m_scriptId = ParticleSystemManager::LookupParticleSystemId("[LEADERKING]");
  if (info.m_scriptId < 0) return;
  info.m_actor = m_actor;
  // Over the model's head: its displays give no height of their own for the emblem.
  BoundingSphere sphere{};
  if (m_actor->get_bounding_sphere(&sphere, 0)) info.m_offset.z = 2.0f * sphere.radius;
  m_leaderEffectId = ParticleSystemManager::CreateParticleSystemOnActor(info);
}

void cArmyInstance::SpawnFootstepEffects(int32_t now) {
  if (m_animAction != ACTION_MOVE) return;
  const int32_t length = m_animEnd - m_animStart;
  if (length < 10) return;
  const float progress = static_cast<float>(now - m_animStart) / static_cast<float>(length);
  if (progress < 0.0f) return;
  // Each entry falls due once a cycle: in the cycle of the last check when its point still lay
  // ahead then, else in the next one.
  const float whole = std::floor(m_stepPhase);
  const float fraction = m_stepPhase - whole;
  const MoveDust* chosen = nullptr;
  float chosenDue = 0.0f;
  if (const cArmyDisplay* display = ArmyDisplay())
    for (const MoveDust& step : display->m_moveDust) {
      if (step.phase < 0.0f) break;
      const float due = step.phase + whole + (step.phase <= fraction ? 1.0f : 0.0f);
      if (due <= progress && (!chosen || due < chosenDue)) {
        chosen = &step;
        chosenDue = due;
      }
    }
  m_stepPhase = progress;
  if (!chosen || chosen->particleId < 0 || !IsOnScreen()) return;
  const float heading = static_cast<float>(m_headingDegrees) * kPromotionDegreesToRadians;
  cParticleSpawnInfo info;
  info.m_scriptId = chosen->particleId;
  info.m_heading = heading;
  const D3DVECTOR offset = {chosen->xOffset, chosen->yOffset, chosen->zOffset};
  if (m_actor) {
    D3DMATRIX world;
    m_actor->get_world_matrix(&world);
    point_transform(info.m_position, offset, world);
  } else {
    const float c = std::cos(heading), s = std::sin(heading);
    info.m_position = {m_position[0] + offset.x * c - offset.y * s, m_position[1] + offset.x * s + offset.y * c,
                       m_position[2] + offset.z};
  }
  ParticleSystemManager::CreateParticleSystem(info);
}
