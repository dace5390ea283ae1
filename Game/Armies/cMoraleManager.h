// The morale of the armies: one commander list per side 0..7, checked about once a second,
// answering the leadership an army receives where it stands, and telling the local player of
// commanders attacked, demoted, fallen or gone over. Its lists are saved with the game.
#pragma once

#include <cstdint>

#include "Framework/Base/Singleton.h"
#include "Game/Armies/cCommanderList.h"
#include "Game/Scenario/StoredFields.h"

class cFile;
class cMapObjectActiveInstance;

class cMoraleManager : public SingletonBase<cMoraleManager> {
public:
  static constexpr int32_t kSides = 8;
  // Game ms between two periodic checks.
  static constexpr int32_t kCheckInterval = 1000;

  virtual ~cMoraleManager() = default;

  // The level's start: no check yet, list i for side i with limit 0.
  static void Initialize();
  // Every frame of a running game, with the game time.
  static void Update(int32_t now);
  // Side s's list; null for 8 and any index outside 0..7.
  static cCommanderList* GetList(int32_t side);
  // What the army receives where it stands; 0 for a dead or neutral army or a commander.
  static int32_t GetLeadershipBonus(const cMapObjectActiveInstance* army);
  // Leadership as a damage bonus in percent.
  static int32_t LeadershipToPercent(int32_t leadership) { return leadership * 3; }
  static void NotifyCommanderAttacked(const cMapObjectActiveInstance* army);
  // The army leaves its side's commander list; announce tells the side of a fallen commander.
  static void OnUnitDied(cMapObjectActiveInstance* object, int announce);
  // Before the side is written: a commander that changes side leaves its list.
  static void OnSideChanged(cMapObjectActiveInstance* object, int16_t oldSide, int16_t newSide);

  // The saved-game block: the eight lists, each its side, count and ids. A damaged block
  // changes nothing.
  static int16_t Save(cFile& stream, const StoredContext& at);
  static int16_t Load(cFile& stream, const StoredContext& at);

  // The stored lists, for the block's one field list.
  struct Block {
    cCommanderList lists[kSides];
    template <class F>
    void Fields(F& f, const StoredContext& at) {
      for (cCommanderList& list : lists) f.Record("list", list, at);
    }
  };

  // A death notice is cut to this many characters.
  static constexpr size_t kNoticeMax = 160;

private:
  cMoraleManager();
  friend class Singleton<cMoraleManager>;
  Block m_block;
  int32_t m_lastUpdate = 0;
};
