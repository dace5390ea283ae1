// The computer players' preference between two targets of an acting object.
#pragma once

#include <cstdint>

#include "Game/Map/GridPos.h"
#include "Game/Map/InstanceId.h"

// Whether a is to be fought before b by the viewer standing at the cell, with its attack range.
bool IsPreferredTarget(InstanceId a, InstanceId b, InstanceId viewer, GridPos viewerCell, int32_t range, int32_t,
                       int32_t);
