// What the fuzz targets that play a running game's messages share: a one-player session that
// this process hosts, its log dropped, and a second of the objects' own steps after an input.
#pragma once

#include "Game/Multiplayer/cMultiplayerManager.h"
#include "Game/Multiplayer/cNetContext.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Scenario/cGameTimer.h"

namespace fuzz {

// The session of the process, made once: this machine hosts it alone, as a one-player game does.
inline void HostAloneQuietly() {
  static cNetContext context;
  context.Machine().log = [](void*, const char*) {};
  cNetContext::SetCurrent(&context);
  cConnectionSettings settings;
  settings.protocol = 2;
  cMultiplayerManager::GetInstance()->Initialize(&settings, true);
  cMultiplayerManager::GetInstance()->Host("Single", 8);
}

// The instance table's pass every 50 ms from 1050 to 2000, the check after each.
inline void RunASecond(void (*check)()) {
  for (int32_t now = 1050; now <= 2000; now += 50) {
    cGameTimer::GetInstance()->m_total = now;
    cActiveObjectInstanceManager::GetInstance()->Update(now, now);
    check();
  }
}

}  // namespace fuzz
