// The state of the level being played: the managers that live exactly as long as the level. The
// level loader makes one cLevel when a level starts and lets it go when the level closes; the
// managers are made in the order of the members below and go in the reverse order, so that none
// is left behind and none outlives what it points into. Each manager's GetInstance() finds the
// member while the level lives (for the screens and the script host functions); the simulation
// is handed the level and asks it.
#pragma once

#include "Framework/Base/LevelManager.h"

class cDemonstoneManager;
class cDiplomaticActionManager;
class cListManager;
class cModificationManager;
class cUnitCapManager;
class UnitGroupManager;

class cLevel {
public:
  cLevel();
  ~cLevel();
  cLevel(const cLevel&) = delete;
  cLevel& operator=(const cLevel&) = delete;

  cModificationManager& Modifications() const { return *m_modifications; }
  cListManager& Lists() const { return *m_lists; }
  cUnitCapManager& UnitCaps() const { return *m_unitCaps; }
  UnitGroupManager& Groups() const { return *m_groups; }
  cDiplomaticActionManager& Diplomacy() const { return *m_diplomacy; }
  cDemonstoneManager& Demonstones() const { return *m_demonstones; }

private:
  // The live modifications outlast the objects they apply to, which forget them when they go.
  LevelSlot<cModificationManager> m_modifications;
  // The lists are threaded through the objects, which unlink themselves as they go.
  LevelSlot<cListManager> m_lists;
  LevelSlot<cUnitCapManager> m_unitCaps;
  LevelSlot<UnitGroupManager> m_groups;
  LevelSlot<cDiplomaticActionManager> m_diplomacy;
  LevelSlot<cDemonstoneManager> m_demonstones;
};
