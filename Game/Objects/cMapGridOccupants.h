// The live objects' occupancy of a map cell: an army, a building, a chest, features or a flag
// taken onto the cell, their actors onto its sector and their row into the row lists, and taken
// off again. The cell (the model's) only keeps who stands on it; placing is the simulation's.
// The taking-on operations give the cell's sector index, or -1 when refused.
#pragma once

#include <cstdint>

class cArmyInstance;
class cBuildingInstance;
class cChestInstance;
class cFeatureInstance;
class cMapGrid;
class cMapObjectInstance;

class cMapGridOccupants {
public:
  static int16_t LinkToSector(cMapGrid& cell, cMapObjectInstance* object);
  static bool UnlinkFromSector(cMapGrid& cell, cMapObjectInstance* object);
  static int16_t SetArmy(cMapGrid& cell, cArmyInstance* army);
  static int16_t SetBuilding(cMapGrid& cell, cBuildingInstance* building);
  static int16_t SetChest(cMapGrid& cell, cChestInstance* chest);
  static int16_t AddFeature(cMapGrid& cell, cFeatureInstance* feature);
  static int16_t LinkFlag(cMapGrid& cell, cMapObjectInstance* flag);
  static void RemoveArmy(cMapGrid& cell);
  static void RemoveBuilding(cMapGrid& cell);
  static void RemoveChest(cMapGrid& cell);
  static bool RemoveFeature(cMapGrid& cell, cFeatureInstance* feature);
};
