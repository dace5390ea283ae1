// Pixel work of the texture loader: formats to and from ARGB, DXT blocks, resampling.
#include "Platform/d3d9/D3D9Format.h"
#include "Platform/d3dx/D3DXImage.h"
#include "Platform/win32/LittleEndian.h"

#include <stb/stb_dxt.h>

#include <cmath>
#include <cstring>
#include <utility>

namespace d3dx {
namespace {

// Adding 127 before dividing by 255 rounds to the nearest step: 128 becomes 16 in five bits and 32
// in six, so mid grey packs to 0x8410. Alpha is dropped.
WORD pack565(DWORD argb) {
  const DWORD r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
  return static_cast<WORD>(((r * 31 + 127) / 255) << 11 | ((g * 63 + 127) / 255) << 5 | ((b * 31 + 127) / 255));
}

// A DXT1 block that keeps transparent texels: three-colour mode between the darkest and
// brightest opaque texels, index 3 for the transparent ones.
void encode_dxt1_with_transparency(const DWORD pixels[16], BYTE* block) {
  // -1 means that no opaque texel has been found. If that holds to the end, both colours are 0 and
  // the sixteen indices are 3.
  int lo = -1, hi = -1;
  DWORD lo_sum = 0, hi_sum = 0;
  for (int i = 0; i < 16; ++i) {
    if ((pixels[i] >> 24) < 128) continue;
    const DWORD sum = ((pixels[i] >> 16) & 0xFF) + ((pixels[i] >> 8) & 0xFF) + (pixels[i] & 0xFF);
    if (lo < 0 || sum < lo_sum) lo = i, lo_sum = sum;
    if (hi < 0 || sum > hi_sum) hi = i, hi_sum = sum;
  }
  WORD c0 = lo >= 0 ? pack565(pixels[lo]) : 0, c1 = hi >= 0 ? pack565(pixels[hi]) : 0;
  if (c0 > c1) std::swap(c0, c1);  // c0 <= c1 selects three-colour mode
  DWORD palette[4];
  // Has to come after the swap, because the indices chosen below refer to the colours in their
  // stored order.
  d3d9_dxt_palette(c0, c1, true, palette);
  DWORD indices = 0;
  for (int i = 0; i < 16; ++i) {
    DWORD index = 3;
    if ((pixels[i] >> 24) >= 128) {
      long best = -1;
      // Index 3 is left out, as it would make an opaque texel transparent. The distance covers the
      // three colour bytes, and a tie keeps the lower index.
      for (DWORD k = 0; k < 3; ++k) {
        long d = 0;
        for (int shift = 0; shift < 24; shift += 8) {
          const long e =
              static_cast<long>((pixels[i] >> shift) & 0xFF) - static_cast<long>((palette[k] >> shift) & 0xFF);
          d += e * e;
        }
        if (best < 0 || d < best) best = d, index = k;
      }
    }
    // Two bits per texel from the low end, so texel 5 sits in bits 10 and 11.
    indices |= index << (2 * i);
  }
  put_le32(put_le16(put_le16(block, c0), c1), indices);
}

// Encodes 16 ARGB texels, row by row, into 8 bytes for DXT1 or 16 for the other formats. The
// format must be one that is_dxt accepts, since the default case takes the rest as DXT4 or DXT5.
void encode_dxt_block(D3DFORMAT format, const DWORD pixels[16], BYTE* block) {
  unsigned char rgba[64];
  bool transparent = false;
  for (int i = 0; i < 16; ++i) {
    // stb_dxt reads bytes in the order R, G, B, A, so the channels of the ARGB word are
    // rearranged.
    rgba[i * 4 + 0] = static_cast<unsigned char>(pixels[i] >> 16);
    rgba[i * 4 + 1] = static_cast<unsigned char>(pixels[i] >> 8);
    rgba[i * 4 + 2] = static_cast<unsigned char>(pixels[i]);
    rgba[i * 4 + 3] = static_cast<unsigned char>(pixels[i] >> 24);
    if ((pixels[i] >> 24) < 128) transparent = true;
  }
  switch (format) {
    case D3DFMT_DXT1:
      // One texel with alpha below 128 sends the whole block to the three-colour encoder, because
      // the stb call without alpha would make it opaque.
      if (transparent)
        encode_dxt1_with_transparency(pixels, block);
      else
        stb_compress_dxt_block(block, rgba, 0, STB_DXT_HIGHQUAL);
      break;
    case D3DFMT_DXT2:
    case D3DFMT_DXT3: {
      // Four bits of alpha per texel, two texels to a byte with the first in the low half. Alpha
      // 128 gives (1920 + 127) / 255 = 8. These 8 bytes precede the colour block.
      for (int i = 0; i < 8; ++i) {
        const DWORD a0 = (rgba[(2 * i) * 4 + 3] * 15 + 127) / 255, a1 = (rgba[(2 * i + 1) * 4 + 3] * 15 + 127) / 255;
        block[i] = static_cast<BYTE>(a0 | (a1 << 4));
      }
      stb_compress_dxt_block(block + 8, rgba, 0, STB_DXT_HIGHQUAL);
      break;
    }
    // With the alpha argument set, stb writes 16 bytes: the interpolated alpha block and then the
    // colours.
    default: stb_compress_dxt_block(block, rgba, 1, STB_DXT_HIGHQUAL); break;
  }
}

}  // namespace

bool is_dxt(D3DFORMAT format) {
  return format == D3DFMT_DXT1 || format == D3DFMT_DXT2 || format == D3DFMT_DXT3 || format == D3DFMT_DXT4 ||
         format == D3DFMT_DXT5;
}

// DXT1 answers false, although a block of it can hold fully transparent texels.
bool format_has_alpha(D3DFORMAT f) {
  switch (f) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_A8B8G8R8:
    case D3DFMT_A2R10G10B10:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_A4R4G4B4:
    case D3DFMT_A8R3G3B2:
    case D3DFMT_A8L8:
    case D3DFMT_A8:
    case D3DFMT_DXT2:
    case D3DFMT_DXT3:
    case D3DFMT_DXT4:
    case D3DFMT_DXT5:
    case D3DFMT_A16B16G16R16:
    case D3DFMT_A16B16G16R16F:
    case D3DFMT_A32B32G32R32F: return true;
    default: return false;
  }
}

bool surface_to_argb(D3DFORMAT format, const ImageSurface& s, Argb* out) {
  out->width = s.width;
  out->height = s.height;
  // The size is set before the format is checked, so a false return leaves zeroed pixels.
  out->pixels.assign(static_cast<size_t>(s.width) * s.height, 0);
  const UINT row_bytes = d3d9_row_bytes(format, s.width);
  if (is_dxt(format)) {
    // A started block counts as whole: a width of 5 takes 2 blocks. For these formats row_bytes
    // spans one row of blocks, not of texels.
    const UINT blocks_x = (s.width + 3) / 4, blocks_y = (s.height + 3) / 4;
    const UINT block_bytes = format == D3DFMT_DXT1 ? 8 : 16;
    for (UINT by = 0; by < blocks_y; ++by) {
      for (UINT bx = 0; bx < blocks_x; ++bx) {
        DWORD block[16];
        d3d9_decode_dxt_block(format, s.data.data() + static_cast<size_t>(by) * row_bytes + bx * block_bytes, block);
        // A block decodes to 16 texels even at the edge; those outside the surface are dropped,
        // since writing them would land in the next row or past the end.
        for (UINT y = 0; y < 4; ++y)
          for (UINT x = 0; x < 4; ++x)
            if (by * 4 + y < s.height && bx * 4 + x < s.width)
              out->pixels[static_cast<size_t>(by * 4 + y) * s.width + bx * 4 + x] = block[y * 4 + x];
      }
    }
    return true;
  }
  const UINT bpp = d3d9_bytes_per_pixel(format);
  D3DCOLOR probe;
  BYTE zero[16] = {};
  // One trial decode of zero bytes settles whether the format is supported, so the loop below need
  // not check each pixel.
  if (bpp == 0 || !d3d9_decode_color(format, zero, &probe)) return false;
  for (UINT y = 0; y < s.height; ++y)
    for (UINT x = 0; x < s.width; ++x)
      d3d9_decode_color(format, s.data.data() + static_cast<size_t>(y) * row_bytes + x * bpp,
                        &out->pixels[static_cast<size_t>(y) * s.width + x]);
  return true;
}

// The inverse of surface_to_argb. For DXT formats pitch is the distance between rows of blocks,
// and bytes between the end of a row and the next pitch are not touched.
bool argb_to_rows(const Argb& image, D3DFORMAT format, BYTE* rows, UINT pitch) {
  if (is_dxt(format)) {
    const UINT blocks_x = (image.width + 3) / 4, blocks_y = (image.height + 3) / 4;
    const UINT block_bytes = format == D3DFMT_DXT1 ? 8 : 16;
    for (UINT by = 0; by < blocks_y; ++by) {
      for (UINT bx = 0; bx < blocks_x; ++bx) {
        DWORD block[16];
        // A block past the edge repeats the last row and column.
        for (UINT y = 0; y < 4; ++y) {
          for (UINT x = 0; x < 4; ++x) {
            // With a width of 5, the second block takes column 4 four times, which adds no foreign
            // colour to the block's endpoints.
            const UINT sx = bx * 4 + x < image.width ? bx * 4 + x : image.width - 1;
            const UINT sy = by * 4 + y < image.height ? by * 4 + y : image.height - 1;
            block[y * 4 + x] = image.pixels[static_cast<size_t>(sy) * image.width + sx];
          }
        }
        encode_dxt_block(format, block, rows + static_cast<size_t>(by) * pitch + bx * block_bytes);
      }
    }
    return true;
  }
  const UINT bpp = d3d9_bytes_per_pixel(format);
  BYTE probe[16];
  // The trial goes to a scratch buffer, so an unsupported format is refused before rows is
  // written.
  if (bpp == 0 || !d3d9_encode_color(format, 0, probe)) return false;
  for (UINT y = 0; y < image.height; ++y)
    for (UINT x = 0; x < image.width; ++x)
      d3d9_encode_color(format, image.pixels[static_cast<size_t>(y) * image.width + x],
                        rows + static_cast<size_t>(y) * pitch + x * bpp);
  return true;
}

namespace {

// One axis of a separable resample: for each output position, source indices and weights.
struct Tap {
  UINT index;
  float weight;
};

std::vector<std::vector<Tap>> axis_taps(UINT in, UINT out, bool point) {
  std::vector<std::vector<Tap>> taps(out);
  // Source texels per output texel: 4 reduced to 2 gives 2.0.
  const double scale = static_cast<double>(in) / out;
  for (UINT o = 0; o < out; ++o) {
    std::vector<Tap>& t = taps[o];
    if (point) {
      // Takes the texel under the output texel's centre: from 4 to 2, outputs 0 and 1 read texels
      // 1 and 3. The clamp on the next line guards against rounding past the end.
      UINT i = static_cast<UINT>((o + 0.5) * scale);
      t.push_back({i < in ? i : in - 1, 1.0f});
    } else if (out >= in) {
      // Enlarging: linear between the two nearest texel centres, clamped at the edges.
      double x = (o + 0.5) * scale - 0.5;
      // Enlarging 2 to 4 gives x = -0.25, 0.25, 0.75 and 1.25. The outer two are clamped to 0 and
      // 1, and output 1 mixes texels 0 and 1 by 0.75 and 0.25. Clamping comes before the cast
      // because a negative value has no unsigned form.
      if (x < 0) x = 0;
      if (x > in - 1) x = in - 1;
      const UINT i0 = static_cast<UINT>(x);
      const UINT i1 = i0 + 1 < in ? i0 + 1 : i0;
      const float f = static_cast<float>(x - i0);
      t.push_back({i0, 1.0f - f});
      if (f > 0.0f) t.push_back({i1, f});
    } else {
      // Reducing: the average of the texels the output texel covers, by coverage.
      const double start = o * scale, end = (o + 1) * scale;
      // Reducing 3 to 2 gives a scale of 1.5: output 0 covers texel 0 fully and half of texel 1,
      // with weights 0.667 and 0.333. Dividing by the scale makes the weights add up to 1.
      for (UINT i = static_cast<UINT>(start); i < in && i < end; ++i) {
        const double lo = i > start ? i : start, hi = i + 1 < end ? i + 1 : end;
        if (hi > lo) t.push_back({i, static_cast<float>((hi - lo) / scale)});
      }
    }
  }
  return taps;
}

// The limits are tested before the cast, which is undefined for values a byte cannot hold. Halves
// round up, so 127.5 becomes 128.
BYTE to_byte(float v) {
  if (v <= 0.0f) return 0;
  if (v >= 255.0f) return 255;
  return static_cast<BYTE>(v + 0.5f);
}

}  // namespace

void resample(const Argb& in, UINT width, UINT height, DWORD filter, Argb* out) {
  // The low byte selects the filter; flags in the higher bits have no effect here.
  const DWORD kind = filter & 0xFF;
  if (in.width == width && in.height == height) {
    *out = in;
    return;
  }
  // From here on, out must be a different image from in, because its pixels are replaced before in
  // is read.
  out->width = width;
  out->height = height;
  out->pixels.assign(static_cast<size_t>(width) * height, 0);
  if (kind == D3DX_FILTER_NONE) {
    // No filtering: the image is copied to the top-left corner and cut or padded black.
    for (UINT y = 0; y < height && y < in.height; ++y)
      for (UINT x = 0; x < width && x < in.width; ++x)
        out->pixels[static_cast<size_t>(y) * width + x] = in.pixels[static_cast<size_t>(y) * in.width + x];
    return;
  }
  const bool point = kind == D3DX_FILTER_POINT;
  // Weights depend on the column or the row alone, so they are worked out once per axis and reused
  // for the whole image.
  const auto tx = axis_taps(in.width, width, point), ty = axis_taps(in.height, height, point);
  // Horizontal pass into floats, then vertical.
  std::vector<float> mid(static_cast<size_t>(width) * in.height * 4, 0.0f);
  for (UINT y = 0; y < in.height; ++y) {
    for (UINT x = 0; x < width; ++x) {
      float* m = &mid[(static_cast<size_t>(y) * width + x) * 4];
      for (const Tap& t : tx[x]) {
        const DWORD p = in.pixels[static_cast<size_t>(y) * in.width + t.index];
        // Four channels by byte, blue first and alpha last, each averaged on its own. Keeping
        // floats between the passes leaves a single rounding at the end.
        for (int c = 0; c < 4; ++c) m[c] += t.weight * static_cast<float>((p >> (8 * c)) & 0xFF);
      }
    }
  }
  for (UINT y = 0; y < height; ++y) {
    for (UINT x = 0; x < width; ++x) {
      float acc[4] = {0, 0, 0, 0};
      // Here the tap index is a source row, which is why mid has in.height rows of the new width.
      for (const Tap& t : ty[y]) {
        const float* m = &mid[(static_cast<size_t>(t.index) * width + x) * 4];
        for (int c = 0; c < 4; ++c) acc[c] += t.weight * m[c];
      }
      DWORD p = 0;
      for (int c = 0; c < 4; ++c) p |= static_cast<DWORD>(to_byte(acc[c])) << (8 * c);
      out->pixels[static_cast<size_t>(y) * width + x] = p;
    }
  }
}

}  // namespace d3dx
