// The per-army AI: stances, threat and friend lists, and when it thinks next.
#pragma once

class cArmyInstance;

struct cUnitAI {
  // The army's AI thinks again within 16 ms: a cell it stands on came into or went out of
  // another side's sight.
  static void WakeUp(cArmyInstance* army);
};
