// Diplomacy in the whole game: Twin Fords' load registers the demo's action scripts, and a gift
// attempted through the diplomacy screen's own widgets at a neutral site of the level is paid
// for by the script and starts the site's cooldown for the player's side; the game's end closes
// the diplomacy screens. An option's tooltip shows above the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Engine/ar3d/RenderDevice.h"
#include "Framework/Core/cWindow.h"
#include "Framework/Text/cVorlTexture.h"
#include "Game/Hud/cFloatingManager.h"
#include "Game/Hud/cPopupHelp.h"
#include "Game/InGame/cDiplomacyMenu.h"
#include "Game/Diplomacy/cDiplomaticActionManager.h"
#include "Game/InGame/cDiplomaticSettingsMenu.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/GameStateChecksum.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Rules/cVictoryConditions.h"
#include "Game/Scenario/cGameSide.h"
#include "Game/WholeGame/GameDriver.h"
#include "tests/Game/LevelObjects.h"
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
    return FindObject<cBuildingInstance>(
        [](const cBuildingInstance& b) { return b.m_side == 8 && DiplomaticSite(b.m_id); });
  }
  // The diplomacy screen at the site, open on the ambassadors' options, one frame drawn.
  cDiplomacyMenu* OpenAmbassadors(const cBuildingInstance& site) {
    cDiplomacyMenu* screen = cDiplomacyMenu::GetInstance();
    screen->SetMode(cDiplomacyMenu::kAmbassadors);
    screen->SetSite(site.m_id);
    screen->Open(-1, -1);
    EXPECT_TRUE(game.RunFrames(2)) << game.Error();
    return screen;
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

  cDiplomacyMenu* screen = OpenAmbassadors(*site);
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
  // No message tells the other machines of an attempt: the cooldown is no part of what they
  // compare of the site, which is the same as the others' without one.
  const uint32_t shared = SharedObjectChecksum(site->m_id);
  const auto cooldowns = site->m_sideCooldowns[local][0];
  site->m_sideCooldowns[local][0] = 0;
  EXPECT_EQ(SharedObjectChecksum(site->m_id), shared);
  site->m_sideCooldowns[local][0] = cooldowns;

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
  cDiplomacyMenu* screen = OpenAmbassadors(*site);
  ASSERT_FALSE(screen->GetOffered().empty());
  const cWindow* option = screen->FindWidget("radio_opt0");
  ASSERT_NE(option, nullptr);
  d3d9null::NullDevice* device = d3d9null::device_of(RenderDevice::device);
  ASSERT_NE(device, nullptr);
  const cVorlTexture* skin =
      cFloatingManager::GetInstance()->GetTexture(cFloatingManager::GetInstance()->LoadTexture("VQR Skin1.tga"));
  ASSERT_NE(skin, nullptr);
  // One frame's drawing by scene, up to its present: for each scene that drew, the draws made
  // with the skin that the tooltip's frame shares with the HUD's panels.
  using Draws = std::vector<std::vector<DWORD>>;
  auto frame = [&] {
    GameDriver::RecordDeviceCalls(true);
    device->clear_log();
    EXPECT_TRUE(game.RunFrames(1)) << game.Error();
    std::vector<Draws> scenes;
    bool drew = false;
    Draws skinned;
    for (const d3d9null::CallRecord& r : device->log()) {
      if (r.call == d3d9null::Call::Present) break;
      if (r.call == d3d9null::Call::BeginScene) {
        drew = false;
        skinned.clear();
      } else if (r.call == d3d9null::Call::EndScene) {
        if (drew) scenes.push_back(skinned);
      } else if (r.call == d3d9null::Call::DrawPrimitive || r.call == d3d9null::Call::DrawIndexedPrimitive ||
                 r.call == d3d9null::Call::DrawPrimitiveUP || r.call == d3d9null::Call::DrawIndexedPrimitiveUP) {
        drew = true;
        if (r.textures[0] == skin->GetTexture()) skinned.push_back({static_cast<DWORD>(r.call), r.a, r.b, r.c, r.d});
      }
    }
    return scenes;
  };
  // Without a tooltip: the world, the HUD's panels (the first to draw with the skin), the screens.
  const std::vector<Draws> before = frame();
  const size_t hud =
      std::find_if(before.begin(), before.end(), [](const Draws& d) { return !d.empty(); }) - before.begin();
  ASSERT_LT(hud, before.size()) << "the HUD's panels draw with the skin";

  const int x = option->GetAbsX() + option->m_Width / 2, y = option->GetAbsY() + option->m_Height / 2;
  game.Post(WM_MOUSEMOVE, 0, MAKELPARAM(x * 640 / 1024, y * 480 / 768));
  ASSERT_TRUE(game.RunUntil([] { return cPopupHelp::HasInstance(); }, 10)) << "no tooltip over the option";
  const std::vector<Draws> scenes = frame();
  ASSERT_GE(scenes.size(), 3u) << "the HUD, the screens and the tooltip";
  EXPECT_FALSE(scenes.back().empty()) << "the last drawing is the tooltip's";
  EXPECT_TRUE(scenes[scenes.size() - 2].empty()) << "the screens are drawn just before it";
  ASSERT_EQ(scenes.size(), before.size() + 1) << "the tooltip is drawn in a scene of its own";
  EXPECT_EQ(scenes[hud], before[hud])
      << "the HUD draws as it did without the tooltip: drawn there too, its translucent parts would show darker";
}

}  // namespace QM_FILE_LOCAL

#endif
