/*
 * Chooses the GL storage and transfer path for a D3D9 surface format, then converts whole levels
 * between memory rows and the tightly packed rows GL takes. gl_format_of fills a GlFormat, and the
 * other functions must be given that same GlFormat together with its D3DFORMAT, because they
 * branch on the transfer it holds. DXT blocks GL cannot take are expanded here to BGRA.
 */
#include "Platform/d3d9/GlFormat.h"

#include "Platform/d3d9/D3D9Format.h"
#include "Platform/win32/LittleEndian.h"

#include <cstring>

namespace {

void set(GlFormat* f, GLenum internal, GLenum format, GLenum type, GlTransfer transfer, GLint r = GL_RED,
         GLint g = GL_GREEN, GLint b = GL_BLUE, GLint a = GL_ALPHA) {
  f->internal_format = internal;
  f->format = format;
  f->type = type;
  f->transfer = transfer;
  f->swizzle[0] = r;
  f->swizzle[1] = g;
  f->swizzle[2] = b;
  f->swizzle[3] = a;
}

// Bgra8 data takes four bytes a pixel whatever the size in memory: a 3x2 level of a two-byte
// format packs to 24 bytes, not 12.
UINT packed_pixel_bytes(const GlFormat& gl, D3DFORMAT format) {
  if (gl.transfer == GlTransfer::Bgra8 || gl.transfer == GlTransfer::Depth) return 4;
  return d3d9_bytes_per_pixel(format);
}

}  // namespace

// Writes out on success only; a format that is refused leaves it as it was.
bool gl_format_of(D3DFORMAT format, bool compressed_ok, GlFormat* out) {
  switch (format) {
    case D3DFMT_A8R8G8B8: set(out, GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, GlTransfer::Direct); return true;
    // The X byte may hold anything, so the swizzle makes sampled alpha one instead of reading it.
    case D3DFMT_X8R8G8B8:
      set(out, GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, GlTransfer::Direct, GL_RED, GL_GREEN, GL_BLUE, GL_ONE);
      return true;
    case D3DFMT_A16B16G16R16F: set(out, GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT, GlTransfer::Direct); return true;
    case D3DFMT_A32B32G32R32F: set(out, GL_RGBA32F, GL_RGBA, GL_FLOAT, GlTransfer::Direct); return true;
    // Channels a format lacks read as one.
    case D3DFMT_R32F:
      set(out, GL_R32F, GL_RED, GL_FLOAT, GlTransfer::Direct, GL_RED, GL_ONE, GL_ONE, GL_ONE);
      return true;
    case D3DFMT_R16F:
      set(out, GL_R16F, GL_RED, GL_HALF_FLOAT, GlTransfer::Direct, GL_RED, GL_ONE, GL_ONE, GL_ONE);
      return true;
    case D3DFMT_G16R16F:
      set(out, GL_RG16F, GL_RG, GL_HALF_FLOAT, GlTransfer::Direct, GL_RED, GL_GREEN, GL_ONE, GL_ONE);
      return true;
    case D3DFMT_G32R32F:
      set(out, GL_RG32F, GL_RG, GL_FLOAT, GlTransfer::Direct, GL_RED, GL_GREEN, GL_ONE, GL_ONE);
      return true;
    // Signed du, dv for bump mapping; the channels it lacks read as one.
    case D3DFMT_V8U8:
      set(out, GL_RG8_SNORM, GL_RG, GL_BYTE, GlTransfer::Direct, GL_RED, GL_GREEN, GL_ONE, GL_ONE);
      return true;
    case D3DFMT_DXT1:
    case D3DFMT_DXT2:
    case D3DFMT_DXT3:
    case D3DFMT_DXT4:
    case D3DFMT_DXT5:
      // The storage is then plain RGBA8, and gl_pack_level must expand the blocks before the
      // upload.
      if (!compressed_ok) {
        set(out, GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, GlTransfer::Bgra8);
        return true;
      }
      set(out,
          format == D3DFMT_DXT1                              ? GL_COMPRESSED_RGBA_S3TC_DXT1_EXT
          : (format == D3DFMT_DXT2 || format == D3DFMT_DXT3) ? GL_COMPRESSED_RGBA_S3TC_DXT3_EXT
                                                             : GL_COMPRESSED_RGBA_S3TC_DXT5_EXT,
          GL_RGBA, GL_UNSIGNED_BYTE, GlTransfer::Compressed);
      return true;
    default: break;
  }
  // Asked before the colour probe below, so that a depth format cannot be taken for a decodable
  // colour.
  if (d3d9_is_depth_format(format)) {
    // A depth texture sampled reads its depth in every colour channel.
    set(out, GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, GlTransfer::Depth, GL_RED, GL_RED, GL_RED,
        GL_ONE);
    return true;
  }
  // Everything else the shared helpers can decode goes as BGRA.
  D3DCOLOR probe;
  // Sixteen bytes cover the widest pixel, four 32-bit floats. Only the success of the decode
  // counts; the colour is thrown away.
  const BYTE zero[16] = {};
  if (!d3d9_decode_color(format, zero, &probe)) return false;
  set(out, GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, GlTransfer::Bgra8);
  return true;
}

size_t gl_packed_bytes(D3DFORMAT format, const GlFormat& gl, UINT width, UINT height) {
  if (gl.transfer == GlTransfer::Compressed) return d3d9_level_bytes(format, width, height);
  // Widening the first factor makes the whole product size_t arithmetic.
  return static_cast<size_t>(packed_pixel_bytes(gl, format)) * width * height;
}

// With R16F three pixels wide a row is 6 bytes: a pitch of 6 is in place, a pitch of 8 needs
// gl_pack_level. Bgra8 and Depth give false, since their memory rows are not in GL's form.
bool gl_level_in_place(D3DFORMAT format, const GlFormat& gl, UINT pitch, UINT width) {
  if (gl.transfer == GlTransfer::Compressed) return pitch == d3d9_row_bytes(format, width);
  return gl.transfer == GlTransfer::Direct && !d3d9_is_block_compressed(format) &&
         pitch == d3d9_bytes_per_pixel(format) * width;
}

void gl_pack_level(D3DFORMAT format, const GlFormat& gl, const BYTE* bits, UINT pitch, UINT width, UINT height,
                   std::vector<BYTE>* out) {
  out->resize(gl_packed_bytes(format, gl, width, height));
  BYTE* dst = out->data();
  if (gl.transfer == GlTransfer::Compressed) {
    // For blocks, a row is a row of 4x4 blocks, and pitch is the step from one such row to the
    // next.
    const UINT row = d3d9_row_bytes(format, width), rows = d3d9_row_count(format, height);
    for (UINT y = 0; y < rows; ++y)
      std::memcpy(dst + static_cast<size_t>(y) * row, bits + static_cast<size_t>(y) * pitch, row);
    return;
  }
  // Must come before the per-pixel loop, which steps by bytes per pixel; blocks have no such step.
  if (d3d9_is_block_compressed(format)) {
    gl_decode_dxt(format, bits, pitch, width, height, dst);
    return;
  }
  if (gl.transfer == GlTransfer::Direct) {
    const UINT row = d3d9_bytes_per_pixel(format) * width;
    for (UINT y = 0; y < height; ++y)
      std::memcpy(dst + static_cast<size_t>(y) * row, bits + static_cast<size_t>(y) * pitch, row);
    return;
  }
  const UINT bpp = d3d9_bytes_per_pixel(format);
  for (UINT y = 0; y < height; ++y) {
    const BYTE* src = bits + static_cast<size_t>(y) * pitch;
    for (UINT x = 0; x < width; ++x) {
      D3DCOLOR c = 0;
      d3d9_decode_color(format, src + static_cast<size_t>(x) * bpp, &c);
      // The colour is 0xAARRGGBB, so little-endian order gives the bytes B, G, R, A: 0xFF102030 is
      // stored as 30 20 10 FF.
      put_le32(dst + (static_cast<size_t>(y) * width + x) * 4, c);
    }
  }
}

// Writes width pixels in each row and leaves the padding up to pitch alone.
void gl_unpack_level(D3DFORMAT format, const GlFormat& gl, const BYTE* packed, UINT width, UINT height, BYTE* bits,
                     UINT pitch) {
  const UINT bpp = d3d9_bytes_per_pixel(format);
  if (gl.transfer == GlTransfer::Direct) {
    for (UINT y = 0; y < height; ++y)
      std::memcpy(bits + static_cast<size_t>(y) * pitch, packed + static_cast<size_t>(y) * width * bpp,
                  static_cast<size_t>(width) * bpp);
    return;
  }
  // Compressed and Depth data leave bits unchanged. With zero bytes per pixel, the loop would
  // write a whole row to one address.
  if (gl.transfer != GlTransfer::Bgra8 || bpp == 0) return;
  for (UINT y = 0; y < height; ++y) {
    for (UINT x = 0; x < width; ++x) {
      const BYTE* p = packed + (static_cast<size_t>(y) * width + x) * 4;
      const D3DCOLOR c = le32(p);
      d3d9_encode_color(format, c, bits + static_cast<size_t>(y) * pitch + static_cast<size_t>(x) * bpp);
    }
  }
}

void gl_decode_dxt(D3DFORMAT format, const BYTE* blocks, UINT pitch, UINT width, UINT height, BYTE* bgra) {
  const UINT block_bytes = format == D3DFMT_DXT1 ? 8 : 16;
  // Rounds up to whole blocks: a height of 5 gives (5 + 3) / 4 = 2 block rows, and a height of 1
  // still gives one.
  for (UINT by = 0; by < (height + 3) / 4; ++by) {
    for (UINT bx = 0; bx < (width + 3) / 4; ++bx) {
      DWORD texels[16];
      d3d9_decode_dxt_block(format, blocks + static_cast<size_t>(by) * pitch + static_cast<size_t>(bx) * block_bytes,
                            texels);
      for (UINT py = 0; py < 4; ++py) {
        for (UINT px = 0; px < 4; ++px) {
          const UINT x = bx * 4 + px, y = by * 4 + py;
          // Edge blocks reach past the level. At width 5 the second block covers x = 4 to 7, and
          // only x = 4 may be written, or the texels would spill into the next row.
          if (x >= width || y >= height) continue;
          put_le32(bgra + (static_cast<size_t>(y) * width + x) * 4, texels[py * 4 + px]);
        }
      }
    }
  }
}
