// The hooks through which the engine and the framework call up into the game: the program
// started headless fills every slot, and its shut-down clears every slot the game filled.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Engine/ar3d/Actor.h"
#include "Engine/ar3d/ActorBatchNeeds.h"
#include "Engine/ar3d/FrameworkHooks.h"
#include "Engine/ar3d/GameNeeds.h"
#include "Engine/ar3d/HdrBloomNeeds.h"
#include "Engine/ar3d/PlaneNeeds.h"
#include "Framework/Core/CoreNeeds.h"
#include "Framework/Widgets/WidgetNeeds.h"
#include "Game/WholeGame/GameDriver.h"

#ifdef QM_GAME_DIR

namespace QM_FILE_LOCAL {

// Pairs a hook's name, for failure messages, with a check that reads the hook each time it is
// called. One list of these can therefore be tested while the program runs and again after it
// stops.
struct Slot {
  const char* name;
  std::function<bool()> filled;
  // Filled before the program starts and kept for the whole process.
  bool keptForTheProcess = false;
};

// The expression is used twice, as text and as code: QM_SLOT(g_StartupLog) yields the name
// "g_StartupLog" and a check that g_StartupLog is not null. The lambda captures nothing, so the
// expression must name something with static storage. The third member is left out and stays
// false.
#define QM_SLOT(expr)                       \
  Slot {                                    \
#expr, [] { return (expr) != nullptr; } \
  }

// The list is written by hand, so a new hook goes unchecked until it is added here, in the first
// group if shut-down must clear it or in the second if it stays filled.
std::vector<Slot> Slots() {
  std::vector<Slot> slots = {
      QM_SLOT(game_hooks.game_time),
      QM_SLOT(game_hooks.shadows),
      QM_SLOT(game_hooks.hdr_settings),
      QM_SLOT(game_hooks.startup_log),
      QM_SLOT(game_hooks.video_settings),
      QM_SLOT(game_hooks.device_lost),
      QM_SLOT(game_hooks.device_reset),
      QM_SLOT(game_hooks.adapter_failed),
      QM_SLOT(game_hooks.lod_range_modifier),
      QM_SLOT(hdr_game_hooks.run_mode),
      QM_SLOT(hdr_game_hooks.render_missiles),
      QM_SLOT(hdr_game_hooks.render_particles),
      QM_SLOT(hdr_game_hooks.render_overlays),
      QM_SLOT(reflection_setting_hook),
      QM_SLOT(actor_game_hooks.cell_hidden),
      QM_SLOT(g_VorlGameHooks.moviePlaying),
      QM_SLOT(g_VorlGameHooks.onActivate),
      QM_SLOT(g_VorlGameHooks.onDeactivate),
      QM_SLOT(g_VorlGameHooks.quit),
      QM_SLOT(g_VorlGameHooks.inputHandler),
      QM_SLOT(g_VorlGameHooks.pollSession),
      QM_SLOT(g_VorlGameHooks.tickMiniMap),
      QM_SLOT(g_VorlGameHooks.startCutScenes),
      QM_SLOT(g_VorlGameHooks.stopCutScene),
      QM_SLOT(g_VorlGameHooks.cutScenePlaying),
      QM_SLOT(g_VorlGameHooks.cutSceneMessage),
      QM_SLOT(g_VorlGameHooks.drawCutScene),
      QM_SLOT(g_VorlGameHooks.startMediaClips),
      QM_SLOT(g_VorlGameHooks.stopMediaClips),
      QM_SLOT(g_VorlGameHooks.mediaClipShown),
      QM_SLOT(g_VorlGameHooks.mediaClipMessage),
      QM_SLOT(g_VorlGameHooks.drawMediaClips),
      QM_SLOT(g_VorlGameHooks.movieMessage),
      QM_SLOT(g_VorlGameHooks.drawMovieFrame),
      QM_SLOT(g_VorlHudHooks.texture),
      QM_SLOT(g_StartupLog),
  };
  // The framework's own static object, and the engine's actor for its batched drawing, fill
  // their slots for the whole process.
  for (Slot framework : {QM_SLOT(framework_hooks.window_proc), QM_SLOT(framework_hooks.resolution),
                         QM_SLOT(framework_hooks.set_display_mode), QM_SLOT(framework_hooks.follow_display_mode),
                         QM_SLOT(actor_batch_needs.actor_facts), QM_SLOT(actor_batch_needs.update_pose),
                         QM_SLOT(actor_batch_needs.apply_lighting)}) {
    // The loop variable is a copy because the elements of a braced list are const; the flag is set
    // on that copy before it is pushed.
    framework.keptForTheProcess = true;
    slots.push_back(framework);
  }
  return slots;
}

TEST(StartupHooks, TheProgramFillsEveryLowerLayerHookAndItsShutDownClearsThem) {
  GameDriver game;
  ASSERT_TRUE(game.Start()) << game.Error();
  // Built once, before the stop: the vector holds checks rather than results, so the second loop
  // sees the hooks' new state.
  const std::vector<Slot> slots = Slots();
  for (const Slot& slot : slots) {
    EXPECT_TRUE(slot.filled()) << slot.name << " is empty after start-up";
  }
  // Stopped explicitly while the driver is still in scope, since the hooks must be looked at after
  // shut-down but before the test ends.
  game.Stop();
  // Slots kept for the process are skipped, not expected to be filled, so their state after the
  // stop is left untested.
  for (const Slot& slot : slots)
    if (!slot.keptForTheProcess) EXPECT_FALSE(slot.filled()) << slot.name << " is still set after shut-down";
}

}  // namespace QM_FILE_LOCAL

#endif  // QM_GAME_DIR
