/*
 * Supplies the depth usage and a resolver that replaces an unknown format with the device's depth
 * format.
 */
#include "Engine/ar3d/TextureDepthStencil.h"

namespace {

D3DFORMAT depth_stencil_format(D3DFORMAT requested) {
  return requested != D3DFMT_UNKNOWN ? requested : RenderDevice::depth_format;
}

}  // namespace

TextureDepthStencil::TextureDepthStencil()
    : TextureDefaultPool(D3DUSAGE_DEPTHSTENCIL, TEXTURE_KIND_DEPTH_STENCIL, depth_stencil_format) {}
