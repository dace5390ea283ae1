#include "Engine/ar3d/RenderDeviceNeeds.h"

#include "Engine/ar3d/NeighbourCalls.h"

// Stand-ins for the parts of the device layer around the render device that are not built
// yet: the HDR object notes its calls.

// The effects layer creates the bloom object; until then whoever sets `hdr_bloom` says
// whether it is supported.
void create_hdr_bloom() {}
void clear_hdr_targets() { neighbour_call("HdrBloom::clear_targets"); }
// The platform layer has no system folder or version query yet: both stay unknown, which
// counts as no Direct3D 10 runtime and not Vista.
bool system_directory(char*, size_t) { return false; }
bool system_version(uint32_t*, uint32_t*, uint32_t*) { return false; }
