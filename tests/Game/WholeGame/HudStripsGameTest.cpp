// The HUD's top-left button, the point panel, the production strip and the agents' board in a
// skirmish on Twin Fords: clicks on the menu button open and close the in-game menu, the strip
// follows the own city's queue and cancels what a click releases over, and the board lists the
// agents at a foreign building and lets one of the local side's walk out.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "Game/Armies/cArmyInstance.h"
#include "Game/GameData/cMapObjectActive.h"
#include "Game/Hud/cFloatingText.h"
#include "Game/Hud/cInGameMenu.h"
#include "Game/Hud/cMenuButton.h"
#include "Game/Hud/cPointPanel.h"
#include "Game/HudCommand/cDiplomacyPanel.h"
#include "Game/HudCommand/cProductionPanel.h"
#include "Game/Input/cGameInputHandler.h"
#include "Game/Input/cSelectionManager.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Scenario/GameMode.h"
#include "Game/Scenario/cGameSide.h"
#include "Game/WholeGame/GameDriver.h"
#include "tests/Game/LevelObjects.h"

#ifdef QM_GAME_DIR

namespace QM_FILE_LOCAL {

class HudStripsGame : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(game.StartHeldSkirmish()) << game.Error();
    local = cGameMode::Get().GetLocalSide();
  }
  void Select(cBuildingInstance* building) {
    cGameInputHandler::GetInstance()->LookAtExact(building->m_position);
    ASSERT_TRUE(game.RunFrames(2)) << game.Error();
    cSelectionManager::ClearSelection();
    building->Select();
    ASSERT_TRUE(game.RunFrames(2)) << game.Error();
  }
  // The other side's start building: the first living building of side 1.
  static cBuildingInstance* ForeignBuilding(int16_t side) {
    return FindObject<cBuildingInstance>(
        [&](const cBuildingInstance& b) { return b.m_side == side && (b.m_kind == BK_CITY || b.m_kind == BK_LAIR); });
  }
  static const char* Text(cFloatingPanel* panel, int16_t child) {
    auto* text = dynamic_cast<cFloatingText*>(panel->m_children[child]);
    return text && text->m_text.GetText() ? text->m_text.GetText() : "";
  }
  // The ids of the living armies of the spy type, in id order.
  static std::vector<InstanceId> Spies() {
    std::vector<InstanceId> ids;
    for (const cArmyInstance* army : FindObjects<cArmyInstance>([](const cArmyInstance& a) {
           return a.m_alive && a.m_type && std::strcmp(a.m_type->m_name.GetText(), "spy") == 0;
         }))
      ids.push_back(army->m_id);
    return ids;
  }
  GameDriver game;
  int16_t local = -1;
};

TEST_F(HudStripsGame, TheMenuButtonOpensAndClosesTheInGameMenuAndAnAnnihilationGameScoresNothing) {
  cMenuButton* button = cMenuButton::GetInstance();
  ASSERT_NE(button, nullptr);
  EXPECT_TRUE(button->m_visible);
  game.Click(cMenuButton::kX + cMenuButton::kWidth / 2, cMenuButton::kHeight / 2);
  ASSERT_TRUE(game.RunUntil([] { return cInGameMenu::IsOpen(); }, 20)) << "the press opened no menu";
  game.Click(cMenuButton::kX + cMenuButton::kWidth / 2, cMenuButton::kHeight / 2);
  ASSERT_TRUE(game.RunUntil([] { return !cInGameMenu::IsOpen(); }, 20)) << "the second press left the menu open";

  ASSERT_NE(cPointPanel::GetInstance(), nullptr);
  EXPECT_EQ(cPointPanel::GetInstance()->m_childCount, 0);
  game.Stop();
}

TEST_F(HudStripsGame, TheStripShowsTheOwnCitysQueueAndCancelsTheItemAClickReleasesOver) {
  cBuildingInstance* city = game.StartBuilding();
  ASSERT_NE(city, nullptr);
  cGameSide* side = game.LocalSide();
  for (float& amount : side->m_resources.m_amount) amount = 50000.0f;
  ProductionOptionList armies;
  ASSERT_GT(city->GetProductionOptions(side->m_race, 0, &armies), 0) << "the city trains nothing";
  for (int i = 0; i < 7; ++i) ASSERT_TRUE(city->m_production.AddItem(armies[0]));
  Select(city);
  cProductionPanel* strip = cProductionPanel::GetInstance();
  ASSERT_NE(strip, nullptr);
  ASSERT_TRUE(game.RunUntil([&] { return strip->m_visible && city->m_production.m_active; }, 50));
  for (int slot = 0; slot < cProductionPanel::kSlots; ++slot)
    EXPECT_TRUE(strip->m_children[strip->m_slotButtons[slot]]->m_visible) << slot;
  EXPECT_STREQ(Text(strip, strip->m_moreIndex), "+2");
  EXPECT_TRUE(strip->m_children[strip->m_fillIndex]->m_visible);
  EXPECT_GE(strip->m_shownFill, 1);

  // A click on the fourth slot's button, on screen, takes the fourth item away.
  const int32_t at = strip->m_children[strip->m_slotButtons[3]]->GetScreenPosition();
  game.Click(PositionX(at) + cProductionPanel::kSlotSize / 2, PositionY(at) + cProductionPanel::kSlotSize / 2);
  ASSERT_TRUE(game.RunUntil([&] { return city->m_production.GetItemCount() == 6; }, 20)) << "no item was cancelled";
  EXPECT_STREQ(Text(strip, strip->m_moreIndex), "+1");

  // The last item gone, the strip hides at the next update; another side's building detaches it.
  city->m_production.CancelAll();
  ASSERT_TRUE(game.RunFrames(1));
  EXPECT_FALSE(strip->m_visible);
  ASSERT_TRUE(city->m_production.AddItem(armies[0]));
  ASSERT_TRUE(game.RunUntil([&] { return strip->m_visible != 0; }, 20));
  cBuildingInstance* foreign = ForeignBuilding(static_cast<int16_t>(1 - local));
  ASSERT_NE(foreign, nullptr);
  Select(foreign);
  EXPECT_FALSE(strip->m_visible);
  game.Stop();
}

TEST_F(HudStripsGame, TheBoardListsTheAgentsAndARightClickWithdrawsOneOfTheLocalSides) {
  const int16_t other = static_cast<int16_t>(1 - local);
  cBuildingInstance* foreign = ForeignBuilding(other);
  ASSERT_NE(foreign, nullptr);
  cBuildingInstance* own = game.StartBuilding();
  // Agents of the own side in an own building do not show; another side's do, its spies unknown.
  own->m_spiesInside[local] = 3;
  own->m_ambassadorsInside[other] = 2;
  Select(own);
  cDiplomacyPanel* board = cDiplomacyPanel::GetInstance();
  ASSERT_NE(board, nullptr);
  ASSERT_EQ(board->m_rows.count, 1);
  EXPECT_EQ(board->m_rows.side[0], other);
  EXPECT_STREQ(Text(board, board->m_rowCountText[0][0]), "2");
  EXPECT_STREQ(Text(board, board->m_rowCountText[0][1]), "?");

  foreign->m_spiesInside[local] = 2;
  Select(foreign);
  ASSERT_EQ(board->m_rows.count, 1);
  EXPECT_EQ(board->m_rows.side[0], local);
  EXPECT_EQ(board->m_rows.agents[0][1], 2);
  const std::vector<InstanceId> before = Spies();
  cDiplomacyPanel::UseAgent(board->m_rowAgent[0][1], cDiplomacyPanel::kRightButton);
  EXPECT_EQ(foreign->m_spiesInside[local], 1) << "the count drops at once";
  // The spy walks out as an army of the local side's, of the demo's spy type, beside the building.
  const std::vector<InstanceId> after = Spies();
  ASSERT_EQ(after.size(), before.size() + 1) << "no spy came out";
  InstanceId made = after.back();
  for (size_t i = 0; i < before.size(); ++i)
    if (before[i] != after[i]) {
      made = after[i];
      break;
    }
  const cMapObjectActiveInstance* spy = cActiveObjectInstanceManager::GetInstance()->GetObject(made);
  EXPECT_EQ(spy->m_side, local);
  EXPECT_LE(std::abs(spy->m_gridPos.x - foreign->m_gridPos.x) + std::abs(spy->m_gridPos.y - foreign->m_gridPos.y),
            2 * cBuildingInstance::kAgentSearchRadius);
  ASSERT_TRUE(game.RunFrames(1));
  EXPECT_EQ(board->m_rows.agents[0][1], 1);
  // With none left a right click changes nothing.
  foreign->m_spiesInside[local] = 0;
  cDiplomacyPanel::UseAgent(board->m_rowAgent[0][1], cDiplomacyPanel::kRightButton);
  EXPECT_EQ(foreign->m_spiesInside[local], 0);

  // A hover over another building shows its board; leaving returns to the selected one.
  cDiplomacyPanel::HoverAttach(own);
  EXPECT_EQ(board->m_instanceId, own->m_id);
  cDiplomacyPanel::HoverAttach(nullptr);
  EXPECT_EQ(board->m_instanceId, foreign->m_id);
  game.Stop();
}

}  // namespace QM_FILE_LOCAL

#endif
