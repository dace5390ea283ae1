// Emptying the player's selection. The selection lives in the instance lists and the map's
// selected building; this is all of it there is to clear until the selection manager keeps
// move points of its own, which it will clear here as well.
#include "Game/Map/cMapSystem.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cListManager.h"
#include "Game/Objects/cMapObjectActiveInstance.h"
#include "Game/Input/cSelectionManager.h"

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
