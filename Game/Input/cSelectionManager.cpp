// The player's selection as the input handlers see it: the drag box, and emptying it.
#include "Game/Input/cSelectionManager.h"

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
void cSelectionManager::ClearSelection() { cListManager::GetInstance()->ClearSelection(); }
