// The per-level owner of each side's AI objects: the vision counters of the sides 0 to 7 and
// the computer players. The vision maps are built here (SideManager.cpp); the computer players'
// members are still stand-ins until the computer players exist, with bodies in the stand-in
// files each comment names.
#pragma once

#include <cstdint>

class cGameSide;
class cVisionMap;

struct SideManager {
  // Null for a side above 7 (the neutral side has no vision); else the side's map, made on
  // first request.
  static cVisionMap* GetVisionMap(unsigned side);
  // The sides below `sides` keep their vision maps, cleared and sized to the current map; the
  // others lose theirs. The map loader resets with 8 before it builds a map's cells; the
  // computer players go as well.
  static void Reset(int sides);
  // The level's end: every vision map and computer player goes.
  static void DestroyInstance();

  static void Tick();
  // A level's computer players and the demon sides' start-up.
  static void CreateAIPlayers();
  static void StartDemonSides();
  // A side's computer player; false when none could be made.
  static void DestroyAIPlayer(int side);
  static bool CreateAIPlayer(int side);
  // A leaving player's side is played by the computer from now on, on the host's machine slot;
  // false when no computer player could be made for it.
  static bool HandToComputer(cGameSide& side);
  // The most armies a mortal side may have: the people of its cities and villages.
  static int32_t GetMaxPopulation(int side);
  // The most souls (armies) a demon side may have: what its settlements and lairs hold.
  static int32_t GetMaxSouls(int side);
  // The instance table's calls: whether a
  // computer plays the side, its tally of new armies and its adoption of placed ones.
  static bool IsAIPlayer(int side);
  static void CountNewArmy(int side, uint32_t classWord);
  static void AdoptArmy(int side, int32_t armyId);
  // A building of the side queued (1) or dropped (0) an item of the option: its computer player
  // keeps account.
  static void ProductionChanged(int side, int32_t optionId, int32_t state);
};
