// Saving textures: DDS with every level and face, BMP and HDR of the top level.
#include "Platform/d3d9/D3D9Format.h"
#include "Platform/d3dx/D3DX9Tex.h"
#include "Platform/d3dx/D3DXImage.h"
#include "Platform/win32/LittleEndian.h"
#include "Platform/win32/Win32File.h"

#include <stb/stb_image_write.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// The rows of one surface (tightly packed), read through a lock or, for a surface that
// cannot be locked (a render target), through a system-memory copy.
HRESULT read_surface(IDirect3DSurface9* surface, D3DSURFACE_DESC* desc, std::vector<BYTE>* rows) {
  HRESULT hr = surface->GetDesc(desc);
  if (FAILED(hr)) return hr;
  // For block-compressed formats these are bytes per row of blocks and the number of such rows, so
  // the copy below serves both kinds of format.
  const UINT row_bytes = d3d9_row_bytes(desc->Format, desc->Width),
             row_count = d3d9_row_count(desc->Format, desc->Height);
  // Zero means that the size of a row is not known for this format, and there would be nothing to
  // copy.
  if (!row_bytes) return D3DERR_INVALIDCALL;
  IDirect3DSurface9* source = surface;
  IDirect3DSurface9* copy = nullptr;
  D3DLOCKED_RECT lr;
  hr = surface->LockRect(&lr, nullptr, D3DLOCK_READONLY);
  if (FAILED(hr)) {
    IDirect3DDevice9* device = nullptr;
    // If there is no device to make a copy with, the error of the failed lock is what the caller
    // gets.
    if (FAILED(surface->GetDevice(&device))) return hr;
    // The copy has the same size and format as the source, in system memory, because
    // GetRenderTargetData converts neither and writes only there.
    hr =
        device->CreateOffscreenPlainSurface(desc->Width, desc->Height, desc->Format, D3DPOOL_SYSTEMMEM, &copy, nullptr);
    if (SUCCEEDED(hr)) hr = device->GetRenderTargetData(surface, copy);
    // GetDevice added a reference, given back here before the results are looked at so that
    // success and failure both pass this point.
    device->Release();
    if (SUCCEEDED(hr)) hr = copy->LockRect(&lr, nullptr, D3DLOCK_READONLY);
    if (FAILED(hr)) {
      if (copy) copy->Release();
      return hr;
    }
    source = copy;
  }
  // The pitch of a lock may be larger than the row, so rows are copied one at a time and the
  // padding is dropped. Encoders rely on the packed layout.
  rows->resize(static_cast<size_t>(row_bytes) * row_count);
  for (UINT r = 0; r < row_count; ++r)
    std::memcpy(rows->data() + static_cast<size_t>(r) * row_bytes,
                static_cast<BYTE*>(lr.pBits) + static_cast<size_t>(r) * lr.Pitch, row_bytes);
  // The surface that was locked is the one to unlock, the copy if there is one, and this must
  // precede its release.
  source->UnlockRect();
  if (copy) copy->Release();
  return D3D_OK;
}

// The casts are right only for 2D and cube textures; D3DXSaveTextureToFileA turns other types away
// before this is reached. The face is ignored for a 2D texture. The surface comes with a reference
// that the caller must release.
HRESULT surface_of(IDirect3DBaseTexture9* texture, UINT face, UINT level, IDirect3DSurface9** surface) {
  if (texture->GetType() == D3DRTYPE_CUBETEXTURE)
    return static_cast<IDirect3DCubeTexture9*>(texture)->GetCubeMapSurface(static_cast<D3DCUBEMAP_FACES>(face), level,
                                                                           surface);
  return static_cast<IDirect3DTexture9*>(texture)->GetSurfaceLevel(level, surface);
}

// Reads one level and gives the surface back whether or not the reading worked. Both outputs are
// replaced, so a caller can reuse the same vector from level to level.
HRESULT read_level(IDirect3DBaseTexture9* texture, UINT face, UINT level, D3DSURFACE_DESC* desc,
                   std::vector<BYTE>* rows) {
  IDirect3DSurface9* surface = nullptr;
  HRESULT hr = surface_of(texture, face, level, &surface);
  if (FAILED(hr)) return hr;
  hr = read_surface(surface, desc, rows);
  surface->Release();
  return hr;
}

// Writes the header from the top level, then the levels of face 0, those of face 1 and so on, the
// order in which decode_dds reads them. On failure the output may be half filled; the caller then
// drops it.
HRESULT encode_dds(IDirect3DBaseTexture9* texture, std::vector<BYTE>* out) {
  const bool cube = texture->GetType() == D3DRTYPE_CUBETEXTURE;
  const UINT levels = texture->GetLevelCount(), faces = cube ? 6 : 1;
  D3DSURFACE_DESC desc;
  std::vector<BYTE> rows;
  // The top level is read before anything is written, as the header needs its format, its size
  // and, for block formats, its byte count.
  HRESULT hr = read_level(texture, 0, 0, &desc, &rows);
  if (FAILED(hr)) return hr;
  BYTE pf[32];
  if (!d3dx::dds_pixel_format(desc.Format, pf)) return D3DERR_INVALIDCALL;
  const bool blocks = d3dx::is_dxt(desc.Format);
  append_le32(*out, 0x20534444);  // "DDS "
  append_le32(*out, 124);
  DWORD flags = 0x1 | 0x2 | 0x4 | 0x1000 | (blocks ? 0x80000 : 0x8);
  if (levels > 1) flags |= 0x20000;
  append_le32(*out, flags);
  append_le32(*out, desc.Height);
  append_le32(*out, desc.Width);
  // Block formats state the bytes of the whole top level here, others the bytes of one row; the
  // flag chosen above says which. A 256 x 256 DXT1 level gives 32768, the same size in A8R8G8B8
  // gives 1024.
  append_le32(*out, blocks ? static_cast<DWORD>(rows.size()) : d3d9_row_bytes(desc.Format, desc.Width));
  append_le32(*out, 0);
  append_le32(*out, levels);
  // These 11 zeros bring the header to offset 76, where readers expect the pixel format. With the
  // 32 bytes of that block, two words of caps and three zeros it ends at 128.
  for (int i = 0; i < 11; ++i) append_le32(*out, 0);
  out->insert(out->end(), pf, pf + 32);
  DWORD caps = 0x1000;
  if (levels > 1) caps |= 0x8 | 0x400000;
  if (cube) caps |= 0x8;
  append_le32(*out, caps);
  append_le32(*out, cube ? 0x200u | 0xFC00u : 0u);
  for (int i = 0; i < 3; ++i) append_le32(*out, 0);
  for (UINT face = 0; face < faces; ++face) {
    for (UINT level = 0; level < levels; ++level) {
      // The rows of face 0, level 0 are still held from the first read. Overwriting desc is
      // harmless by now, as the header has been written.
      if (face || level) {
        hr = read_level(texture, face, level, &desc, &rows);
        if (FAILED(hr)) return hr;
      }
      out->insert(out->end(), rows.begin(), rows.end());
    }
  }
  return D3D_OK;
}

// Hands back the description along with the ARGB pixels, because the converted form no longer
// tells whether the source format had alpha. A format that cannot be converted gives
// D3DERR_INVALIDCALL.
HRESULT top_level_argb(IDirect3DBaseTexture9* texture, D3DSURFACE_DESC* desc, std::vector<BYTE>* rows,
                       d3dx::Argb* argb) {
  HRESULT hr = read_level(texture, 0, 0, desc, rows);
  if (FAILED(hr)) return hr;
  d3dx::ImageSurface s;
  s.width = desc->Width;
  s.height = desc->Height;
  s.data = *rows;
  return d3dx::surface_to_argb(desc->Format, s, argb) ? D3D_OK : D3DERR_INVALIDCALL;
}

// Writes the top level, for a cube that of face 0, as an uncompressed BMP: 32 bits if the format
// has alpha, else 24.
HRESULT encode_bmp(IDirect3DBaseTexture9* texture, std::vector<BYTE>* out) {
  D3DSURFACE_DESC desc;
  std::vector<BYTE> rows;
  d3dx::Argb argb;
  HRESULT hr = top_level_argb(texture, &desc, &rows, &argb);
  if (FAILED(hr)) return hr;
  const bool alpha = d3dx::format_has_alpha(desc.Format);
  const UINT bytes = alpha ? 4 : 3;
  // Rows are padded to a multiple of 4 bytes: 5 texels of 3 bytes take 15, rounded up to 16.
  const DWORD row = (argb.width * bytes + 3) & ~3u;
  const DWORD image_size = row * argb.height;
  out->push_back('B');
  out->push_back('M');
  append_le32(*out, 14 + 40 + image_size);
  append_le32(*out, 0);
  append_le32(*out, 14 + 40);
  append_le32(*out, 40);
  append_le32(*out, argb.width);
  append_le32(*out, argb.height);  // bottom-up rows
  append_le16(*out, 1);
  append_le16(*out, static_cast<WORD>(bytes * 8));
  append_le32(*out, 0);
  append_le32(*out, image_size);
  append_le32(*out, 2835);
  append_le32(*out, 2835);
  append_le32(*out, 0);
  append_le32(*out, 0);
  // Goes from the last row to the first, as a positive height in the header demands. Testing
  // before the decrement lets the unsigned counter reach row 0 and stop.
  for (UINT y = argb.height; y-- > 0;) {
    const size_t start = out->size();
    for (UINT x = 0; x < argb.width; ++x) {
      const DWORD p = argb.pixels[static_cast<size_t>(y) * argb.width + x];
      // The low byte of an ARGB word is blue, which gives the B, G, R, A order that BMP stores.
      out->push_back(static_cast<BYTE>(p));
      out->push_back(static_cast<BYTE>(p >> 8));
      out->push_back(static_cast<BYTE>(p >> 16));
      if (alpha) out->push_back(static_cast<BYTE>(p >> 24));
    }
    // Measured from the start of the row, so the padding is right for both depths.
    out->resize(start + row, 0);
  }
  return D3D_OK;
}

// Works from the three bit fields. A normal number is its mantissa with the hidden bit, scaled:
// 0x3C00 has exponent 15 and gives 1024 * 2^-10 = 1, and 0xC000 gives -2. Exponent 0 has no hidden
// bit. Infinity becomes 65504, the largest finite half, and NaN becomes 0.
float half_to_float(WORD h) {
  const DWORD sign = (h >> 15) & 1, exponent = (h >> 10) & 0x1F, mantissa = h & 0x3FF;
  float v;
  if (exponent == 0)
    v = std::ldexp(static_cast<float>(mantissa), -24);
  else if (exponent == 31)
    v = mantissa ? 0.0f : 65504.0f;
  else
    v = std::ldexp(static_cast<float>(mantissa | 0x400), static_cast<int>(exponent) - 25);
  return sign ? -v : v;
}

// Red, green and blue of every texel as floats: the float formats keep their range.
bool float_rgb(const D3DSURFACE_DESC& desc, const std::vector<BYTE>& rows, std::vector<float>* rgb) {
  const size_t count = static_cast<size_t>(desc.Width) * desc.Height;
  // Channels that a format lacks keep this zero: R32F ends up as red alone.
  rgb->assign(count * 3, 0.0f);
  auto read_floats = [&](UINT channels, bool half) {
    const UINT size = half ? 2 : 4;
    for (size_t i = 0; i < count; ++i) {
      for (UINT c = 0; c < channels && c < 3; ++c) {
        // The position follows from tightly packed texels, so rows must come from read_surface. A
        // fourth channel is skipped but still counts in the stride.
        const BYTE* p = rows.data() + (i * channels + c) * size;
        float v;
        if (half)
          v = half_to_float(le16(p));
        else
          std::memcpy(&v, p, 4);
        (*rgb)[i * 3 + c] = v;
      }
    }
  };
  switch (desc.Format) {
    case D3DFMT_A32B32G32R32F: read_floats(4, false); return true;
    case D3DFMT_G32R32F: read_floats(2, false); return true;
    case D3DFMT_R32F: read_floats(1, false); return true;
    case D3DFMT_A16B16G16R16F: read_floats(4, true); return true;
    case D3DFMT_G16R16F: read_floats(2, true); return true;
    case D3DFMT_R16F: read_floats(1, true); return true;
    default: break;
  }
  // Other formats go through 8-bit ARGB, so their values lie between 0 and 1.
  d3dx::ImageSurface s;
  s.width = desc.Width;
  s.height = desc.Height;
  s.data = rows;
  d3dx::Argb argb;
  if (!d3dx::surface_to_argb(desc.Format, s, &argb)) return false;
  for (size_t i = 0; i < count; ++i) {
    const DWORD p = argb.pixels[i];
    (*rgb)[i * 3 + 0] = ((p >> 16) & 0xFF) / 255.0f;
    (*rgb)[i * 3 + 1] = ((p >> 8) & 0xFF) / 255.0f;
    (*rgb)[i * 3 + 2] = (p & 0xFF) / 255.0f;
  }
  return true;
}

HRESULT encode_hdr(IDirect3DBaseTexture9* texture, std::vector<BYTE>* out) {
  D3DSURFACE_DESC desc;
  std::vector<BYTE> rows;
  HRESULT hr = read_level(texture, 0, 0, &desc, &rows);
  if (FAILED(hr)) return hr;
  std::vector<float> rgb;
  if (!float_rgb(desc, rows, &rgb)) return D3DERR_INVALIDCALL;
  // stb_image_write delivers the file in pieces, so this must append. It captures nothing, which
  // lets it pass as a plain function pointer; the vector travels as the context.
  auto sink = [](void* context, void* data, int size) {
    auto* bytes = static_cast<std::vector<BYTE>*>(context);
    bytes->insert(bytes->end(), static_cast<BYTE*>(data), static_cast<BYTE*>(data) + size);
  };
  if (!stbi_write_hdr_to_func(sink, out, static_cast<int>(desc.Width), static_cast<int>(desc.Height), 3, rgb.data()))
    return E_FAIL;
  return D3D_OK;
}

// Replaces an existing file. It is called only once the encoding has succeeded, so a texture that
// cannot be encoded leaves an older file intact.
HRESULT write_file(LPCSTR file, const std::vector<BYTE>& bytes) {
  HANDLE h = CreateFileA(file, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return D3DERR_INVALIDCALL;
  DWORD written = 0;
  const BOOL ok = WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(h);
  // A short write, as on a full disk, counts as failure even if the call itself reported success.
  return ok && written == bytes.size() ? D3D_OK : E_FAIL;
}

}  // namespace

HRESULT D3DXSaveTextureToFileA(LPCSTR file, D3DXIMAGE_FILEFORMAT kind, IDirect3DBaseTexture9* texture,
                               const PALETTEENTRY* /*palette*/) {
  if (!file || !*file || !texture) return D3DERR_INVALIDCALL;
  const D3DRESOURCETYPE type = texture->GetType();
  // This test guards the casts in surface_of: a volume texture would be treated as a 2D one there.
  if (type != D3DRTYPE_TEXTURE && type != D3DRTYPE_CUBETEXTURE) return D3DERR_INVALIDCALL;
  std::vector<BYTE> bytes;
  HRESULT hr;
  switch (kind) {
    case D3DXIFF_DDS: hr = encode_dds(texture, &bytes); break;
    case D3DXIFF_BMP: hr = encode_bmp(texture, &bytes); break;
    case D3DXIFF_HDR: hr = encode_hdr(texture, &bytes); break;
    default: return D3DERR_INVALIDCALL;
  }
  if (FAILED(hr)) return hr;
  return write_file(file, bytes);
}
