// An army on the map claims every cell of its round footprint, and its centre cell holds it in
// the cell's map sector. Placement, the cell-to-cell moves and removal keep those claims, so
// that no cell ever names an army that is not there.
#include "Game/Armies/cArmyInstance.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "Engine/ar3d/Actor.h"
#include "Engine/ar3d/BoneTree.h"
#include "Engine/ar3d/TransformFrame.h"
#include "Framework/Services/cController1D.h"
#include "Framework/Services/cController3D.h"
#include "Game/Displays/ActorMaterials.h"
#include "Game/Objects/cMapGridOccupants.h"
#include "Game/Displays/cMapObjectDisplay.h"
#include "Game/GameData/cArmy.h"
#include "Game/Map/cMapGrid.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Objects/ObjectsMessages.h"
#include "Game/Scenario/GameMode.h"
#include "Game/Scenario/cGameScenarioData.h"

namespace {
cMapGrid* CellAt(int32_t x, int32_t y) {
  cMapSystem* map = cArmyInstance::Map();
  if (x < 0 || y < 0 || x > INT16_MAX || y > INT16_MAX) return nullptr;
  return map->GetGrid(static_cast<int16_t>(x), static_cast<int16_t>(y));
}

// Every existing cell of the circle of radius r around (x, y), row by row.
template <class Each>
void ForFootprint(int32_t x, int32_t y, int32_t r, Each each) {
  for (int32_t j = y - r; j <= y + r; ++j)
    for (int32_t i = x - r; i <= x + r; ++i)
      if ((i - x) * (i - x) + (j - y) * (j - y) <= r * r)
        if (cMapGrid* cell = CellAt(i, j)) each(cell);
}

// The display names the right hand, the left hand and the head as attach points 1, 2 and 3.
int32_t BoneOfAttachPoint(int32_t point) {
  switch (point) {
    case 1: return BONE_ID_RIGHT_HAND;
    case 2: return BONE_ID_LEFT_HAND;
    case 3: return BONE_ID_HEAD;
    default: return -1;
  }
}

bool IsGameMode() { return cGameMode::Get().IsGame(); }
bool IsEditorMode() { return cGameMode::Get().IsEditor(); }
}  // namespace

bool cArmyInstance::CanOccupy(int16_t x, int16_t y, bool ignoreArmies) const {
  const cMapGrid* centre = CellAt(x, y);
  if (!centre) return false;
  const bool flyer = IsFlyer();
  if (!ignoreArmies && centre->m_army && centre->m_army != this) return false;
  bool ok = true;
  ForFootprint(x, y, GetRadius(), [&](const cMapGrid* cell) {
    if (!flyer && (cell->IsUnderWater() || cell->m_building)) ok = false;
    if (!ignoreArmies && cell->m_army && cell->m_army != this) ok = false;
    if (!flyer && (cell->m_blockerCount > 0 || cell->m_chest)) ok = false;
    if (cell->IsBlocked()) ok = false;
  });
  return ok;
}

bool cArmyInstance::IsOnCover() const {
  const cMapGrid* cell = IsOnMap() ? CellAt(m_gridPos.x, m_gridPos.y) : nullptr;
  return cell && (cell->m_flags & cMapGrid::FLAG_COVER);
}

void cArmyInstance::ClearFootprint() {
  if (!IsOnMap()) return;
  const int32_t r = GetRadius();
  // The whole square: a cell claimed at a larger radius is let go too.
  for (int32_t j = m_gridPos.y - r; j <= m_gridPos.y + r; ++j)
    for (int32_t i = m_gridPos.x - r; i <= m_gridPos.x + r; ++i)
      if (cMapGrid* cell = CellAt(i, j))
        if (cell->m_army == this) cell->m_army = nullptr;
}

int16_t cArmyInstance::RegisterAt(cMapGrid* cell) {
  // The cell links the army into its sector only when it holds no army; another army that
  // passes through keeps its claim on the cell.
  cArmyInstance* held = cell->m_army;
  cell->m_army = nullptr;
  const int16_t slot = cMapGridOccupants::SetArmy(*cell, this);
  if ((held && held != this) || slot < 0) cell->m_army = held;
  return slot;
}

void cArmyInstance::UnregisterFrom(cMapGrid* cell) {
  cArmyInstance* held = cell->m_army;
  cell->m_army = this;
  cMapGridOccupants::RemoveArmy(*cell);
  if (held && held != this) cell->m_army = held;
}

void cArmyInstance::Claim(int16_t x, int16_t y, bool keepOthers) {
  ForFootprint(x, y, GetRadius(), [&](cMapGrid* cell) {
    if (!keepOthers || !cell->m_army) cell->m_army = this;
  });
}

bool cArmyInstance::PlaceAtCell(GridPos at, int attach) {
  const GridPos before = m_gridPos;
  cMapGrid* target = CellAt(at.x, at.y);
  const bool loading = cGameMode::Get().IsLoadingGame();
  // A refused cell leaves the army off the map, not on a cell it holds no claim on.
  if (!target || (!(loading && target->m_army == this) && !target->IsFree())) return false;
  if (!before.IsNone()) {
    // Placed anew from where it stood: its sight and sector entry there go first.
    if (IsGameMode()) m_unitAI.OnUnitDestroyed();
    if (cMapGrid* old = CellAt(before.x, before.y)) UnregisterFrom(old);
    ClearFootprint();
  }
  cMapObjectActiveInstance::PlaceAt(at.x, at.y);
  if (attach) {
    const cArmy* type = ArmyType();
    m_position[0] = static_cast<float>(at.x * kCellSize);
    m_position[1] = static_cast<float>(at.y * kCellSize);
    m_position[2] = static_cast<float>(target->m_height) + (type ? type->m_stats.m_heightOffset : 0.0f);
    for (int i = 0; i < 3; ++i) m_segmentStart[i] = m_segmentEnd[i] = m_movePosition[i] = m_position[i];
    m_segmentTimeShift = 0;
    m_pauseStart = 0;
    if (m_actor) {
      m_actor->set_position(m_position[0], m_position[1], m_position[2]);
      if (m_display && m_display->m_tilt) {
        float pitch = 0.0f, roll = 0.0f;
        Map()->GetGroundTilt(m_position[0], m_position[1], m_actor->get_heading(), &pitch, &roll);
        m_actor->set_pitch(pitch);
        m_actor->set_roll(roll);
        m_actor->ground_tilt = 1;
      }
    }
    for (int32_t i = 0; i < static_cast<int32_t>(m_extraActors.size()); ++i)
      if (Actor* extra = m_extraActors[i]) extra->set_position(m_position[0], m_position[1], m_position[2]);
  }
  m_gridPos = at;
  if (attach) BuildPartActors();
  // While a saved game loads, a moving army leaves cells another army holds to it.
  Claim(at.x, at.y, loading && m_action.action == ACTION_MOVE);
  m_sectorIndex = RegisterAt(target);
  if (IsGameMode()) {
    m_unitAI.OnUnitCreated();
    const ScriptValue args[1] = {ScriptValue(m_id)};
    CallEventScripts(cArmyEventScripts::ON_CREATE, args, 1);
  } else if (IsEditorMode()) {
    Map()->AddSectorObject(at, m_id);
  }
  StartDisplayParticles();
  return true;
}

bool cArmyInstance::MoveToCell(int16_t x, int16_t y, int mode) {
  cMapGrid* target = CellAt(x, y);
  if (!target) return false;
  if (mode == 0 && !CanOccupy(x, y, false)) return false;
  const GridPos from = m_gridPos;
  cMapGrid* old = IsOnMap() ? CellAt(from.x, from.y) : nullptr;
  if (old) {
    ClearFootprint();
    UnregisterFrom(old);
  }
  Claim(x, y, mode == 2);
  m_sectorIndex = RegisterAt(target);
  m_gridPos = GridPos(x, y);
  RevealHiddenEnemies();
  if (old && IsGameMode()) m_unitAI.OnUnitMove(from, m_gridPos);
  return true;
}

void cArmyInstance::ForceToCell(int16_t x, int16_t y) {
  cMapGrid* target = CellAt(x, y);
  if (!target) return;
  const GridPos from = m_gridPos;
  cMapGrid* old = IsOnMap() ? CellAt(from.x, from.y) : nullptr;
  if (old) {
    ClearFootprint();
    UnregisterFrom(old);
  }
  Claim(x, y, false);
  m_sectorIndex = RegisterAt(target);
  // The cell field stays: the next MoveToCell there finds the claim in place.
  m_gridPos = from;
  if (old && IsGameMode()) {
    m_unitAI.OnUnitMove(from, GridPos(x, y));
    m_gridPos = from;
  }
}

void cArmyInstance::RemoveFromMap() {
  if (cMapGrid* cell = IsOnMap() ? CellAt(m_gridPos.x, m_gridPos.y) : nullptr) {
    const bool dying = m_animAction == ACTION_DYING;
    if (IsGameMode() && !dying)
      m_unitAI.OnUnitDestroyed();
    else
      Map()->RemoveSectorObject(m_gridPos, m_id);
    ClearFootprint();
    UnregisterFrom(cell);
  }
  m_gridPos = GridPos();
  if (m_actor) DestroyPartActors();
  HoverOff();
  Deselect();
  cMapObjectInstance::RemoveFromMap();
}

void cArmyInstance::BuildPartActors() {
  DestroyPartActors();
  if (!m_actor || !m_display) return;
  const uint32_t now = static_cast<uint32_t>(Now() > 0 ? Now() : 0);
  for (size_t i = 0; i < m_display->m_attachments.size(); ++i) {
    const DisplayAttachment& entry = m_display->m_attachments[i];
    // Plain models stay with the display; only the animated kinds stand as actors.
    if (entry.type != 0 && entry.type != 1) continue;
    TransformFrame* bone = BoneFrame(m_actor, BoneOfAttachPoint(entry.bone), nullptr);
    if (!bone || !entry.actorDef) continue;
    std::unique_ptr<Actor> actor(new (std::nothrow) Actor());
    if (!actor) continue;
    actor->def = entry.actorDef.get();
    actor->anim = entry.animDef.get();
    actor->owner = this;
    actor->init();
    if (!actor->frame) continue;
    // The bone carries the army's place, heading and scale; the part sits where the bone is.
    actor->frame->set_parent(bone);
    if (entry.animDef && !entry.idleAnim.IsEmpty())
      actor->play_action(entry.animDef.get(), entry.idleAnim.GetText(), now, 1, 0, 0.0f, 1.0f);
    const uint8_t visible = entry.defaultShow ? 1 : 0;
    actor->shown = m_actor->shown && visible ? 1 : 0;
    // A hidden attachment stays out of the actor list, so that showing the army never shows it.
    if (visible) m_actorList.push_back(ActorListEntry{this, actor.get()});
    PartActor part;
    part.entry = &entry;
    part.actor = std::move(actor);
    part.army = this;
    part.visible = visible;
    m_parts.push_back(std::move(part));
  }
  DressPartActors(m_side);
}

void cArmyInstance::DressPartActors(int16_t side) {
  if (!m_display) return;
  for (PartActor& part : m_parts) {
    const int16_t index = static_cast<int16_t>(part.entry - m_display->m_attachments.data());
    SetSideTexture(part.actor->plane, m_display->GetAttachmentSideColourTexture(index, side),
                   part.entry->sideColourSlot, part.entry->sideColourMaterial);
  }
}

void cArmyInstance::DestroyPartActors() {
  for (PartActor& part : m_parts) {
    for (int32_t i = static_cast<int32_t>(m_actorList.size()) - 1; i >= 0; --i)
      if (m_actorList[i].actor == part.actor.get()) m_actorList.erase(i);
    // A run-off still under way would move an actor that is gone.
    m_extraAnimations.erase(
        std::remove_if(m_extraAnimations.begin(), m_extraAnimations.end(),
                       [&](const std::unique_ptr<ExtraAnimation>& a) { return !a || a->m_actor == part.actor.get(); }),
        m_extraAnimations.end());
  }
  // Each actor leaves its sector's scene and its bone as it goes.
  m_parts.clear();
}

void cArmyInstance::RunOffParts() {
  if (!m_actor) return;
  // How far a part runs, in world units, over how long (ms); it fades over the last part of it.
  constexpr float kRunDistance = 480.0f, kRunTime = 2000.0f, kFadeFrom = 1500.0f;
  const cArmy* type = ArmyType();
  D3DVECTOR at;
  m_actor->get_position(&at);
  const float heading = m_actor->get_heading();
  const float now = static_cast<float>(Now());
  const ControllerVector start = {at.x, at.y, at.z + (type ? type->m_zOffset : 0.0f)};
  ControllerVector end = {start.x + kRunDistance * std::cos(heading), start.y + kRunDistance * std::sin(heading),
                          start.z};
  end.z = Map()->GetGroundHeight(end.x, end.y);
  for (PartActor& part : m_parts) {
    Actor* actor = part.actor.get();
    std::unique_ptr<ExtraAnimation> run(new (std::nothrow) ExtraAnimation());
    if (!run) continue;
    run->m_positionCurve.reset(new (std::nothrow) cLinearController3D(now, now + kRunTime, start, end));
    run->m_alphaCurve.reset(new (std::nothrow) cLinearController1D(now + kFadeFrom, now + kRunTime, 255.0f, 0.0f));
    if (!run->m_positionCurve || !run->m_alphaCurve) continue;
    // Off the bone it stands in the world on its own.
    actor->frame->set_parent(nullptr);
    actor->set_position(start.x, start.y, start.z);
    actor->set_heading(heading);
    run->m_actor = actor;
    run->m_animation = ACTION_MOVE;
    run->m_loop = 1;
    run->PlayDisplayAnimation(m_display);
    m_extraAnimations.push_back(std::move(run));
  }
}

void cArmyInstance::RevealHiddenEnemies() {
  if (!IsOnMap()) return;
  const cGameScenarioData* scenario = cGameScenarioData::GetInstance();
  ForFootprint(m_gridPos.x, m_gridPos.y, GetRadius() + 1, [&](cMapGrid* cell) {
    cArmyInstance* enemy = cell->m_army;
    if (!enemy || enemy == this || !enemy->m_status.m_invisible) return;
    if (scenario->AreAllied(enemy->m_side, m_side)) return;
    // An invisible army closing in on this one to attack it stays hidden.
    if (const cOrder* attack = enemy->m_orders.GetOrderOfType(ORDER_ATTACK))
      if (attack->GetTargetId() == m_id) return;
    // The host unmasks it, on every machine through the concealment's handler.
    ObjectsMessages::DecideConcealEnd(enemy->m_id);
  });
}
