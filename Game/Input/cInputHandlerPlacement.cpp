// The placement ghost and the placement test.
#include <cmath>

#include "Engine/ar3d/Actor.h"
#include "Engine/ar3d/ActorDef.h"
#include "Engine/ar3d/Scene.h"
#include "Engine/ar3d/SceneObject.h"
#include "Framework/Core/RootWindow.h"
#include "Game/GameData/cMapObjectDisplayManager.h"
#include "Game/Input/cInputHandler.h"
#include "Game/MapDrawing/cMapSector.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Displays/ActorMaterials.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cFlagInstanceManager.h"
#include "Game/Objects/cMapObjectActiveInstance.h"
#include "Game/Displays/cMapObjectDisplay.h"
#include "Game/Scenario/cGameTimer.h"
#include "Game/Scenario/GameMode.h"
#include "Platform/win32/Win32Input.h"

cBuildingPlacement::cBuildingPlacement() = default;
cBuildingPlacement::~cBuildingPlacement() = default;

// Copies what is being placed and its heading, but not the cell, position or ghost actors. The
// display lookup and the placement test both work from this copy, so they do not depend on a ghost
// existing.
PlacementSpec cBuildingPlacement::Spec() const {
  PlacementSpec spec;
  spec.m_class = m_class;
  spec.m_typeIndex = m_typeIndex;
  spec.m_displayId = m_displayId;
  spec.m_buildingKind = m_buildingKind;
  spec.m_reference = m_reference;
  spec.m_heading = m_heading;
  return spec;
}

namespace {

constexpr uint8_t kGhostAlpha = 150;

// The high bit of GetAsyncKeyState says the key is down at this moment; the remaining bits are
// masked off.
bool KeyHeld(int key) { return (GetAsyncKeyState(key) & 0x8000) != 0; }

// The ghost's actors are drawn with the scene of the sector under them.
void JoinSector(Actor* actor, int16_t sectorIndex) {
  if (!actor) return;
  const cMapSector* sector = cMapSector::At(cMapSystem::GetInstance(), sectorIndex);
  Scene* scene = sector && sector->m_sceneObject ? sector->m_sceneObject->scene : nullptr;
  if (scene) scene->add_actor(actor);
}
// An actor that never joined a scene, because its sector had none, is passed over here.
void LeaveScene(Actor* actor) {
  if (actor && actor->scene) actor->scene->remove_actor(actor);
}

// Pitch and roll of the ground under the ghost when it follows the ground, else level.
void GroundTilt(const cBuildingPlacement& p, float heading, float* pitch, float* roll) {
  *pitch = *roll = 0.0f;
  if (p.m_ghostTilts) cMapSystem::GetInstance()->GetGroundTilt(p.m_position[0], p.m_position[1], heading, pitch, roll);
}

// The ghost and its parts at the placement position, each part at its own offset.
void PlaceActors(cBuildingPlacement& p, cMapObjectDisplay* display) {
  // The ghost must exist when this is called. It gets heading, tilt and position, while the parts
  // only get a position; their heading is set in CreateGhost and RotateGhost.
  float pitch, roll;
  GroundTilt(p, p.m_heading, &pitch, &roll);
  p.m_ghost->set_heading_pitch_roll(p.m_heading, pitch, roll);
  p.m_ghost->set_position(p.m_position[0], p.m_position[1], p.m_position[2]);
  for (size_t i = 0; i < p.m_parts.size(); ++i) {
    float offset[3] = {0.0f, 0.0f, 0.0f};
    // Part i belongs to the display's actor entry i. With no display or no such entry the offset
    // stays zero and the part sits at the ghost's own position.
    if (display && i < display->m_actors.size()) {
      offset[0] = static_cast<float>(display->m_actors[i].xOffset);
      offset[1] = static_cast<float>(display->m_actors[i].yOffset);
      offset[2] = static_cast<float>(display->m_actors[i].zOffset);
    }
    p.m_parts[i]->set_position(p.m_position[0] + offset[0], p.m_position[1] + offset[1], p.m_position[2] + offset[2]);
  }
}

}  // namespace

// Decides what the ghost does from the current pointer state: it is created, turned, moved or
// removed. The order of the tests matters, since each branch returns.
void cInputHandler::UpdatePlacement() {
  const bool overWindow = InputState::IsPointerOverWidget(m_mouseX, m_mouseY);
  if (m_overHud || !m_placement.m_active || m_placement.m_displayId == -1) {
    RemoveGhost();
    return;
  }
  // ScreenToGrid may leave these untouched, so they start as a position that is no cell.
  int16_t cx = -1, cy = -1;
  ScreenToGrid(m_mouseX, m_mouseY, &cx, &cy);
  if (cMapSystem::GetInstance()->GetGrid(cx, cy)) {
    // Creation already places the ghost under the pointer, so moving and turning wait for the next
    // call.
    if (!m_placement.m_ghost && !overWindow) {
      CreateGhost(cx, cy, m_placement.m_displayId);
      return;
    }
    // This comes before the window test, so a ghost being turned survives the pointer passing over
    // a window. Holding Ctrl skips the turning and lets the ghost follow the pointer.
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

// Takes each actor out of its scene before destroying it, because the scene was given plain
// pointers and would be left holding dead ones. The flag manager's pointer is cleared before the
// reset for the same reason, and only if it refers to this ghost.
void cInputHandler::RemoveGhost() {
  cBuildingPlacement& p = m_placement;
  if (!p.m_ghost) return;
  for (cBuildingPlacement::AttachedEntry& e : p.m_attached) LeaveScene(e.actor.get());
  p.m_attached.clear();
  for (std::unique_ptr<Actor>& part : p.m_parts) LeaveScene(part.get());
  p.m_parts.clear();
  LeaveScene(p.m_ghost.get());
  // The flag table goes with the level, before the input handlers.
  if (cFlagInstanceManager::HasInstance() && cFlagInstanceManager::GetInstance()->GetPlacingObject() == p.m_ghost.get())
    cFlagInstanceManager::GetInstance()->SetPlacingObject(nullptr);
  p.m_ghost.reset();
  p.m_cellX = p.m_cellY = -1;
}

// Starts by removing the old ghost, so an early return for a missing display, definition or
// allocation leaves no ghost at all. The display comes from the placement's Spec; the last
// argument is not used.
void cInputHandler::CreateGhost(int16_t cellX, int16_t cellY, int16_t) {
  RemoveGhost();
  cBuildingPlacement& p = m_placement;
  cMapObjectDisplay* display = PlacementDisplay(p.Spec());
  if (!display) return;
  ActorDef* def = display->GetActorDef(0);
  if (!def) return;
  std::unique_ptr<Actor> ghost(new (std::nothrow) Actor());
  if (!ghost) return;
  // Sets the position that PlaceActors reads at the end.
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
    // Stopping here, rather than skipping the entry, keeps m_parts[i] matched with m_actors[i].
    // The texture, animation and offset loops all use one index for both.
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
  if (GhostWearsNoSide()) {
    SetSideTexture(p.m_ghost->plane, display->GetSideColourTexture(NEUTRAL_SIDE_COLOUR), display->m_sideColourSlot,
                   display->m_sideColourMaterial);
    for (size_t i = 0; i < p.m_parts.size(); ++i)
      SetSideTexture(p.m_parts[i]->plane,
                     display->GetActorSideColourTexture(static_cast<int16_t>(i), NEUTRAL_SIDE_COLOUR),
                     display->m_actors[i].sideColourSlot, display->m_actors[i].sideColourMaterial);
  }
  if (p.m_class == PLACEMENT_ARMY || p.m_class == PLACEMENT_BUILDING) p.m_ghost->anim = display->GetAnimDef(0);
  // Must come after the parts are built, as it tints them together with the ghost.
  ColourGhost(cellX, cellY);
  const int16_t sector = cMapSystem::GetInstance()->GetSectorIndex(GridPos(cellX, cellY));
  // Without a sector the ghost joins no scene and starts no animation, but it still exists and can
  // join one when MoveGhost reaches another sector.
  if (cMapSector::At(cMapSystem::GetInstance(), sector)) {
    JoinSector(p.m_ghost.get(), sector);
    // The ghost and each part loop their first animation from the game time.
    const int32_t total = cGameTimer::GameTime();
    // A negative time would wrap in the unsigned cast, -1 becoming 4294967295, so anything below
    // zero counts as 0.
    const uint32_t now = total > 0 ? static_cast<uint32_t>(total) : 0u;
    if (p.m_ghost->anim) p.m_ghost->play_action(p.m_ghost->anim, display->GetAnimationName(0), now, 1, 0, 0.0f, 1.0f);
    for (size_t i = 0; i < p.m_parts.size(); ++i) {
      Actor* part = p.m_parts[i].get();
      JoinSector(part, sector);
      const char* name = display->m_actors[i].animationName[0].GetText();
      if (part->anim && name && name[0]) part->play_action(part->anim, name, now, 1, 0, 0.0f, 1.0f);
    }
  }
  PlaceActors(p, display);
  // MoveGhost compares against this cell to notice when the pointer has entered another one.
  p.m_cellX = cellX;
  p.m_cellY = cellY;
  // The editor rings the zone the flag will cover.
  if (p.m_class == PLACEMENT_FLAG) cFlagInstanceManager::GetInstance()->SetPlacingObject(p.m_ghost.get());
}

// Keeps the ghost under the pointer. The scene change and the placement test run only when the
// cell changes, while the position is refreshed on each call, so the ghost also glides within a
// cell.
void cInputHandler::MoveGhost(int16_t cellX, int16_t cellY) {
  cBuildingPlacement& p = m_placement;
  if (!p.m_ghost) return;
  const cMapSystem* map = cMapSystem::GetInstance();
  if (cellX != p.m_cellX || cellY != p.m_cellY) {
    // The old sector has to be worked out before m_cellX and m_cellY are overwritten below.
    const int16_t from = map->GetSectorIndex(GridPos(p.m_cellX, p.m_cellY));
    const int16_t to = map->GetSectorIndex(GridPos(cellX, cellY));
    // Actors are drawn with their sector's scene, so on crossing a sector border the ghost, its
    // parts and its attached actors all change scenes.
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
  PlaceActors(p, PlacementDisplay(p.Spec()));
}

// Turns the ghost on the spot to face the terrain point under the pointer, measuring the angle
// from the direction of negative y.
void cInputHandler::RotateGhost() {
  cBuildingPlacement& p = m_placement;
  if (!p.m_ghost) return;
  D3DVECTOR g;
  p.m_ghost->get_position(&g);
  // Starts at the ghost's own position. If ScreenToTerrain writes nothing, the distance is then 0
  // and the next test returns without turning.
  float t[3] = {g.x, g.y, 0.0f};
  ScreenToTerrain(m_mouseX, m_mouseY, t);
  const float vx = t[0] - g.x, vy = t[1] - g.y;
  const float lengthSq = vx * vx + vy * vy;
  // Compares squares: the pointer must be more than 50 units away, since close to the ghost tiny
  // movements would swing the angle wildly. An offset of (30, 40) gives exactly 2500 and does not
  // turn it.
  if (lengthSq <= 2500.0f) return;
  const float k = -vy / std::sqrt(lengthSq);  // against (0, -1, 0)
  // Written as a negated range so that a NaN is refused as well.
  if (!(k > -1.0f && k < 1.0f)) return;
  float a = std::acos(k);
  // acos only covers 0 to 180 degrees, so points with smaller x are mirrored. An offset of (100,
  // 0) gives 90 degrees, and (-100, 0) gives 360 - 90 = 270.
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
  // The heading is part of the Spec that the placement test sees, so turning within the same cell
  // can change the answer.
  ColourGhost(p.m_cellX, p.m_cellY);
}

void cInputHandler::ColourGhost(int16_t cellX, int16_t cellY) {
  const bool ok = CanPlaceAt(cellX, cellY);
  const uint32_t rgb = ok ? 0x00FF00u : 0xFF0000u;
  // Alpha goes in the top byte above red, green and blue: 150 is 0x96, so the colour is 0x9600FF00
  // where placing is allowed and 0x96FF0000 where it is not.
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

// Fills in the live placement, editor mode and scale for CanPlace, which itself reads nothing but
// its arguments.
bool cInputHandler::CanPlaceAt(int16_t cellX, int16_t cellY) {
  return CanPlace(m_placement, cellX, cellY, cGameMode::Get().IsRunningEditor(), m_placementScale);
}

bool cInputHandler::CanPlace(const cBuildingPlacement& p, int16_t cellX, int16_t cellY, bool editor,
                             float placementScale) {
  return CanPlaceObject(p.Spec(), cellX, cellY, editor, placementScale);
}
