// The info panel over a game's instance table in a running game's mode: which object it shows
// from the selection, what it does when that object dies, its delayed opening, the life and
// power bars with impossible maxima, the side badge and the stat rows' values and fonts.
#include <optional>

#include <gtest/gtest.h>

#include <string>

#include "Game/Armies/cArmyInstance.h"
#include "Game/TestLevel.h"
#include "Game/Hud/cFloatingManager.h"
#include "Game/Hud/cFloatingText.h"
#include "Game/Hud/cInfoPanel.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Scenario/GameMode.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Scenario/cGameTimer.h"

namespace QM_FILE_LOCAL {

// Builds a small running game for side 0, puts armies and cities with chosen values into the
// instance manager, and reads back the panel's widgets. Data flows from the selection through
// Refresh, which picks the object and fills the bars, texts and badge; the time passed to Refresh
// is the panel's clock, so the tests need no waiting. Run mode and local side are set before the
// level is made, and the HUD is destroyed before the level. Tests that loop over cases also
// destroy the HUD and delete their objects after each case.
class InfoPanelTest : public ::testing::Test {
protected:
  void SetUp() override {
    cGameMode::SetRunMode(cGameMode::MODE_GAME);
    cGameMode::SetLocalSide(0);
    level_.emplace();
    cGameScenarioData::GetInstance()->CreateSide(0);
  }
  void TearDown() override {
    cFloatingManager::DestroyInstance();
    level_.reset();
    cGameTimer::DestroyInstance();
    cGameMode::Reset();
  }
  static cArmyInstance* Army(InstanceId id, int16_t leadership, int16_t side = 0) {
    cArmyInstance* army = cActiveObjectInstanceManager::GetInstance()->CreateBlankArmy(id);
    army->m_side = side;
    army->AttachActors();
    army->m_stats.m_leadership[2] = leadership;
    army->m_stats.m_maxLife[2] = 100;
    army->m_stats.m_life = 60.0f;
    return army;
  }
  static cInfoPanel* Panel() { return cInfoPanel::GetInstance(); }
  static std::string Text(cFloatingText* text) { return text->GetText()->GetText(); }
  // The panel open and filled for the object.
  static cInfoPanel* Showing(cMapObjectActiveInstance* object) {
    object->Select();
    Panel()->Show();
    Panel()->Refresh(1000);
    return Panel();
  }
  std::optional<TestLevel> level_;
};

TEST_F(InfoPanelTest, TheSelectionDecidesWhichObjectIsShown) {
  // The marker lies outside the leadership values used in the cases (-2 to 5), so it cannot be
  // mistaken for one.
  constexpr int16_t kCity = -100;
  struct Case {
    const char* what;
    int16_t leadership[3];  // kCity: a city in that place
    int expected;           // index of the shown object, -1 none
  } cases[] = {
      {"the highest leadership", {2, 5, 3}, 1},
      {"the first of equals", {4, 4, 1}, 0},
      {"no leadership: the first army", {0, -2, 0}, 0},
      {"only buildings: the first", {kCity, kCity, kCity}, 0},
  };
  for (const Case& c : cases) {
    cMapObjectActiveInstance* objects[3];
    for (int i = 0; i < 3; ++i) {
      if (c.leadership[i] == kCity) {
        cBuildingInstance* building = cActiveObjectInstanceManager::GetInstance()->CreateBlankCity(10 + i);
        building->m_side = 0;
        objects[i] = building;
      } else {
        objects[i] = Army(10 + i, c.leadership[i]);
      }
    }
    // The selection list gives its newest entry first: select in reverse to keep the order.
    for (int i = 2; i >= 0; --i) objects[i]->Select();
    // Leaderships 2, 5, 3 give id 11. With 4, 4, 1 the answer is 10: a later army must be strictly
    // better to replace an earlier one.
    EXPECT_EQ(Panel()->ChooseObject(), objects[c.expected]->m_id) << c.what;
    // A new panel for the next case, so no remembered object carries over; the deletions then free
    // ids 10 to 12 for reuse.
    cFloatingManager::DestroyInstance();
    for (int i = 0; i < 3; ++i) cActiveObjectInstanceManager::GetInstance()->DeleteObject(10 + i);
  }
}

TEST_F(InfoPanelTest, ADeadObjectEmptiesThePanelAndTheLaterRulesAreNotAsked) {
  cArmyInstance* army = Army(3, 5);
  cBuildingInstance* city = cActiveObjectInstanceManager::GetInstance()->CreateBlankCity(4);
  city->m_side = 0;
  city->Select();
  Panel()->Refresh(1000);
  EXPECT_EQ(cInfoPanel::ShownObject(), 4) << "the selected building is remembered";
  army->Select();
  cInfoPanel* panel = Showing(army);
  EXPECT_EQ(cInfoPanel::ShownObject(), 3);
  EXPECT_TRUE(panel->m_lifeBar->m_visible);
  army->m_alive = 0;
  // The army is dead but still selected. The panel must go empty (-1) and not fall back to city 4,
  // which is alive and was selected earlier.
  panel->Refresh(1020);
  EXPECT_EQ(cInfoPanel::ShownObject(), -1) << "the selection still names the dead army";
  for (int i = 0; i < panel->m_childCount; ++i) EXPECT_FALSE(panel->m_children[i]->m_visible) << i;
  EXPECT_TRUE(panel->m_shown) << "the panel itself stays open";
}

TEST_F(InfoPanelTest, AfterAHudHideThePanelOpensHalfASecondLater) {
  cArmyInstance* army = Army(3, 1);
  cInfoPanel* panel = Showing(army);
  cInfoPanel::HideInstance();
  ASSERT_FALSE(panel->m_shown);
  // Hiding takes no time argument, so the half second counts from the first Refresh after it: 5000
  // + 500 = 5500. At 5499 the panel is still closed, and once it opens -1 marks that no opening is
  // pending.
  panel->Refresh(5000);
  panel->Refresh(5499);
  EXPECT_FALSE(panel->m_shown);
  panel->Refresh(5500);
  EXPECT_TRUE(panel->m_shown);
  EXPECT_EQ(panel->m_openTime, -1);
}

TEST_F(InfoPanelTest, BarsAndBadgeStandForAnyValues) {
  struct Case {
    const char* what;
    float life;
    int16_t maxLife, maxPower;
    int16_t side;
    const char* lifeText;
    int fill;  // the life bar's fill width, 0 for none
    int16_t badgeX;
  } cases[] = {
      {"life over its maximum", 150, 100, 0, 3, "150/100", 50, 221 + 20 * 4},
      {"no maximum", 20, 0, 0, 8, "20/0", 0, 221},
      {"half", 50, 100, 10, 0, "50/100", 25, 241},
  };
  // The full bar is 50 wide: life 50 of 100 fills 25, and 150 of 100 stops at 50. With maximum 0
  // there is no fill image, so only the bar's first image remains. The badge's source x is 221 +
  // 20 * (side + 1), so side 0 gives 241 and side 3 gives 301; side 8 gets the plain 221.
  for (const Case& c : cases) {
    cArmyInstance* army = Army(3, 1, c.side);
    army->m_stats.m_life = c.life;
    army->m_stats.m_maxLife[2] = c.maxLife;
    army->m_stats.m_maxPower[2] = c.maxPower;
    army->m_stats.m_power = 4.0f;
    cInfoPanel* panel = Showing(army);
    EXPECT_EQ(Text(panel->m_lifeText), c.lifeText) << c.what;
    ASSERT_EQ(panel->m_lifeBar->m_images.size(), c.fill ? 2 : 1) << c.what;
    if (c.fill) {
      EXPECT_EQ(panel->m_lifeBar->m_images[1].destWidth, c.fill) << c.what;
    }
    EXPECT_EQ(panel->m_powerBar->m_visible, c.maxPower > 0) << c.what;
    EXPECT_EQ(panel->m_powerText->m_visible, c.maxPower > 0) << c.what;
    EXPECT_EQ(panel->m_badge->m_images[0].sourceX, c.badgeX) << c.what;
    cFloatingManager::DestroyInstance();
    cActiveObjectInstanceManager::GetInstance()->DeleteObject(3);
  }
}

TEST_F(InfoPanelTest, StatValuesShowTheirChangeByTheirFont) {
  struct Case {
    int32_t base, final;
    const char* text;
    int16_t font;
  } cases[] = {{10, 10, "10", 10}, {10, 12, "12", 17}, {10, 8, "8", 18}, {0, 0, "-", 10}};
  cInfoPanel* panel = Panel();
  for (const Case& c : cases) {
    // The font tells how the final value compares with the base: 10 when equal, 17 when higher, 18
    // when lower. Zero for both shows a dash.
    panel->SetStatValue(1, c.base, c.final, -10, true);
    EXPECT_EQ(Text(panel->m_statValues[1]), c.text) << c.base << " " << c.final;
    EXPECT_EQ(panel->m_statValues[1]->m_fontIndex, c.font) << c.base << " " << c.final;
  }
  // However often a row is set, it keeps to its column.
  panel->SetStatValue(5, 1, 1, -20, false);
  // Repeated on purpose: a shift added to the current position would move the row again here.
  panel->SetStatValue(5, 1, 1, -20, false);
  EXPECT_EQ(panel->m_statValues[5]->X(), 275);
  EXPECT_EQ(panel->m_statValues[1]->X(), 159);
  EXPECT_EQ(panel->m_statValues[1]->m_justification & 0x14, 0x14);
  panel->SetStatValueReal(2, -1.25f);
  // -1.25 is exact in binary and lies halfway between two results; the tie goes to the even digit,
  // giving -1.2 and not -1.3.
  EXPECT_EQ(Text(panel->m_statValues[2]), "-1.2");
  panel->SetStatValueReal(2, 0.0f);
  EXPECT_EQ(Text(panel->m_statValues[2]), "+0.0");
}

}  // namespace QM_FILE_LOCAL
