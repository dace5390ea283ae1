/*
 * Gives a map object its place, lights, particles and colour, and settles it after loading.
 * UpdateVisibility works out whether the local player sees the object and sets a target tint;
 * TintStep, run once a tick, moves the current tint towards it, mixes in the flash and hands the
 * result to the actors. Lights belong to the sectors' scene objects, so the object lists those it
 * placed and gives them back when it leaves the map or is destroyed.
 */
#include "Game/Objects/cMapObjectInstance.h"

#include <cmath>

#include "Game/Objects/KindCast.h"
#include "Engine/ar3d/Actor.h"
#include "Engine/ar3d/Light.h"
#include "Engine/ar3d/SceneObject.h"
#include "Engine/ar3d/TransformFrame.h"
#include "Game/Objects/cObjectListener.h"
#include "Game/Map/cMapSectorData.h"
#include "Game/Displays/cMapObjectDisplay.h"
#include "Game/Rules/ParticleSystemManager.h"
#include "Game/GameData/cMapObjectDisplayManager.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Scenario/StartupLogLine.h"
#include "Game/Scenario/GameMode.h"
#include "Game/Map/cMapGrid.h"
#include "Game/GameData/cObjectTypeStats.h"
#include "Game/Displays/ActorMaterials.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Platform/win32/Win32Time.h"
#include "Game/Map/GlobalVisibilityMap.h"

int (*cMapObjectInstance::s_cellVisibility)(GridPos, uint32_t) = &GlobalVisibilityMap::GetVisibility;

cMapObjectInstance::cMapObjectInstance() = default;

cMapObjectInstance::cMapObjectInstance(InstanceId id, uint8_t isActive) : m_id(id), m_isActive(isActive) {}

cMapObjectInstance::~cMapObjectInstance() { RemoveDisplayLights(); }

// Sets only the cell; m_position is left as it was. In the game the new cell's visibility takes
// effect at once, without a fade.
bool cMapObjectInstance::PlaceAt(int16_t x, int16_t y) {
  m_gridPos = GridPos(x, y);
  if (cGameMode::Get().IsGame()) UpdateVisibility(false);
  return true;
}

void cMapObjectInstance::RemoveFromMap() {
  RemoveDisplayLights();
  // A faded object that leaves the map must not be touched again.
  cObjectListeners::ObjectLeftMap(this);
  m_gridPos = GridPos();
}

void cMapObjectInstance::StartDisplayParticles() {
  if (!m_display || !m_actor) return;
  for (const DisplayParticle& p : m_display->m_particles) {
    cParticleSpawnInfo info;
    info.m_scriptId = p.particleId;
    info.m_actor = m_actor;
    m_actor->get_position(&info.m_position);
    info.m_offset = {static_cast<float>(p.xOffset), static_cast<float>(p.yOffset), static_cast<float>(p.zOffset)};
    info.m_heading = m_actor->get_heading();
    info.m_mode = 1;
    ParticleSystemManager::CreateParticleSystemOnActor(info);
  }
}

void cMapObjectInstance::AddDisplayLights() {
  if (!m_display) return;
  RemoveDisplayLights();
  if (m_gridPos.x < 0 || m_gridPos.y < 0) return;
  const cMapSystem* map = cMapSystem::GetInstance();
  if (!map->m_initialised || map->m_width < 1 || map->m_height < 1) return;
  const float turnCos = std::cos(m_heading), turnSin = std::sin(m_heading);
  for (const DisplayLight& def : m_display->m_lights) {
    // The cast drops the fraction and the 1 makes up for it: a radius of 2.5 cells gives a reach
    // of 3.
    const int32_t reach = static_cast<int32_t>(def.radius / static_cast<float>(kCellSize)) + 1;
    auto clamp = [](int32_t v, int32_t hi) { return v < 0 ? 0 : (v > hi ? hi : v); };
    const int32_t x0 = clamp(m_gridPos.x - reach, map->m_width - 1), x1 = clamp(m_gridPos.x + reach, map->m_width - 1);
    const int32_t y0 = clamp(m_gridPos.y - reach, map->m_height - 1),
                  y1 = clamp(m_gridPos.y + reach, map->m_height - 1);
    const int32_t step = cMapSystem::kSectorStep;
    for (int32_t y = y0; y <= y1; y += step) {
      for (int32_t x = x0; x <= x1; x += step) {
        const cMapSectorData* sector =
            map->GetSectorData(map->GetSectorIndex(GridPos(static_cast<int16_t>(x), static_cast<int16_t>(y))));
        SceneObject* holder = sector ? sector->GetScene() : nullptr;
        if (!holder || holder->get_light(2)) continue;
        Light* light = holder->add_light();
        if (!light) continue;
        light->init(def.type);
        light->range = def.radius;
        light->brightness = def.brightness;
        for (int c = 0; c < 4; ++c) light->colour[c] = def.colour[c];
        for (int a = 0; a < 3; ++a) light->attenuation[a] = def.attenuation[a];
        light->set_cast_shadow(0);
        // With an actor the light hangs under the actor's frame, so offsets and angles stay
        // relative to the actor and the light moves with it. Without one they are worked out once
        // in world terms below and stay put.
        if (m_actor && m_actor->frame && light->frame) {
          light->frame->local._41 = def.xOffset;
          light->frame->local._42 = def.yOffset;
          light->frame->local._43 = def.zOffset;
          light->heading = def.hDir;
          light->pitch = def.vDir;
          light->frame->set_parent(m_actor->frame);
          light->frame->invalidate();
        } else {
          // Turns the offset by the object's heading: at a quarter turn (cosine 0, sine 1) an
          // offset of (10, 0) lands 10 units along y.
          light->position.x = m_position[0] + def.xOffset * turnCos - def.yOffset * turnSin;
          light->position.y = m_position[1] + def.xOffset * turnSin + def.yOffset * turnCos;
          light->position.z = m_position[2] + def.zOffset;
          light->heading = m_heading + def.hDir;
          light->pitch = def.vDir;
          if (light->frame) {
            light->frame->local._41 = light->position.x;
            light->frame->local._42 = light->position.y;
            light->frame->local._43 = light->position.z;
            light->frame->invalidate();
          }
        }
        light->set_dirty();
        m_placedLights.push_back(PlacedLight{holder, light});
      }
    }
  }
}

void cMapObjectInstance::RemoveDisplayLights() {
  // The destructor's call: without an initialised map (an object may outlive its level's) the
  // sectors' scene objects, and the lights with them, are gone: only the list is let go.
  const cMapSystem* map = cMapSystem::HasInstance() ? cMapSystem::GetInstance() : nullptr;
  if (map && map->m_initialised) {
    for (const PlacedLight& placed : m_placedLights) {
      // The frame may hang under the actor's, so it is detached before the holder gives up the
      // light.
      if (placed.light->frame) placed.light->frame->set_parent(nullptr);
      placed.holder->remove_light(placed.light);
    }
  }
  m_placedLights.clear();
}

void cMapObjectInstance::AttachActors() {
  if (m_actor) {
    m_actor->init();
    m_actor->owner = this;
    m_actor->scale = GetDrawnScale();
    m_actor->set_heading(m_heading);
  }
  for (int32_t i = 0; i < static_cast<int32_t>(m_extraActors.size()); ++i) {
    Actor* actor = m_extraActors[i];
    if (!actor) continue;
    actor->init();
    actor->owner = this;
    actor->set_heading(m_heading);
  }
  OnAttached();
}

void cMapObjectInstance::TakeActorPosition() {
  if (!m_actor) return;
  D3DVECTOR standing;
  m_actor->get_position(&standing);
  m_position[0] = standing.x;
  m_position[1] = standing.y;
  m_position[2] = standing.z;
}

int16_t cMapObjectInstance::Save(cFile& stream, const StoredContext& at) { return WriteRecord(stream, *this, at); }

int16_t cMapObjectInstance::Load(cFile& stream, const StoredContext& at) {
  FieldReader in(stream);
  Fields(in, at);
  if (!in.Ok()) return in.Status();
  SettleLoaded();
  return kStoredOk;
}

bool cMapObjectInstance::SettleLoaded() {
  const int16_t x = m_gridPos.x, y = m_gridPos.y;
  // Starts from zero so that an object off the map has a defined position; a cell the map does not
  // have keeps height 0.
  m_position[0] = m_position[1] = m_position[2] = 0.0f;
  if (x >= 0 && y >= 0) {
    m_position[0] = x * static_cast<float>(kCellSize);
    m_position[1] = y * static_cast<float>(kCellSize);
    const cMapSystem* map = cMapSystem::GetInstance();
    if (map && map->GetGrid(x, y)) m_position[2] = map->GetGridHeight(x, y);
  }
  m_display = cMapObjectDisplayManager::GetInstance()->GetDisplay(m_displayId);
  if (!m_display) {
    StartupLogLine("WARNING: couldn't find display with id %d. (ignoring)...\n", m_displayId);
    return false;
  }
  return true;
}

namespace {

enum VisibilityClass { VC_PASSIVE, VC_ARMY, VC_DEMONSTONE, VC_BUILDING };

// Moves at most 12 towards the target and lands on it exactly, without overshoot or byte wrap.
// From 0 to 255 takes 22 calls: 21 steps reach 252 and the last closes the gap of 3.
uint8_t FadeByte(uint8_t current, uint8_t target) {
  const int32_t diff = static_cast<int32_t>(target) - current;
  if (diff > 12) return static_cast<uint8_t>(current + 12);
  if (diff < -12) return static_cast<uint8_t>(current - 12);
  return target;
}

}  // namespace

// The cells the object covers are averaged into a tint, then a rule for its kind says whether it
// is shown. With `keep` the tint fades in TintStep; without it the new tint holds at once. Nothing
// changes in the editor, for an object off the map, or when hidden map and fog of war are both
// off.
void cMapObjectInstance::UpdateVisibility(bool keep) {
  if (cGameMode::Get().IsEditor()) return;
  const cGameScenarioData* scenario = cGameScenarioData::GetInstance();
  const bool hiddenMap = scenario->m_hiddenMap != 0, fogOfWar = scenario->m_fogOfWar != 0;
  if (!hiddenMap && !fogOfWar) return;
  if (m_gridPos.x == -1 && m_gridPos.y == -1) return;

  const cMapObjectActiveInstance* active = m_isActive ? AsActive() : nullptr;
  VisibilityClass kind = VC_PASSIVE;
  if (active) {
    kind = VC_BUILDING;
    if (active->m_activeKind == KIND_ARMY) kind = VC_ARMY;
    if (active->m_activeKind == KIND_BUILDING) {
      const cBuildingInstance* building = active->AsBuilding();
      if (building && building->m_kind == BK_DEMONSTONE) kind = VC_DEMONSTONE;
    }
  }

  InstanceColour tint;
  bool visible = true;
  if (active && active->m_side == cGameMode::Get().GetLocalSide()) {
    tint.a = 255;
  } else {
    GridPos low = m_gridPos, high = m_gridPos;
    if (kind != VC_PASSIVE && m_actor) {
      BoundingSphere sphere{};
      const float r = m_actor->get_bounding_sphere(&sphere, 0) ? sphere.radius : 0.0f;
      const int32_t reach = static_cast<int32_t>(r / 120.0f);
      const cMapSystem* map = cMapSystem::GetInstance();
      const int32_t maxX = map->m_width - 1, maxY = map->m_height - 1;
      auto clamp = [](int32_t v, int32_t hi) { return static_cast<int16_t>(v < 0 ? 0 : (v > hi ? hi : v)); };
      // The box reaches one cell beyond the sphere's whole steps: a radius of 250 gives 250 / 120
      // = 2, so 3 cells each way, cut off at the map's edges. Passive objects and those without an
      // actor weigh just their own cell.
      low = GridPos(clamp(m_gridPos.x - reach - 1, maxX), clamp(m_gridPos.y - reach - 1, maxY));
      high = GridPos(clamp(m_gridPos.x + reach + 1, maxX), clamp(m_gridPos.y + reach + 1, maxY));
    }
    const uint32_t mask = GlobalVisibilityMap::GetVisionMask(cGameMode::Get().GetLocalSide());
    const cMapSystem* map = cMapSystem::GetInstance();
    int32_t counted = 0, light = 0, alpha = 0;
    bool anyInSight = false, anyFogged = false;
    for (int32_t x = low.x; x <= high.x; ++x) {
      for (int32_t y = low.y; y <= high.y; ++y) {
        const GridPos cell(static_cast<int16_t>(x), static_cast<int16_t>(y));
        // An army counts only the cells in the box that the grid marks as its own; its centre cell
        // counts in any case.
        if (kind == VC_ARMY && !(cell.x == m_gridPos.x && cell.y == m_gridPos.y)) {
          const cMapGrid* grid = map ? map->GetGrid(cell) : nullptr;
          if (!grid || grid->m_army != active) continue;
        }
        int state = s_cellVisibility(cell, mask);
        // State 0 is in sight and 1 is fogged; 2 lasts only with a hidden map. At least one option
        // is on here, so a cell drops one step at most: fog alone turns 2 into 1, a hidden map
        // alone turns 1 into 0.
        if (state == 2 && !hiddenMap) state = 1;
        if (state == 1 && !fogOfWar) state = 0;
        // Cells that add no light are counted too and pull the average down: of four building
        // cells, two in sight, one fogged and one hidden, light is 610 / 4 = 152 and alpha 765 / 4
        // = 191. For an army a fogged cell adds nothing either.
        ++counted;
        if (state == 0) {
          light += 255;
          alpha += 255;
          anyInSight = true;
        } else if (state == 1 && kind != VC_ARMY) {
          light += 100;
          alpha += 255;
          anyFogged = true;
        }
      }
    }
    if (counted > 0) {
      light /= counted;
      alpha /= counted;
    }
    switch (kind) {
      case VC_PASSIVE:
      case VC_BUILDING: visible = anyInSight || anyFogged; break;
      case VC_DEMONSTONE: visible = anyInSight; break;
      case VC_ARMY: {
        const cArmyInstance* army = KindCast<const cArmyInstance>(active);
        const bool concealed =
            army->m_concealed && !scenario->AreAllied(active->m_side, cGameMode::Get().GetLocalSide());
        visible = anyInSight && !concealed;
        break;
      }
    }
    if (!visible) alpha = 0;
    tint.r = tint.g = tint.b = static_cast<uint8_t>(light);
    tint.a = static_cast<uint8_t>(alpha);
  }

  // A passive object that drops out of view under `keep` stays shown for now: its target is black,
  // and TintStep hides the actor when the fade gets there.
  if (!(kind == VC_PASSIVE && !visible && keep)) {
    m_visible = visible ? 1 : 0;
    const uint8_t shown = visible ? 1 : 0;
    if (m_actor) m_actor->shown = shown;
    for (int32_t i = 0; i < static_cast<int32_t>(m_extraActors.size()); ++i)
      if (m_extraActors[i]) m_extraActors[i]->shown = shown;
    for (int32_t i = 0; i < static_cast<int32_t>(m_actorList.size()); ++i)
      if (m_actorList[i].actor) m_actorList[i].actor->shown = shown;
  }
  m_fogTintTarget = tint;
  // An army out of sight takes its target at once, since it is hidden already and has no fade to
  // show.
  if (!keep || (kind == VC_ARMY && !visible)) m_fogTint = tint;
}

void cMapObjectInstance::StartFlash(int32_t onTime, int32_t offTime, const int32_t colour[3]) {
  if (onTime < 2) onTime = 2;
  m_flashOn = 1;
  m_flashLit = 1;
  m_flashOnTime = onTime;
  m_flashOffTime = offTime;
  for (int c = 0; c < 3; ++c) m_flashColour[c] = colour[c];
  m_flashPhaseStart = timeGetTime();
  m_flashNextToggle = m_flashPhaseStart + static_cast<uint32_t>(onTime);
}

void cMapObjectInstance::TintStep() {
  const uint32_t now = timeGetTime();
  if (m_flashOn && now >= m_flashNextToggle) {
    const bool wasLit = m_flashLit != 0;
    m_flashLit = wasLit ? 0 : 1;
    // The phase starts from the present tick, not from the planned time, so a late tick shifts the
    // following phases instead of skipping any.
    m_flashPhaseStart = now;
    m_flashNextToggle = now + static_cast<uint32_t>(wasLit ? m_flashOffTime : m_flashOnTime);
  }
  int32_t flash[3] = {255, 255, 255};
  if (m_flashOn && m_flashLit) {
    const int32_t e = static_cast<int32_t>(now - m_flashPhaseStart);
    const int32_t h = m_flashOnTime / 2 > 0 ? m_flashOnTime / 2 : 1;
    for (int c = 0; c < 3; ++c) {
      const int32_t col = m_flashColour[c];
      // Ramps from 255, which changes nothing, to the flash colour over the first half and back
      // over the second. With an on time of 200 and a colour of 55, h is 100: 155 at 50 ms, 55 at
      // 100 ms, 155 again at 150 ms.
      flash[c] = e < h ? 255 - e * (255 - col) / h : col - (e - h) * (col - 255) / h;
      // The colour comes in unchecked as an int, and a value beyond 0 to 255 would wrap in the
      // byte casts below.
      if (flash[c] < 0) flash[c] = 0;
      if (flash[c] > 255) flash[c] = 255;
    }
  }
  m_flashTint.r = static_cast<uint8_t>(flash[0]);
  m_flashTint.g = static_cast<uint8_t>(flash[1]);
  m_flashTint.b = static_cast<uint8_t>(flash[2]);

  m_fogTint.b = FadeByte(m_fogTint.b, m_fogTintTarget.b);
  m_fogTint.g = FadeByte(m_fogTint.g, m_fogTintTarget.g);
  m_fogTint.r = FadeByte(m_fogTint.r, m_fogTintTarget.r);
  m_fogTint.a = FadeByte(m_fogTint.a, m_fogTintTarget.a);

  // Fog and flash multiply on a 0 to 255 scale: fog 100 with flash 155 gives 15500 / 255 = 60.
  int32_t r = m_fogTint.r * flash[0] / 255, g = m_fogTint.g * flash[1] / 255, b = m_fogTint.b * flash[2] / 255;
  // Only armies on the ground are darkened by a shadowed cell; 60 becomes 60 * 160 / 255 = 37.
  if (m_isActive && m_gridPos.x != -1) {
    const cMapObjectActiveInstance* active = AsActive();
    if (active && active->m_activeKind == KIND_ARMY && !active->HasFlag(UF_FLYER)) {
      const cMapGrid* cell = cMapSystem::GetInstance()->GetGrid(m_gridPos);
      if (cell && cell->m_shadowCount > 0) {
        r = r * 160 / 255;
        g = g * 160 / 255;
        b = b * 160 / 255;
      }
    }
  }
  if (r != m_tint.r || g != m_tint.g || b != m_tint.b) {
    m_tint.r = static_cast<uint8_t>(r);
    m_tint.g = static_cast<uint8_t>(g);
    m_tint.b = static_cast<uint8_t>(b);
    if (m_actor) actor_set_ambient(m_actor, m_tint.r, m_tint.g, m_tint.b);
    for (int32_t i = 0; i < static_cast<int32_t>(m_actorList.size()); ++i)
      if (m_actorList[i].actor) actor_set_ambient(m_actorList[i].actor, m_tint.r, m_tint.g, m_tint.b);
    for (int32_t i = 0; i < static_cast<int32_t>(m_extraActors.size()); ++i)
      actor_set_ambient(m_extraActors[i], m_tint.r, m_tint.g, m_tint.b);
  }
  // Ends the fade that UpdateVisibility began with `keep`: once the fog tint is fully black, the
  // main actor is hidden.
  if (m_fogTint.r == 0 && m_fogTint.g == 0 && m_fogTint.b == 0 && m_actor && m_actor->shown) m_actor->shown = 0;
}

GridPos cMapObjectInstance::FindApproachCell(GridPos from, int16_t footprint, int32_t maxRing, int32_t,
                                             const cArmyInstance* ignored) {
  const int32_t r = GetRadius();
  GridPos best;
  uint32_t bestCost = static_cast<uint32_t>(maxRing) * static_cast<uint32_t>(maxRing) * 4u + 250000u;
  const cMapSystem* map = cMapSystem::GetInstance();
  const int32_t ox = m_gridPos.x, oy = m_gridPos.y;
  auto consider = [&](int32_t cx, int32_t cy) {
    const int32_t dx = cx - ox, dy = cy - oy;
    if (r * r < dx * dx + dy * dy) return;
    const int32_t fx = from.x - cx, fy = from.y - cy;
    const int32_t bx = from.x - ox, by = from.y - oy;
    const int32_t dot = dx * bx + dy * by;
    // Lower cost wins: four times the squared distance from the object, the squared distance from
    // `from`, and a penalty on the far side, where the dot product is negative. With the object at
    // (10, 10) and `from` at (20, 10), cell (12, 10) costs 16 + 64 = 80 and cell (8, 10) costs 16
    // + 144 + 20 = 180.
    const uint32_t cost = static_cast<uint32_t>(4 * (dx * dx + dy * dy) + fx * fx + fy * fy + (dot < 0 ? -dot : 0));
    // Ties are refused, so the cell met first stays. Testing the cost here also spares the map's
    // circle test for cells that could not win.
    if (cost >= bestCost) return;
    // Must come before the casts to int16_t, which would turn a cell out of range into a different
    // one.
    if (cx < INT16_MIN || cx > INT16_MAX || cy < INT16_MIN || cy > INT16_MAX) return;
    if (!map || !map->IsCircleFree(static_cast<int16_t>(cx), static_cast<int16_t>(cy), footprint, ignored)) return;
    bestCost = cost;
    best = GridPos(static_cast<int16_t>(cx), static_cast<int16_t>(cy));
  };
  for (int32_t i = r * 11 / 16; i <= maxRing; ++i) ConsiderApproachRing(ox, oy, i, consider);
  return best;
}

bool cMapObjectInstance::IsOnScreen() {
  if (!m_actor || !m_actor->shown) return false;
  return actor_touches_main_view(m_actor);
}

void cMapObjectInstance::OnAttached() {}

int16_t cMapObjectInstance::GetRadius() const { return m_display ? static_cast<int16_t>(m_display->GetRadius()) : 0; }

// Grows with the object's scale, unlike GetRadius, which takes the display's radius as it is.
float cMapObjectInstance::GetBodyRadius() const { return m_display ? m_display->GetBodyRadius() * m_scale : 0.0f; }

float cMapObjectInstance::GetDrawnScale() const { return m_display ? m_scale * m_display->m_drawScale : m_scale; }

void cMapObjectInstance::SetScale(float scale) {
  if (scale == m_scale) return;
  m_scale = scale;
  if (!m_actor) return;
  // The actor's rotation carries the scale, so it is rebuilt from the angles it has now.
  m_actor->scale = GetDrawnScale();
  m_actor->set_heading_pitch_roll(m_actor->get_heading(), m_actor->get_pitch(), m_actor->get_roll());
}
