// The placement ghost and the placement test.
#include <cmath>

#include "Engine/ar3d/Actor.h"
#include "Engine/ar3d/ActorDef.h"
#include "Engine/ar3d/Scene.h"
#include "Engine/ar3d/SceneObject.h"
#include "Framework/Core/RootWindow.h"
#include "Game/GameData/cActiveObjectManager.h"
#include "Game/GameData/cBuilding.h"
#include "Game/GameData/cMapObjectDisplayManager.h"
#include "Game/Input/cInputHandler.h"
#include "Game/Map/cMapSector.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Map/cUtility.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cBuildingDisplay.h"
#include "Game/Objects/cFeatureDisplay.h"
#include "Game/Objects/cMapObjectActiveInstance.h"
#include "Game/Objects/cMapObjectDisplay.h"
#include "Game/Scenario/cGameTimer.h"
#include "Game/Scenario/GameMode.h"
#include "Platform/win32/Win32Input.h"

cBuildingPlacement::cBuildingPlacement() = default;
cBuildingPlacement::~cBuildingPlacement() = default;

namespace {

constexpr uint8_t kGhostAlpha = 150;

bool KeyHeld(int key) { return (GetAsyncKeyState(key) & 0x8000) != 0; }

cMapObjectDisplay* DisplayOf(const cBuildingPlacement& p) {
  if (!cMapObjectDisplayManager::HasInstance()) return nullptr;
  cMapObjectDisplayManager* displays = cMapObjectDisplayManager::GetInstance();
  if (p.m_class == PLACEMENT_FLAG) return reinterpret_cast<cMapObjectDisplay*>(displays->GetFlagDisplay());
  return displays->GetDisplay(p.m_displayId);
}

// The ghost's actors are drawn with the scene of the sector under them.
void JoinSector(Actor* actor, int16_t sectorIndex) {
  if (!actor || !cMapSystem::HasInstance()) return;
  const cMapSector* sector = cMapSystem::GetInstance()->GetSector(sectorIndex);
  Scene* scene = sector && sector->m_sceneObject ? sector->m_sceneObject->scene : nullptr;
  if (scene) scene->add_actor(actor);
}
void LeaveScene(Actor* actor) {
  if (actor && actor->scene) actor->scene->remove_actor(actor);
}

// Pitch and roll of the ground under the ghost when it follows the ground, else level.
void GroundTilt(const cBuildingPlacement& p, float heading, float* pitch, float* roll) {
  *pitch = *roll = 0.0f;
  if (p.m_ghostTilts && cMapSystem::HasInstance())
    cMapSystem::GetInstance()->GetGroundTilt(p.m_position[0], p.m_position[1], heading, pitch, roll);
}

// The ghost and its parts at the placement position, each part at its own offset.
void PlaceActors(cBuildingPlacement& p, cMapObjectDisplay* display) {
  float pitch, roll;
  GroundTilt(p, p.m_heading, &pitch, &roll);
  p.m_ghost->set_heading_pitch_roll(p.m_heading, pitch, roll);
  p.m_ghost->set_position(p.m_position[0], p.m_position[1], p.m_position[2]);
  for (size_t i = 0; i < p.m_parts.size(); ++i) {
    float offset[3] = {0.0f, 0.0f, 0.0f};
    if (display && i < display->m_actors.size()) {
      offset[0] = static_cast<float>(display->m_actors[i].xOffset);
      offset[1] = static_cast<float>(display->m_actors[i].yOffset);
      offset[2] = static_cast<float>(display->m_actors[i].zOffset);
    }
    p.m_parts[i]->set_position(p.m_position[0] + offset[0], p.m_position[1] + offset[1], p.m_position[2] + offset[2]);
  }
}

}  // namespace

void cInputHandler::UpdatePlacement() {
  const bool overWindow = InputState::IsPointerOverWidget(m_mouseX, m_mouseY);
  if (m_overHud || !m_placement.m_active || m_placement.m_displayId == -1) {
    RemoveGhost();
    return;
  }
  int16_t cx = -1, cy = -1;
  ScreenToGrid(m_mouseX, m_mouseY, &cx, &cy);
  const cMapSystem* map = cMapSystem::HasInstance() ? cMapSystem::GetInstance() : nullptr;
  if (map && map->GetGrid(cx, cy)) {
    if (!m_placement.m_ghost && !overWindow) {
      CreateGhost(cx, cy, m_placement.m_displayId);
      return;
    }
    if (m_buttonState == kButtonLeft && !KeyHeld(VK_CONTROL)) {
      RotateGhost();
      return;
    }
    if (overWindow) {
      RemoveGhost();
      return;
    }
    MoveGhost(cx, cy);
    return;
  }
  RemoveGhost();
}

void cInputHandler::RemoveGhost() {
  cBuildingPlacement& p = m_placement;
  if (!p.m_ghost) return;
  for (cBuildingPlacement::AttachedEntry& e : p.m_attached) LeaveScene(e.actor.get());
  p.m_attached.clear();
  for (std::unique_ptr<Actor>& part : p.m_parts) LeaveScene(part.get());
  p.m_parts.clear();
  LeaveScene(p.m_ghost.get());
  p.m_ghost.reset();
  p.m_cellX = p.m_cellY = -1;
}

void cInputHandler::CreateGhost(int16_t cellX, int16_t cellY, int16_t) {
  RemoveGhost();
  cBuildingPlacement& p = m_placement;
  cMapObjectDisplay* display = DisplayOf(p);
  if (!display) return;
  ActorDef* def = display->GetActorDef(0);
  if (!def) return;
  std::unique_ptr<Actor> ghost(new (std::nothrow) Actor());
  if (!ghost) return;
  ScreenToTerrain(m_mouseX, m_mouseY, p.m_position);
  ghost->def = def;
  ghost->init();
  ghost->shown = 1;
  float scale = display->m_scale;
  if (p.m_class == PLACEMENT_ARMY || p.m_class == PLACEMENT_FEATURE) scale *= m_placementScale;
  ghost->scale = scale;
  p.m_ghostTilts = (p.m_class == PLACEMENT_ARMY || p.m_class == PLACEMENT_FEATURE) && display->m_tilt ? 1 : 0;
  p.m_ghost = std::move(ghost);
  // One part actor per model part of the display.
  for (DisplayActor& part : display->m_actors) {
    if (!part.actorDef) break;  // the parts stand in the order of the display's
    std::unique_ptr<Actor> actor(new (std::nothrow) Actor());
    if (!actor) break;
    actor->def = part.actorDef.get();
    actor->init();
    actor->shown = 1;
    actor->scale = p.m_class == PLACEMENT_FEATURE ? scale * m_placementScale : scale;
    actor->set_heading(p.m_heading);
    actor->anim = part.animDef.get();
    p.m_parts.push_back(std::move(actor));
  }
  if (p.m_class == PLACEMENT_ARMY || p.m_class == PLACEMENT_BUILDING) p.m_ghost->anim = display->GetAnimDef(0);
  ColourGhost(cellX, cellY);
  const int16_t sector = cMapSystem::GetInstance()->GetSectorIndex(GridPos(cellX, cellY));
  if (cMapSystem::GetInstance()->GetSector(sector)) {
    JoinSector(p.m_ghost.get(), sector);
    // The ghost and each part loop their first animation from the game time.
    const uint32_t now = cGameTimer::HasInstance() && cGameTimer::GetInstance()->m_total > 0
                             ? static_cast<uint32_t>(cGameTimer::GetInstance()->m_total)
                             : 0u;
    if (p.m_ghost->anim) p.m_ghost->play_action(p.m_ghost->anim, display->GetAnimationName(0), now, 1, 0, 0.0f, 1.0f);
    for (size_t i = 0; i < p.m_parts.size(); ++i) {
      Actor* part = p.m_parts[i].get();
      JoinSector(part, sector);
      const char* name = display->m_actors[i].animationName[0].GetText();
      if (part->anim && name && name[0]) part->play_action(part->anim, name, now, 1, 0, 0.0f, 1.0f);
    }
  }
  PlaceActors(p, display);
  p.m_cellX = cellX;
  p.m_cellY = cellY;
}

void cInputHandler::MoveGhost(int16_t cellX, int16_t cellY) {
  cBuildingPlacement& p = m_placement;
  if (!p.m_ghost) return;
  const cMapSystem* map = cMapSystem::GetInstance();
  if (cellX != p.m_cellX || cellY != p.m_cellY) {
    const int16_t from = map->GetSectorIndex(GridPos(p.m_cellX, p.m_cellY));
    const int16_t to = map->GetSectorIndex(GridPos(cellX, cellY));
    if (from != to) {
      LeaveScene(p.m_ghost.get());
      JoinSector(p.m_ghost.get(), to);
      for (std::unique_ptr<Actor>& part : p.m_parts) {
        LeaveScene(part.get());
        JoinSector(part.get(), to);
      }
      for (cBuildingPlacement::AttachedEntry& e : p.m_attached) {
        LeaveScene(e.actor.get());
        JoinSector(e.actor.get(), to);
      }
    }
    p.m_cellX = cellX;
    p.m_cellY = cellY;
    ColourGhost(cellX, cellY);
  }
  ScreenToTerrain(m_mouseX, m_mouseY, p.m_position);
  PlaceActors(p, DisplayOf(p));
}

void cInputHandler::RotateGhost() {
  cBuildingPlacement& p = m_placement;
  if (!p.m_ghost) return;
  D3DVECTOR g;
  p.m_ghost->get_position(&g);
  float t[3] = {g.x, g.y, 0.0f};
  ScreenToTerrain(m_mouseX, m_mouseY, t);
  const float vx = t[0] - g.x, vy = t[1] - g.y;
  const float lengthSq = vx * vx + vy * vy;
  if (lengthSq <= 2500.0f) return;
  const float k = -vy / std::sqrt(lengthSq);  // against (0, -1, 0)
  if (!(k > -1.0f && k < 1.0f)) return;
  float a = std::acos(k);
  if (t[0] < g.x) a = 2.0f * static_cast<float>(M_PI) - a;
  if (KeyHeld(VK_SHIFT)) {
    const float degrees = std::trunc((a * 180.0f / static_cast<float>(M_PI) - 22.5f) / 45.0f) * 45.0f;
    a = degrees * static_cast<float>(M_PI) / 180.0f;
  }
  float pitch, roll;
  GroundTilt(p, a, &pitch, &roll);
  p.m_ghost->set_heading_pitch_roll(a, pitch, roll);
  p.m_heading = a;
  for (std::unique_ptr<Actor>& part : p.m_parts)
    if (part) part->set_heading(a);
  ColourGhost(p.m_cellX, p.m_cellY);
}

void cInputHandler::ColourGhost(int16_t cellX, int16_t cellY) {
  const bool ok = CanPlaceAt(cellX, cellY);
  const uint32_t rgb = ok ? 0x00FF00u : 0xFF0000u;
  m_ghostColour = (static_cast<uint32_t>(kGhostAlpha) << 24) | rgb;
  auto tint = [&](Actor* a) {
    if (!a) return;
    a->set_transparent(1);
    a->set_alpha(kGhostAlpha, -1);
    a->set_tint_rgb(rgb);
  };
  tint(m_placement.m_ghost.get());
  for (std::unique_ptr<Actor>& part : m_placement.m_parts) tint(part.get());
}

bool cInputHandler::CanPlaceAt(int16_t cellX, int16_t cellY) {
  return CanPlace(m_placement, cellX, cellY, cGameMode::Get().IsRunningEditor(), m_placementScale);
}

bool cInputHandler::CanPlace(const cBuildingPlacement& p, int16_t cellX, int16_t cellY, bool editor,
                             float placementScale) {
  if (!cMapSystem::HasInstance()) return false;
  const cMapSystem* map = cMapSystem::GetInstance();
  const cMapGrid* cell = map->GetGrid(cellX, cellY);
  if (editor) {
    if (p.m_class == PLACEMENT_FEATURE || p.m_class == PLACEMENT_FLAG) return true;
    if (p.m_class == PLACEMENT_ARMY) return cell && cell->IsFree();
  }
  if (!cell) return false;
  const int32_t kind = p.m_buildingKind;
  if (p.m_class == PLACEMENT_BUILDING && (kind == 3 || kind == 4)) {
    const cMapObjectActiveInstance* reference =
        IsValidInstanceId(p.m_reference) ? cActiveObjectInstanceManager::GetInstance()->GetObject(p.m_reference)
                                         : nullptr;
    if (!reference || !reference->m_alive) return false;
    const GridPos here(cellX, cellY);
    if (GetGridDistanceSquared(&reference->m_gridPos, &here) > 900) return false;
  }
  cMapObjectDisplay* display = DisplayOf(p);
  if (p.m_class == PLACEMENT_BUILDING) {
    const cMapObject* type = cActiveObjectManager::HasInstance() && p.m_typeIndex >= 0
                                 ? cActiveObjectManager::GetInstance()->GetTypeAt(p.m_typeIndex)
                                 : nullptr;
    if (const cBuilding* building = dynamic_cast<const cBuilding*>(type)) {
      const float scale = building->m_display ? building->m_display->m_scale : 1.0f;
      return building->canPlaceBuilding(cellX, cellY, scale, p.m_heading, false);
    }
    if (!display) return false;
    const cBuildingDisplay* footprint = dynamic_cast<const cBuildingDisplay*>(display);
    float radius;
    if (editor) {
      radius = kind <= 2 ? 12.0f : kind == 5 ? 8.0f : 6.0f;  // kind 6 takes the portal's and site's
    } else {
      const int32_t w = footprint ? footprint->m_footprint.m_width : 0;
      const int32_t h = footprint ? footprint->m_footprint.m_height : 0;
      radius = std::trunc(std::sqrt(static_cast<float>(w * w + h * h)));
    }
    const int16_t r = static_cast<int16_t>(std::ceil(radius * display->m_scale));
    GridPos low, high;
    cUtility::GetInstance()->GetGridBounds(cellX, cellY, r, &low, &high);
    const cMapBlocker mask =
        footprint ? cMapBlocker(footprint->m_footprint, p.m_heading, display->m_scale) : cMapBlocker();
    // The height range starts from the first cell of the square.
    bool first = true;
    int16_t lowest = 0, highest = 0;
    for (int32_t x = low.x; x <= high.x; ++x)
      for (int32_t y = low.y; y <= high.y; ++y) {
        const cMapGrid* c = map->GetGrid(static_cast<int16_t>(x), static_cast<int16_t>(y));
        if (!c) return false;
        if (editor) {
          if (c->m_building || c->IsUnderWater()) return false;
        } else if (mask.IsBlocked(GridPos(static_cast<int16_t>(x - cellX), static_cast<int16_t>(y - cellY)))) {
          if (!c->IsFree() || c->IsUnderWater()) return false;
        }
        if (first) {
          lowest = highest = c->m_height;
          first = false;
        }
        lowest = std::min(lowest, c->m_height);
        highest = std::max(highest, c->m_height);
      }
    return highest - lowest < 400;
  }
  if (p.m_class == PLACEMENT_FEATURE) {
    const cFeatureDisplay* feature = dynamic_cast<const cFeatureDisplay*>(display);
    if (!feature || !feature->m_useBlocking) return cell->IsFree();
    const int32_t side = std::max(feature->m_footprint.m_width, feature->m_footprint.m_height);
    const cMapBlocker mask(feature->m_footprint, p.m_heading, placementScale);
    GridPos low, high;
    cUtility::GetInstance()->GetGridBounds(cellX, cellY, static_cast<int16_t>(side / 2), &low, &high);
    for (int32_t x = low.x; x <= high.x; ++x)
      for (int32_t y = low.y; y <= high.y; ++y) {
        if (!mask.IsBlocked(GridPos(static_cast<int16_t>(x - cellX), static_cast<int16_t>(y - cellY)))) continue;
        const cMapGrid* c = map->GetGrid(static_cast<int16_t>(x), static_cast<int16_t>(y));
        if (!c || !c->IsFree()) return false;
      }
    return true;
  }
  return false;
}
