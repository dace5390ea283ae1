#include "Engine/ar3d/GameNeeds.h"

#include "Engine/ar3d/NeighbourCalls.h"

// Stand-ins until the game application is built: the game's clock (its per-pass update from
// timeGetTime and the game speed), its video settings read from the registry, and its global
// start-up logger writing "Startup.log" in the user folder will replace these.

namespace {
cGameTimer* g_timer = nullptr;
cVideoSettings* g_video = nullptr;
}  // namespace

cGameTimer* cGameTimer::GetInstance() {
  if (!g_timer) g_timer = new cGameTimer;
  return g_timer;
}

void cGameTimer::DestroyInstance() {
  delete g_timer;
  g_timer = nullptr;
}

cVideoSettings* cVideoSettings::GetInstance() {
  if (!g_video) g_video = new cVideoSettings;
  return g_video;
}

void cVideoSettings::DestroyInstance() {
  delete g_video;
  g_video = nullptr;
}

void startup_log(const char* text) { neighbour_call(text); }
