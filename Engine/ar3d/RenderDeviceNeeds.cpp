#include "Engine/ar3d/RenderDeviceNeeds.h"

#include "Engine/ar3d/NeighbourCalls.h"

// The game runs on a platform layer with no Windows system folder and no Windows version: there
// is no Direct3D 10 runtime to find and the system is not Vista, which "unknown" says to the
// device's probes (neither has_d3d10 nor is_vista holds). These are the platform's true answers,
// not bodies waiting for an owner.
bool system_directory(char*, size_t) { return false; }
bool system_version(uint32_t*, uint32_t*, uint32_t*) { return false; }
