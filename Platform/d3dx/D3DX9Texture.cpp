/*
 * Turns image files into textures and creates blank ones, fitting size, level count and format to
 * the device. The file variants read the whole file into a buffer, the memory variants start from
 * the caller's bytes, and both end in load, which decodes the image, settles the texture's shape,
 * creates it and fills it face by face through fill_face. Size is settled before the level count,
 * which depends on it, and the format before creation. No state is kept between calls. A failed
 * load releases the textures it created and leaves the caller's pointer null.
 */
#include "Platform/d3d9/D3D9Format.h"
#include "Platform/d3dx/D3DX9Tex.h"
#include "Platform/d3dx/D3DXImage.h"
#include "Platform/win32/LittleEndian.h"
#include "Platform/win32/Win32File.h"

#include <cstring>
#include <memory>
#include <new>

using d3dx::Argb;
using d3dx::Image;
using d3dx::ImageSurface;

namespace {

// Files larger than this are not images we would load.
const DWORD kMaxFileBytes = 256u * 1024u * 1024u;

// Smallest power of two not below v: 300 gives 512, 256 stays 256 and 0 gives 1. The second test
// stops at 0x80000000, because one more shift would wrap p to 0 and the loop would never end for a
// larger v.
UINT next_pow2(UINT v) {
  UINT p = 1;
  while (p < v && p < 0x80000000u) p <<= 1;
  return p;
}

// D3DX_FROM_FILE and D3DX_DEFAULT_NONPOW2 are not covered here; callers that accept them test for
// them separately.
bool is_default(UINT v) { return v == 0 || v == D3DX_DEFAULT; }

// The initial values stand when the device cannot be queried, and each size limit also stands when
// the device reports zero for it.
struct Caps {
  UINT max_width = 4096, max_height = 4096;
  bool pow2 = false;
};

Caps device_caps(IDirect3DDevice9* device) {
  Caps c;
  D3DCAPS9 caps;
  if (SUCCEEDED(device->GetDeviceCaps(&caps))) {
    if (caps.MaxTextureWidth) c.max_width = caps.MaxTextureWidth;
    if (caps.MaxTextureHeight) c.max_height = caps.MaxTextureHeight;
    // A device that also reports the conditional flag accepts some other sizes, so it is not held
    // to powers of two here.
    c.pow2 = (caps.TextureCaps & D3DPTEXTURECAPS_POW2) && !(caps.TextureCaps & D3DPTEXTURECAPS_NONPOW2CONDITIONAL);
  }
  return c;
}

// Rounds up first and caps second, so the cap has the last word. With pow2 set and a limit of
// 3000, a side of 2500 rounds to 4096, exceeds the limit and falls back to 2048, the largest power
// of two that fits. The result is at least 1.
UINT fit_side(UINT v, UINT max, bool pow2) {
  if (pow2) v = next_pow2(v);
  if (v > max) {
    v = max;
    if (pow2) {
      UINT p = 1;
      while (p * 2 <= max) p *= 2;
      v = p;
    }
  }
  return v ? v : 1;
}

// Must be given the final size, since the full count comes from it. For 256x64 the chain down to
// 1x1 has 9 levels, so a request for 12 gives 9 and a request for 3 stays 3.
UINT fit_levels(UINT levels, UINT width, UINT height) {
  const UINT full = d3d9_full_mip_count(width, height);
  if (is_default(levels) || levels == D3DX_FROM_FILE || levels > full) return full;
  return levels;
}

// A keyed texel becomes transparent, which a format without alpha cannot store. The replacement
// keeps the texel size where it can: R5G6B5 gives up one green bit for A1R5G5B5, while L8 doubles
// to A8L8. Formats not listed pass through unchanged.
D3DFORMAT with_alpha(D3DFORMAT f) {
  switch (f) {
    case D3DFMT_X8R8G8B8:
    case D3DFMT_R8G8B8: return D3DFMT_A8R8G8B8;
    case D3DFMT_X8B8G8R8: return D3DFMT_A8B8G8R8;
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5: return D3DFMT_A1R5G5B5;
    case D3DFMT_X4R4G4B4: return D3DFMT_A4R4G4B4;
    case D3DFMT_R3G3B2: return D3DFMT_A8R3G3B2;
    case D3DFMT_L8: return D3DFMT_A8L8;
    default: return f;
  }
}

// The asked format when the device offers it, else the nearest 32-bit colour format.
D3DFORMAT supported_format(IDirect3DDevice9* device, D3DFORMAT format, DWORD usage, D3DRESOURCETYPE type) {
  IDirect3D9* d3d = nullptr;
  D3DDISPLAYMODE mode;
  // Without the Direct3D object, or below without a display mode, nothing can be checked; the
  // asked format is returned and creating the texture decides.
  if (FAILED(device->GetDirect3D(&d3d)) || !d3d) return format;
  D3DFORMAT chosen = format;
  if (SUCCEEDED(device->GetDisplayMode(0, &mode))) {
    // Order is preference. An unavailable R5G6B5 tries X8R8G8B8 and then A8R8G8B8, while a format
    // with alpha goes straight to A8R8G8B8 so that its alpha is not lost. If all fail, the asked
    // format stays chosen.
    const D3DFORMAT candidates[] = {format, d3dx::format_has_alpha(format) ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8,
                                    D3DFMT_A8R8G8B8};
    for (D3DFORMAT c : candidates) {
      // Usage and resource type are part of the question, because a format offered for plain 2D
      // textures may be refused for cube maps or render targets.
      if (SUCCEEDED(d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, mode.Format, usage, type, c))) {
        chosen = c;
        break;
      }
    }
  }
  // GetDirect3D added a reference, which has to be given back.
  d3d->Release();
  return chosen;
}

// Locks one level of one face of a 2D or cube texture.
struct Target {
  // At most one of the two pointers is set, and neither is owned: copying a Target adds no
  // reference, so load does the releasing.
  IDirect3DTexture9* texture = nullptr;
  IDirect3DCubeTexture9* cube = nullptr;
  HRESULT lock(UINT face, UINT level, D3DLOCKED_RECT* lr) {
    return cube ? cube->LockRect(static_cast<D3DCUBEMAP_FACES>(face), level, lr, nullptr, 0)
                : texture->LockRect(level, lr, nullptr, 0);
  }
  void unlock(UINT face, UINT level) {
    if (cube)
      cube->UnlockRect(static_cast<D3DCUBEMAP_FACES>(face), level);
    else
      texture->UnlockRect(level);
  }
  // Gives null when neither pointer is set, which load relies on when it cleans up after a failed
  // creation.
  IDirect3DBaseTexture9* base() { return cube ? static_cast<IDirect3DBaseTexture9*>(cube) : texture; }
};

// The whole value is compared, alpha included, so a key of 0xFFFF00FF matches opaque magenta and
// leaves a half-transparent one alone. Key 0 means no keying.
void apply_color_key(Argb* image, D3DCOLOR key) {
  if (!key) return;
  for (DWORD& p : image->pixels)
    if (p == key) p = 0;
}

// Fills the levels of one face from the largest down, because a level the file lacks is filtered
// from the one above. Each level takes one of four ways: a plain copy of the file's bytes, a
// conversion of the file's level through ARGB, a resampling of the file's top level, or a
// filtering of the previous level. The target's levels must already exist with this size and
// format.
HRESULT fill_face(Target& target, UINT face, const Image& image, UINT src_face, UINT width, UINT height, UINT levels,
                  D3DFORMAT format, DWORD filter, DWORD mip_filter, D3DCOLOR key) {
  Argb previous;
  bool have_previous = false;
  DWORD level_filter = mip_filter;
  // Levels missing from the file must still be filled from the one above at half the size, so a
  // request for no filter is turned into point sampling. The low byte holds the filter kind; the
  // flags above it are dropped here.
  if ((level_filter & 0xFF) == D3DX_FILTER_NONE) level_filter = D3DX_FILTER_POINT;
  for (UINT level = 0; level < levels; ++level) {
    const UINT w = d3d9_level_size(width, level), h = d3d9_level_size(height, level);
    // A level the file holds at this very size is taken from the file.
    const ImageSurface* file_level = nullptr;
    // The width test on level 0 keeps out levels that match only by rounding. A file 257 wide and
    // a texture 256 wide both have a level 1 of 128, but that level belongs to another chain, so
    // it is filtered from the resampled top instead.
    if (level < image.levels && image.at(src_face, level).width == w && image.at(src_face, level).height == h &&
        (level == 0 || image.at(src_face, 0).width == width))
      file_level = &image.at(src_face, level);
    D3DLOCKED_RECT lr;
    HRESULT hr = target.lock(face, level, &lr);
    if (FAILED(hr)) return hr;
    BYTE* rows = static_cast<BYTE*>(lr.pBits);
    bool ok = true;
    // A keyed 32-bit level is copied and keyed in place: the same texels as going through ARGB,
    // in one pass instead of four (the interface's textures are large and all keyed). Only the
    // last level: a level below would be filtered from the file's unkeyed texels.
    const bool keyed_copy = key && format == D3DFMT_A8R8G8B8 && level + 1 == levels;
    if (file_level && image.format == format && (!key || keyed_copy)) {
      // Rows are copied one at a time because the locked pitch may be wider than the packed rows
      // of the file. For block-compressed formats a row is a row of 4x4 blocks, so a level 64 high
      // has 16 of them.
      const UINT row_bytes = d3d9_row_bytes(format, w), row_count = d3d9_row_count(format, h);
      for (UINT r = 0; r < row_count; ++r) {
        BYTE* row = rows + static_cast<size_t>(r) * lr.Pitch;
        std::memcpy(row, file_level->data.data() + static_cast<size_t>(r) * row_bytes, row_bytes);
        // Steps of 4 bytes are right because a key reaches this branch only with A8R8G8B8.
        if (key)
          for (BYTE *texel = row, *end = row + row_bytes; texel < end; texel += 4)
            if (le32(texel) == key) std::memset(texel, 0, 4);
      }
      // No ARGB copy was made, so the next level must not filter from an older one left in
      // previous.
      have_previous = false;
    } else {
      Argb pixels;
      if (file_level) {
        ok = d3dx::surface_to_argb(image.format, *file_level, &pixels);
        apply_color_key(&pixels, key);
      } else if (level == 0) {
        Argb source;
        ok = d3dx::surface_to_argb(image.format, image.at(src_face, 0), &source);
        // The key must go in before resampling. Filtering first would blend the key colour into
        // its neighbours, and those edge texels would no longer match it exactly and would stay
        // visible as a fringe.
        apply_color_key(&source, key);
        if (ok) d3dx::resample(source, w, h, filter, &pixels);
      } else {
        if (!have_previous) {
          // The level above came straight from the file: read it back for filtering.
          ok =
              level - 1 < image.levels && d3dx::surface_to_argb(image.format, image.at(src_face, level - 1), &previous);
        }
        if (ok) d3dx::resample(previous, w, h, level_filter, &pixels);
      }
      if (ok) ok = d3dx::argb_to_rows(pixels, format, rows, static_cast<UINT>(lr.Pitch));
      // The ARGB texels are kept as they were before conversion, so a chain in a low-precision or
      // compressed format does not add up conversion losses level by level. Swapping hands over
      // the buffer without copying it.
      previous.width = pixels.width;
      previous.height = pixels.height;
      previous.pixels.swap(pixels.pixels);
      have_previous = ok;
    }
    // Unlocks before the result is looked at, so a failed conversion does not leave the level
    // locked.
    target.unlock(face, level);
    if (!ok) return D3DXERR_INVALIDDATA;
  }
  return D3D_OK;
}

// Gives the caller a buffer with the entire file. A null name is a bad call, while a file that
// cannot be opened, is empty, is too large or reads short counts as invalid data. The handle is
// closed on each path once it is open.
HRESULT read_whole_file(LPCSTR file, std::unique_ptr<BYTE[]>* data, DWORD* size) {
  if (!file) return D3DERR_INVALIDCALL;
  HANDLE h = CreateFileA(file, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return D3DXERR_INVALIDDATA;
  const DWORD bytes = GetFileSize(h, nullptr);
  HRESULT hr = D3D_OK;
  if (bytes == INVALID_FILE_SIZE || bytes == 0 || bytes > kMaxFileBytes) {
    hr = D3DXERR_INVALIDDATA;
  } else {
    data->reset(new (std::nothrow) BYTE[bytes]);
    DWORD got = 0;
    if (!*data)
      hr = E_OUTOFMEMORY;
    else if (!ReadFile(h, data->get(), bytes, &got, nullptr) || got != bytes)
      hr = D3DXERR_INVALIDDATA;
    *size = bytes;
  }
  CloseHandle(h);
  return hr;
}

// The shared body of every loading call.
HRESULT load(IDirect3DDevice9* device, LPCVOID data, UINT data_size, bool cube, UINT width, UINT height, UINT levels,
             DWORD usage, D3DFORMAT format, D3DPOOL pool, DWORD filter, DWORD mip_filter, D3DCOLOR key,
             D3DXIMAGE_INFO* info, IDirect3DBaseTexture9** out) {
  if (!device || !data || !out) return D3DERR_INVALIDCALL;
  *out = nullptr;
  Image image;
  HRESULT hr = d3dx::decode_image(static_cast<const BYTE*>(data), data_size, &image);
  if (FAILED(hr)) return hr;
  // Describes the image in the file, not the texture made from it, and is filled before creation,
  // so it is valid even if a later step fails.
  if (info) {
    info->Width = image.width;
    info->Height = image.height;
    info->Depth = 1;
    info->MipLevels = image.levels;
    info->Format = image.file_pixels;
    info->ResourceType = image.faces == 6 ? D3DRTYPE_CUBETEXTURE : D3DRTYPE_TEXTURE;
    info->ImageFileFormat = image.file_format;
  }

  const Caps caps = device_caps(device);
  // For an image side of 300, the default gives 512, while D3DX_FROM_FILE and D3DX_DEFAULT_NONPOW2
  // keep 300 unless the device demands powers of two. An explicit size ignores the image. The
  // device limit applies in each case.
  auto side = [&](UINT asked, UINT natural, UINT max) {
    if (is_default(asked)) return fit_side(next_pow2(natural), max, caps.pow2);
    if (asked == D3DX_DEFAULT_NONPOW2 || asked == D3DX_FROM_FILE) return fit_side(natural, max, caps.pow2);
    return fit_side(asked, max, caps.pow2);
  };
  UINT w = side(width, image.width, caps.max_width);
  // Cube faces are square, so the image's height plays no part.
  UINT h = cube ? w : side(height, image.height, caps.max_height);
  // Has to come before fit_levels, which would take D3DX_FROM_FILE as a wish for the full chain.
  if (levels == D3DX_FROM_FILE) levels = image.levels;
  levels = fit_levels(levels, w, h);

  // A8R8G8B8 from a file other than DDS may just be the decoder's working form, so has_alpha then
  // picks between the formats with and without alpha. In a DDS file it is the file's own choice
  // and is kept.
  const bool raw_file_format = image.format != D3DFMT_A8R8G8B8 || image.file_format == D3DXIFF_DDS;
  if (format == D3DFMT_UNKNOWN || format == D3DFMT_FROM_FILE)
    format = raw_file_format ? image.format : (image.has_alpha ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8);
  // Comes before the device check, so that the format checked, and any replacement for it, is one
  // that can hold the transparent texels.
  if (key) format = with_alpha(format);
  format = supported_format(device, format, usage, cube ? D3DRTYPE_CUBETEXTURE : D3DRTYPE_TEXTURE);
  // Block-compressed levels come in whole blocks.
  if (d3dx::is_dxt(format) && ((w % 4) || (h % 4)))
    format = supported_format(device, D3DFMT_A8R8G8B8, usage, cube ? D3DRTYPE_CUBETEXTURE : D3DRTYPE_TEXTURE);

  // Default-pool textures cannot be locked: fill a system-memory copy and upload it.
  const bool staged = pool == D3DPOOL_DEFAULT && !(usage & D3DUSAGE_DYNAMIC);
  // The staging copy is created with usage 0, since usages such as render target are not allowed
  // in system memory. It has the same size, levels and format as the final texture, as
  // UpdateTexture needs.
  Target final_target, fill_target;
  if (cube) {
    hr = device->CreateCubeTexture(w, levels, usage, format, pool, &final_target.cube, nullptr);
    if (SUCCEEDED(hr) && staged)
      hr = device->CreateCubeTexture(w, levels, 0, format, D3DPOOL_SYSTEMMEM, &fill_target.cube, nullptr);
  } else {
    hr = device->CreateTexture(w, h, levels, usage, format, pool, &final_target.texture, nullptr);
    if (SUCCEEDED(hr) && staged)
      hr = device->CreateTexture(w, h, levels, 0, format, D3DPOOL_SYSTEMMEM, &fill_target.texture, nullptr);
  }
  // Both targets now name the same texture with a single reference, which is why the release below
  // is tied to staged.
  if (!staged) fill_target = final_target;
  if (SUCCEEDED(hr)) {
    const UINT faces = cube ? 6 : 1;
    for (UINT face = 0; face < faces && SUCCEEDED(hr); ++face) {
      // A single image serves each cube face from its face 0. A cube file loaded as a 2D texture
      // also gives face 0, the only one visited.
      const UINT src_face = image.faces == 6 ? face : 0;
      hr = fill_face(fill_target, face, image, src_face, w, h, levels, format, filter, mip_filter, key);
    }
  }
  if (SUCCEEDED(hr) && staged) hr = device->UpdateTexture(fill_target.base(), final_target.base());
  if (staged && fill_target.base()) fill_target.base()->Release();
  // A texture whose filling or upload failed is dropped, so the caller does not get a half-filled
  // one.
  if (FAILED(hr)) {
    if (final_target.base()) final_target.base()->Release();
    return hr;
  }
  *out = final_target.base();
  return D3D_OK;
}

HRESULT load_2d(IDirect3DDevice9* device, LPCVOID data, UINT size, UINT width, UINT height, UINT levels, DWORD usage,
                D3DFORMAT format, D3DPOOL pool, DWORD filter, DWORD mip_filter, D3DCOLOR key, D3DXIMAGE_INFO* info,
                IDirect3DTexture9** texture) {
  if (!texture) return D3DERR_INVALIDCALL;
  *texture = nullptr;
  IDirect3DBaseTexture9* base = nullptr;
  const HRESULT hr =
      load(device, data, size, false, width, height, levels, usage, format, pool, filter, mip_filter, key, info, &base);
  // The downcast holds because load was told not to make a cube and so created a 2D texture.
  if (SUCCEEDED(hr)) *texture = static_cast<IDirect3DTexture9*>(base);
  return hr;
}

HRESULT load_cube(IDirect3DDevice9* device, LPCVOID data, UINT data_size, UINT size, UINT levels, DWORD usage,
                  D3DFORMAT format, D3DPOOL pool, DWORD filter, DWORD mip_filter, D3DCOLOR key, D3DXIMAGE_INFO* info,
                  IDirect3DCubeTexture9** texture) {
  if (!texture) return D3DERR_INVALIDCALL;
  *texture = nullptr;
  IDirect3DBaseTexture9* base = nullptr;
  const HRESULT hr = load(device, data, data_size, true, size, size, levels, usage, format, pool, filter, mip_filter,
                          key, info, &base);
  if (SUCCEEDED(hr)) *texture = static_cast<IDirect3DCubeTexture9*>(base);
  return hr;
}

}  // namespace

HRESULT D3DXCreateTexture(IDirect3DDevice9* device, UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                          D3DPOOL pool, IDirect3DTexture9** texture) {
  if (!device || !texture) return D3DERR_INVALIDCALL;
  *texture = nullptr;
  const Caps caps = device_caps(device);
  // A single open side copies the other, so width 0 with height 64 gives 64x64; 256 is used only
  // when both are open.
  if (is_default(width) && is_default(height))
    width = height = 256;
  else if (is_default(width))
    width = height;
  else if (is_default(height))
    height = width;
  width = fit_side(width, caps.max_width, caps.pow2);
  height = fit_side(height, caps.max_height, caps.pow2);
  levels = fit_levels(levels, width, height);
  if (format == D3DFMT_UNKNOWN) format = D3DFMT_A8R8G8B8;
  format = supported_format(device, format, usage, D3DRTYPE_TEXTURE);
  return device->CreateTexture(width, height, levels, usage, format, pool, texture, nullptr);
}

HRESULT D3DXCreateCubeTexture(IDirect3DDevice9* device, UINT size, UINT levels, DWORD usage, D3DFORMAT format,
                              D3DPOOL pool, IDirect3DCubeTexture9** texture) {
  if (!device || !texture) return D3DERR_INVALIDCALL;
  *texture = nullptr;
  const Caps caps = device_caps(device);
  if (is_default(size)) size = 256;
  // A face has to fit both limits, so the smaller one caps it.
  size = fit_side(size, caps.max_width < caps.max_height ? caps.max_width : caps.max_height, caps.pow2);
  levels = fit_levels(levels, size, size);
  if (format == D3DFMT_UNKNOWN) format = D3DFMT_A8R8G8B8;
  format = supported_format(device, format, usage, D3DRTYPE_CUBETEXTURE);
  return device->CreateCubeTexture(size, levels, usage, format, pool, texture, nullptr);
}

HRESULT D3DXCreateTextureFromFileInMemoryEx(IDirect3DDevice9* device, LPCVOID data, UINT size, UINT width, UINT height,
                                            UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool, DWORD filter,
                                            DWORD mip_filter, D3DCOLOR color_key, D3DXIMAGE_INFO* info,
                                            PALETTEENTRY* /*palette*/, IDirect3DTexture9** texture) {
  return load_2d(device, data, size, width, height, levels, usage, format, pool, filter, mip_filter, color_key, info,
                 texture);
}

HRESULT D3DXCreateTextureFromFileInMemory(IDirect3DDevice9* device, LPCVOID data, UINT size,
                                          IDirect3DTexture9** texture) {
  // The managed pool can be locked, so this path fills the texture directly without a staging
  // copy.
  return load_2d(device, data, size, D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED,
                 D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, texture);
}

HRESULT D3DXCreateTextureFromFileExA(IDirect3DDevice9* device, LPCSTR file, UINT width, UINT height, UINT levels,
                                     DWORD usage, D3DFORMAT format, D3DPOOL pool, DWORD filter, DWORD mip_filter,
                                     D3DCOLOR color_key, D3DXIMAGE_INFO* info, PALETTEENTRY* /*palette*/,
                                     IDirect3DTexture9** texture) {
  // Checked and cleared before the file is read, so a bad call costs no disk access and a read
  // failure leaves the pointer null.
  if (!device || !texture) return D3DERR_INVALIDCALL;
  *texture = nullptr;
  std::unique_ptr<BYTE[]> bytes;
  DWORD size = 0;
  const HRESULT hr = read_whole_file(file, &bytes, &size);
  if (FAILED(hr)) return hr;
  return load_2d(device, bytes.get(), size, width, height, levels, usage, format, pool, filter, mip_filter, color_key,
                 info, texture);
}

HRESULT D3DXCreateTextureFromFileA(IDirect3DDevice9* device, LPCSTR file, IDirect3DTexture9** texture) {
  return D3DXCreateTextureFromFileExA(device, file, D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, 0, D3DFMT_UNKNOWN,
                                      D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr, texture);
}

HRESULT D3DXCreateCubeTextureFromFileInMemoryEx(IDirect3DDevice9* device, LPCVOID data, UINT data_size, UINT size,
                                                UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool, DWORD filter,
                                                DWORD mip_filter, D3DCOLOR color_key, D3DXIMAGE_INFO* info,
                                                PALETTEENTRY* /*palette*/, IDirect3DCubeTexture9** texture) {
  return load_cube(device, data, data_size, size, levels, usage, format, pool, filter, mip_filter, color_key, info,
                   texture);
}

HRESULT D3DXCreateCubeTextureFromFileInMemory(IDirect3DDevice9* device, LPCVOID data, UINT size,
                                              IDirect3DCubeTexture9** texture) {
  return load_cube(device, data, size, D3DX_DEFAULT, D3DX_DEFAULT, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT,
                   D3DX_DEFAULT, 0, nullptr, texture);
}

HRESULT D3DXCreateCubeTextureFromFileExA(IDirect3DDevice9* device, LPCSTR file, UINT size, UINT levels, DWORD usage,
                                         D3DFORMAT format, D3DPOOL pool, DWORD filter, DWORD mip_filter,
                                         D3DCOLOR color_key, D3DXIMAGE_INFO* info, PALETTEENTRY* /*palette*/,
                                         IDirect3DCubeTexture9** texture) {
  if (!device || !texture) return D3DERR_INVALIDCALL;
  *texture = nullptr;
  std::unique_ptr<BYTE[]> bytes;
  DWORD data_size = 0;
  const HRESULT hr = read_whole_file(file, &bytes, &data_size);
  if (FAILED(hr)) return hr;
  return load_cube(device, bytes.get(), data_size, size, levels, usage, format, pool, filter, mip_filter, color_key,
                   info, texture);
}

HRESULT D3DXCreateCubeTextureFromFileA(IDirect3DDevice9* device, LPCSTR file, IDirect3DCubeTexture9** texture) {
  return D3DXCreateCubeTextureFromFileExA(device, file, D3DX_DEFAULT, D3DX_DEFAULT, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED,
                                          D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr, texture);
}
