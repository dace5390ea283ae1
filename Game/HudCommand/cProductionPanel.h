// The production panel: the options and queue of the selected building.
#pragma once

class cBuildingInstance;

struct cProductionPanel {
  // The building the panel shows; null: none.
  static void SetBuilding(cBuildingInstance* building);
};
