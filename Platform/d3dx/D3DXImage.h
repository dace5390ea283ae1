// Inside the texture loader: a decoded image file, and the pixel work between it and a
// texture (colour conversion, DXT blocks, resampling). Not for callers of the layer.
#pragma once

#include "Platform/d3dx/D3DX9Tex.h"

#include <cstddef>
#include <vector>

namespace d3dx {

// One level of one face: rows of d3d9_row_bytes(format, width) bytes, tightly packed.
struct ImageSurface {
  UINT width = 0;
  UINT height = 0;
  std::vector<BYTE> data;
};

struct Image {
  D3DXIMAGE_FILEFORMAT file_format = D3DXIFF_BMP;
  D3DFORMAT format = D3DFMT_UNKNOWN;       // of the data held
  D3DFORMAT file_pixels = D3DFMT_UNKNOWN;  // what the file stores, as reported to callers
  bool has_alpha = false;
  UINT width = 0, height = 0;
  UINT levels = 1;                     // per face
  UINT faces = 1;                      // 6 for a cube map
  std::vector<ImageSurface> surfaces;  // face-major: face * levels + level
  const ImageSurface& at(UINT face, UINT level) const { return surfaces[face * levels + level]; }
};

// Images larger than this on a side are refused as damaged.
constexpr UINT kMaxImageSide = 8192;

// D3D_OK, D3DXERR_INVALIDDATA for anything that is not a whole image of a kind we read,
// or E_OUTOFMEMORY.
HRESULT decode_image(const BYTE* data, size_t size, Image* out);

// 32-bit ARGB pixels, rows top to bottom.
struct Argb {
  UINT width = 0, height = 0;
  std::vector<DWORD> pixels;
};

// Reads a surface of any format the loader handles (every colour format of the device
// layer and DXT1 to DXT5) as ARGB; false for another format.
bool surface_to_argb(D3DFORMAT format, const ImageSurface& surface, Argb* out);
// Writes ARGB pixels as rows of the format (pitch apart, as a lock gives them); false
// for a format that cannot be written.
bool argb_to_rows(const Argb& image, D3DFORMAT format, BYTE* rows, UINT pitch);
// Resamples to the size: the point filter takes the nearest texel; the others
// interpolate when enlarging and average the covered texels when reducing.
void resample(const Argb& in, UINT width, UINT height, DWORD filter, Argb* out);

bool is_dxt(D3DFORMAT format);
bool format_has_alpha(D3DFORMAT format);
// The 32-byte pixel format record of a DDS header for the format; false when DDS files
// cannot name it.
bool dds_pixel_format(D3DFORMAT format, BYTE pf[32]);

}  // namespace d3dx
