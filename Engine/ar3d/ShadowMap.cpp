/*
 * Chooses how this device can hold a shadow map and owns the textures for it. init settles the
 * size from shader version and quality, tries a depth texture first, then a float or 8-bit colour
 * target with a matching depth buffer, and leaves technique at SHADOW_MAP_NONE if nothing fits.
 * The renderer draws through the two surface getters, and shaders read through shadow_map_texture.
 * All state is static, and init does not drop textures from an earlier call, so release must come
 * before a second init.
 */
#include "Engine/ar3d/ShadowMap.h"

#include "Engine/ar3d/GameNeeds.h"
#include "Engine/ar3d/RenderDevice.h"
#include "Engine/ar3d/Texture2DImage.h"
#include "Engine/ar3d/TextureBase.h"
#include "Engine/ar3d/TextureDepthStencil.h"
#include "Engine/ar3d/TextureManager.h"
#include "Engine/ar3d/TextureRenderTarget.h"
#include "Engine/ilib/ErrorHandler.h"
#include "Engine/ilib/Util.h"
#include "Platform/d3dx/D3DX9Tex.h"

int32_t ShadowMap::technique = 0;
int32_t ShadowMap::size = 0;
// A second counted reference to either depth_texture or colour_target, whichever holds the depth
// that shaders read.
TextureBase* ShadowMap::shadow_texture = nullptr;
TextureBase* ShadowMap::ramp_texture = nullptr;
TextureBase* ShadowMap::falloff_texture = nullptr;
TextureRenderTarget* ShadowMap::colour_target = nullptr;
TextureDepthStencil* ShadowMap::depth_texture = nullptr;
bool ShadowMap::uses_extra_depth = false;
D3DFORMAT ShadowMap::colour_format = D3DFMT_UNKNOWN;
D3DFORMAT ShadowMap::depth_format = D3DFMT_UNKNOWN;

namespace {

// Direct3D packs a shader version as a kind marker, then major and minor bytes, so versions of one
// kind compare as plain numbers: 1.4 (0xFFFF0104) is below 2.0 (0xFFFF0200).
constexpr uint32_t PS_1_1 = 0xFFFF0101u;
constexpr uint32_t PS_1_4 = 0xFFFF0104u;
constexpr uint32_t PS_2_0 = 0xFFFF0200u;
constexpr uint32_t PS_3_0 = 0xFFFF0300u;
constexpr uint32_t VS_1_0 = 0xFFFE0100u;

// Without a Direct3D object every format is refused, which leads init to no shadow maps.
bool format_ok(D3DFORMAT display, DWORD usage, D3DFORMAT format) {
  return RenderDevice::d3d && SUCCEEDED(RenderDevice::d3d->CheckDeviceFormat(0, RenderDevice::device_type, display,
                                                                             usage, D3DRTYPE_TEXTURE, format));
}

bool depth_match(D3DFORMAT display, D3DFORMAT colour, D3DFORMAT depth) {
  return RenderDevice::d3d &&
         SUCCEEDED(RenderDevice::d3d->CheckDepthStencilMatch(0, RenderDevice::device_type, display, colour, depth));
}

// Gives back one reference and nulls the caller's pointer, so dropping twice does no harm.
template <class T>
void drop(T*& t) {
  if (t) TextureManager::release(t);
  t = nullptr;
}

// Default-pool creation that reports instead of ending the program: without the texture the
// engine simply renders without shadow maps.
IDirect3DTexture9* make_texture(int32_t w, int32_t h, DWORD usage, D3DFORMAT format, D3DPOOL pool) {
  if (!RenderDevice::device) return nullptr;
  IDirect3DTexture9* made = nullptr;
  const HRESULT hr = D3DXCreateTexture(RenderDevice::device, static_cast<UINT>(w), static_cast<UINT>(h), 1, usage,
                                       format, pool, &made);
  if (FAILED(hr) || !made) {
    texture_log("Cannot create shadow map texture %dx%d (%s): shadow maps are off", w, h,
                RenderDevice::error_string(hr));
    return nullptr;
  }
  return made;
}

// Builds a table 2^k texels wide and one high that turns a depth into two 8-bit channels, for
// colour targets without a float format.
bool make_ramp(int32_t max_aspect) {
  const int k = shadow_ramp_bits(max_aspect);
  const int32_t w = 1 << k;
  IDirect3DTexture9* made = make_texture(w, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
  if (!made) return false;
  Texture2DImage* ramp = TextureManager::create_2d();
  ramp->adopt(made, TEXTURE_KIND_2D);
  made->Release();
  D3DLOCKED_RECT r;
  if (SUCCEEDED(ramp->texture->LockRect(0, &r, nullptr, 0))) {
    auto* row = static_cast<uint32_t*>(r.pBits);
    for (int32_t i = 0; i < w; ++i) row[i] = shadow_ramp_texel(static_cast<uint32_t>(i), k);
    ramp->texture->UnlockRect(0);
  }
  ShadowMap::ramp_texture = ramp;
  return true;
}

}  // namespace

// Shader 3.0 gives 1024, 1536 or 2048 for quality 1, 2 or higher. Shader 2.0 gives 1024 for
// quality 1 and otherwise 1536; older versions get 1024 throughout.
int32_t shadow_map_size_for(uint32_t ps, int32_t quality) {
  int32_t s = ps >= PS_3_0 ? 2048 : ps >= PS_2_0 ? 1536 : 1024;
  if (s == 2048 && quality == 1) s = 1024;
  if (s == 2048 && quality == 2) s = 1536;
  if (s == 1536 && quality == 1) s = 1024;
  return s;
}

// The ramp is one texel high, so its width is its aspect ratio. k grows from 8 to at most 16 while
// the next power of two still fits: a limit of 8192 gives 13, and 0 stays at 8.
int shadow_ramp_bits(int32_t max_aspect) {
  int k = 8;
  while (k < 16 && (int64_t{1} << (k + 1)) <= max_aspect) ++k;
  return k;
}

// Red takes the top 8 bits of i and green the rest, moved to the top of its byte. For k = 12, i =
// 0xABC gives red 0xAB and green 0xC0, so the texel is 0xFFABC000. k must be 8 to 16 or the shifts
// go wrong.
uint32_t shadow_ramp_texel(uint32_t i, int k) {
  const uint32_t red = (i >> (k - 8)) & 0xFF;
  const uint32_t green = (i << (16 - k)) & 0xFF;
  return 0xFF000000u | (red << 16) | (green << 8);
}

void ShadowMap::init() {
  technique = SHADOW_MAP_NONE;
  uses_extra_depth = false;
  const D3DCAPS9& caps = RenderDevice::caps;
  if (caps.PixelShaderVersion < PS_1_1 || caps.VertexShaderVersion < VS_1_0) return;
  // Filled in even when the quality setting then turns shadows off; shadow_map_size still reports
  // 0 because it checks technique.
  size = shadow_map_size_for(caps.PixelShaderVersion, 3);
  const int32_t q = game_shadow_quality();
  if (q <= 0) return;
  size = shadow_map_size_for(caps.PixelShaderVersion, q);

  // Marker files override the choice. shadowFP.sys or shadowDC.sys skips the depth-texture search;
  // shadowDS.sys alone changes nothing, as depth textures come first anyway. Two or more together
  // are reported and ignored.
  bool ds = Util::file_exists("shadowDS.sys");
  bool fp = Util::file_exists("shadowFP.sys");
  bool dc = Util::file_exists("shadowDC.sys");
  if (int(ds) + int(fp) + int(dc) > 1) {
    ErrorHandler::message_box("Force use shadow error!");
    ds = fp = dc = false;
  }
  (void)ds;

  D3DDISPLAYMODE mode{};
  if (RenderDevice::d3d) RenderDevice::d3d->GetAdapterDisplayMode(0, &mode);
  const D3DFORMAT display = mode.Format;

  if (!fp && !dc) {
    // Listed by preference: the first format the device accepts as a depth texture wins.
    static const D3DFORMAT kDepthTextures[] = {D3DFMT_D32,     D3DFMT_D24S8,         D3DFMT_D24X8,
                                               D3DFMT_D24X4S4, D3DFMT_D16,           D3DFMT_D16_LOCKABLE,
                                               D3DFMT_D15S1,   D3DFMT_D32F_LOCKABLE, D3DFMT_D24FS8};
    for (D3DFORMAT f : kDepthTextures) {
      if (format_ok(display, D3DUSAGE_DEPTHSTENCIL, f)) {
        technique = SHADOW_MAP_DEPTH_TEXTURE;
        depth_format = f;
        break;
      }
    }
  }
  if (technique == SHADOW_MAP_DEPTH_TEXTURE) {
    // Drawing into a depth texture still needs a colour target bound beside it. The device's
    // shared one is used, and is remade unless it has exactly the map's size.
    if (RenderDevice::extra_render_texture &&
        (RenderDevice::extra_texture_width != size || RenderDevice::extra_texture_height != size))
      RenderDevice::release_extra_render_texture();
    if (!RenderDevice::extra_render_texture) RenderDevice::init_extra_render_texture(size, size);
  } else {
    if (caps.PixelShaderVersion < PS_1_4) return;
    if (format_ok(display, D3DUSAGE_RENDERTARGET, D3DFMT_R32F)) {
      technique = SHADOW_MAP_FLOAT;
      colour_format = D3DFMT_R32F;
    } else if (format_ok(display, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8)) {
      technique = SHADOW_MAP_RAMP;
      colour_format = D3DFMT_A8R8G8B8;
    } else if (format_ok(display, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8)) {
      technique = SHADOW_MAP_RAMP;
      colour_format = D3DFMT_X8R8G8B8;
    }
    if (technique == SHADOW_MAP_NONE) return;
    // The device's extra depth buffer is shared when its format is listed here and pairs with the
    // colour format. Otherwise the map gets a depth texture of its own.
    static const D3DFORMAT kMatching[] = {D3DFMT_D32, D3DFMT_D24S8, D3DFMT_D24X8, D3DFMT_D24X4S4};
    bool found = false;
    for (D3DFORMAT f : kMatching)
      if (RenderDevice::depth_format == f && depth_match(display, colour_format, f)) found = true;
    if (found) {
      uses_extra_depth = true;
      // Unlike the extra colour texture, a larger buffer will do: Direct3D 9 only needs the depth
      // surface to be at least as big as the target.
      if (RenderDevice::extra_depth_width < size || RenderDevice::extra_depth_height < size)
        RenderDevice::release_extra_depth_buffer();
      if (!RenderDevice::extra_depth_buffer) init_extra_depth_buffer(size, size);
    } else {
      for (D3DFORMAT f : kMatching) {
        if (format_ok(display, D3DUSAGE_DEPTHSTENCIL, f) && depth_match(display, colour_format, f)) {
          depth_format = f;
          found = true;
          break;
        }
      }
    }
    if (!found) {
      technique = SHADOW_MAP_NONE;
      return;
    }
  }

  if (technique != SHADOW_MAP_DEPTH_TEXTURE) {
    IDirect3DTexture9* made = make_texture(size, size, D3DUSAGE_RENDERTARGET, colour_format, D3DPOOL_DEFAULT);
    if (!made) {
      technique = SHADOW_MAP_NONE;
      return;
    }
    colour_target = TextureManager::create_render_target();
    colour_target->adopt(made, TEXTURE_KIND_RENDER_TARGET);
    made->Release();
  }
  if (!uses_extra_depth) {
    IDirect3DTexture9* made = make_texture(size, size, D3DUSAGE_DEPTHSTENCIL, depth_format, D3DPOOL_DEFAULT);
    if (!made) {
      // The colour target may already exist by now, so it has to be dropped before giving up.
      release();
      technique = SHADOW_MAP_NONE;
      return;
    }
    depth_texture = TextureManager::create_depth_stencil();
    depth_texture->adopt(made, TEXTURE_KIND_DEPTH_STENCIL);
    made->Release();
  }
  falloff_texture = TextureManager::load("shadowmap_falloff", TEXTURE_LOAD_2D, 0);
  shadow_texture = technique == SHADOW_MAP_DEPTH_TEXTURE ? static_cast<TextureBase*>(depth_texture)
                                                         : static_cast<TextureBase*>(colour_target);
  // release drops shadow_texture and the texture it points to separately, so the second pointer
  // needs its own reference.
  TextureManager::add_ref(shadow_texture);
  if (technique == SHADOW_MAP_RAMP && !make_ramp(static_cast<int32_t>(caps.MaxTextureAspectRatio))) {
    release();
    technique = SHADOW_MAP_NONE;
  }
}

// Leaves technique and size as they were, so the failure paths in init reset technique themselves.
// The device's extra surfaces are not touched either.
void ShadowMap::release() {
  drop(shadow_texture);
  drop(ramp_texture);
  drop(falloff_texture);
  drop(colour_target);
  drop(depth_texture);
}

// The caller must release the result. The map's own target comes first; with a depth texture there
// is none, and the device's extra texture stands in.
IDirect3DSurface9* ShadowMap::get_color_surface() {
  IDirect3DSurface9* s = nullptr;
  if (colour_target && colour_target->texture) {
    if (SUCCEEDED(colour_target->texture->GetSurfaceLevel(0, &s))) return s;
    return nullptr;
  }
  if (RenderDevice::extra_render_texture && SUCCEEDED(RenderDevice::extra_render_texture->GetSurfaceLevel(0, &s)))
    return s;
  return nullptr;
}

IDirect3DSurface9* ShadowMap::get_depth_surface() {
  IDirect3DSurface9* s = nullptr;
  if (depth_texture && depth_texture->texture) {
    if (SUCCEEDED(depth_texture->texture->GetSurfaceLevel(0, &s))) return s;
    return nullptr;
  }
  if (RenderDevice::extra_depth_buffer) {
    // GetSurfaceLevel adds a reference, so the shared buffer gets one too and callers can release
    // either kind alike.
    RenderDevice::extra_depth_buffer->AddRef();
    return RenderDevice::extra_depth_buffer;
  }
  return nullptr;
}

int32_t shadow_map_size() { return ShadowMap::technique != SHADOW_MAP_NONE ? ShadowMap::size : 0; }

int shadow_map_technique() { return ShadowMap::technique; }

// Adds no reference. The ramp exists only for SHADOW_MAP_RAMP, so index 1 gives null for the other
// techniques, as does an index above 2.
IDirect3DBaseTexture9* shadow_map_texture(int which) {
  const TextureBase* t = which == 0   ? ShadowMap::shadow_texture
                         : which == 1 ? ShadowMap::ramp_texture
                         : which == 2 ? ShadowMap::falloff_texture
                                      : nullptr;
  return t ? t->base_texture : nullptr;
}
