// The HUD's bottom strip: only in a game, and visible exactly while an army or a building is
// selected, whatever the level's show step did.
#include <gtest/gtest.h>

#include "../Armies/DemoModelsFixture.h"
#include "Engine/ar3d/Actor.h"
#include "Game/Hud/cBackPanel.h"
#include "Game/Hud/cFloatingManager.h"
#include "Game/VQRMain/ORVMain.h"

#ifdef QM_GAME_DIR
namespace QM_FILE_LOCAL {

// Needs the demo's models, because the strip follows a real army's selection. The run mode decides
// whether a panel can exist at all, and the HUD manager's update then sets its visibility.
class BackPanelTest : public DemoModelsFixture {
protected:
  void TearDown() override {
    cFloatingManager::DestroyInstance();
    EXPECT_FALSE(cBackPanel::HasInstance()) << "the HUD's teardown takes it";
    DemoModelsFixture::TearDown();
  }
};

TEST_F(BackPanelTest, ItFollowsTheSelectionInAGameOnly) {
  cGameMode::SetRunMode(ORVMain::MODE_FRONT_END);
  EXPECT_EQ(cBackPanel::GetInstance(), nullptr);
  // Showing must not create the panel either while the front end runs.
  cBackPanel::ShowInstance();
  EXPECT_FALSE(cBackPanel::HasInstance());

  cArmyInstance* army = PlacedArmy(0, 10, 10);
  ASSERT_TRUE(army && army->m_actor);
  army->m_actor->shown = 1;
  cGameMode::SetRunMode(ORVMain::MODE_GAME);
  cGameMode::SetLocalSide(0);
  cBackPanel::ShowInstance();
  cBackPanel* panel = cBackPanel::GetInstance();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->X(), 0);
  EXPECT_EQ(panel->Y(), 558);
  cFloatingManager* hud = cFloatingManager::GetInstance();
  // Visibility is checked after a manager update each time: this one has to undo the show above,
  // as no army is selected yet.
  hud->Update(1000);
  EXPECT_EQ(panel->m_visible, 0) << "nothing selected, though shown";
  ASSERT_TRUE(army->Select());
  hud->Update(1016);
  EXPECT_EQ(panel->m_visible, 1);
  // Deselecting leaves the panel in place; the next update only hides it.
  army->Deselect();
  hud->Update(1032);
  EXPECT_EQ(panel->m_visible, 0);
}

}  // namespace QM_FILE_LOCAL
#endif
