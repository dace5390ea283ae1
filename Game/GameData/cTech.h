// A research item of the game data: researching it costs resources and time in a building's
// production queue, and completing it grants the modifications that name it as their owner,
// rewards reputation, may unlock a lair upgrade and runs a script. A side-wide tech counts for
// every object of its side once researched; a local one holds only in the building that
// researched it. Techs of one group replace each other.
#pragma once

#include <cstdint>
#include <vector>

#include "Framework/Base/cString.h"
#include "Game/GameData/cModification.h"
#include "Game/GameData/cResourceAmounts.h"
#include "Game/GameData/cTypeRequirements.h"

class cTech {
public:
  enum { kSides = 8 };

  cTech() = default;
  virtual ~cTech() = default;
  cTech(const cTech&) = delete;
  cTech& operator=(const cTech&) = delete;

  // Completes the tech for a side, or for one building when the tech is local. A restoring
  // completion (a saved game's state, a building's modifications made anew) re-creates the
  // modifications only: the reward and the script were had when the tech was first completed.
  void Complete(int16_t side, int32_t building, bool restoring = false);
  // Removes the live modifications the tech made for the side; the side stays researched.
  void RemoveSideModifications(int16_t side);
  // Research state and modification lists emptied; the live records are the level's to drop.
  void Reset();

  cString m_name;
  cString m_text;
  int16_t m_id = 0;
  int16_t m_group = 0;
  int16_t m_level = 0;
  int16_t m_portrait = -1;
  int16_t m_portraitX = 0;
  int16_t m_portraitY = 0;
  cTypeRequirements m_requirements;
  std::vector<int16_t> m_modifications[MOD_KIND_COUNT];
  int16_t m_modificationCount[MOD_KIND_COUNT] = {};
  cString m_callback;
  cResourceAmounts m_cost;
  int32_t m_time = 0;
  int16_t m_rewardRep = 0;
  uint8_t m_localTech = 0;
  int32_t m_lairUpgrade = -1;
  uint8_t m_researching[kSides] = {};
  uint8_t m_researched[kSides] = {};
  // The live modifications the tech made side-wide, per side; not owned (the manager owns them).
  std::vector<LiveModification*> m_sideModifications[kSides];
  int16_t m_sideModificationCount[kSides] = {};
};
