// A player's game on Twin Fords, played through the window's input: a box dragged over the start
// guards selects them, a right click beyond the river sends them over by the northern ford, a
// right click on an enemy army attacks it, and a click on the city and its armies page recruits a
// unit. A quick save in the middle of the battle, loaded again, is the world that was saved, and
// the battle goes on to the same end as in the game that saved it.
//
// The computer's player is taken out at the start of each run (and again after the load): what a
// computer side has in mind is no part of a saved game, so a game with one would go on otherwise
// after a load. Its armies are held, as every army here, and meet ours only as ordered.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "Framework/Text/cTextLibrary.h"
#include "Framework/Widgets/cListBox.h"
#include "Game/AI/SideManager.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/FrontEnd/cLoadGameMenu.h"
#include "Game/FrontEnd/cYesNoMenu.h"
#include "Game/GameData/cActiveObjectManager.h"
#include "Game/GameData/cArmy.h"
#include "Game/HudCommand/cFunctionPanel.h"
#include "Game/HudCommand/cProductionSubPanel.h"
#include "Game/InGame/cPopupInfo.h"
#include "Game/Objects/GameStateChecksum.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Rules/cStatisticsManager.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Scenario/cGameTimer.h"
#include "MapMouseFixture.h"
#include "Platform/win32/Win32Input.h"
#include "tests/Game/LevelObjects.h"

#ifdef QM_GAME_DIR

namespace QM_FILE_LOCAL {

// The northern ford's middle and the radius within which the river is shallow there.
const GridPos kNorthFord(61, 32);
constexpr int kFordRadius = 4;

int Gap(GridPos a, GridPos b) { return std::max(std::abs(a.x - b.x), std::abs(a.y - b.y)); }

cArmyInstance* Army(InstanceId id) {
  return dynamic_cast<cArmyInstance*>(cActiveObjectInstanceManager::GetInstance()->GetObject(id));
}

class PlayerPlays : public MapMouseFixture {
protected:
  // Nobody watches: the box finds the guards by their places and the right click finds its cell
  // by the ground, neither by a drawn frame.
  explicit PlayerPlays(GameDriver::Watching watching = GameDriver::kNobodyWatches) : MapMouseFixture(watching) {}

  void SetUp() override {
    MapMouseFixture::SetUp();
    if (HasFatalFailure()) return;
    HoldComputers();
    // What the computer sent its armies on before it was taken out is called off: they stand.
    const cActiveObjectInstanceManager* table = cActiveObjectInstanceManager::GetInstance();
    for (InstanceId id = 0; id <= table->m_highestId; ++id)
      if (cArmyInstance* army = Army(id); army && army->m_side != side_) {
        army->m_orders.Clear();
        army->m_path.Clear();
      }
    ASSERT_TRUE(game_.RunUntil(NoneWalks, 200)) << "the computer's armies did not stop";
    cListIterator it;
    it.Init(cListManager::LIST_SIDE, 1, side_);
    for (cMapObjectActiveInstance* o = it.First(); o; o = it.Next())
      if (o->m_activeKind == KIND_ARMY) guards_.push_back(o->m_id);
    ASSERT_EQ(guards_.size(), 4u) << "the realm's four start guards";
  }

  static bool NoneWalks() {
    const cActiveObjectInstanceManager* table = cActiveObjectInstanceManager::GetInstance();
    for (InstanceId id = 0; id <= table->m_highestId; ++id)
      if (const cArmyInstance* army = Army(id))
        if (army->m_alive && (army->m_action.action == ACTION_MOVE || army->m_animAction == ACTION_MOVE)) return false;
    return true;
  }

  static void HoldComputers() {
    for (int side = 0; side < 8; ++side)
      if (SideManager::IsAIPlayer(side)) SideManager::DestroyAIPlayer(side);
  }

  // A box dragged from corner to corner around the guards, with room to spare, the camera over
  // their middle first.
  void DragSelectGuards() {
    float middle[3] = {0.0f, 0.0f, 0.0f};
    for (const InstanceId id : guards_)
      for (int i = 0; i < 3; ++i) middle[i] += Army(id)->m_position[i] / static_cast<float>(guards_.size());
    cGameInputHandler::GetInstance()->LookAtExact(middle);
    ASSERT_TRUE(game_.RunFrames(2));
    int left = 1024, top = 768, right = 0, bottom = 0;
    for (const InstanceId id : guards_) {
      int x = 0, y = 0;
      ASSERT_TRUE(PointOver(Army(id), &x, &y)) << "guard " << id << " is out of view at " << x << "," << y;
      left = std::min(left, x);
      top = std::min(top, y);
      right = std::max(right, x);
      bottom = std::max(bottom, y);
    }
    ASSERT_TRUE(game_.Drag(left - 30, top - 30, right + 30, bottom + 30)) << game_.Error();
    ASSERT_TRUE(game_.RunFrames(1));
    for (const InstanceId id : guards_) EXPECT_TRUE(Army(id)->m_selected) << "guard " << id;
    EXPECT_EQ(cListManager::GetInstance()->m_selectionCount, 4);
  }

  // A right click on the cell, the camera brought over it first as the player scrolls there.
  void RightClickCell(GridPos cell) {
    const cMapGrid* grid = cMapSystem::GetInstance()->GetGrid(cell);
    ASSERT_NE(grid, nullptr);
    const float world[3] = {cell.x * 60.0f + 30.0f, cell.y * 60.0f + 30.0f, static_cast<float>(grid->m_height)};
    cGameInputHandler::GetInstance()->LookAtExact(world);
    ASSERT_TRUE(game_.RunFrames(2));
    int x = 0, y = 0;
    ASSERT_TRUE(PointOverCell(cell, &x, &y));
    game_.RightClick(x, y);
    ASSERT_TRUE(game_.RunFrames(1));
  }

  std::vector<InstanceId> guards_;
};

TEST_F(PlayerPlays, DragSelectedGuardsCrossTheRiverByTheNorthernFordAndStandOnTheFarBank) {
  DragSelectGuards();
  if (HasFatalFailure()) return;
  const GridPos goal = FreeCellNear(GridPos(72, 28), 1, 6);
  ASSERT_FALSE(goal.IsNone());
  RightClickCell(goal);
  if (HasFatalFailure()) return;

  // Every cell each guard steps on, and every cell its paths hold.
  std::vector<std::vector<GridPos>> walked(guards_.size()), planned(guards_.size());
  const auto note = [&] {
    for (size_t i = 0; i < guards_.size(); ++i) {
      const cArmyInstance* army = Army(guards_[i]);
      if (walked[i].empty() || walked[i].back() != army->m_gridPos) walked[i].push_back(army->m_gridPos);
      for (int32_t w = 0; w < army->m_path.GetCount(); ++w)
        if (std::find(planned[i].begin(), planned[i].end(), army->m_path.At(w).cell) == planned[i].end())
          planned[i].push_back(army->m_path.At(w).cell);
    }
  };
  ASSERT_TRUE(game_.RunUntil(
      [&] {
        note();
        return std::all_of(guards_.begin(), guards_.end(), [](InstanceId id) {
          const cArmyInstance* army = Army(id);
          return army->m_orders.GetCount() == 0 && army->m_action.action == ACTION_IDLE;
        });
      },
      4000))
      << game_.Error();

  // The river is crossed at the ford and nowhere else: whatever lies under water on the way is
  // the ford's shallows.
  const cMapSystem* map = cMapSystem::GetInstance();
  const auto wadesOnlyAtTheFord = [&](const std::vector<GridPos>& cells, const char* what) {
    for (const GridPos cell : cells)
      EXPECT_TRUE(!map->GetGrid(cell)->IsUnderWater() || Gap(cell, kNorthFord) <= kFordRadius + 1)
          << what << " wades at " << cell.x << "," << cell.y;
  };
  for (size_t i = 0; i < guards_.size(); ++i) {
    SCOPED_TRACE("guard " + std::to_string(guards_[i]));
    EXPECT_LE(Gap(walked[i].back(), goal), 3) << "it stands in the formation round the goal";
    EXPECT_GT(walked[i].back().x, kNorthFord.x + kFordRadius) << "on the far bank";
    ASSERT_FALSE(planned[i].empty()) << "it walked by a path";
    for (const auto* cells : {&walked[i], &planned[i]})
      EXPECT_TRUE(
          std::any_of(cells->begin(), cells->end(), [](GridPos cell) { return Gap(cell, kNorthFord) <= kFordRadius; }))
          << (cells == &walked[i] ? "its walk" : "its path") << " passes the ford";
    wadesOnlyAtTheFord(walked[i], "its walk");
    wadesOnlyAtTheFord(planned[i], "its path");
  }
}

// What a run of the battle comes to: the target's life or death, the kills the player's side
// counts against the enemy, the recruit, and where every army stands.
struct Outcome {
  bool targetAlive = false;
  int kills = 0;
  bool recruited = false;
  std::vector<GridPos> cells;
  bool operator==(const Outcome& o) const {
    return targetAlive == o.targetAlive && kills == o.kills && recruited == o.recruited && cells == o.cells;
  }
};

class PlayerBattlePlays : public PlayerPlays {
protected:
  // The right click on the enemy meets its model in the pose its last drawn frame left.
  PlayerBattlePlays() : PlayerPlays(GameDriver::kWatched) {}

  // The outcome after `frames` frames.
  Outcome Play(int frames) {
    EXPECT_TRUE(game_.RunFrames(frames)) << game_.Error();
    return Now();
  }
  // The outcome as the world stands.
  Outcome Now() const {
    Outcome outcome;
    const cArmyInstance* target = Army(target_);
    outcome.targetAlive = target != nullptr && target->m_alive;
    outcome.kills = cStatisticsManager::GetStat(STAT_KILLS_BY_SIDE, side_, enemy_);
    const cActiveObjectInstanceManager* table = cActiveObjectInstanceManager::GetInstance();
    for (InstanceId id = 0; id <= table->m_highestId; ++id) {
      const cArmyInstance* army = Army(id);
      if (!army) continue;
      outcome.cells.push_back(army->m_gridPos);
      outcome.recruited =
          outcome.recruited || (army->m_side == side_ && army->m_typeId == recruitType_ && id > highest_);
    }
    return outcome;
  }

  InstanceId target_ = kNoInstance;
  int16_t enemy_ = -1;
  int16_t recruitType_ = -1;
  InstanceId highest_ = kNoInstance;
};

TEST_F(PlayerBattlePlays, AQuickSaveMidBattleLoadsAsSavedAndTheBattleAndTheRecruitComeToTheSameEnd) {
  cActiveObjectInstanceManager* table = cActiveObjectInstanceManager::GetInstance();
  enemy_ = OtherSide();
  ASSERT_GE(enemy_, 0);
  // A sturdy enemy army on the player's bank, a few cells before the guards.
  const int16_t somnarch = cActiveObjectManager::GetInstance()->GetTypeId("dr_somnarch");
  ASSERT_GE(somnarch, 0);
  cArmyInstance* target = ArmyNear(somnarch, enemy_, GridPos(30, 60), 1, 6);
  ASSERT_NE(target, nullptr);
  target->m_unitAI.m_attitude = ubsMANUAL;
  target_ = target->m_id;
  highest_ = table->m_highestId;

  // The city clicked, its armies page opened by its key, the page's first army clicked.
  cBuildingInstance* city = game_.StartBuilding();
  ASSERT_NE(city, nullptr);
  cGameInputHandler::GetInstance()->LookAtExact(city->m_position);
  ASSERT_TRUE(game_.RunFrames(2));
  int x = 0, y = 0;
  ASSERT_TRUE(PointOver(city, &x, &y)) << "the city is in view";
  game_.Click(x, y);
  ASSERT_TRUE(game_.RunFrames(2));
  ASSERT_TRUE(city->m_selected) << "the click selects the city";
  game_.Type("t");
  ASSERT_TRUE(game_.RunFrames(3));
  cProductionSubPanel* page = cFunctionPanel::GetActivePage();
  ASSERT_NE(page, nullptr) << "the key opens the armies page";
  ASSERT_GE(page->m_itemCount, 1);
  const ProductionOption option = *page->GetItem(0);
  recruitType_ = static_cast<int16_t>(option.id & 0xFFFF);
  const auto* type = dynamic_cast<const cArmy*>(cActiveObjectManager::GetInstance()->GetTypeById(recruitType_));
  ASSERT_NE(type, nullptr);
  cGameSide* side = game_.LocalSide();
  for (float& amount : side->m_resources.m_amount) amount = 2000.0f;
  const cResourceAmounts stock = side->m_resources;
  game_.Click(page->X() + page->Button(0)->X() + 26, page->Y() + page->Button(0)->Y() + 26);
  ASSERT_TRUE(game_.RunUntil([&] { return city->m_production.m_active != 0; }, 20)) << "the click queues the army";
  for (int r = 0; r < cResourceAmounts::COUNT; ++r)
    EXPECT_NEAR(side->m_resources.m_amount[r], stock.m_amount[r] - option.cost.m_amount[r], 1.0f)
        << "resource " << r << " falls by the cost";

  // The guards, selected by a box, ordered onto the enemy by a right click on it.
  DragSelectGuards();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(PointOver(target, &x, &y)) << "the enemy is in view";
  game_.RightClick(x, y);
  ASSERT_TRUE(game_.RunFrames(1));
  for (const InstanceId id : guards_) {
    ASSERT_EQ(Army(id)->m_orders.GetCount(), 1);
    EXPECT_EQ(Army(id)->m_orders.Front()->m_type, ORDER_ATTACK);
  }
  // Mid-battle: every guard at its place and striking, the enemy wounded and still standing. (A
  // saved game keeps no army's step between two cells or its path: one saved while walking looks
  // for its way afresh after the load.)
  const float full = target->m_stats.m_life;
  ASSERT_TRUE(game_.RunUntil(
      [&] {
        const cArmyInstance* enemy = Army(target_);
        return !enemy || !enemy->m_alive ||
               (enemy->m_stats.m_life < full && NoneWalks() &&
                std::all_of(guards_.begin(), guards_.end(), [&](InstanceId id) {
                  const cArmyInstance* guard = Army(id);
                  return guard->m_action.action == ACTION_ATTACK && guard->m_action.targetId == target_;
                }));
      },
      3000))
      << "the guards did not all come to blows with the enemy";
  target = Army(target_);
  ASSERT_NE(target, nullptr);
  ASSERT_TRUE(target->m_alive) << "the battle was over before it was fought by all";
  ASSERT_EQ(city->m_production.m_active, 1) << "the recruit is still in training";

  // The quick save, the world held still while it is written; the key goes through the input.
  cGameTimer::GetInstance()->SetSpeed(cGameTimer::SPEED_PAUSED);
  ASSERT_TRUE(game_.RunFrames(1));
  const uint32_t saved = GameStateChecksum();
  game_.HoldKey(VK_CONTROL, true);
  game_.Key('E');
  game_.HoldKey(VK_CONTROL, false);
  ASSERT_TRUE(game_.RunUntil([] { return cPopupInfo::HasInstance(); }, 20));
  ASSERT_TRUE(game_.RunUntil([] { return !cPopupInfo::HasInstance(); }, 20));
  EXPECT_EQ(GameStateChecksum(), saved) << "a held world stood still while it was saved";
  cGameTimer::GetInstance()->SetSpeed(cGameTimer::SPEED_NORMAL);

  // The game that saved plays on until the enemy is dead and the recruit is out, and a little
  // longer; the loaded game plays as many frames.
  int frames = 30;
  for (Outcome now = Now(); (now.targetAlive || !now.recruited) && frames < 20000; now = Now(), ++frames)
    ASSERT_TRUE(game_.RunFrames(1)) << game_.Error();
  const Outcome first = Play(30);
  EXPECT_FALSE(first.targetAlive) << "the enemy died";
  EXPECT_GE(first.kills, 1) << "the attackers' side counts the kill";
  EXPECT_TRUE(first.recruited) << "the recruit came out after its training time";

  // The quick save loaded from the load screen, inside the game.
  cLoadGameMenu* menu = cLoadGameMenu::GetInstance();
  menu->Open(-1, -1);
  cListBox* list = dynamic_cast<cListBox*>(menu->FindWidget("gamelist"));
  ASSERT_NE(list, nullptr);
  list->SetSelection(list->FindLine(cTextLibrary::GetInstance()->GetText("[QUICK_SAVE]")), true, false);
  menu->OnListSel(cLoadGameMenu::kList, 0);
  menu->OnListDbl(cLoadGameMenu::kList, 0);
  ASSERT_TRUE(cYesNoMenu::GetInstance()->m_Open) << "a load inside a game asks first";
  cYesNoMenu::GetInstance()->Close();
  cLoadGameMenu::OnLoadAnswer(true);
  ASSERT_TRUE(cGameMode::Get().IsRunningGame()) << "the save did not load";
  HoldComputers();
  EXPECT_EQ(GameStateChecksum(), saved) << "the loaded world is the saved one";

  // The same end. (Not yet the same state frame by frame: an arrow in flight when the game was
  // saved takes off again from its start after the load.)
  const Outcome second = Play(frames);
  EXPECT_TRUE(second == first) << "the loaded game came to another end: enemy alive " << second.targetAlive
                               << ", kills " << second.kills << ", recruited " << second.recruited;
}

}  // namespace QM_FILE_LOCAL

#endif
