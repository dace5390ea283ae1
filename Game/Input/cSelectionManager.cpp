// The player's selection as the input handlers see it: the drag box, and emptying it.
#include "Game/Input/cSelectionManager.h"

#include <vector>

#include "Game/Map/cMapSystem.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cListManager.h"

// Not built yet: the drag box; none is ever drawn.
bool cSelectionManager::IsDragSelecting() { return false; }
// Not built yet: the drag box.
void cSelectionManager::SetDragStart(int16_t, int16_t) {}

// The lock is the selection's, which the instance lists keep.
bool cSelectionManager::AllowsChanges() { return cListManager::AllowsSelectionChanges(); }

// Not built yet: the selection's rings and move flag; there is nothing to draw them with.
void cSelectionManager::StartLevel() {}
// Not built yet: the selection's device resources.
void cSelectionManager::ReleaseDeviceResources() {}
// Not built yet: the selection's device resources.
void cSelectionManager::RestoreDeviceResources() {}
// Not built yet: the selection's per-frame refresh.
void cSelectionManager::Update() {}
// Not built yet: the selection's rings.
void cSelectionManager::DrawOverlays() {}
// Not built yet: the selection's outlines.
void cSelectionManager::DrawOccludedOutlines() {}
// Not built yet: the drag box.
void cSelectionManager::DrawDragBox() {}

// The selection lives in the instance lists and the map's selected building, which the lists
// clear; until the selection manager keeps move points of its own, which it will clear here as
// well, that is all there is.
void cSelectionManager::ClearSelection() {
  if (!AllowsChanges()) return;
  cListManager::GetInstance()->ClearSelection();
  ClearMovePoints(false);
}

// ---- What the game's mouse orders need of the selection -------------------------------

namespace {
std::vector<GridPos> s_MovePoints;
bool s_RouteClosed = false;
}  // namespace

cMapObjectActiveInstance* cSelectionManager::GetSelectedObject() {
  if (cMapSystem::HasInstance() && cActiveObjectInstanceManager::HasInstance()) {
    const int16_t building = cMapSystem::GetInstance()->m_selectedBuilding;
    if (building != -1)
      if (cMapObjectActiveInstance* object = cActiveObjectInstanceManager::GetInstance()->GetObject(building))
        return object;
  }
  if (!cListManager::HasInstance()) return nullptr;
  // The list keeps the newest first.
  return cListManager::GetInstance()->Head(cListManager::LIST_SELECTION, -1);
}

int32_t cSelectionManager::GetMarkerCount() {
  if (!cListManager::HasInstance()) return 0;
  const cListManager* lists = cListManager::GetInstance();
  return lists->m_selectionCount + lists->m_hoverCount;
}

// Not built yet: the drag box.
void cSelectionManager::SetDragEnd(int16_t, int16_t) {}

void cSelectionManager::ClearMovePoints(bool destroy) {
  s_MovePoints.clear();
  if (destroy) s_MovePoints.shrink_to_fit();
  s_RouteClosed = false;
}
int32_t cSelectionManager::GetMovePointCount() { return static_cast<int32_t>(s_MovePoints.size()); }
void cSelectionManager::SetFirstMovePoint(GridPos cell) {
  ClearMovePoints(false);
  s_MovePoints.push_back(cell);
}
void cSelectionManager::AddMovePoint(GridPos cell) { s_MovePoints.push_back(cell); }
GridPos cSelectionManager::GetMovePoint(int32_t index) {
  if (index < 0 || index >= GetMovePointCount()) return GridPos(-1, -1);
  return s_MovePoints[static_cast<size_t>(index)];
}
// Not built yet: the move points' flags; the points have none to show.
void cSelectionManager::CreateMovePointFlags() {}
// Not built yet: the move points' flags.
void cSelectionManager::ReplayMovePointEffects() {}
void cSelectionManager::SetRouteClosed(bool closed) { s_RouteClosed = closed; }
bool cSelectionManager::IsRouteClosed() { return s_RouteClosed; }
