#include "Engine/ar3d/RenderDeviceNeeds.h"

#include "Engine/ar3d/NeighbourCalls.h"

// Stand-ins for the parts of the device layer around the render device that are not built
// yet.

// The platform layer has no system folder or version query yet: both stay unknown, which
// counts as no Direct3D 10 runtime and not Vista.
bool system_directory(char*, size_t) { return false; }
bool system_version(uint32_t*, uint32_t*, uint32_t*) { return false; }
