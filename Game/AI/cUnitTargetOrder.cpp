#include "Game/AI/cUnitTargetOrder.h"

// Not built yet: the computer players' target preference; no target is preferred
bool IsPreferredTarget(InstanceId, InstanceId, InstanceId, GridPos, int32_t, int32_t, int32_t) { return false; }
