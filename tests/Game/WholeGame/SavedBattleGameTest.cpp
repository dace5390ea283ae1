// A game between two computer sides of the hardest level on Twin Fords, saved while their armies
// march and fight and loaded back, goes on as the same game went on without the load: the clock
// keeps its speed, every army comes back as it was saved, and for a minute of game time, frame
// by frame, every army keeps pace with itself in the game that was not reloaded.
//
// What a saved game does not keep, by design, and what follows from it:
// - An army's path and its step between two cells: a walker finds its way afresh and may pass a
//   blocker on another side, a cell or two off the course it had.
// - The computer players' plans: they plan again after the load and may give armies other orders
//   than they gave in the game that went on. The computer players draw from the same dice as the
//   fights, so from their first new plan the damage rolls differ as well: health is compared
//   where nothing has drawn yet, at the load.
// An army of the save is compared while its own orders, and those of the army it attacks, have
// stayed those of the game that went on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <set>
#include <string>

#include "Framework/Services/cDice.h"
#include "Game/AI/SideManager.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/Armies/cOrder.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Scenario/SavedGameFile.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Scenario/cGameSide.h"
#include "Game/Scenario/cGameTimer.h"
#include "Game/Session/cSaveGameFiles.h"
#include "Game/Settings/cGameSettings.h"
#include "Game/WholeGame/GameDriver.h"

#ifdef QM_GAME_DIR

namespace QM_FILE_LOCAL {

// How far, in cells along either axis, an army may stand from its place in the game that went
// on: a path found afresh may take a neighbouring cell, and a chase follows its target's course.
constexpr int kCellsApart = 2;

// One army as a frame leaves it.
struct ArmySeen {
  GridPos cell;
  float life = 0;
  int32_t order = -1;  // the front order's type, -1 none
  int32_t target = -1;

  bool SameOrders(const ArmySeen& o) const { return order == o.order && target == o.target; }
};

using Armies = std::map<InstanceId, ArmySeen>;

Armies SeeArmies() {
  Armies armies;
  const cActiveObjectInstanceManager* table = cActiveObjectInstanceManager::GetInstance();
  for (InstanceId id = 0; id <= table->m_highestId; ++id) {
    const cArmyInstance* army = dynamic_cast<const cArmyInstance*>(table->GetObject(id));
    if (!army || !army->IsOnMap()) continue;
    ArmySeen& seen = armies[id];
    seen.cell = army->m_gridPos;
    seen.life = army->m_stats.m_life;
    if (const cOrder* front = army->m_orders.Front()) {
      seen.order = front->m_type;
      seen.target = front->GetTargetId();
    }
  }
  return armies;
}

// The game's frames for a minute of game time from now, by the game time each ended at.
std::map<int32_t, Armies> PlayAMinute(GameDriver& game) {
  std::map<int32_t, Armies> frames;
  const cGameTimer* timer = cGameTimer::GetInstance();
  const int32_t end = timer->m_total + 60000;
  while (timer->m_total < end && game.RunFrames(1)) frames[timer->m_total] = SeeArmies();
  return frames;
}

TEST(SavedBattlePlays, ABattleSavedMidwayGoesOnAsItWasAfterTheLoad) {
  GameDriver game;
  ASSERT_TRUE(game.Start()) << game.Error();
  cDice::GetInstance()->Seed(1);
  GameDriver::Skirmish choices;
  choices.computerLevel = 4;
  ASSERT_TRUE(game.StartSkirmish(choices)) << game.Error();
  cGameSide* local = game.LocalSide();
  ASSERT_NE(local, nullptr);
  ASSERT_TRUE(SideManager::HandToComputer(*local));
  cGameScenarioData* data = cGameScenarioData::GetInstance();
  for (int16_t side = 0; side < data->m_sideCount; ++side) data->GetGameSide(side)->m_aiLevel = 4;
  // The fastest speed, chosen as the options screen chooses it.
  const int32_t fastest = cGameTimer::SPEED_COUNT - 1;
  cGameSettings::GetInstance()->SetGameSpeed(fastest);
  cGameTimer::GetInstance()->SetSpeed(fastest);
  // Past three minutes the first attacks of this seed fight at the fords.
  const cGameTimer* timer = cGameTimer::GetInstance();
  const int32_t saveAt = timer->m_total + 200000;
  ASSERT_TRUE(game.RunUntil([&] { return timer->m_total >= saveAt; }, 100000)) << game.Error();
  const Armies atSave = SeeArmies();
  int fighting = 0;
  for (const auto& [id, army] : atSave) fighting += army.order == ORDER_ATTACK;
  ASSERT_GE(fighting, 4) << "the save comes before the battle";
  const std::string path = game.Home() + "/battle.sav";
  ASSERT_EQ(savedgame::Save(path.c_str(), false, nullptr), 0);
  const int32_t savedTime = timer->m_total;
  const std::map<int32_t, Armies> wentOn = PlayAMinute(game);

  ASSERT_TRUE(cSaveGameFiles::GetInstance()->Load(path.c_str()));
  timer = cGameTimer::GetInstance();
  EXPECT_EQ(timer->m_speed, fastest) << "the game loaded back runs at another speed";
  EXPECT_EQ(timer->m_total, savedTime);
  const Armies loaded = SeeArmies();
  ASSERT_EQ(loaded.size(), atSave.size());
  for (const auto& [id, saved] : atSave) {
    const auto back = loaded.find(id);
    ASSERT_NE(back, loaded.end()) << "army " << id << " did not come back";
    EXPECT_EQ(back->second.cell, saved.cell) << "army " << id;
    EXPECT_EQ(back->second.life, saved.life) << "army " << id;
    EXPECT_TRUE(back->second.SameOrders(saved)) << "army " << id;
  }

  const std::map<int32_t, Armies> ranOn = PlayAMinute(game);
  std::set<InstanceId> replanned;
  int compared = 0;
  for (const auto& [time, armies] : ranOn) {
    const auto same = wentOn.find(time);
    // The first frame after a load covers no game time.
    if (same == wentOn.end()) continue;
    const Armies& other = same->second;
    for (const auto& [id, army] : other) {
      const auto here = armies.find(id);
      if (here == armies.end() || !army.SameOrders(here->second)) replanned.insert(id);
    }
    for (const auto& [id, army] : other) {
      // An army raised after the save is the computer players' new doing, and its id may
      // name another army in each game.
      if (!atSave.count(id) || replanned.count(id) || replanned.count(army.target)) continue;
      const ArmySeen& here = armies.at(id);
      ++compared;
      EXPECT_LE(std::max(std::abs(here.cell.x - army.cell.x), std::abs(here.cell.y - army.cell.y)), kCellsApart)
          << "army " << id << " at " << time - savedTime << " ms after the save stands on " << here.cell.x << ","
          << here.cell.y << ", in the game that went on on " << army.cell.x << "," << army.cell.y;
    }
  }
  // Most armies keep their orders for the whole minute; the comparison must reach them.
  EXPECT_GE(compared, static_cast<int>(wentOn.size()) * 4);
  game.Stop();
}

}  // namespace QM_FILE_LOCAL

#endif
