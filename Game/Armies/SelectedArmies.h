// The player's selected armies, as the input handler, the command panel and the path display walk
// them: the selection list filtered to armies (kind bit 1), newest first.
#pragma once

#include "Game/Armies/cArmyInstance.h"
#include "Game/Objects/cListManager.h"

template <class Visit>
void ForEachSelectedArmy(Visit visit) {
  ForEachInList(cListManager::LIST_SELECTION, 1, -1,
                [&](cMapObjectActiveInstance* object) { visit(static_cast<cArmyInstance*>(object)); });
}

// The newest selected army; null when none is selected.
inline cArmyInstance* FirstSelectedArmy() {
  cListIterator it;
  it.Init(cListManager::LIST_SELECTION, 1, -1);
  return static_cast<cArmyInstance*>(it.First());
}
