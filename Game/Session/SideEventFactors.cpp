#include "Game/Session/SideEventFactors.h"

// Not built yet: the side economy's fold of its resource modifications' per-event values
void GetSideEventFactors(int16_t, int32_t, float* factor, float* bonus) {
  *factor = 1.0f;
  *bonus = 0.0f;
}
