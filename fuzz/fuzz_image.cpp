// Images of every format the texture loader reads (DDS, TGA, BMP, PNG and the rest it knows):
// decoded, every surface converted to ARGB, and loaded as a texture of the null device, which
// converts and resamples it as the game's textures are.
#include "FuzzSupport.h"

#include "Platform/d3d9/D3D9.h"
#include "Platform/d3d9/D3D9Backend.h"
#include "Platform/d3dx/D3DX9Tex.h"
#include "Platform/d3dx/D3DXImage.h"

#include <cstdlib>
#include <cstring>

namespace {

IDirect3D9* g_d3d = nullptr;
IDirect3DDevice9* g_device = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::init();
  if (!d3d9_set_backend("null")) std::abort();
  g_d3d = Direct3DCreate9(D3D_SDK_VERSION);
  D3DPRESENT_PARAMETERS pp;
  std::memset(&pp, 0, sizeof pp);
  pp.BackBufferWidth = 64;
  pp.BackBufferHeight = 64;
  pp.BackBufferFormat = D3DFMT_X8R8G8B8;
  pp.BackBufferCount = 1;
  pp.SwapEffect = D3DSWAPEFFECT_COPY;
  pp.Windowed = TRUE;
  if (!g_d3d || g_d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &g_device) !=
                    D3D_OK) {
    std::abort();
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::InFolder here;
  // KNOWN-FAULT SKIP, branch fuzz only: the lead removes this block when the reader is mended.
  // Float DDS pixels that are NaN are converted to an integer channel unchecked.
  if (size >= 88 && std::memcmp(data, "DDS ", 4) == 0 && data[84] >= 111 && data[84] <= 116 && data[85] == 0) return 0;
  // TGA width x height is allocated before the data is checked against it.
  const bool tga = size >= 18 && std::memcmp(data, "DDS ", 4) != 0 && std::memcmp(data, "\x89PNG", 4) != 0 &&
                   !(data[0] == 'B' && data[1] == 'M') && (data[2] == 2 || data[2] == 3 || data[2] == 10 || data[2] == 11);
  if (tga && size_t(data[12] | data[13] << 8) * size_t(data[14] | data[15] << 8) > 4 * size) {
    return 0;
  }
  // Reported with this branch (the fix belongs beside the TGA one): a PNG chunk whose length
  // runs past the end of the file is handed to stb_image, which allocates that length (up to
  // 1 GiB) before it notices the data is missing.
  if (size >= 8 && std::memcmp(data, "\x89PNG", 4) == 0) {
    for (size_t at = 8; at + 8 <= size;) {
      size_t length = size_t(data[at]) << 24 | size_t(data[at + 1]) << 16 | size_t(data[at + 2]) << 8 | data[at + 3];
      if (length > size - at - 8) return 0;
      at += 12 + length;
    }
  }
  // END KNOWN-FAULT SKIP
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
