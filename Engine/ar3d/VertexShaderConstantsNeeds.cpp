#include "Engine/ar3d/VertexShaderConstantsNeeds.h"

// Stand-in: the shadow map gives its size; none exists yet.
int32_t shadow_map_size() { return 0; }
