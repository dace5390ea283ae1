// A depth texture the engine renders into (shadow maps); a default-pool texture that is
// released before a device reset and made again after it.
#pragma once

#include "Engine/ar3d/TextureDefaultPool.h"

class TextureDepthStencil : public TextureDefaultPool {
public:
  // A requested format 0 stands for the device's depth format.
  TextureDepthStencil();
};
