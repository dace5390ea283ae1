#include "Engine/ar3d/RenderDeviceNeeds.h"

#include "Engine/ar3d/NeighbourCalls.h"

// The platform layer has no system folder or version query yet: both stay unknown, which
// counts as no Direct3D 10 runtime and not Vista.

// Not built yet: the platform's system folder query.
bool system_directory(char*, size_t) { return false; }
// Not built yet: the platform's system version query.
bool system_version(uint32_t*, uint32_t*, uint32_t*) { return false; }
