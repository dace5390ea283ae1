#include "Engine/ar3d/TextureBumpEnv.h"

#include "Engine/ar3d/RenderDevice.h"
#include "Engine/ar3d/TextureManager.h"
#include "Platform/d3dx/D3DX9Tex.h"

namespace {

// Converts one level; false when the two levels do not match or cannot be locked.
bool convert_level(IDirect3DTexture9* source, IDirect3DTexture9* dest, UINT level) {
  D3DSURFACE_DESC from, to;
  if (FAILED(source->GetLevelDesc(level, &from)) || FAILED(dest->GetLevelDesc(level, &to))) return false;
  const int b = format_bytes_per_pixel(from.Format);
  // The walk below reads w texels of b bytes in each of h rows, and writes as many V8U8
  // texels: a source without whole texels (block formats) or a destination that D3DX made
  // another size would be read or written past its end.
  if (b <= 0 || to.Format != D3DFMT_V8U8 || to.Width != from.Width || to.Height != from.Height) {
    texture_log("Height map refused: level %u is %ux%u of format %d, the bump level %ux%u", level, from.Width,
                from.Height, static_cast<int>(from.Format), to.Width, to.Height);
    return false;
  }
  D3DLOCKED_RECT src, dst;
  if (FAILED(source->LockRect(level, &src, nullptr, 0))) return false;
  if (FAILED(dest->LockRect(level, &dst, nullptr, 0))) {
    source->UnlockRect(level);
    return false;
  }
  const UINT w = from.Width, h = from.Height;
  const unsigned char* src_bits = static_cast<const unsigned char*>(src.pBits);
  auto height_at = [&](UINT x, UINT y) -> int { return src_bits[static_cast<size_t>(y) * src.Pitch + x * b]; };
  unsigned char* dst_row = static_cast<unsigned char*>(dst.pBits);
  for (UINT y = 0; y < h; ++y, dst_row += dst.Pitch) {
    const UINT up = y == 0 ? h - 1 : y - 1, down = y + 1 == h ? 0 : y + 1;
    for (UINT x = 0; x < w; ++x) {
      const UINT left = x == 0 ? w - 1 : x - 1, right = x + 1 == w ? 0 : x + 1;
      const int du = height_at(left, y) - height_at(right, y);
      const int dv = height_at(x, up) - height_at(x, down);
      dst_row[x * 2] = static_cast<unsigned char>(du & 0xFF);
      dst_row[x * 2 + 1] = static_cast<unsigned char>(dv & 0xFF);
    }
  }
  dest->UnlockRect(level);
  source->UnlockRect(level);
  return true;
}

}  // namespace

int TextureBumpEnv::create(int32_t w, int32_t h, int32_t level_count, int32_t format_code) {
  return make(w, h, level_count, 0, code_to_format(format_code), D3DPOOL_MANAGED, TEXTURE_KIND_BUMP);
}

void TextureBumpEnv::build_from_height_map(IDirect3DTexture9* source, IDirect3DTexture9** out) {
  if (out) *out = nullptr;
  if (!source || !out) return;
  D3DSURFACE_DESC desc;
  if (FAILED(source->GetLevelDesc(0, &desc))) return;
  const DWORD count = source->GetLevelCount();
  IDirect3DTexture9* made = nullptr;
  if (FAILED(D3DXCreateTexture(RenderDevice::device, desc.Width, desc.Height, count, 0, D3DFMT_V8U8, D3DPOOL_MANAGED,
                               &made)) ||
      !made)
    return;
  // A level that cannot be converted leaves no half-made bump texture behind.
  for (DWORD i = 0; i < count; ++i) {
    if (!convert_level(source, made, i)) {
      made->Release();
      return;
    }
  }
  *out = made;
}
