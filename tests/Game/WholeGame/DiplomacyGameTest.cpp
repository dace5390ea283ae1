// Diplomacy in the whole game: Twin Fords' load registers the demo's action scripts, and a gift
// attempted through the diplomacy screen's own widgets at a neutral site of the level is paid
// for by the script and starts the site's cooldown for the player's side; the game's end closes
// the diplomacy screens. An option's tooltip shows above the screen.
#include <gtest/gtest.h>

#include <vector>

#include "Engine/ar3d/RenderDevice.h"
#include "Framework/Core/cWindow.h"
#include "Framework/Text/cVorlTexture.h"
#include "Game/Hud/cFloatingManager.h"
#include "Game/Hud/cPopupHelp.h"
#include "Game/InGame/cDiplomacyMenu.h"
#include "Game/InGame/cDiplomaticActionManager.h"
#include "Game/InGame/cDiplomaticSettingsMenu.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Rules/cVictoryConditions.h"
#include "Game/Scenario/cGameSide.h"
#include "Game/WholeGame/GameDriver.h"
#include "Platform/d3d9/NullD3D9.h"
#include "Platform/win32/Win32Window.h"

#ifdef QM_GAME_DIR

namespace QM_FILE_LOCAL {

// A skirmish on Twin Fords, running.
class WholeGameDiplomacy : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(game.Start() && game.StartSkirmish(GameDriver::Skirmish{})) << game.Error(); }
  // A neutral site of the level where diplomacy can be attempted; null when there is none.
  static cBuildingInstance* NeutralSite() {
    cActiveObjectInstanceManager* table = cActiveObjectInstanceManager::GetInstance();
    for (InstanceId id = 0; id <= table->m_highestId; ++id)
      if (cBuildingInstance* b = dynamic_cast<cBuildingInstance*>(table->GetObject(id)))
        if (b->m_side == 8 && DiplomaticSite(b->m_id)) return b;
    return nullptr;
  }
  GameDriver game;
};

TEST_F(WholeGameDiplomacy, TheLevelsScriptsRegisterTheActionsAndTheScreenAttemptsOne) {
  cDiplomaticActionManager* registry = cDiplomaticActionManager::GetInstance();
  EXPECT_EQ(registry->GetActionCount(), 4);
  ASSERT_NE(registry->FindAction("AmbassadorGift"), nullptr);

  cBuildingInstance* site = NeutralSite();
  ASSERT_NE(site, nullptr) << "Twin Fords has a neutral site";
  cGameSide* player = game.LocalSide();
  const int16_t local = static_cast<int16_t>(player->m_index);
  site->m_ambassadorsInside[local] = 1;
  player->m_resources.m_amount[cResourceAmounts::GOLD] = 200;

  cDiplomacyMenu* screen = cDiplomacyMenu::GetInstance();
  screen->SetMode(cDiplomacyMenu::kAmbassadors);
  screen->SetSite(site->m_id);
  screen->Open(-1, -1);
  ASSERT_TRUE(game.RunFrames(2)) << game.Error();
  ASSERT_FALSE(screen->GetOffered().empty());
  int gift = -1;
  for (size_t i = 0; i < screen->GetOffered().size(); ++i)
    if (screen->GetOffered()[i].action == registry->FindAction("AmbassadorGift")) gift = static_cast<int>(i);
  ASSERT_GE(gift, 0);
  ASSERT_TRUE(game.ClickWidget(screen, ("radio_opt" + std::to_string(gift)).c_str())) << game.Error();
  ASSERT_TRUE(game.RunUntil([&] { return screen->GetSelectedIndex() == gift; })) << game.Error();
  ASSERT_TRUE(game.ClickWidget(screen, "butt_doit")) << game.Error();
  ASSERT_TRUE(game.RunUntil([&] { return !screen->m_Open; })) << game.Error();
  EXPECT_EQ(player->m_resources.m_amount[cResourceAmounts::GOLD], 175.0f) << "the script took the gift's price";
  EXPECT_FALSE(site->IsCooldownOver(local, true));

  // The end of the game closes the diplomacy screens.
  screen->SetSite(site->m_id);
  screen->Open(-1, -1);
  cDiplomaticSettingsMenu::GetInstance()->Open(-1, -1);
  cVictoryConditions::DoVictory(local, "");
  EXPECT_FALSE(screen->m_Open);
  EXPECT_FALSE(cDiplomaticSettingsMenu::GetInstance()->m_Open);
}

// The tooltip of an option shows above the screen: the HUD draws it with its panels, under the
// screens, and the frame draws it again over them before the frame is shown.
TEST_F(WholeGameDiplomacy, AnOptionsTooltipIsDrawnAboveTheScreen) {
  cBuildingInstance* site = NeutralSite();
  ASSERT_NE(site, nullptr);
  site->m_ambassadorsInside[game.LocalSide()->m_index] = 1;
  cDiplomacyMenu* screen = cDiplomacyMenu::GetInstance();
  screen->SetMode(cDiplomacyMenu::kAmbassadors);
  screen->SetSite(site->m_id);
  screen->Open(-1, -1);
  ASSERT_TRUE(game.RunFrames(2)) << game.Error();
  ASSERT_FALSE(screen->GetOffered().empty());
  const cWindow* option = screen->FindWidget("radio_opt0");
  ASSERT_NE(option, nullptr);
  const int x = option->GetAbsX() + option->m_Width / 2, y = option->GetAbsY() + option->m_Height / 2;
  game.Post(WM_MOUSEMOVE, 0, MAKELPARAM(x * 640 / 1024, y * 480 / 768));
  ASSERT_TRUE(game.RunUntil([] { return cPopupHelp::HasInstance(); }, 10)) << "no tooltip over the option";

  d3d9null::NullDevice* device = d3d9null::device_of(RenderDevice::device);
  ASSERT_NE(device, nullptr);
  const cVorlTexture* skin = cFloatingManager::GetInstance()->GetTexture(cPopupHelp::GetInstance()->m_skin);
  ASSERT_NE(skin, nullptr);
  device->clear_log();
  ASSERT_TRUE(game.RunFrames(1)) << game.Error();
  // The frame's drawing by scene, up to its present: which scenes drew, and which of them drew
  // the tooltip's frame.
  std::vector<bool> sceneDrewTooltip;
  bool inScene = false, drew = false, tooltip = false;
  for (const d3d9null::CallRecord& r : device->log()) {
    if (r.call == d3d9null::Call::Present) break;
    if (r.call == d3d9null::Call::BeginScene) {
      inScene = true;
      drew = tooltip = false;
    } else if (r.call == d3d9null::Call::EndScene) {
      if (inScene && drew) sceneDrewTooltip.push_back(tooltip);
      inScene = false;
    } else if (r.call == d3d9null::Call::DrawPrimitive || r.call == d3d9null::Call::DrawIndexedPrimitive ||
               r.call == d3d9null::Call::DrawPrimitiveUP || r.call == d3d9null::Call::DrawIndexedPrimitiveUP) {
      drew = true;
      tooltip = tooltip || r.textures[0] == skin->GetTexture();
    }
  }
  ASSERT_GE(sceneDrewTooltip.size(), 3u) << "the HUD, the screens and the tooltip";
  EXPECT_TRUE(sceneDrewTooltip.back()) << "the last drawing is the tooltip's";
  EXPECT_FALSE(sceneDrewTooltip[sceneDrewTooltip.size() - 2]) << "the screens are drawn just before it";
}

}  // namespace QM_FILE_LOCAL

#endif
