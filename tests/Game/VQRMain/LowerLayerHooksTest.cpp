// The game's globals hand the engine and the framework what they reach the game through: the
// clock, the settings and the start-up log; what the HDR render draws of the game into its
// scene; the fog for particle actors and the particle manager for actors taken down; the
// Reflection setting; the window procedure's and the widgets' calls. All of them are filled
// when the globals are made and cleared when they go.
#include "Game/GameFixture.h"

#include "Engine/ar3d/Actor.h"
#include "Engine/ar3d/GameNeeds.h"
#include "Engine/ar3d/HdrBloomNeeds.h"
#include "Engine/ar3d/PlaneNeeds.h"
#include "Framework/Core/CoreNeeds.h"
#include "Framework/Widgets/WidgetNeeds.h"

namespace QM_FILE_LOCAL {

class LowerLayerHooks : public GameFixture {};

// Which slots are filled at start-up and cleared at shut-down is checked on the whole program
// (StartupHooks); here, what the filled ones answer.
TEST_F(LowerLayerHooks, TheRunModeAndTheFogAnswerAsTheGameStands) {
  // Asking makes no application object; without one the run mode is the front end's.
  ORVMain::DestroyInstance();
  EXPECT_EQ(hdr_game_run_mode(), 0);
  EXPECT_FALSE(ORVMain::HasInstance());
  for (int32_t mode : {ORVMain::MODE_EDITOR, ORVMain::MODE_GAME, ORVMain::MODE_LOADING_EDITOR}) {
    cGameMode::SetRunMode(mode);
    EXPECT_EQ(hdr_game_run_mode(), mode);
  }
  // Without a map no cell is hidden.
  EXPECT_EQ(actor_game_hooks.cell_hidden(3, 4), 0);
}

// The reflection pass draws only with the Reflection setting at 2; the engine reads the
// player's setting.
TEST_F(LowerLayerHooks, TheReflectionSettingReachesTheEngine) {
  cVideoSettings* video = cVideoSettings::GetInstance();
  for (int32_t value : {0, 2, 1}) {
    video->SetReflection(value);
    EXPECT_EQ(game_reflection_setting(), value);
  }
}

}  // namespace QM_FILE_LOCAL
