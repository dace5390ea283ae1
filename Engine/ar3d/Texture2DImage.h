// A 2D texture read from a file or created empty, in any pool.
#pragma once

#include "Engine/ar3d/Texture2DBase.h"

class Texture2DImage : public Texture2DBase {
public:
  // `format_code` is the engine's format code; `pool` and `usage` are Direct3D's. 1 when made.
  int create(int32_t w, int32_t h, int32_t level_count, int32_t format_code, int32_t pool, int32_t usage);
};
