/*
 * Holds the state common to the texture kinds: the base interface, its size, a pending loader and
 * two cached alpha answers. The creation and adoption templates end in set_interface, which swaps
 * the interface and clears those caches. The alpha queries then fill them on demand, but leave
 * them open while a load is pending, because the texels and format are not final until it
 * completes.
 */
#include "Engine/ar3d/TextureBase.h"

#include "Engine/ar3d/GameNeeds.h"
#include "Engine/ar3d/RenderDevice.h"
#include "Engine/ar3d/TextureManager.h"
#include "Engine/ilib/ErrorHandler.h"
#include "Engine/ilib/FileLoader.h"

#include <cstring>

namespace {

// The first texel of a locked level that the test marks translucent decides.
template <class Texel, class Test>
bool any_texel(const D3DLOCKED_RECT& bits, UINT width, UINT height, Test translucent) {
  const unsigned char* row = static_cast<const unsigned char*>(bits.pBits);
  // Rows are stepped by Pitch in bytes, not by width, because Direct3D may pad each row of a
  // locked level.
  for (UINT y = 0; y < height; ++y, row += bits.Pitch) {
    const Texel* texel = reinterpret_cast<const Texel*>(row);
    for (UINT x = 0; x < width; ++x)
      if (translucent(texel[x])) return true;
  }
  return false;
}

}  // namespace

int texture_creation_failed() {
  game_adapter_failed();
  ErrorHandler::fatal("Cannot create texture");
  return 0;
}

// An answer of 0 means a known format without alpha, which texture_alpha_kind takes as opaque. An
// answer of -1 settles nothing, so the two must stay distinct.
int32_t texture_format_alpha_bits(D3DFORMAT format) {
  switch (format) {
    case D3DFMT_DXT1: return 1;
    case D3DFMT_DXT2:
    case D3DFMT_DXT3: return 4;
    case D3DFMT_R8G8B8:
    case D3DFMT_X8R8G8B8:
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_R3G3B2:
    case D3DFMT_X4R4G4B4:
    case D3DFMT_P8: return 0;
    case D3DFMT_A8R8G8B8:
    case D3DFMT_A8:
    case D3DFMT_A8R3G3B2:
    case D3DFMT_A8P8: return 8;
    case D3DFMT_A1R5G5B5: return 1;
    case D3DFMT_A4R4G4B4: return 4;
    default: return -1;
  }
}

TextureBase::TextureBase() = default;

TextureBase::~TextureBase() {
  delete loader;
  loader = nullptr;
  if (base_texture) base_texture->Release();
  base_texture = nullptr;
}

uint32_t TextureBase::get_memory_size() { return 0; }
int32_t TextureBase::get_alpha_kind() { return alpha_kind; }
int32_t TextureBase::get_alpha_bits() { return 8; }

void TextureBase::set_interface(IDirect3DBaseTexture9* base, int32_t w, int32_t h, int32_t level_count,
                                int32_t creation_kind) {
  // The new reference is taken before the old one is dropped, because both may be the same object
  // and the release could otherwise destroy it.
  if (base) base->AddRef();
  if (base_texture) base_texture->Release();
  base_texture = base;
  width = w;
  height = h;
  levels = level_count;
  kind = creation_kind;
  // The cached answers belong to the previous texture, so both go back to not yet known.
  alpha_kind = -1;
  alpha_bits = -1;
}

void TextureBase::adopt_described(IDirect3DBaseTexture9* made, const D3DSURFACE_DESC* level0, DWORD level_count,
                                  int32_t creation_kind) {
  if (!level0) {
    ErrorHandler::fatal("Cannot read texture surface desc");
    return;
  }
  set_interface(made, static_cast<int32_t>(level0->Width), static_cast<int32_t>(level0->Height),
                static_cast<int32_t>(level_count), creation_kind);
}

void TextureBase::set_name(const char* new_name) {
  if (!new_name) new_name = "";
  if (manager) TextureManager::rename(this, new_name);
  std::strncpy(name, new_name, TEXTURE_NAME_MAX);
  // strncpy writes no terminator when the name has 32 characters or more, so the last byte is set
  // here.
  name[TEXTURE_NAME_MAX] = 0;
}

bool TextureBase::is_ready() const {
  // Without a loader the interface alone decides; with one, the load must also have finished
  // without error.
  return base_texture && (!loader || (loader->done && loader->error == FILELOADER_OK));
}

bool TextureBase::is_loading() const { return loader && !loader->done; }

int32_t TextureBase::raise_priority(int32_t value) {
  if (!loader) return 0;
  load_priority = 2;
  return loader->set_priority(value);
}

uint32_t TextureBase::level_memory(const D3DSURFACE_DESC& desc) {
  // A compressed block covers 4x4 texels and a small level still takes one block. A 256x256 DXT1
  // level gives 64 x 64 x 8 = 32768 bytes, and a 2x2 one gives 8.
  uint32_t bw = desc.Width / 4, bh = desc.Height / 4;
  if (bw < 1) bw = 1;
  if (bh < 1) bh = 1;
  switch (desc.Format) {
    case D3DFMT_DXT1: return bw * bh * 8;
    case D3DFMT_DXT2:
    case D3DFMT_DXT3:
    case D3DFMT_DXT4:
    case D3DFMT_DXT5: return bw * bh * 16;
    default: return desc.Width * desc.Height * static_cast<uint32_t>(format_bytes_per_pixel(desc.Format));
  }
}

int32_t TextureBase::texture_alpha_kind(IDirect3DTexture9* texture) {
  if (alpha_kind != -1) return alpha_kind;
  // Returns -1 without settling it, so a call after the load completes examines the texels.
  if (is_loading()) return alpha_kind;
  D3DSURFACE_DESC desc;
  // From here on each outcome is cached, failures as -2, so the level is not locked again until
  // set_interface clears the answer.
  if (!is_ready() || !texture || FAILED(texture->GetLevelDesc(0, &desc))) return alpha_kind = -2;
  if (texture_format_alpha_bits(desc.Format) == 0) return alpha_kind = 0;
  int32_t result = -2;
  switch (desc.Format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_A4R4G4B4:
    case D3DFMT_A8:
    case D3DFMT_A8R3G3B2:
    case D3DFMT_A8P8: {
      D3DLOCKED_RECT bits;
      if (FAILED(texture->LockRect(0, &bits, nullptr, D3DLOCK_READONLY))) return alpha_kind = -2;
      const UINT w = desc.Width, h = desc.Height;
      bool translucent = false;
      switch (desc.Format) {
        case D3DFMT_A8R8G8B8:
          // Alpha is the top byte and counts as translucent below 252, so values 252 to 255 pass
          // as opaque.
          translucent = any_texel<uint32_t>(bits, w, h, [](uint32_t t) { return (t & 0xFF000000u) < 0xFC000000u; });
          break;
        case D3DFMT_A1R5G5B5:
          translucent = any_texel<uint16_t>(bits, w, h, [](uint16_t t) { return (t & 0x8000u) == 0; });
          break;
        case D3DFMT_A4R4G4B4:
          // Alpha is the top four bits, so a value below 15 makes the texel translucent.
          translucent = any_texel<uint16_t>(bits, w, h, [](uint16_t t) { return t < 0xF000u; });
          break;
        case D3DFMT_A8: translucent = any_texel<uint8_t>(bits, w, h, [](uint8_t t) { return t < 252; }); break;
        default:  // A8R3G3B2, A8P8
          // These 16-bit texels keep alpha in the high byte, so 0xFC00 applies the same limit of
          // 252.
          translucent = any_texel<uint16_t>(bits, w, h, [](uint16_t t) { return t < 0xFC00u; });
          break;
      }
      texture->UnlockRect(0);
      result = translucent ? 1 : 0;
      break;
    }
    // Block-compressed formats end here and keep -2, since their texels are not decoded.
    default: break;
  }
  return alpha_kind = result;
}

int32_t TextureBase::alpha_bits_of(const D3DSURFACE_DESC* level0) {
  if (alpha_bits != -1) return alpha_bits;
  if (is_loading()) return alpha_bits;
  if (!is_ready() || !level0) return alpha_bits = -2;
  // A format without an answer stays unknown, so the next call asks again.
  return alpha_bits = texture_format_alpha_bits(level0->Format);
}
