/*
 * Turns mouse drags into an army selection, keeps a marker on each selected or hovered object, and
 * shows the route of a lone selection as flags. Update runs the steps in a fixed order: the drag
 * may change the selection, the markers then follow it, a single remaining marker lets move points
 * be derived from orders or rally points, and surplus points are trimmed last. The selection
 * itself is read from cListManager and cMapSystem, while m_markerFlags on the objects tell which
 * of them already have a marker. Markers and move points own their name bars and flags through raw
 * pointers, so entries must leave the lists through the delete helpers here.
 */
#include "Game/Input/cSelectionManager.h"

#include <cmath>
#include <cstdlib>

#include "Engine/ar3d/Actor.h"
#include "Engine/ar3d/ActorDef.h"
#include "Engine/ar3d/AnimDef.h"
#include "Engine/ar3d/Model.h"
#include "Engine/ar3d/SceneObject.h"
#include "Engine/ilib/Util.h"
#include "Game/Hud/cHealthBar.h"
#include "Game/Hud/cNameBar.h"
#include "Engine/ar3d/TransformFrame.h"
#include "Engine/ar3d/View.h"
#include "Framework/Core/RootWindow.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/GameData/cArmy.h"
#include "Game/GameData/cMapObjectActive.h"
#include "Game/Input/MovePointFlag.h"
#include "Game/Input/cInputHandler.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Objects/cListManager.h"
#include "Game/Rules/ParticleSystemManager.h"
#include "Game/Scenario/GameMode.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Scenario/cGameTimer.h"
#include "Platform/win32/Win32Path.h"

namespace {

constexpr char kFlagFolder[] = "Assets\\Ardune\\Flag\\";

// Markers keep ids, not pointers, so the object is looked up again at each use. Callers take null
// to mean that the object is gone or that there is no instance manager.
cMapObjectActiveInstance* SelectableById(InstanceId id) {
  return cActiveObjectInstanceManager::HasInstance() ? cActiveObjectInstanceManager::GetInstance()->GetObject(id)
                                                     : nullptr;
}

// One negative coordinate is enough to count as off the map. Such objects are neither chosen by
// the box nor given a marker.
bool OnMap(const cMapObjectActiveInstance* o) { return o->m_gridPos.x >= 0 && o->m_gridPos.y >= 0; }

// Hidden by the fog of war or by concealment (the frame's culling flag says nothing of that).
bool ActorHidden(const cMapObjectActiveInstance* o) { return o->m_actor && !o->m_actor->shown; }

bool ShiftKeyHeld() { return g_KeyState[KEY_LSHIFT] || g_KeyState[KEY_RSHIFT]; }

// The eye of the main view's camera, brought up to the camera block as the screen's rays are, so
// that a camera moved this frame projects the armies where the box's points were taken.
bool CameraEye(float eye[3]) {
  // On failure eye is left unwritten, so the caller must stop.
  if (!main_view.camera_frame) return false;
  const D3DMATRIX* world = main_view.get_camera_matrix();
  eye[0] = world->_41;
  eye[1] = world->_42;
  eye[2] = world->_43;
  return true;
}

float CameraHeading() {
  CameraParams camera;
  main_view.get_camera(&camera);
  return camera.heading;
}

// The object's selection ring size before the kind's scale.
int16_t MarkerSize(const cMapObjectActiveInstance* o) {
  const int16_t radius = o->m_type ? o->m_type->m_selectionRadius : 0;
  // Without a radius in the type data the model's bounding radius stands in, halved for armies: a
  // bound of 80 gives an army 40 and another object 80. With neither, the size is 0 and RingKind
  // picks its smallest ring.
  if (radius <= 0 && o->m_actor && o->m_actor->def && o->m_actor->def->model) {
    const float bound = o->m_actor->def->model->radius;
    return Util::truncate16(bound * (o->m_activeKind == KIND_ARMY ? 0.5f : 1.0f));
  }
  return Util::truncate16(radius * o->m_scale);
}

// Adds up size class (0 to 2), hover (3) and allegiance (6 for another side, 12 for side 8). A
// hovered object of side 8 with size 150 gets 1 + 12 + 3 = 16; the highest result is 17. Outside a
// running game allegiance adds nothing.
int16_t RingKind(const cMapObjectActiveInstance* o, int16_t size, bool hover) {
  int16_t kind = size < 100 ? 0 : (size < 300 ? 1 : 2);
  const cGameMode& mode = cGameMode::Get();
  if (mode.IsRunningGame() && o->m_side != mode.GetLocalSide()) kind += o->m_side == 8 ? 12 : 6;
  return static_cast<int16_t>(hover ? kind + 3 : kind);
}

}  // namespace

cSelectionManager::cSelectionManager() = default;

cSelectionManager::~cSelectionManager() {
  for (int i = 0; i < m_movePoints.size(); ++i) DeletePointFlags(m_movePoints[i]);
  m_movePoints.clear();
  // The name bars go first: each tells the markers as it goes.
  for (int i = 0; i < m_markers.size(); ++i) DropNameBar(m_markers[i]);
  // Objects that outlive the manager get markers from the next one.
  for (int i = 0; i < m_markers.size(); ++i) {
    if (cMapObjectActiveInstance* o = SelectableById(m_markers[i]->object))
      o->m_markerFlags[m_markers[i]->hover ? 1 : 0] = 0;
    delete m_markers[i];
  }
  m_markers.clear();
  // The flag actors point at this model as their def, so it may go only after DeletePointFlags has
  // run for every point above.
  delete m_flagModel;
  delete m_flagAnimations;
  DestroyDrawing(m_drawing);
}

// ---- The drag box -----------------------------------------------------------------------------

bool cSelectionManager::IsDragSelecting() {
  if (!PeekInstance()) return false;
  const cSelectionManager& s = *PeekInstance();
  // Both extents must exceed 4, so 5 by 5 is a box while 200 by 4 is not. A click with a slight
  // shake therefore leaves the selection alone.
  return s.m_dragStartX != -1 && s.m_dragStartY != -1 && s.m_dragEndX != -1 && s.m_dragEndY != -1 &&
         std::abs(s.m_dragStartX - s.m_dragEndX) > 4 && std::abs(s.m_dragStartY - s.m_dragEndY) > 4;
}

void cSelectionManager::SetDragStart(int16_t x, int16_t y) {
  cSelectionManager* s = GetInstance();
  // Start and end begin at the same point, so the box has no size until SetDragEnd moves the end.
  // Passing -1 unsets all four values at once.
  s->m_dragStartX = s->m_dragEndX = x;
  s->m_dragStartY = s->m_dragEndY = y;
  s->m_boxChanged = 1;
}

void cSelectionManager::SetDragEnd(int16_t x, int16_t y) {
  cSelectionManager* s = GetInstance();
  // Only a real move asks for new corners; UpdateDrag still chooses the armies again when the box
  // stands still.
  if (x != s->m_dragEndX || y != s->m_dragEndY) s->m_boxChanged = 1;
  s->m_dragEndX = x;
  s->m_dragEndY = y;
}

bool cSelectionManager::FinishDrag(int16_t x, int16_t y) {
  cSelectionManager* s = GetInstance();
  if (s->m_dragStartX == -1 || s->m_dragStartY == -1) return false;
  // A release point with -1 in either coordinate is ignored, and the box keeps the end it had.
  if (x != -1 && y != -1) SetDragEnd(x, y);
  // Asked before and after UpdateDrag, because that call unsets the points when the camera is
  // rotating or panning; the drag then reports false.
  const bool dragging = IsDragSelecting();
  s->UpdateDrag();
  return dragging && IsDragSelecting();
}

void cSelectionManager::ComputeDragCorners(float heading) {
  const int16_t degrees = static_cast<int16_t>(heading / 0.017453292f);
  const int16_t x0 = m_dragStartX, y0 = m_dragStartY, x1 = m_dragEndX, y1 = m_dragEndY;
  if (std::abs(degrees % 90) <= 2) {
    const int16_t lx = std::min(x0, x1), hx = std::max(x0, x1), ly = std::min(y0, y1), hy = std::max(y0, y1);
    const int16_t corners[4][2] = {{lx, ly}, {hx, ly}, {lx, hy}, {hx, hy}};
    for (int i = 0; i < 4; ++i) m_corners[i][0] = corners[i][0], m_corners[i][1] = corners[i][1];
    m_boxTurned = 0;
    return;
  }
  // m_m2 is the slope along the heading and m_m1 the one at right angles to it; the two dragged
  // points each lie on one line of either slope. A heading of 0 takes the branch above and never
  // gets here, where m_m2 would be 0 and m_m1 would divide by it.
  m_m2 = std::tan(heading);
  m_m1 = -1.0f / m_m2;
  m_a1 = y0 - x0 * m_m1;
  m_a2 = y1 - x1 * m_m1;
  m_b1 = y0 - x0 * m_m2;
  m_b2 = y1 - x1 * m_m2;
  // px is where line a1 meets line b2, qx where a2 meets b1. At 45 degrees, dragging (0, 0) to
  // (100, 20) gives a1 = 0, a2 = 120, b1 = 0, b2 = -80, so px = 40 and qx = 60, and the other two
  // corners are about (40, -40) and (60, 60).
  const float px = (m_a1 - m_b2) / (m_m2 - m_m1), qx = (m_a2 - m_b1) / (m_m2 - m_m1);
  const int16_t corners[4][2] = {{x0, y0},
                                 {Util::truncate16(px), Util::truncate16(px * m_m1 + m_a1)},
                                 {Util::truncate16(qx), Util::truncate16(qx * m_m1 + m_a2)},
                                 {x1, y1}};
  for (int i = 0; i < 4; ++i) m_corners[i][0] = corners[i][0], m_corners[i][1] = corners[i][1];
  m_boxTurned = 1;
}

bool cSelectionManager::ProjectToGround(const float eye[3], const float point[3], int16_t* x, int16_t* y) {
  const float drop = eye[2] - point[2];
  // Written as a negated test so that a NaN height is refused too. x and y stay unwritten on
  // failure.
  if (!(drop > 0.0f)) return false;
  // Stretches the line from the eye until its height is 0. With the eye at (0, 0, 1000) and the
  // point at (300, 0, 100), t is 1000 / 900 and x becomes 333.
  const float t = eye[2] / drop;
  *x = Util::truncate16(eye[0] + (point[0] - eye[0]) * t);
  *y = Util::truncate16(eye[1] + (point[1] - eye[1]) * t);
  return true;
}

void cSelectionManager::SelectInDragBox() {
  // This runs again on each frame of a drag, so without Shift the selection is emptied first and
  // armies the box no longer covers drop out. Shift keeps what was selected before.
  if (!ShiftKeyHeld()) ClearSelection();
  if (const cMapObjectActiveInstance* selected = GetSelectedObject())
    if (selected->m_activeKind == KIND_BUILDING) ClearSelection();
  float eye[3];
  if (!CameraEye(eye)) return;
  const int16_t side = cGameMode::Get().GetLocalSide();
  const int32_t minX = std::min(m_dragStartX, m_dragEndX), maxX = std::max(m_dragStartX, m_dragEndX);
  const int32_t minY = std::min(m_dragStartY, m_dragEndY), maxY = std::max(m_dragStartY, m_dragEndY);
  int32_t weight = 0;
  // Two walks over the same side list let large armies use the weight first. 32 of them fill the
  // limit of 128; 31 leave room for four others.
  for (int pass = 0; pass < 2; ++pass) {
    const bool wantLarge = pass == 0;
    cListIterator it;
    it.Init(cListManager::LIST_SIDE, 1, side);
    for (cMapObjectActiveInstance* o = it.First(); o; o = it.Next()) {
      cArmyInstance* army = static_cast<cArmyInstance*>(o);
      const cArmy* type = army->ArmyType();
      const bool large = type && type->m_large != 0;
      // An army without type data counts as not large, so each army is considered in exactly one
      // of the passes.
      if (large != wantLarge || !OnMap(army) || !army->m_actor) continue;
      // A player draws the box around the figure he sees, not around its feet: the figure counts
      // by the middle of its body, and one whose feet the box's lower edge cuts off is still in.
      D3DVECTOR at;
      army->m_actor->get_position(&at);
      BoundingSphere body{};
      if (army->m_actor->get_bounding_sphere(&body)) at = body.center;
      // A cheap test before the projection, with a margin that grows with height because the
      // projection shifts high points further. For a box from x 100 to 200 and a body at height
      // 50, anything outside -950 to 1250 is skipped.
      const float m = at.z + 1000.0f;
      if (minX - m > at.x || maxX + m < at.x || minY - m > at.y || maxY + m < at.y) continue;
      const float point[3] = {at.x, at.y, at.z};
      int16_t px = 0, py = 0;
      // The box lies on the plane z = 0, so the body's middle is carried along the line of sight
      // to that plane before the two are compared.
      if (!ProjectToGround(eye, point, &px, &py)) continue;
      if (!m_boxTurned) {
        if (px < minX || px > maxX || py < minY || py > maxY) continue;
      } else {
        // Each side of the box is evaluated at px, and py must lie between both pairs of lines; a
        // point on a line is inside. In the 45 degree box from (0, 0) to (100, 20), the point (50,
        // 10) lies between -50 and 70 and between -30 and 50, so it is in. Either line of a pair
        // may be the upper one, depending on the direction of the drag, hence both orders.
        const float lineA1 = px * m_m1 + m_a1, lineA2 = px * m_m1 + m_a2;
        const float lineB1 = px * m_m2 + m_b1, lineB2 = px * m_m2 + m_b2;
        if (m_a1 > m_a2 ? (py > lineA1 || lineA2 > py) : (lineA1 > py || lineA2 < py)) continue;
        if (m_b1 > m_b2 ? (py > lineB1 || lineB2 > py) : (lineB1 > py || lineB2 < py)) continue;
      }
      // Tested before the weight is added, so an army that is dead or cannot be selected uses up
      // none of it.
      if (!army->m_alive || !army->m_selectable || weight >= kMaxSelectionWeight) continue;
      weight += large ? kLargeWeight : 1;
      army->Select();
    }
  }
}

void cSelectionManager::UpdateDrag() {
  if (!IsDragSelecting()) return;
  if (cInputHandler* handler = cInputHandler::GetCurrent())
    if (handler->m_rotating || handler->m_panning) {
      // The corners and lines are recomputed only when a dragged point moves, so a box kept while
      // the camera turns would be tested against the old heading.
      SetDragStart(-1, -1);
      return;
    }
  // The corners first, so that the armies are chosen by the box as it now stands.
  if (m_boxChanged) {
    ComputeDragCorners(CameraHeading());
    m_boxChanged = 0;
  }
  // Done on each frame even if the box did not change, since armies can walk into or out of it.
  SelectInDragBox();
}

// ---- The selection ----------------------------------------------------------------------------

bool cSelectionManager::AllowsChanges() { return cListManager::AllowsSelectionChanges(); }

// These two are also asked with no level's lists (by the unload before a first level, and by
// panels and handlers outside a level): there is no selection then.
void cSelectionManager::ClearSelection() {
  if (!AllowsChanges()) return;
  // Comes after the lock test, so a locked selection keeps its move points as well.
  ClearMovePoints();
  // The lists let go of the selected objects and the map's selected building.
  cListManager::GetInstance()->ClearSelection();
}

cMapObjectActiveInstance* cSelectionManager::GetSelectedObject() {
  // The building takes precedence over the list. If its id no longer finds an object the answer is
  // null, without falling back to the list.
  if (cMapSystem::HasInstance() && cMapSystem::GetInstance()->m_selectedBuilding != -1)
    return SelectableById(cMapSystem::GetInstance()->m_selectedBuilding);
  return cListManager::HasInstance() ? cListManager::GetInstance()->Head(cListManager::LIST_SELECTION, -1) : nullptr;
}

int16_t cSelectionManager::GetMarkerCount() { return PeekInstance() ? PeekInstance()->m_markerCount : 0; }

// The pointer is good only until the marker is deleted, which UpdateMarkers may do on any frame.
const SelectionMarker* cSelectionManager::FindMarker(InstanceId object) {
  if (!PeekInstance()) return nullptr;
  for (int i = 0; i < PeekInstance()->m_markers.size(); ++i)
    if (PeekInstance()->m_markers[i]->object == object) return PeekInstance()->m_markers[i];
  return nullptr;
}

void cSelectionManager::AddMarker(cMapObjectActiveInstance* object) {
  // Selection wins over hover: an object that is both gets the selection marker.
  const bool hover = object->m_hovered && !object->m_selected;
  SelectionMarker* marker = nullptr;
  // An object has one marker at most. When a hovered object becomes selected, its hover marker is
  // turned into the selection marker in place and keeps its name bar.
  for (int i = 0; i < m_markers.size() && !marker; ++i)
    if (m_markers[i]->object == object->m_id) marker = m_markers[i];
  if (!marker) {
    marker = new SelectionMarker();
    marker->object = object->m_id;
    m_markers.push_back(marker);
  }
  marker->hover = hover ? 1 : 0;
  marker->size = MarkerSize(object);
  const float* offset = object->m_type ? object->m_type->m_selectionOffset : nullptr;
  for (int i = 0; i < 3; ++i) marker->offset[i] = offset ? offset[i] * object->m_scale : 0.0f;
  marker->ringKind = RingKind(object, marker->size, hover);
  marker->side = object->m_side;
  // Exactly one of the two flags is set, matching marker->hover. UpdateMarkers relies on them to
  // avoid adding a marker again on each frame.
  object->m_markerFlags[0] = hover ? 0 : 1;
  object->m_markerFlags[1] = hover ? 1 : 0;
  // A marked object shows its life, and its name while the mouse is over it.
  cHealthBar::EnsureFor(object);
  if (!marker->nameBar) {
    marker->nameBar = new cNameBar(object);
    marker->nameBar->Hide();
  }
}

// The pointer is cleared before OnClose, so that a bar reporting back through ForgetNameBar no
// longer finds itself on this marker.
void cSelectionManager::DropNameBar(SelectionMarker* marker) {
  cNameBar* bar = marker->nameBar;
  marker->nameBar = nullptr;
  if (bar) bar->OnClose();
}

void cSelectionManager::ForgetNameBar(const cNameBar* bar) {
  if (!PeekInstance()) return;
  for (int i = 0; i < PeekInstance()->m_markers.size(); ++i)
    if (PeekInstance()->m_markers[i]->nameBar == bar) PeekInstance()->m_markers[i]->nameBar = nullptr;
}

void cSelectionManager::DeleteMarker(int index) {
  // The bar closes while the marker is still a valid entry, because ForgetNameBar walks the whole
  // list and reads every marker in it.
  DropNameBar(m_markers[index]);
  delete m_markers[index];
  // Later markers move down by one, so a loop that deletes must not advance its index.
  // m_markerCount is brought up to date only at the end of UpdateMarkers.
  m_markers.VectorDynArrayBase::erase(index);
}

// First drops markers whose reason has ended, then adds the missing ones. Clearing the object's
// flag with the drop lets the second half build a new marker in the same call, which is how a
// change of side swaps the ring without a frame's gap.
void cSelectionManager::UpdateMarkers() {
  for (int i = 0; i < m_markers.size();) {
    SelectionMarker* marker = m_markers[i];
    cMapObjectActiveInstance* o = SelectableById(marker->object);
    // A change of side asks for the marker anew, with the ring of the new allegiance.
    const bool refresh = o && o->m_side != marker->side;
    bool drop;
    if (marker->hover) {
      // The hover state is read again on the next line, so a hover that ends here takes its marker
      // with it in the same pass.
      if (o && o->m_hovered && ActorHidden(o)) o->HoverOff();
      drop = !o || !o->m_hovered || refresh;
      if (drop && o) o->m_markerFlags[1] = 0;
    } else {
      if (o && o->m_selected && (ActorHidden(o) || (o->m_actor && !o->m_selectable))) o->Deselect();
      drop = !o || !o->m_selected || refresh;
      if (drop && o) o->m_markerFlags[0] = 0;
    }
    if (drop)
      DeleteMarker(i);  // the next marker now stands at i
    else
      ++i;
  }
  const InstanceId buildingId = cMapSystem::GetInstance()->m_selectedBuilding;
  cMapObjectActiveInstance* building = buildingId != -1 ? SelectableById(buildingId) : nullptr;
  // A selected building excludes the selection list: either the building gets the selection marker
  // or the listed objects do.
  if (buildingId == -1) {
    cListIterator it;
    it.Init(cListManager::LIST_SELECTION, 1, -1);
    for (cMapObjectActiveInstance* o = it.First(); o; o = it.Next())
      if (o->m_selected && OnMap(o) && !o->m_markerFlags[0]) AddMarker(o);
  } else if (building && !building->m_markerFlags[0]) {
    AddMarker(building);
  }
  cListIterator hovered;
  hovered.Init(cListManager::LIST_HOVER, 3, -1);
  for (cMapObjectActiveInstance* o = hovered.First(); o; o = hovered.Next())
    if (OnMap(o) && o->m_hovered && !o->m_selected && !o->m_markerFlags[1]) AddMarker(o);
  m_markerCount = static_cast<int16_t>(m_markers.size());
}

void cSelectionManager::Update() {
  cSelectionManager* s = GetInstance();
  s->UpdateDrag();
  s->UpdateMarkers();
  // Hover markers count too: with one army selected and the mouse over another object there are
  // two markers, and deriving waits until one is left.
  if (s->m_markerCount == 1) s->DeriveMovePoints();
  UpdateMovePoints();
}

// ---- Move points --------------------------------------------------------------------------------

void cSelectionManager::LoadFlagModel() {
  // The model is loaded once and then shared by all flags.
  if (m_flagModel) return;
  const int16_t side = cGameMode::Get().GetLocalSide();
  const cSide* record = cGameScenarioData::SideInGame(side);
  // Race 0 and a missing side record both give "Flagh"; any other race gives "Flagd".
  const char* name = record && record->m_race != 0 ? "Flagd" : "Flagh";
  const cString file = cString(kFlagFolder) + name + ".AM1";
  // Leaves m_flagModel null, which makes CreateMovePointFlags use flag panels instead of actors.
  if (!win32::PathExists(file.GetText())) return;
  m_flagAnimations = new AnimDef();
  m_flagAnimations->load(kFlagFolder, name);
  m_flagModel = new ActorDef();
  m_flagModel->load_from_files(kFlagFolder, name, 1, 1, m_flagAnimations);
}

const ActorDef* cSelectionManager::FlagModel() { return PeekInstance() ? PeekInstance()->m_flagModel : nullptr; }

void cSelectionManager::DeletePointFlags(MovePoint& point) {
  delete point.flagPanel;
  point.flagPanel = nullptr;
  if (Actor* actor = point.flagActor) {
    // Taken off the point first, so that no path can free it twice.
    point.flagActor = nullptr;
    // The effects are tied to the actor, so they are removed while it still exists; it then leaves
    // its scene before it is freed.
    if (ParticleSystemManager::HasInstance()) ParticleSystemManager::RemoveActorParticleSystems(actor);
    SceneObject::detach_actor(actor);
    actor->deinit();
    delete actor;
  }
}

void cSelectionManager::ClearMovePoints(bool destroying) {
  if (!PeekInstance()) return;
  cSelectionManager* s = PeekInstance();
  // The list holds plain pointers, so emptying it frees no flag; each must be deleted first.
  for (int i = 0; i < s->m_movePoints.size(); ++i) s->DeletePointFlags(s->m_movePoints[i]);
  if (destroying)
    s->m_movePoints.clear();
  else
    s->m_movePoints.resize(0);
  s->m_routeClosed = 0;
}

int16_t cSelectionManager::GetMovePointCount() {
  return PeekInstance() ? static_cast<int16_t>(PeekInstance()->m_movePoints.size()) : 0;
}

// Also reopens the route through ClearMovePoints, so SetRouteClosed has to come after the points
// are set.
void cSelectionManager::SetFirstMovePoint(GridPos cell) {
  ClearMovePoints();
  AddMovePoint(cell);
}

// Both flags start as null, which marks the point as waiting for CreateMovePointFlags.
void cSelectionManager::AddMovePoint(GridPos cell) {
  MovePoint& point = GetInstance()->m_movePoints.append();
  point.cell = cell;
  point.flagPanel = nullptr;
  point.flagActor = nullptr;
}

GridPos cSelectionManager::GetMovePoint(int16_t index) {
  if (index < 0 || index >= GetMovePointCount()) return GridPos(-1, -1);
  return PeekInstance()->m_movePoints[index].cell;
}

// The pointer refers into the list itself, so do not keep it across calls that add or remove
// points.
const MovePoint* cSelectionManager::MovePointAt(int16_t index) {
  if (index < 0 || index >= GetMovePointCount()) return nullptr;
  return &PeekInstance()->m_movePoints[index];
}

void cSelectionManager::RemoveMovePoint(int16_t index) {
  if (index < 0 || index >= GetMovePointCount()) return;
  PeekInstance()->DeletePointFlags(PeekInstance()->m_movePoints[index]);
  // The points behind it move down by one, so indexes taken earlier no longer match.
  PeekInstance()->m_movePoints.VectorDynArrayBase::erase(index);
}

void cSelectionManager::SetRouteClosed(uint8_t closed) { GetInstance()->m_routeClosed = closed; }
bool cSelectionManager::IsRouteClosed() { return HasInstance() && GetInstance()->m_routeClosed != 0; }

// Only the pointer is dropped, nothing is deleted. The point stays on the route, and the next
// CreateMovePointFlags gives it a new flag.
void cSelectionManager::ForgetFlag(const MovePointFlag* flag) {
  if (!PeekInstance()) return;
  for (int i = 0; i < PeekInstance()->m_movePoints.size(); ++i)
    if (PeekInstance()->m_movePoints[i].flagPanel == flag) PeekInstance()->m_movePoints[i].flagPanel = nullptr;
}

void cSelectionManager::CreateMovePointFlags() {
  cSelectionManager* s = GetInstance();
  cMapSystem* map = cMapSystem::GetInstance();
  for (int i = 0; i < s->m_movePoints.size(); ++i) {
    MovePoint& point = s->m_movePoints[i];
    // Makes repeated calls harmless: only points without a flag of either sort get one.
    if (point.flagPanel || point.flagActor) continue;
    // A cell is 60 world units wide, so cell (10, 4) puts the flag at (600, 240) at the ground
    // height of that cell.
    const float at[3] = {point.cell.x * 60.0f, point.cell.y * 60.0f,
                         static_cast<float>(map->GetGridHeight(point.cell.x, point.cell.y))};
    if (!s->m_flagModel) {
      point.flagPanel = new MovePointFlag(at);
      continue;
    }
    SceneObject* scene = map->GetSectorScene(map->GetSectorIndex(point.cell));
    if (!scene) continue;  // tried again at the next call
    Actor* actor = new Actor();
    actor->def = s->m_flagModel;
    actor->owner_type = ACTOR_OWNER_NONE;  // the manager keeps the model for every flag
    actor->init();
    actor->set_position(at[0], at[1], at[2]);
    scene->attach_actor(actor);
    if (s->m_flagAnimations && s->m_flagAnimations->is_loaded()) {
      const uint32_t now = static_cast<uint32_t>(cGameTimer::GetInstance()->m_total);
      actor->play_action(s->m_flagAnimations, "idle1", now, 1, 0, 0.0f, 1.0f);
    }
    point.flagActor = actor;
    cParticleSpawnInfo effect;
    effect.m_scriptId = ParticleSystemManager::LookupParticleSystemId("vicx");
    effect.m_actor = actor;
    effect.m_position = {at[0], at[1], at[2]};
    // A negative id means the effect was not found; the flag then stands without it.
    if (effect.m_scriptId >= 0) ParticleSystemManager::CreateParticleSystemOnActor(effect);
  }
}

// Starts the effect again on flags that are actors. Points shown by a panel have no actor to carry
// it and are passed over.
void cSelectionManager::ReplayMovePointEffects() {
  if (!PeekInstance()) return;
  const int32_t script = ParticleSystemManager::LookupParticleSystemId("vicx");
  if (script < 0) return;
  for (int i = 0; i < PeekInstance()->m_movePoints.size(); ++i) {
    Actor* actor = PeekInstance()->m_movePoints[i].flagActor;
    if (!actor) continue;
    cParticleSpawnInfo effect;
    effect.m_scriptId = script;
    effect.m_actor = actor;
    actor->get_position(&effect.m_position);
    ParticleSystemManager::CreateParticleSystemOnActor(effect);
  }
}

// The points themselves stay in the list, so CreateMovePointFlags can put the flags back.
void cSelectionManager::DeleteMovePointFlags() {
  if (!PeekInstance()) return;
  for (int i = 0; i < PeekInstance()->m_movePoints.size(); ++i)
    PeekInstance()->DeletePointFlags(PeekInstance()->m_movePoints[i]);
}

void cSelectionManager::DeriveMovePoints() {
  // Needs at least one marker; Update calls this only when there is exactly one.
  cMapObjectActiveInstance* o = SelectableById(m_markers[0]->object);
  const bool dragging = IsDragSelecting();
  // The single marker may belong to an object that is merely hovered, hence the test for
  // m_selected.
  if (o && o->m_activeKind == KIND_ARMY && o->m_alive && OnMap(o) && o->m_selected && !dragging) {
    const cOrderQueue& orders = static_cast<cArmyInstance*>(o)->m_orders;
    // Only a repeating order queue is turned into points, and only while the list is empty, so
    // points already set are not overwritten.
    if (m_movePoints.size() == 0 && orders.GetCount() > 0 && orders.m_repeat) {
      const cMapSystem* map = cMapSystem::GetInstance();
      // Tracks the first usable target rather than index 0, because a target off the map is
      // skipped and the list must still be started afresh.
      bool first = true;
      for (int16_t i = 0; i < orders.GetCount(); ++i) {
        float target[3];
        orders.At(i)->GetTargetPosition(target);
        const int16_t wx = Util::truncate16(target[0]), wy = Util::truncate16(target[1]);
        if (!map->GetGridAtWorldPos(wx, wy)) continue;
        // World units to cells, the fraction dropped: 600 to 659 all give cell 10.
        const GridPos cell(static_cast<int16_t>(wx / 60), static_cast<int16_t>(wy / 60));
        if (first)
          SetFirstMovePoint(cell);
        else
          AddMovePoint(cell);
        first = false;
      }
      CreateMovePointFlags();
    }
    return;
  }
  cMapObjectActiveInstance* selected = GetSelectedObject();
  if (!selected || selected->m_activeKind != KIND_BUILDING || !selected->m_alive || dragging) return;
  const std::vector<GridPos>& rally = static_cast<cBuildingInstance*>(selected)->m_rallyPoints;
  // Equal counts are taken as already shown, so the flags are not deleted and built again on each
  // frame.
  if (rally.empty() || static_cast<int>(rally.size()) == m_movePoints.size()) return;
  for (size_t i = 0; i < rally.size(); ++i)
    if (i == 0)
      SetFirstMovePoint(rally[i]);
    else
      AddMovePoint(rally[i]);
  CreateMovePointFlags();
}

void cSelectionManager::UpdateMovePoints() {
  cSelectionManager* s = GetInstance();
  // Stays 0 when nothing fitting is selected, which clears all points below.
  int32_t limit = 0;
  cMapObjectActiveInstance* selected = GetSelectedObject();
  if (selected && selected->m_activeKind == KIND_ARMY) {
    cListIterator it;
    it.Init(cListManager::LIST_SELECTION, 1, -1);
    // The army with the longest order queue decides how many points may stay.
    for (cMapObjectActiveInstance* o = it.First(); o; o = it.Next())
      if (OnMap(o)) limit = std::max<int32_t>(limit, static_cast<cArmyInstance*>(o)->m_orders.GetCount());
  } else if (selected && selected->m_activeKind == KIND_BUILDING && selected->m_selected) {
    limit = static_cast<int32_t>(static_cast<cBuildingInstance*>(selected)->m_rallyPoints.size());
  }
  if (s->m_movePoints.size() > limit) {
    // Points are in route order, so the surplus goes from the front: with five points and a
    // longest queue of three, the first two are removed.
    if (limit > 0)
      while (s->m_movePoints.size() > limit) RemoveMovePoint(0);
    else
      ClearMovePoints();
  }
  if (s->m_movePoints.size() == 0) return;
  // Every flag faces the same way relative to the view.
  const float heading = CameraHeading() + 3.0f * 3.14159265f / 2.0f;
  for (int i = 0; i < s->m_movePoints.size(); ++i)
    if (Actor* actor = s->m_movePoints[i].flagActor) actor->set_heading(heading);
}
