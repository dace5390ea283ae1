// A one-player session for the targets that feed a running game: this machine hosts its own
// game, its log lines dropped (a refused input is not news). Made once for the process.
#pragma once

#include "Game/Multiplayer/cMultiplayerManager.h"
#include "Game/Multiplayer/cNetContext.h"

namespace fuzz {

inline void host_one_player_session() {
  static cNetContext context;
  context.Machine().log = [](void*, const char*) {};
  cNetContext::SetCurrent(&context);
  cConnectionSettings settings;
  settings.protocol = 2;
  cMultiplayerManager::GetInstance()->Initialize(&settings, true);
  cMultiplayerManager::GetInstance()->Host("Single", 8);
}

}  // namespace fuzz
