// The scene played over the map when a game ends, before the victory or defeat screen.
#pragma once

struct cVictorySceneManager {
  static bool IsSceneRunning();
  // The victory or the defeat scene, when the scene controller exists.
  static void StartScene(bool victory, const char* reasonKey);
};
