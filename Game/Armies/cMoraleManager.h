// The morale of the armies and their commanders, per level. Its saved-game block is written in
// its empty form by the saved game until the manager keeps state of its own.
#pragma once

struct cMoraleManager {
  static void Initialize();
  static void DestroyInstance();
};
