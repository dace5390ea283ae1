// A game between two computer sides of the hardest level on Twin Fords, saved once their armies
// attack each other and loaded back, goes on as the same game went on without the load: the clock
// keeps its speed, every army comes back as it was saved, and for a minute of game time, frame
// by frame, every army keeps pace with itself in the game that was not reloaded.
//
// What a saved game does not keep, by design, and what follows from it:
// - An army's path and its step between two cells: a walker finds its way afresh, as short as the
//   old one but not always the same, and may pass a blocker on another side.
// - The computer players' plans: they plan again after the load and may give armies other orders
//   than they gave in the game that went on. The computer players draw from the same dice as the
//   fights, so from their first new plan the damage rolls differ as well: health is compared
//   where nothing has drawn yet, at the load. As the new plans come within seconds, most armies
//   are compared for the first frames only.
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
// on: a chase follows its target's course, a cell or two off. A walker found its path afresh on
// the load, as short as the old one but free to take its diagonal steps in another order: after
// k steps of a way of dx by dy cells (dx >= dy) both walkers stand on the same column, their rows
// apart by at most min(k, dy). So a walker may stand that much further off, dy taken at the save
// from its cell to its front order's goal and k the most cells it went from there in either game:
// one may stand held by a fight or a blocker while the other walks on.
constexpr int kCellsApart = 2;
constexpr int16_t kNeutralSide = 8;

// One army as a frame leaves it.
struct ArmySeen {
  GridPos cell;
  float life = 0;
  int32_t order = -1;  // the front order's type, -1 none
  int32_t target = -1;
  int diagonalSteps = 0;  // of the way from the cell to the front order's goal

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
      GridPos goal = seen.cell;
      if (const cCellOrder* at = dynamic_cast<const cCellOrder*>(front))
        goal = at->m_cell;
      else if (const cMapObjectActiveInstance* aim = table->GetObject(seen.target))
        goal = aim->m_gridPos;
      seen.diagonalSteps = std::min(std::abs(goal.x - seen.cell.x), std::abs(goal.y - seen.cell.y));
    }
  }
  return armies;
}

// Cells apart along either axis.
int Apart(GridPos a, GridPos b) { return std::max(std::abs(a.x - b.x), std::abs(a.y - b.y)); }

// The armies under orders to attack another player's army or building: neutral lairs and their
// guards fall to single armies from the first minute, the sides' forces meet only later.

int Attacking(const Armies& armies) {
  const cActiveObjectInstanceManager* table = cActiveObjectInstanceManager::GetInstance();
  int attacking = 0;
  for (const auto& [id, army] : armies) {
    const cMapObjectActiveInstance* target = army.order == ORDER_ATTACK ? table->GetObject(army.target) : nullptr;
    attacking += target && target->m_side != kNeutralSide && target->m_side != table->GetObject(id)->m_side;
  }
  return attacking;
}

// The game's frames for a minute of game time from now, by the game time each ended at.
std::map<int32_t, Armies> PlayAMinute(GameDriver& game) {
  std::map<int32_t, Armies> frames;
  const cGameTimer* timer = cGameTimer::GetInstance();
  const int32_t end = timer->m_total + 60000;
  while (timer->m_total < end && game.RunFrames(1)) frames[timer->m_total] = SeeArmies();
  return frames;
}

// The seed of the game's dice: each plays another battle.
class SavedBattlePlays : public ::testing::TestWithParam<uint32_t> {};

TEST_P(SavedBattlePlays, ABattleSavedMidwayGoesOnAsItWasAfterTheLoad) {
  // Only the computers play, and the test reads the world and its save, never a frame.
  GameDriver game(GameDriver::kNobodyWatches);
  ASSERT_TRUE(game.Start()) << game.Error();
  cDice::GetInstance()->Seed(GetParam());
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
  // The save comes once the battle is on, whenever this seed's sides meet.
  const cGameTimer* timer = cGameTimer::GetInstance();
  ASSERT_TRUE(game.RunUntil([&] { return Attacking(SeeArmies()) >= 4; }, 100000)) << "no battle began";
  const Armies atSave = SeeArmies();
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
  int firstCompared = -1;
  for (const auto& [time, armies] : ranOn) {
    const auto same = wentOn.find(time);
    // The first frame after a load covers no game time.
    if (same == wentOn.end()) continue;
    const Armies& other = same->second;
    int compared = 0;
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
      const ArmySeen& saved = atSave.at(id);
      const int walked = std::max(Apart(army.cell, saved.cell), Apart(here.cell, saved.cell));
      const int bound = kCellsApart + std::min(walked, saved.diagonalSteps);
      const int apart = Apart(here.cell, army.cell);
      EXPECT_LE(apart, bound) << "army " << id << " at " << time - savedTime << " ms after the save stands on "
                              << here.cell.x << "," << here.cell.y << ", in the game that went on on " << army.cell.x
                              << "," << army.cell.y;
    }
    if (firstCompared == -1) firstCompared = compared;
  }
  // The computer players' first new plans come within the first seconds after the load; before
  // them the comparison must reach the armies of the save.
  EXPECT_GE(firstCompared, 4);
  game.Stop();
}

INSTANTIATE_TEST_SUITE_P(Seeds, SavedBattlePlays, ::testing::Values(1u, 2u, 3u));

}  // namespace QM_FILE_LOCAL

#endif
