// The command panel's diplomacy part: what the player can do with a city or village.
#pragma once

class cMapObjectActiveInstance;

struct cDiplomacyPanel {
  // The city or village the panel shows; null clears it.
  static void ShowBuilding(cMapObjectActiveInstance* building);
};
