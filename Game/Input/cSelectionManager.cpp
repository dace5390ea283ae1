// The player's selection as the input handlers see it: the drag box, and emptying it.
#include "Game/Input/cSelectionManager.h"

#include "Game/Map/cMapSystem.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cListManager.h"
#include "Game/Objects/cMapObjectActiveInstance.h"

// Not built yet: the drag box; none is ever drawn.
bool cSelectionManager::IsDragSelecting() { return false; }
// Not built yet: the drag box.
void cSelectionManager::SetDragStart(int16_t, int16_t) {}

// Until a script can set the lock, the player may always change the selection.
// Not built yet: the scripts' lock on the selection
bool cSelectionManager::AllowsChanges() { return true; }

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

// The selection lives in the instance lists and the map's selected building; this is all of it
// there is to clear until the selection manager keeps move points of its own, which it will
// clear here as well.
void cSelectionManager::ClearSelection() {
  if (!AllowsChanges()) return;
  cListManager::GetInstance()->DeselectAll();
  if (!cMapSystem::HasInstance()) return;
  cMapSystem* map = cMapSystem::GetInstance();
  if (map->m_selectedBuilding == -1) return;
  if (cActiveObjectInstanceManager::HasInstance())
    if (cMapObjectActiveInstance* building =
            cActiveObjectInstanceManager::GetInstance()->GetObject(map->m_selectedBuilding))
      building->Deselect();
  map->m_selectedBuilding = -1;
}
