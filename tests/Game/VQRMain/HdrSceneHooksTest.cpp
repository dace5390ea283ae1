// The game's globals hand the engine's HDR render what it draws of the game into its scene:
// the application's run mode, the missiles, the particles and the map overlays; and take
// them back when they go.
#include "Game/GameFixture.h"

#include "Engine/ar3d/HdrBloomNeeds.h"
#include "Game/VQRMain/NeedsTrace.h"

#include <algorithm>

namespace {

class HdrSceneHooks : public GameFixture {};

bool called(const char* name) {
  const std::vector<std::string>& calls = needs_calls();
  return std::find(calls.begin(), calls.end(), name) != calls.end();
}

TEST_F(HdrSceneHooks, TheGlobalsFillTheHooksAndClearThemWhenTheyGo) {
  ASSERT_NE(hdr_game_hooks.run_mode, nullptr);
  ASSERT_NE(hdr_game_hooks.render_missiles, nullptr);
  ASSERT_NE(hdr_game_hooks.render_particles, nullptr);
  ASSERT_NE(hdr_game_hooks.render_overlays, nullptr);

  // Asking makes no application object; without one the run mode is the front end's.
  ORVMain::DestroyInstance();
  EXPECT_EQ(hdr_game_run_mode(), 0);
  EXPECT_FALSE(ORVMain::HasInstance());
  for (int32_t mode : {ORVMain::MODE_EDITOR, ORVMain::MODE_GAME, ORVMain::MODE_LOADING_EDITOR}) {
    ORVMain::GetInstance()->m_runMode = mode;
    EXPECT_EQ(hdr_game_run_mode(), mode);
  }

  needs_calls_clear();
  hdr_draw_game_scene(1234);
  EXPECT_TRUE(called("cMissileManager::Render"));
  EXPECT_TRUE(called("cParticleRenderer::Render"));

  cGameGlobals::Destroy();
  EXPECT_EQ(hdr_game_hooks.run_mode, nullptr);
  EXPECT_EQ(hdr_game_hooks.render_missiles, nullptr);
  EXPECT_EQ(hdr_game_hooks.render_particles, nullptr);
  EXPECT_EQ(hdr_game_hooks.render_overlays, nullptr);
  EXPECT_EQ(hdr_game_run_mode(), 0);
  cGameGlobals::Create();
}

}  // namespace
