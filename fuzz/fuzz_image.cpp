// Images of every format the texture loader reads (DDS, TGA, BMP, PNG and the rest it knows):
// decoded, every surface converted to ARGB, and loaded as a texture of the null device, which
// converts and resamples it as the game's textures are.
#include "FuzzSupport.h"

#include "Platform/d3d9/D3D9.h"
#include "Platform/d3dx/D3DX9Tex.h"
#include "Platform/d3dx/D3DXImage.h"

#include <cstdlib>
#include <cstring>

namespace {

IDirect3DDevice9* g_device = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::init();
  g_device = fuzz::null_device();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::InFolder here;
  d3dx::Image image;
  if (d3dx::decode_image(data, size, &image) == D3D_OK) {
    if (image.surfaces.size() != size_t(image.faces) * image.levels) std::abort();
    for (const d3dx::ImageSurface& surface : image.surfaces) {
      d3dx::Argb argb;
      if (d3dx::surface_to_argb(image.format, surface, &argb) &&
          argb.pixels.size() != size_t(argb.width) * argb.height) {
        std::abort();
      }
    }
  }
  D3DXIMAGE_INFO info;
  IDirect3DTexture9* texture = nullptr;
  if (D3DXCreateTextureFromFileInMemoryEx(g_device, data, UINT(size), 32, 32, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                          D3DX_DEFAULT, D3DX_DEFAULT, 0, &info, nullptr, &texture) == D3D_OK) {
    texture->Release();
  }
  return 0;
}
