// What a building shows as it loses life and when it is destroyed: smoke and fire that grow with
// the damage, the display's particles at two thresholds, the loop sound's choice, and the
// explosion with the wreck that sinks into the ground or turns into its ruin model.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "Engine/ParticleEffect.h"
#include "Game/Rules/ParticleRandom.h"
#include "Engine/ar3d/Actor.h"
#include "Engine/ar3d/AnimDef.h"
#include "Engine/ar3d/Plane.h"
#include "Engine/ar3d/SceneObject.h"
#include "Engine/ar3d/Sysar.h"
#include "Engine/ar3d/VectorLib.h"
#include "Game/GameData/cPortal.h"
#include "Game/GameData/cResourceEvent.h"
#include "Game/Map/cMapGrid.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Displays/ActorMaterials.h"
#include "Game/Objects/BuildingLookup.h"
#include "Game/Displays/cBuildingDisplay.h"
#include "Game/Rules/ParticleSystemManager.h"
#include "Game/Rules/cParticleRenderer.h"
#include "Game/Rules/cParticleSystem.h"
#include "Game/Rules/cStatisticsManager.h"
#include "Platform/win32/CRuntime.h"
#include "Game/Objects/ObjectSounds.h"

namespace {

// Percent of life below which each further pair of smoke and fire starts.
const int32_t kDamageThresholds[8] = {80, 70, 60, 50, 40, 30, 20, 10};
// How long stopped display particles may still run out (engine clock).
const uint32_t kStopGrace = 10000;
// The ruin's idle action is stretched to 5000 ms while its collapse ends after 4900 ms, so the
// collapse is over 100 ms before the action would run out.
const int32_t kSinkMs = 3000, kWreckMs = 2000, kRuinActionMs = 5000, kRuinEndMs = 4900;

// A random vertex of the actor's mesh: the first mesh's vertices, read by the count and layout
// of its last level of detail. A draw beyond the mesh's own array fails, as does an unknown
// layout or an empty mesh.
bool RandomMeshPoint(const Actor* actor, D3DVECTOR* out) {
  // A null actor and an actor without a mesh both end here, so callers may pass an actor pointer
  // they have not tested.
  Plane* mesh = actor ? actor->plane : nullptr;
  if (!mesh) return false;
  // A shallow copy reads its source's geometry.
  Plane* data = mesh->is_shallow && mesh->source ? mesh->source : mesh;
  if (!data->vertices) return false;
  // The scan keeps the last level of detail that is present. With none at all, the mesh itself
  // supplies the count and layout.
  const Plane* last = data;
  for (Plane* lod : data->lods)
    if (lod) last = lod;
  int32_t stride = 0;
  if (last->vertex_type == 1)
    stride = 36;
  else if (last->vertex_type == 2)
    stride = 64;
  else
    return false;
  // An empty mesh has to be turned away before the draw, which needs at least one vertex to choose
  // from.
  if (last->vertex_count < 1) return false;
  const int32_t index = particle_random::Below(last->vertex_count);
  int ownStride = 0;
  const uint8_t* vertices = static_cast<const uint8_t*>(data->get_vertices(&ownStride));
  // The size is counted with the array's own stride, while the read position uses the stride of
  // the last level of detail. The two can differ, so the test compares bytes: index 10 with stride
  // 64 reads bytes 640 to 651 and needs a size of at least 652. The 64-bit products keep large
  // meshes from overflowing.
  const int64_t size = static_cast<int64_t>(data->vertex_count) * ownStride;
  if (!vertices || static_cast<int64_t>(index) * stride + 12 > size) return false;
  float v[3];
  // The first twelve bytes of a vertex are read as its position. Copying them avoids reading
  // floats through a byte pointer.
  std::memcpy(v, vertices + static_cast<size_t>(index) * stride, sizeof v);
  *out = D3DVECTOR{v[0], v[1], v[2]};
  return true;
}

int32_t LookupScript(const char* name) { return ParticleSystemManager::LookupParticleSystemId(name); }

void RemoveEffect(int32_t id) { ParticleSystemManager::RemoveParticleSystem(id); }

}  // namespace

// The effect is placed at a fixed point and is tied to no actor, unlike those made with
// StartEffectOnActor. The caller gets the new effect's id and this method keeps no record of it.
int32_t cBuildingInstance::StartNamedEffect(const char* name, const float position[3]) {
  cParticleSpawnInfo info;
  info.m_scriptId = LookupScript(name);
  info.m_position = D3DVECTOR{position[0], position[1], position[2]};
  return ParticleSystemManager::CreateParticleSystem(info);
}

// The level is the key of the display's particle table and counts damage, not life:
// UpdateDamageEffects passes 70 when life falls below 30 percent and 40 when it falls below 60.
// Several particles may share a key, and each one's id goes into m_damageEffects so that it can be
// stopped later.
void cBuildingInstance::StartDamageEffects(int32_t level) {
  if (!m_display || !m_actor) return;
  const auto range = m_display->m_damageParticles.equal_range(level);
  for (auto it = range.first; it != range.second; ++it) {
    const DisplayParticle& p = it->second;
    const D3DVECTOR offset = {static_cast<float>(p.xOffset), static_cast<float>(p.yOffset),
                              static_cast<float>(p.zOffset)};
    const int32_t id = StartEffectOnActor(p.particleId, m_actor, offset, m_actor->get_heading());
    m_damageEffects.push_back(id);
  }
}

// Lets the display's particles fade instead of cutting them off: emission stops at once, and what
// is already in the air may run on for the grace time. The ids are forgotten here, so after this
// call the effects end by their own end time.
void cBuildingInstance::StopDamageEffects() {
  for (int32_t id : m_damageEffects) {
    ParticleEffect* effect = ParticleEffectList::get(id);
    if (!effect) continue;
    effect->stop_emission();
    // Only an effect with no end time gets one, so an end that was already set is not pushed back.
    if (effect->end_time == 0) effect->end_time = sys.game_time + kStopGrace;
  }
  m_damageEffects.clear();
}

// Brings the effects into line with the present life, both when it falls and when repair raises
// it. The display's particles are switched at two thresholds and remembered by two flags, while
// the smoke and fire pairs are simply added or removed until their number fits.
void cBuildingInstance::UpdateDamageEffects() {
  if (m_gridPos.x < 0 || m_gridPos.y < 0 || !m_complete) return;
  // The index moves on only when nothing was erased, because erasing brings the next id into the
  // same place.
  for (size_t i = 0; i < m_damageEffects.size();) {
    ParticleEffect* effect = ParticleEffectList::get(m_damageEffects[i]);
    // A blank effect is one the list keeps for reuse; only a finished one of ours is let go.
    if (effect && effect->in_use && !effect->running) {
      ParticleEffectList::remove(m_damageEffects[i]);
      m_damageEffects.erase(m_damageEffects.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    ++i;
  }
  // A base of zero or less gives 0 percent below, which counts as the heaviest damage and also
  // avoids the division.
  const float base = m_stats.m_maxLife[cObjectStats::BASE];
  // Multiplied first, so that a life of exactly 30 or 60 percent reads as exactly that.
  const float pct = base > 0.0f ? m_stats.m_life * 100.0f / base : 0.0f;
  // The flags make each set start once per crossing. At 29 percent the heavy set starts; after
  // repair to 45 the light flag is clear, so the heavy set is stopped and the light one started.
  // Exactly 30 or exactly 60 percent matches no branch and leaves things as they are.
  if (pct < 30.0f && !m_heavyDamageShown) {
    StopDamageEffects();
    StartDamageEffects(70);
    m_heavyDamageShown = 1;
    m_lightDamageShown = 0;
  } else if (pct > 30.0f && pct < 60.0f && !m_lightDamageShown) {
    StopDamageEffects();
    StartDamageEffects(40);
    m_lightDamageShown = 1;
    m_heavyDamageShown = 0;
  } else if (pct > 60.0f) {
    StopDamageEffects();
    m_heavyDamageShown = m_lightDamageShown = 0;
  }
  // The display of damage may ask for fewer than eight levels, but never more than
  // kDamageThresholds has entries, since the number bounds the index below.
  const int32_t levels = std::max(0, std::min(8, GetDamageEffectLevels()));
  int32_t level = levels;
  for (int32_t i = 0; i < levels; ++i)
    if (static_cast<float>(kDamageThresholds[i]) < pct) {
      // The index of the first threshold below the life is the number of pairs wanted. At 65
      // percent, 80 and 70 are not below it but 60 is, so two pairs burn; at exactly 80 the answer
      // is one. If no threshold is below the life, all the levels count.
      level = i;
      break;
    }
  // Only the missing pairs are created, so those already burning keep their places. When no mesh
  // point can be drawn the loop gives up, and the next update tries again.
  while (static_cast<int32_t>(m_damageEffectPairs.size()) < level) {
    D3DVECTOR best, point;
    if (!RandomMeshPoint(m_actor, &best)) break;
    float bestLength = best.x * best.x + best.y * best.y + best.z * best.z;
    // Up to two more points are drawn and the one farthest from the origin wins, which favours the
    // outer parts of the mesh. Squared lengths are enough for the comparison.
    for (int k = 0; k < 2; ++k)
      if (RandomMeshPoint(m_actor, &point)) {
        const float length = point.x * point.x + point.y * point.y + point.z * point.z;
        if (length > bestLength) {
          best = point;
          bestLength = length;
        }
      }
    D3DMATRIX world, inverse;
    m_actor->get_world_matrix(&world);
    matrix_inverse(inverse, world);
    D3DVECTOR local;
    point_transform(local, best, inverse);
    const float heading = m_actor->get_heading();
    // Smoke and fire share one point and are stored as a pair, so they also go together.
    const int32_t smoke = StartEffectOnActor(LookupScript("[SMOKE_DAMAGE]"), m_actor, local, heading);
    const int32_t fire = StartEffectOnActor(LookupScript("[FIRE_DAMAGE]"), m_actor, local, heading);
    m_damageEffectPairs.emplace_back(smoke, fire);
  }
  // Repair takes away the newest pair first, and at once, with no time to fade.
  while (static_cast<int32_t>(m_damageEffectPairs.size()) > level) {
    RemoveEffect(m_damageEffectPairs.back().first);
    RemoveEffect(m_damageEffectPairs.back().second);
    m_damageEffectPairs.pop_back();
  }
}

// Removes at once the effects the building still lists, for use when the actor they ride is about
// to go. The lists are emptied with them, so no id is kept for an effect that has been removed.
void cBuildingInstance::RemoveActorEffects() {
  for (int32_t id : m_damageEffects) RemoveEffect(id);
  m_damageEffects.clear();
  for (const auto& pair : m_damageEffectPairs) {
    RemoveEffect(pair.first);
    RemoveEffect(pair.second);
  }
  m_damageEffectPairs.clear();
  StopDemonizeEffect();
}

void cBuildingInstance::StartDemonizeEffect() {
  // An id of -1 means that no such effect is held, so a second call while one is held does
  // nothing.
  if (m_demonizeEffect != -1 || !m_actor) return;
  D3DVECTOR at;
  m_actor->get_position(&at);
  // An actor whose x or y is exactly 0 gets no effect, and the id stays -1, so a later call can
  // still start it.
  if (at.x == 0.0f || at.y == 0.0f) return;
  const int32_t id =
      StartEffectOnActor(LookupScript("Demonize"), m_actor, D3DVECTOR{0.0f, 0.0f, 0.0f}, m_actor->get_heading());
  // Zero or a negative id is not stored, which leaves the way open for another attempt.
  if (id > 0) m_demonizeEffect = id;
}

void cBuildingInstance::StopDemonizeEffect() {
  RemoveEffect(m_demonizeEffect);
  m_demonizeEffect = -1;
}

// Repair takes precedence over fire. The fire sound depends on the smoke and fire pairs, not on
// the display's own particles, and an empty string means that neither applies.
const char* cBuildingInstance::GetLoopSound() {
  if (m_repairing) return "Assets\\Sounds\\Buildings\\Repair.wav";
  if (!m_damageEffectPairs.empty()) return "Assets\\Sounds\\Buildings\\BuildingFire.wav";
  return "";
}

void cBuildingInstance::RebuildActor(int32_t stage) {
  if (!PutOnStageActor(stage)) return;
  ChangeSide(m_side, -1, 1);
  // With the flags cleared, the next UpdateDamageEffects starts the display's particles afresh on
  // the new actor if life is still low.
  m_heavyDamageShown = m_lightDamageShown = 0;
  if (m_actor->anim && m_display) {
    const char* name = m_display->GetAnimationName(ANIM_SLOT_IDLE);
    if (name && name[0])
      m_actor->play_action(m_actor->anim, name, static_cast<uint32_t>(building_lookup::GameNow()), 1, 0, 0.0f, 1.0f);
  }
}

// Builds the stage's actor completely before it takes the old one's place. Scene, heading and
// shown state are taken from the old actor; without one, the building's own heading is used and
// the actor is shown. False means that the building still has the actor it had.
bool cBuildingInstance::PutOnStageActor(int32_t stage) {
  cBuildingDisplay* display = dynamic_cast<cBuildingDisplay*>(m_display);
  ActorDef* def = display ? display->GetActorDef(stage) : nullptr;
  // Without the stage's model the building keeps the actor it has.
  if (!def) return false;
  std::unique_ptr<Actor> actor(new (std::nothrow) Actor());
  if (!actor) return false;
  actor->def = def;
  actor->anim = display->GetAnimDef(stage);
  actor->init();
  Actor* old = m_actor;
  // Effects riding an actor of our own that is about to go must not outlive it.
  if (old && old == m_ownActor.get()) RemoveActorEffects();
  SceneObject* holder = old ? old->scene_object : nullptr;
  const uint8_t shown = old ? old->shown : 1;
  const float heading = old ? old->get_heading() : m_heading;
  // The scene has to let go of the old actor before it may be destroyed further down, or it would
  // be left holding a dead pointer.
  if (old && holder) holder->detach_actor(old);
  actor->owner = this;
  actor->scale = GetDrawnScale();
  actor->set_heading(heading);
  actor->set_position(m_position[0], m_position[1], m_position[2]);
  actor->kind = kDrawCategory;
  actor->set_stencil_mark(AllMaterialsPlain(def) ? 1 : 0);
  actor->set_cast_shadow(1);
  actor->shown = shown;
  actor_set_ambient(actor.get(), m_tint.r, m_tint.g, m_tint.b);
  if (holder) holder->attach_actor(actor.get());
  // The raw pointer is taken before the move empties the local owner. It is also changed before
  // the assignment below destroys the previous own actor, so m_actor does not point at a destroyed
  // one.
  m_actor = actor.get();
  // The old actor is let go only when it was ours; one put there by anything else is its maker's.
  m_ownActor = std::move(actor);
  return true;
}

void cBuildingInstance::UpdateVisibility(bool keep) {
  // The base class goes first, because the actor's shown flag is read afterwards to decide whether
  // the construction effect is visible.
  cMapObjectActiveInstance::UpdateVisibility(keep);
  if (cGameMode::Get().IsEditor()) return;
  const cGameScenarioData* data = cGameScenarioData::InGame();
  if (!data || (!data->m_fogOfWar && !data->m_hiddenMap) || m_gridPos.x < 0 || !m_actor) return;
  if (cParticleSystem* sparkle = cParticleRenderer::Running(m_constructionEffect))
    sparkle->m_visible = m_actor->shown != 0;
}

// Turns the display's exit offset by the heading and adds it to the building's cell. An offset of
// (3, 0) at scale 1 and a quarter turn gives dx 0 and dy 3; fractions are cut toward zero. With a
// radius of zero or less that cell is returned without asking whether it is free. Otherwise a free
// one is searched for, and out is written even when the search fails.
bool cBuildingInstance::GetExitCell(int16_t radius, GridPos* out) {
  if (!out) return false;
  const cBuildingDisplay* display = dynamic_cast<const cBuildingDisplay*>(m_display);
  const float x = (display ? display->m_exitX : 0) * m_scale;
  const float y = (display ? display->m_exitY : 0) * m_scale;
  const float h = m_actor ? m_actor->get_heading() : m_heading;
  const int32_t dx = static_cast<int32_t>(x * std::cos(h) - y * std::sin(h));
  const int32_t dy = static_cast<int32_t>(x * std::sin(h) + y * std::cos(h));
  const GridPos cell(static_cast<int16_t>(m_gridPos.x + dx), static_cast<int16_t>(m_gridPos.y + dy));
  if (radius <= 0) {
    *out = cell;
    return true;
  }
  GridPos found;
  cMapSystem::GetInstance()->GetFreeLocation(&found, cell, radius, 40);
  *out = found;
  return found.x >= 0 && found.y >= 0;
}

void cBuildingInstance::Explode(cMapObjectActiveInstance* killer) {
  if (killer) GrantResourceEvent(RESOURCE_EVENT_DESTROY, killer->m_side);
  // Asked once, so that the explosion and its sound agree on whether the building is in view.
  const bool onScreen = IsOnScreen();
  if (onScreen) {
    BoundingSphere sphere;
    const float r = m_actor && m_actor->get_bounding_sphere(&sphere, 0) ? sphere.radius : 0.0f;
    // The explosion is raised by half the bounding radius, so a radius of 6 lifts it by 3. Without
    // a sphere it starts at the building's own height.
    const float at[3] = {m_position[0], m_position[1], m_position[2] + r / 2.0f};
    StartNamedEffect("BuildingExplosion", at);
  }
  // An unfinished attachment may be the last thing its parent waits for. Its completion flag is
  // raised only for the parent's test and then put back, and OnAttached makes the parent recount
  // its values, costs and limits.
  if (!m_complete && m_parent != kNoInstance) {
    if (cBuildingInstance* parent = building_lookup::BuildingById(m_parent)) {
      // This building counts as complete for its parent's test.
      const uint8_t complete = m_complete;
      m_complete = 1;
      if (parent->AllAttachedComplete()) parent->m_attachReady = 1;
      m_complete = complete;
      parent->OnAttached();
    }
  }
  if (cObjectSoundPlayer* sound = cObjectSoundPlayer::Get()) {
    if (onScreen) sound->PlayDestructionSound(m_id);
    // A ruin does not burn: the fire loop ends with the building.
    if (m_loopSound >= 0) m_loopSound = static_cast<int16_t>(sound->StopBuildingSound(m_id));
  }
  if (m_actor) m_actor->set_cast_shadow(0);
  // The sink depth is set only for a wreck that goes into the ground; a building that turns into
  // its ruin model is handled further down.
  if (!m_collapseHold && !m_attachFlag) {
    const cBuildingDisplay* display = dynamic_cast<const cBuildingDisplay*>(m_display);
    m_sinkDepth = -static_cast<float>(display ? display->m_radiusB : 0);
  }
  const int32_t now = building_lookup::GameNow();
  m_collapseStart = now;
  m_collapseEnd = now + kSinkMs;
  m_wreckTime = now + kWreckMs;
  m_collapsing = 1;
  if (m_attachFlag) {
    RebuildActor(cBuildingDisplay::STAGE_DESTROY);
    PlayAnimation(ACTION_IDLE, nullptr);
    if (m_actor) {
      m_actor->action_start -= 1;
      const int32_t duration = m_animEnd - m_animStart;
      // The ruin's action is stretched (or shortened) to last its fixed time.
      if (duration > 0) {
        // A duration of 2500 ms gives speed 0.5, and 2500 / 0.5 sets the end 5000 ms after the
        // start. One of 10000 ms gives speed 2 and the same end.
        const float speed = static_cast<float>(duration) / static_cast<float>(kRuinActionMs);
        m_actor->set_anim_speed(speed);
        m_animEnd = m_animStart + static_cast<int32_t>(static_cast<float>(duration) / speed);
      }
    }
    // Replaces the shorter sinking time set above.
    m_collapseEnd = m_collapseStart + kRuinEndMs;
  }
  // The armies are let out while the building still has its cell and exit, which LeaveGarrison
  // uses to place them.
  ClearGarrison();
  const cPortal* portal = dynamic_cast<const cPortal*>(m_type);
  // A portal of this type leaves before the statistics, so its destruction counts neither as a
  // kill nor as a loss.
  if (m_kind == BK_PORTAL && portal && portal->m_own.downgrade) return;
  // Destroying a building of one's own side earns no count, but the loss below is counted whoever
  // did it, even without a killer.
  if (killer && killer->m_side != m_side) cStatisticsManager::AddStat(3, killer->m_side, m_side, -1, -1, 1);
  cStatisticsManager::AddStat(6, m_side, -1, -1, -1, 1);
}
