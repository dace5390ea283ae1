/*
 * Maps surface format codes to sizes and layouts, and converts single pixels to and from A8R8G8B8
 * or depth and stencil values. The switch in d3d9_format_info is the table behind the size
 * queries: bytes per pixel, rows, pitch and level bytes are worked out from the record it fills.
 * The colour, DXT and depth converters carry their own format cases and do not consult that table,
 * so a new format must be added in each place that should handle it. Nothing is kept between
 * calls.
 */
#include "Platform/d3d9/D3D9Format.h"

#include "Platform/win32/LittleEndian.h"

#include <cstring>

namespace {

void set(D3D9FormatInfo* info, UINT bw, UINT bh, UINT bytes, UINT depth, UINT stencil) {
  info->block_width = bw;
  info->block_height = bh;
  info->block_bytes = bytes;
  info->depth_bits = depth;
  info->stencil_bits = stencil;
}

// Scales an n-bit channel to 8 bits and back, rounding to nearest.
DWORD to8(DWORD v, UINT bits) {
  // The largest value of the channel, 31 for 5 bits. Adding half of it before dividing rounds to
  // nearest: 16 becomes (4080 + 15) / 31 = 132, and 31 becomes exactly 255.
  const DWORD max = (1u << bits) - 1;
  return (v * 255 + max / 2) / max;
}
DWORD from8(DWORD v, UINT bits) {
  const DWORD max = (1u << bits) - 1;
  // 128 narrowed to 5 bits gives (3968 + 127) / 255 = 16, which to8 widens to 132. A channel of up
  // to 8 bits survives to8 followed by from8 unchanged.
  return (v * max + 127) / 255;
}

// NaN (a float texel from a file may hold one) reads as 0: it must never reach an integer cast.
float clamp01(float v) { return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f; }

// IEEE half from float, for the 16-bit float render targets (round to nearest even is
// not needed for cleared values; truncation keeps exact values exact).
WORD half_from_float(float f) {
  DWORD bits;
  std::memcpy(&bits, &f, 4);
  const DWORD sign = (bits >> 16) & 0x8000;
  // Swaps the float's exponent bias of 127 for the half's 15: 1.0 stores 127, gets 15 here and
  // ends as 0x3C00.
  const int exponent = static_cast<int>((bits >> 23) & 0xFF) - 127 + 15;
  const DWORD mantissa = bits & 0x7FFFFF;
  // Values too small for a normal half become a signed zero, not a denormal; half_to_float reads
  // denormals as zero as well.
  if (exponent <= 0) return static_cast<WORD>(sign);
  if (exponent >= 31) return static_cast<WORD>(sign | 0x7C00);
  return static_cast<WORD>(sign | (static_cast<DWORD>(exponent) << 10) | (mantissa >> 13));
}

float half_to_float(WORD h) {
  const DWORD sign = (h & 0x8000u) << 16;
  const DWORD exponent = (h >> 10) & 0x1F;
  const DWORD mantissa = h & 0x3FF;
  DWORD bits;
  if (exponent == 0) {
    bits = sign;  // zero and denormals read as zero
  } else if (exponent == 31) {
    // The mantissa is carried over, so infinity stays infinity and NaN stays NaN; float_to_channel
    // then turns them into 0 or 255.
    bits = sign | 0x7F800000 | (mantissa << 13);
  } else {
    bits = sign | ((exponent - 15 + 127) << 23) | (mantissa << 13);
  }
  float f;
  std::memcpy(&f, &bits, 4);
  return f;
}

// Clamping first keeps the cast in range for negative, huge or NaN texels. The 0.5 rounds to
// nearest, so 0.5 becomes 128.
DWORD float_to_channel(float f) { return static_cast<DWORD>(clamp01(f) * 255.0f + 0.5f); }

}  // namespace

// Groups formats by storage size; channel order plays no part. A null info is allowed when only
// the yes or no matters, and scratch then takes the writes.
bool d3d9_format_info(D3DFORMAT format, D3D9FormatInfo* info) {
  D3D9FormatInfo scratch;
  if (!info) info = &scratch;
  switch (format) {
    case D3DFMT_R8G8B8: set(info, 1, 1, 3, 0, 0); return true;
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
    case D3DFMT_A2B10G10R10:
    case D3DFMT_A8B8G8R8:
    case D3DFMT_X8B8G8R8:
    case D3DFMT_G16R16:
    case D3DFMT_A2R10G10B10:
    case D3DFMT_X8L8V8U8:
    case D3DFMT_Q8W8V8U8:
    case D3DFMT_V16U16:
    case D3DFMT_A2W10V10U10:
    case D3DFMT_R32F:
    case D3DFMT_G16R16F:
    case D3DFMT_INDEX32: set(info, 1, 1, 4, 0, 0); return true;
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_A4R4G4B4:
    case D3DFMT_A8R3G3B2:
    case D3DFMT_X4R4G4B4:
    case D3DFMT_A8P8:
    case D3DFMT_A8L8:
    case D3DFMT_V8U8:
    case D3DFMT_L6V5U5:
    case D3DFMT_L16:
    case D3DFMT_R16F:
    case D3DFMT_INDEX16:
    case D3DFMT_UYVY:
    case D3DFMT_YUY2:
    case D3DFMT_R8G8_B8G8:
    case D3DFMT_G8R8_G8B8:
    case D3DFMT_CxV8U8: set(info, 1, 1, 2, 0, 0); return true;
    case D3DFMT_R3G3B2:
    case D3DFMT_A8:
    case D3DFMT_P8:
    case D3DFMT_L8:
    case D3DFMT_A4L4: set(info, 1, 1, 1, 0, 0); return true;
    case D3DFMT_A16B16G16R16:
    case D3DFMT_Q16W16V16U16:
    case D3DFMT_A16B16G16R16F:
    case D3DFMT_G32R32F: set(info, 1, 1, 8, 0, 0); return true;
    case D3DFMT_A32B32G32R32F: set(info, 1, 1, 16, 0, 0); return true;
    case D3DFMT_DXT1: set(info, 4, 4, 8, 0, 0); return true;
    case D3DFMT_DXT2:
    case D3DFMT_DXT3:
    case D3DFMT_DXT4:
    case D3DFMT_DXT5: set(info, 4, 4, 16, 0, 0); return true;
    case D3DFMT_D16_LOCKABLE:
    case D3DFMT_D16: set(info, 1, 1, 2, 16, 0); return true;
    case D3DFMT_D15S1: set(info, 1, 1, 2, 15, 1); return true;
    case D3DFMT_D32:
    case D3DFMT_D32F_LOCKABLE: set(info, 1, 1, 4, 32, 0); return true;
    case D3DFMT_D24S8:
    case D3DFMT_D24FS8: set(info, 1, 1, 4, 24, 8); return true;
    case D3DFMT_D24X8: set(info, 1, 1, 4, 24, 0); return true;
    case D3DFMT_D24X4S4: set(info, 1, 1, 4, 24, 4); return true;
    // The zeroed record has a block size of 0, so a caller that divides by it must check the
    // result first.
    default: set(info, 0, 0, 0, 0, 0); return false;
  }
}

UINT d3d9_bytes_per_pixel(D3DFORMAT format) {
  D3D9FormatInfo info;
  if (!d3d9_format_info(format, &info) || info.block_width != 1) return 0;
  return info.block_bytes;
}

bool d3d9_is_block_compressed(D3DFORMAT format) {
  D3D9FormatInfo info;
  return d3d9_format_info(format, &info) && info.block_width > 1;
}

bool d3d9_is_depth_format(D3DFORMAT format) {
  D3D9FormatInfo info;
  return d3d9_format_info(format, &info) && info.depth_bits > 0;
}

UINT d3d9_stencil_bits(D3DFORMAT format) {
  D3D9FormatInfo info;
  // The result can be ignored because an unknown format zeroes the record, which reads as no
  // stencil.
  d3d9_format_info(format, &info);
  return info.stencil_bits;
}

UINT d3d9_row_bytes(D3DFORMAT format, UINT width) {
  D3D9FormatInfo info;
  if (!d3d9_format_info(format, &info)) return 0;
  // Rounds up to whole blocks: a DXT1 row 5 texels wide takes (5 + 3) / 4 = 2 blocks, or 16 bytes.
  return (width + info.block_width - 1) / info.block_width * info.block_bytes;
}

UINT d3d9_row_count(D3DFORMAT format, UINT height) {
  D3D9FormatInfo info;
  if (!d3d9_format_info(format, &info)) return 0;
  return (height + info.block_height - 1) / info.block_height;
}

// Adding 3 and clearing the two low bits rounds up to a multiple of 4: 5 pixels of R8G8B8 are 15
// bytes with a pitch of 16.
UINT d3d9_pitch(D3DFORMAT format, UINT width) { return (d3d9_row_bytes(format, width) + 3u) & ~3u; }

size_t d3d9_level_bytes(D3DFORMAT format, UINT width, UINT height) {
  // Every row counts at full pitch, the last one included. The cast comes before the product so
  // that it is computed in size_t.
  return static_cast<size_t>(d3d9_pitch(format, width)) * d3d9_row_count(format, height);
}

UINT d3d9_full_mip_count(UINT width, UINT height) {
  // Only the longer side matters, as the shorter one stays at 1 once it gets there. 640x480 runs
  // 640, 320, 160, 80, 40, 20, 10, 5, 2, 1, which is 10 levels.
  UINT size = width > height ? width : height;
  UINT levels = 1;
  while (size > 1) {
    size >>= 1;
    ++levels;
  }
  return levels;
}

UINT d3d9_level_size(UINT size, UINT level) {
  // Shifting a 32-bit value by 32 or more is undefined in C++, so such levels are answered before
  // the shift.
  if (level >= 32) return 1;
  const UINT s = size >> level;
  return s ? s : 1;
}

// Splits the colour into 8-bit channels, then each case narrows and packs them. d3d9_decode_color
// accepts the same formats and must stay the mirror of this. Both take fewer formats than
// d3d9_format_info knows, so a known size does not promise a colour encoding. The caller provides
// room for a whole pixel, up to 16 bytes.
bool d3d9_encode_color(D3DFORMAT format, D3DCOLOR color, BYTE* pixel) {
  const DWORD a = color >> 24, r = (color >> 16) & 0xFF, g = (color >> 8) & 0xFF, b = color & 0xFF;
  switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8: put_le(pixel, color, 4); return true;
    case D3DFMT_A8B8G8R8:
    case D3DFMT_X8B8G8R8: put_le(pixel, (a << 24) | (b << 16) | (g << 8) | r, 4); return true;
    case D3DFMT_R8G8B8: put_le(pixel, color & 0xFFFFFF, 3); return true;
    case D3DFMT_R5G6B5: put_le(pixel, (from8(r, 5) << 11) | (from8(g, 6) << 5) | from8(b, 5), 2); return true;
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
      // One bit of alpha splits at the middle: 128 and above set it, 127 and below clear it.
      // X1R5G5B5 gets the bit too, and decoding ignores it there.
      put_le(pixel, ((a >= 128 ? 1u : 0u) << 15) | (from8(r, 5) << 10) | (from8(g, 5) << 5) | from8(b, 5), 2);
      return true;
    case D3DFMT_A4R4G4B4:
    case D3DFMT_X4R4G4B4:
      put_le(pixel, (from8(a, 4) << 12) | (from8(r, 4) << 8) | (from8(g, 4) << 4) | from8(b, 4), 2);
      return true;
    case D3DFMT_R3G3B2:
      pixel[0] = static_cast<BYTE>((from8(r, 3) << 5) | (from8(g, 3) << 2) | from8(b, 2));
      return true;
    case D3DFMT_A8R3G3B2:
      put_le(pixel, (a << 8) | (from8(r, 3) << 5) | (from8(g, 3) << 2) | from8(b, 2), 2);
      return true;
    case D3DFMT_A2R10G10B10:
      put_le(pixel, (from8(a, 2) << 30) | (from8(r, 10) << 20) | (from8(g, 10) << 10) | from8(b, 10), 4);
      return true;
    case D3DFMT_A8: pixel[0] = static_cast<BYTE>(a); return true;
    // Luminance targets take the red channel, as a single-channel target does.
    case D3DFMT_L8: pixel[0] = static_cast<BYTE>(r); return true;
    case D3DFMT_A8L8: put_le(pixel, (a << 8) | r, 2); return true;
    case D3DFMT_R32F: {
      const float f = r / 255.0f;
      std::memcpy(pixel, &f, 4);
      return true;
    }
    case D3DFMT_G32R32F: {
      const float f[2] = {r / 255.0f, g / 255.0f};
      std::memcpy(pixel, f, 8);
      return true;
    }
    case D3DFMT_A32B32G32R32F: {
      const float f[4] = {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
      std::memcpy(pixel, f, 16);
      return true;
    }
    case D3DFMT_R16F: put_le(pixel, half_from_float(r / 255.0f), 2); return true;
    case D3DFMT_G16R16F:
      put_le(pixel, half_from_float(r / 255.0f) | (static_cast<DWORD>(half_from_float(g / 255.0f)) << 16), 4);
      return true;
    case D3DFMT_A16B16G16R16F: {
      const WORD h[4] = {half_from_float(r / 255.0f), half_from_float(g / 255.0f), half_from_float(b / 255.0f),
                         half_from_float(a / 255.0f)};
      for (int i = 0; i < 4; ++i) put_le(pixel + 2 * i, h[i], 2);
      return true;
    }
    default: return false;
  }
}

bool d3d9_decode_color(D3DFORMAT format, const BYTE* pixel, D3DCOLOR* color) {
  // Channels the format lacks keep these values, so R32F reads as opaque with no green or blue,
  // and A8 as black with its own alpha.
  DWORD a = 255, r = 0, g = 0, b = 0;
  switch (format) {
    case D3DFMT_A8R8G8B8: *color = le_n(pixel, 4); return true;
    case D3DFMT_X8R8G8B8: *color = le_n(pixel, 4) | 0xFF000000u; return true;
    case D3DFMT_A8B8G8R8:
    case D3DFMT_X8B8G8R8: {
      const DWORD v = le_n(pixel, 4);
      a = format == D3DFMT_A8B8G8R8 ? v >> 24 : 255;
      r = v & 0xFF;
      g = (v >> 8) & 0xFF;
      b = (v >> 16) & 0xFF;
      break;
    }
    case D3DFMT_R8G8B8: *color = le_n(pixel, 3) | 0xFF000000u; return true;
    case D3DFMT_R5G6B5: {
      const DWORD v = le_n(pixel, 2);
      r = to8(v >> 11, 5);
      g = to8((v >> 5) & 0x3F, 6);
      b = to8(v & 0x1F, 5);
      break;
    }
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5: {
      const DWORD v = le_n(pixel, 2);
      a = format == D3DFMT_A1R5G5B5 ? ((v >> 15) ? 255 : 0) : 255;
      r = to8((v >> 10) & 0x1F, 5);
      g = to8((v >> 5) & 0x1F, 5);
      b = to8(v & 0x1F, 5);
      break;
    }
    case D3DFMT_A4R4G4B4:
    case D3DFMT_X4R4G4B4: {
      const DWORD v = le_n(pixel, 2);
      a = format == D3DFMT_A4R4G4B4 ? to8(v >> 12, 4) : 255;
      r = to8((v >> 8) & 0xF, 4);
      g = to8((v >> 4) & 0xF, 4);
      b = to8(v & 0xF, 4);
      break;
    }
    case D3DFMT_R3G3B2:
    case D3DFMT_A8R3G3B2: {
      const DWORD v = le_n(pixel, format == D3DFMT_R3G3B2 ? 1 : 2);
      a = format == D3DFMT_A8R3G3B2 ? (v >> 8) & 0xFF : 255;
      r = to8((v >> 5) & 7, 3);
      g = to8((v >> 2) & 7, 3);
      b = to8(v & 3, 2);
      break;
    }
    case D3DFMT_A2R10G10B10: {
      const DWORD v = le_n(pixel, 4);
      a = to8(v >> 30, 2);
      r = to8((v >> 20) & 0x3FF, 10);
      g = to8((v >> 10) & 0x3FF, 10);
      b = to8(v & 0x3FF, 10);
      break;
    }
    case D3DFMT_A8: a = pixel[0]; break;
    case D3DFMT_L8: r = g = b = pixel[0]; break;
    case D3DFMT_A8L8:
      r = g = b = pixel[0];
      a = pixel[1];
      break;
    case D3DFMT_R32F: {
      float f;
      std::memcpy(&f, pixel, 4);
      r = float_to_channel(f);
      break;
    }
    case D3DFMT_G32R32F: {
      float f[2];
      std::memcpy(f, pixel, 8);
      r = float_to_channel(f[0]);
      g = float_to_channel(f[1]);
      break;
    }
    case D3DFMT_A32B32G32R32F: {
      float f[4];
      std::memcpy(f, pixel, 16);
      r = float_to_channel(f[0]);
      g = float_to_channel(f[1]);
      b = float_to_channel(f[2]);
      a = float_to_channel(f[3]);
      break;
    }
    case D3DFMT_R16F: r = float_to_channel(half_to_float(static_cast<WORD>(le_n(pixel, 2)))); break;
    case D3DFMT_G16R16F:
      r = float_to_channel(half_to_float(static_cast<WORD>(le_n(pixel, 2))));
      g = float_to_channel(half_to_float(static_cast<WORD>(le_n(pixel + 2, 2))));
      break;
    case D3DFMT_A16B16G16R16F:
      r = float_to_channel(half_to_float(static_cast<WORD>(le_n(pixel, 2))));
      g = float_to_channel(half_to_float(static_cast<WORD>(le_n(pixel + 2, 2))));
      b = float_to_channel(half_to_float(static_cast<WORD>(le_n(pixel + 4, 2))));
      a = float_to_channel(half_to_float(static_cast<WORD>(le_n(pixel + 6, 2))));
      break;
    default: return false;
  }
  *color = (a << 24) | (r << 16) | (g << 8) | b;
  return true;
}

void d3d9_dxt_palette(WORD c0, WORD c1, bool three_colour, DWORD palette[4]) {
  // Each channel's top bits repeat into the bits it lacks, so the ends reach 0 and 255.
  const auto opaque = [](WORD c) -> DWORD {
    const DWORD r = (c >> 11) & 0x1F, g = (c >> 5) & 0x3F, b = c & 0x1F;
    return 0xFF000000u | (((r << 3) | (r >> 2)) << 16) | (((g << 2) | (g >> 4)) << 8) | ((b << 3) | (b >> 2));
  };
  const auto mix = [](DWORD a, DWORD b, DWORD wa, DWORD wb, DWORD total) {
    DWORD out = 0;
    // Each byte is weighted by itself so that no channel carries into its neighbour. The division
    // drops the fraction: 255 and 0 at two to one give 510 / 3 = 170. Alpha is 255 at both ends
    // and therefore stays 255.
    for (int shift = 0; shift < 32; shift += 8) {
      const DWORD ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
      out |= ((ca * wa + cb * wb) / total) << shift;
    }
    return out;
  };
  palette[0] = opaque(c0);
  palette[1] = opaque(c1);
  if (three_colour) {
    palette[2] = mix(palette[0], palette[1], 1, 1, 2);
    palette[3] = 0;
  } else {
    palette[2] = mix(palette[0], palette[1], 2, 1, 3);
    palette[3] = mix(palette[0], palette[1], 1, 2, 3);
  }
}

// Reads 8 bytes for DXT1 and 16 for the rest, where the alpha half comes before the colours.
// Texels are first written opaque or from the palette, then the alpha half replaces their top
// byte. A format other than DXT1, DXT2 and DXT3 is taken to have DXT5's alpha layout, so callers
// must pass only DXT formats. Colours come back as stored, with no division by alpha.
void d3d9_decode_dxt_block(D3DFORMAT format, const BYTE* block, DWORD texels[16]) {
  // Only DXT1 keeps its colours in the first half and may pick three-colour mode.
  const bool dxt1 = format == D3DFMT_DXT1;
  const BYTE* colour = dxt1 ? block : block + 8;
  const WORD c0 = le16(colour), c1 = le16(colour + 2);
  DWORD palette[4];
  // The ends are compared as raw 16-bit numbers, so the order in which they are stored selects the
  // mode.
  d3d9_dxt_palette(c0, c1, dxt1 && c0 <= c1, palette);
  const DWORD indices = le32(colour + 4);
  // Two bits per texel, lowest first: texel 5 uses bits 10 and 11.
  for (int i = 0; i < 16; ++i) texels[i] = palette[(indices >> (2 * i)) & 3];
  if (dxt1) return;
  if (format == D3DFMT_DXT2 || format == D3DFMT_DXT3) {
    for (int i = 0; i < 16; ++i) {
      // Two texels share a byte, low nibble first, so texel 3 is the high nibble of byte 1. The
      // factor 17 below spreads 0..15 exactly over 0..255: 8 becomes 136.
      const DWORD a4 = (block[i / 2] >> ((i & 1) * 4)) & 0xF;
      texels[i] = (texels[i] & 0xFFFFFF) | ((a4 * 17) << 24);
    }
    return;
  }
  const DWORD a0 = block[0], a1 = block[1];
  DWORD alpha[8] = {a0, a1, 0, 0, 0, 0, 0, 255};
  if (a0 > a1) {
    // Six steps fill entries 2 to 7, replacing the preset 255. Ends of 255 and 0 give 6 * 255 / 7
    // = 218 first.
    for (DWORD k = 1; k < 7; ++k) alpha[k + 1] = ((7 - k) * a0 + k * a1) / 7;
  } else {
    // Four steps fill entries 2 to 5. Entries 6 and 7 stay exactly 0 and 255, so the block can
    // hold clear and opaque texels whatever its ends are.
    for (DWORD k = 1; k < 5; ++k) alpha[k + 1] = ((5 - k) * a0 + k * a1) / 5;
    alpha[6] = 0;
  }
  // Sixteen 3-bit indices make 48 bits and cross byte borders. Texel 10 uses bits 30 to 32, so a
  // 32-bit word would not do.
  uint64_t bits = 0;
  for (int k = 0; k < 6; ++k) bits |= static_cast<uint64_t>(block[2 + k]) << (8 * k);
  for (int i = 0; i < 16; ++i) texels[i] = (texels[i] & 0xFFFFFF) | (alpha[(bits >> (3 * i)) & 7] << 24);
}

// Where depth and stencil share a word, the old pixel is read, the requested part replaced and the
// word written back, so the pixel must already hold its current value. A stencil write to a depth
// format without stencil returns true and changes nothing.
bool d3d9_encode_depth_stencil(D3DFORMAT format, float z, DWORD stencil, bool write_z, bool write_stencil,
                               BYTE* pixel) {
  z = clamp01(z);
  switch (format) {
    case D3DFMT_D16:
    case D3DFMT_D16_LOCKABLE:
      if (write_z) put_le(pixel, static_cast<DWORD>(z * 65535.0f + 0.5f), 2);
      return true;
    case D3DFMT_D15S1: {
      DWORD v = le_n(pixel, 2);
      // Depth takes the upper 15 bits and stencil the lowest; each write masks in the other's old
      // bits.
      if (write_z) v = (v & 1u) | (static_cast<DWORD>(z * 32767.0f + 0.5f) << 1);
      if (write_stencil) v = (v & ~1u) | (stencil & 1u);
      put_le(pixel, v, 2);
      return true;
    }
    case D3DFMT_D32:
      // Needs double: as a float, 4294967295 rounds to 4294967296, which a DWORD cannot hold.
      if (write_z) put_le(pixel, static_cast<DWORD>(static_cast<double>(z) * 4294967295.0 + 0.5), 4);
      return true;
    case D3DFMT_D32F_LOCKABLE:
      if (write_z) std::memcpy(pixel, &z, 4);
      return true;
    case D3DFMT_D24S8:
    case D3DFMT_D24FS8:
    case D3DFMT_D24X8:
    case D3DFMT_D24X4S4: {
      DWORD v = le_n(pixel, 4);
      // D24X4S4 has its stencil in the low 4 bits. The zero mask of D24X8 turns a stencil write
      // into no change.
      const DWORD stencil_mask = format == D3DFMT_D24X4S4 ? 0x0Fu : (format == D3DFMT_D24X8 ? 0u : 0xFFu);
      if (write_z) v = (v & 0xFFu) | (static_cast<DWORD>(z * 16777215.0f + 0.5f) << 8);
      if (write_stencil) v = (v & ~stencil_mask) | (stencil & stencil_mask);
      put_le(pixel, v, 4);
      return true;
    }
    default: return false;
  }
}

// Results are stored only at the end, so an unsupported format leaves both outputs untouched.
// Either pointer may be null, and formats without stencil report 0.
bool d3d9_decode_depth_stencil(D3DFORMAT format, const BYTE* pixel, float* z, DWORD* stencil) {
  float depth = 0.0f;
  DWORD s = 0;
  switch (format) {
    case D3DFMT_D16:
    case D3DFMT_D16_LOCKABLE: depth = le_n(pixel, 2) / 65535.0f; break;
    case D3DFMT_D15S1: {
      const DWORD v = le_n(pixel, 2);
      depth = (v >> 1) / 32767.0f;
      s = v & 1u;
      break;
    }
    case D3DFMT_D32: depth = static_cast<float>(le_n(pixel, 4) / 4294967295.0); break;
    case D3DFMT_D32F_LOCKABLE: std::memcpy(&depth, pixel, 4); break;
    case D3DFMT_D24S8:
    case D3DFMT_D24FS8:
    case D3DFMT_D24X8:
    case D3DFMT_D24X4S4: {
      const DWORD v = le_n(pixel, 4);
      depth = (v >> 8) / 16777215.0f;
      s = format == D3DFMT_D24X4S4 ? (v & 0x0F) : (format == D3DFMT_D24X8 ? 0 : (v & 0xFF));
      break;
    }
    default: return false;
  }
  if (z) *z = depth;
  if (stencil) *stencil = s;
  return true;
}

// Adds up the parts the code names: a position, a normal and one two-float texture set take 12 +
// 12 + 8 = 32 bytes.
UINT d3d9_fvf_stride(DWORD fvf) {
  UINT size = 0;
  switch (fvf & D3DFVF_POSITION_MASK) {
    case D3DFVF_XYZ: size = 12; break;
    case D3DFVF_XYZRHW:
    case D3DFVF_XYZW: size = 16; break;
    case D3DFVF_XYZB1: size = 16; break;
    case D3DFVF_XYZB2: size = 20; break;
    case D3DFVF_XYZB3: size = 24; break;
    case D3DFVF_XYZB4: size = 28; break;
    case D3DFVF_XYZB5: size = 32; break;
    default: return 0;
  }
  if (fvf & D3DFVF_NORMAL) size += 12;
  if (fvf & D3DFVF_PSIZE) size += 4;
  if (fvf & D3DFVF_DIFFUSE) size += 4;
  if (fvf & D3DFVF_SPECULAR) size += 4;
  UINT sets = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
  // The code has format bits for only 8 sets; a ninth would shift a 32-bit value by 32 below.
  if (sets > 8) sets = 8;
  for (UINT i = 0; i < sets; ++i) {
    // The two bits are a code, not a count of floats: 0 means two floats, so a set with no format
    // bits given takes 8 bytes.
    switch ((fvf >> (16 + 2 * i)) & 3) {
      case D3DFVF_TEXTUREFORMAT1: size += 4; break;
      case D3DFVF_TEXTUREFORMAT2: size += 8; break;
      case D3DFVF_TEXTUREFORMAT3: size += 12; break;
      default: size += 16; break;
    }
  }
  return size;
}

UINT d3d9_decl_type_size(BYTE type) {
  switch (type) {
    case D3DDECLTYPE_FLOAT1: return 4;
    case D3DDECLTYPE_FLOAT2: return 8;
    case D3DDECLTYPE_FLOAT3: return 12;
    case D3DDECLTYPE_FLOAT4: return 16;
    case D3DDECLTYPE_D3DCOLOR:
    case D3DDECLTYPE_UBYTE4:
    case D3DDECLTYPE_SHORT2:
    case D3DDECLTYPE_UBYTE4N:
    case D3DDECLTYPE_SHORT2N:
    case D3DDECLTYPE_USHORT2N:
    case D3DDECLTYPE_UDEC3:
    case D3DDECLTYPE_DEC3N:
    case D3DDECLTYPE_FLOAT16_2: return 4;
    case D3DDECLTYPE_SHORT4:
    case D3DDECLTYPE_SHORT4N:
    case D3DDECLTYPE_USHORT4N:
    case D3DDECLTYPE_FLOAT16_4: return 8;
    default: return 0;
  }
}

UINT d3d9_vertex_count(D3DPRIMITIVETYPE type, UINT primitive_count) {
  // Without this, an empty strip or fan would count 1 or 2 vertices.
  if (primitive_count == 0) return 0;
  switch (type) {
    case D3DPT_POINTLIST: return primitive_count;
    case D3DPT_LINELIST: return primitive_count * 2;
    case D3DPT_LINESTRIP: return primitive_count + 1;
    case D3DPT_TRIANGLELIST: return primitive_count * 3;
    // The first triangle takes three vertices and each later one adds one: 10 triangles need 12
    // here and 30 in a list.
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN: return primitive_count + 2;
    default: return 0;
  }
}
