// The scene played over the map when a game ends, before the victory or defeat screen.
#pragma once

struct cVictorySceneManager {
  static bool IsSceneRunning();
};
