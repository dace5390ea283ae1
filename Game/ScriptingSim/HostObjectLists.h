// What the host functions that reach live objects share: looking an object up by id, walking one
// of the game's object lists, handing a new list to the script, and removing an object.
#pragma once

#include <cstdint>
#include <vector>

#include "Engine/ilib/VectorDynArray.h"
#include "Game/Scripting/HostArgs.h"

class cArmyInstance;
class cBuildingInstance;
class cMapObjectActiveInstance;

// The live object with the id; null for an id that names none.
cMapObjectActiveInstance* HostObjectById(int32_t id);
// The same, when it is an army (a building); null for anything else.
cArmyInstance* HostArmyById(int32_t id);
cBuildingInstance* HostBuildingById(int32_t id);
// The ids of a list of the game's objects (kind, filter bits 1 armies 2 buildings 4 chests, key),
// in the list's order, walked before any script runs so that a script that removes objects
// cannot pull the walk from under it.
std::vector<int32_t> HostWalk(int16_t list, int16_t filter, int16_t key);
// HostWalk's filters.
constexpr int16_t kHostArmies = 1, kHostBuildings = 2, kHostArmiesAndBuildings = 3;
// A new list holding the ids, as a pointer value; nil when the scripts' lists are at their limit.
int HostHandOut(const HostArgs& args, const int32_t* ids, int count);
inline int HostHandOut(const HostArgs& args, const std::vector<int32_t>& ids) {
  return HostHandOut(args, ids.data(), static_cast<int>(ids.size()));
}
inline int HostHandOut(const HostArgs& args, const VectorDynArray<int32_t>& ids) {
  return HostHandOut(args, ids.size() ? ids.get(0) : nullptr, ids.size());
}
// Whether the cell lies on the map (false when there is none).
bool HostCellOnMap(int32_t x, int32_t y);
// Whether the sides are one or allied; only the sides 0..7 have alliances.
bool HostSidesAllied(int32_t a, int32_t b);
// Asks the object's own next update to take it out of the game (a building without its death),
// so that nothing is freed while a script the object runs is still on the stack.
void HostRequestRemoval(cMapObjectActiveInstance* object);
