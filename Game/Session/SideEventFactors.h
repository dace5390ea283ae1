// The side economy's per-event factor and bonus of a resource, which resource modifications change.
#pragma once

#include <cstdint>

// The factor and bonus of a resource (cResourceAmounts index) for the side; 1 and 0 while the
// economy does not fold them.
void GetSideEventFactors(int16_t side, int32_t resource, float* factor, float* bonus);
