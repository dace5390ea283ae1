// The per-level owner of each side's AI objects: the vision counters of the sides 0 to 7 and
// the computer players of the computer-controlled sides. It makes the computer players when a
// level has loaded, runs their think steps on the machine that runs the game's logic, and
// answers the population and souls limits.
#pragma once

#include <cstdint>
#include <memory>

#include "Framework/Base/Singleton.h"

class cAIPlayer;
class cGameSide;
class cVisionMap;

class SideManager : public SingletonBase<SideManager> {
public:
  enum { kVisionSides = 8, kPlayerSlots = 9 };

  // The level's end: every vision map and computer player goes, and the manager with them.
  static void DestroyInstance();

  // Null for a side above 7 (the neutral side has no vision); else the side's map, made on
  // first request.
  static cVisionMap* GetVisionMap(unsigned side);
  // The sides below `sides` keep their vision maps, cleared and sized to the current map; the
  // others lose theirs. Every computer player goes: the map loader resets with 8 before it
  // builds a map's cells, and the level's post-load set-up makes them afresh.
  static void Reset(int sides);

  // Whether the computer plays the side; false for the neutral side and any index outside 0..7.
  static bool IsAIPlayer(int side);
  // The neutral side or a side the computer plays.
  static bool IsComputerSide(int side) { return side == 8 || IsAIPlayer(side); }
  // The side's computer player; null unless the side is 0..7, the running game has a record
  // of it and the computer plays it.
  static cAIPlayer* GetAIPlayer(int side);
  // The side's computer player while one exists, whatever the scenario: an army leaving its
  // taskforce as the level is torn down still reaches it.
  static cAIPlayer* PeekAIPlayer(int side);

  // Runs every computer player's think step, in side order, where the game's logic runs (the
  // host, or a game without joined players); a joined client runs none.
  static void Tick();
  // The level's computer players: one, made afresh, for every side of the running game that
  // the computer controls. Every machine makes them, so the objects' hooks answer alike.
  static void CreateAIPlayers();
  // Each demon side gets its realm's lair tech, as the scenario starts.
  static void SetUpDemonSides();
  static void DestroyAIPlayer(int side);
  // A fresh computer player for the side 0..7 in place of any there; false when none was made.
  static bool CreateAIPlayer(int side);
  // A leaving player's side is played by the computer from now on, on the host's machine slot;
  // false when no computer player could be made for it.
  static bool HandToComputer(cGameSide& side);

  // The most armies a mortal side may have: the people of its cities and villages.
  static int32_t GetMaxPopulation(int side);
  // The most souls (armies) a demon side may have: what its settlements and lairs hold.
  static int32_t GetMaxSouls(int side);

  // The instance table's calls on a computer side: a new army, and the adoption of a placed
  // army into the computer player's forces.
  static void CountNewArmy(int side, uint32_t classWord);
  static void AdoptArmy(int side, int32_t armyId);
  // A building of the side queued (1) or dropped (0) an item of the option: its computer player
  // keeps account.
  static void ProductionChanged(int side, int32_t optionId, int32_t state);

  ~SideManager();

private:
  SideManager() = default;
  template <class T>
  friend class Singleton;

  std::unique_ptr<cVisionMap> m_vision[kVisionSides];
  std::unique_ptr<cAIPlayer> m_players[kPlayerSlots];
};
