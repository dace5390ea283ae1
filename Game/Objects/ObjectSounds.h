// The game's sound player as the objects use it: a sample at a world position, faded at the
// screen's edges.
#pragma once

#include "Game/Session/cvqrSoundManager.h"

inline void PlayWorldSoundAt(const char* file, const float position[3]) {
  if (!file || !position) return;
  cvqrSoundManager::GetInstance()->PlayWorldSound(file, -1, position[0], position[1], position[2], true, false, false,
                                                  false);
}
