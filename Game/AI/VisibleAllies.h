// What a building sees (cVisibleUnitsPool::FindVisibleUnits): its lists of allied objects.
#pragma once

#include <cstdint>

class cBuildingInstance;

// The counts of the building's second and third lists of allied objects; false, both 0, when
// nothing could be looked at.
bool CountVisibleAllies(cBuildingInstance* building, int32_t* allied, int32_t* alliedSecond);
