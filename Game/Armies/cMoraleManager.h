// The morale of the armies and their commanders, per level. Its saved-game block is written in
// its empty form by the saved game until the manager keeps state of its own.
#pragma once

class cArmyInstance;

struct cMoraleManager {
  static void Initialize();
  // The army leaves its side's commander list; announce tells the side of a fallen commander.
  static void OnUnitDied(cArmyInstance* army, int announce);
  static void DestroyInstance();
};
