/*
 * Pins the numeric values of Direct3D 9 constants and checks the helpers that compute from them:
 * pixel and row sizes, mip chains, colour and depth encoding, vertex strides, and the packing of
 * shader text into a DWORD array. Most tests run a table of inputs and expected results through a
 * helper, and the encoders are checked by decoding what they wrote. No device is created and the
 * tests share no state, so each can run alone.
 */
#include "Platform/d3d9/D3D9Format.h"
#include "Platform/d3d9/D3D9Shader.h"
#include "Platform/d3d9/D3D9Types.h"
#include "Platform/win32/LittleEndian.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

// Numbers that render modes, texture stage programs and stored files carry: they must stay
// those of Direct3D 9.
TEST(D3D9Numbers, StoredValuesMatchThePlatform) {
  // The text in what names the failing row, as the numbers alone would not. HRESULT is signed and
  // error codes have the top bit set, so those rows cast to DWORD to compare as plain bit
  // patterns. Flags are checked combined too: 0x8, 0x10 and 0x200 give the 0x218 of a dynamic
  // buffer.
  struct Row {
    DWORD actual, expected;
    const char* what;
  } rows[] = {
      {D3DRS_ZENABLE, 7, "ZENABLE"},
      {D3DRS_CULLMODE, 22, "CULLMODE"},
      {D3DRS_ALPHAREF, 24, "ALPHAREF"},
      {D3DRS_FOGCOLOR, 34, "FOGCOLOR"},
      {D3DRS_TEXTUREFACTOR, 60, "TEXTUREFACTOR"},
      {D3DRS_LIGHTING, 137, "LIGHTING"},
      {D3DRS_AMBIENTMATERIALSOURCE, 147, "AMBIENTMATERIALSOURCE"},
      {D3DRS_CLIPPLANEENABLE, 152, "CLIPPLANEENABLE"},
      {D3DRS_MULTISAMPLEANTIALIAS, 161, "MULTISAMPLEANTIALIAS"},
      {D3DRS_COLORWRITEENABLE, 168, "COLORWRITEENABLE"},
      {D3DRS_SLOPESCALEDEPTHBIAS, 175, "SLOPESCALEDEPTHBIAS"},
      {D3DRS_DEPTHBIAS, 195, "DEPTHBIAS"},
      {D3DTSS_COLOROP, 1, "TSS COLOROP"},
      {D3DTSS_BUMPENVMAT00, 7, "TSS BUMPENVMAT00"},
      {D3DTSS_TEXCOORDINDEX, 11, "TSS TEXCOORDINDEX"},
      {D3DTSS_TEXTURETRANSFORMFLAGS, 24, "TSS TEXTURETRANSFORMFLAGS"},
      {D3DTSS_RESULTARG, 28, "TSS RESULTARG"},
      {D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR, 0x30000, "TCI reflection"},
      {D3DSAMP_ADDRESSU, 1, "SAMP ADDRESSU"},
      {D3DSAMP_MIPFILTER, 7, "SAMP MIPFILTER"},
      {D3DSAMP_MAXANISOTROPY, 10, "SAMP MAXANISOTROPY"},
      {D3DTOP_MODULATE, 4, "TOP MODULATE"},
      {D3DTOP_BLENDTEXTUREALPHA, 13, "TOP BLENDTEXTUREALPHA"},
      {D3DTOP_MODULATEINVALPHA_ADDCOLOR, 20, "TOP MODULATEINVALPHA_ADDCOLOR"},
      {D3DTOP_DOTPRODUCT3, 24, "TOP DOTPRODUCT3"},
      {D3DTOP_MULTIPLYADD, 25, "TOP MULTIPLYADD"},
      {D3DTA_TFACTOR, 3, "TA TFACTOR"},
      {D3DTA_SPECULAR, 4, "TA SPECULAR"},
      {D3DBLEND_SRCALPHA, 5, "BLEND SRCALPHA"},
      {D3DBLEND_BOTHINVSRCALPHA, 13, "BLEND BOTHINVSRCALPHA"},
      {D3DCULL_CW, 2, "CULL CW"},
      {D3DCMP_GREATEREQUAL, 7, "CMP GREATEREQUAL"},
      {D3DPOOL_MANAGED, 1, "POOL MANAGED"},
      {D3DPOOL_SYSTEMMEM, 2, "POOL SYSTEMMEM"},
      {D3DPOOL_SCRATCH, 3, "POOL SCRATCH"},
      {D3DUSAGE_WRITEONLY | D3DUSAGE_SOFTWAREPROCESSING | D3DUSAGE_DYNAMIC, 0x218, "dynamic buffer usage"},
      {D3DLOCK_NOSYSLOCK, 0x800, "LOCK NOSYSLOCK"},
      {D3DLOCK_NOOVERWRITE, 0x1000, "LOCK NOOVERWRITE"},
      {D3DLOCK_DISCARD, 0x2000, "LOCK DISCARD"},
      {D3DFMT_A8R8G8B8, 21, "FMT A8R8G8B8"},
      {D3DFMT_V8U8, 60, "FMT V8U8"},
      {D3DFMT_D24S8, 75, "FMT D24S8"},
      {D3DFMT_D24FS8, 83, "FMT D24FS8"},
      {D3DFMT_R32F, 114, "FMT R32F"},
      {D3DFMT_DXT1, 0x31545844, "FMT DXT1"},
      {D3DTS_TEXTURE0, 16, "TS TEXTURE0"},
      {D3DTS_WORLD, 256, "TS WORLD"},
      {D3DVS_VERSION(2, 0), 0xFFFE0200u, "vs_2_0"},
      {D3DPS_VERSION(2, 0), 0xFFFF0200u, "ps_2_0"},
      {static_cast<DWORD>(D3DERR_DEVICENOTRESET), 0x88760869u, "DEVICENOTRESET"},
      {static_cast<DWORD>(D3DERR_INVALIDCALL), 0x8876086Cu, "INVALIDCALL"},
  };
  for (const Row& r : rows) EXPECT_EQ(r.actual, r.expected) << r.what;
}

TEST(D3D9Format, PixelAndBlockSizes) {
  // For block-compressed formats bytes_per_pixel is 0 and block_bytes is the size of a 4x4 block;
  // for the others both are the size of one pixel. The pitch is in bytes, rounded up to a multiple
  // of 4: five R5G6B5 pixels take 10 bytes and get a pitch of 12. The last column counts rows of
  // blocks where the format has blocks.
  struct Row {
    D3DFORMAT format;
    UINT bytes_per_pixel;
    UINT block_bytes;
    UINT width;
    UINT pitch;
    UINT height;
    UINT rows;
  } rows[] = {
      {D3DFMT_A8R8G8B8, 4, 4, 3, 12, 5, 5},
      {D3DFMT_R8G8B8, 3, 3, 3, 12, 2, 2},  // 9 bytes a row, padded to a DWORD
      {D3DFMT_R5G6B5, 2, 2, 5, 12, 1, 1},
      {D3DFMT_A8, 1, 1, 5, 8, 3, 3},
      {D3DFMT_V8U8, 2, 2, 4, 8, 4, 4},
      {D3DFMT_D24S8, 4, 4, 2, 8, 2, 2},
      {D3DFMT_A16B16G16R16F, 8, 8, 3, 24, 1, 1},
      {D3DFMT_A32B32G32R32F, 16, 16, 1, 16, 1, 1},
      {D3DFMT_DXT1, 0, 8, 10, 24, 10, 3},  // 3 blocks across, 3 block rows
      {D3DFMT_DXT5, 0, 16, 4, 16, 4, 1},
      {D3DFMT_DXT3, 0, 16, 1, 16, 1, 1},  // a 1x1 level still takes a whole block
  };
  for (const Row& r : rows) {
    D3D9FormatInfo info;
    // Has to stop the test on failure, since info would be read below without having been filled.
    ASSERT_TRUE(d3d9_format_info(r.format, &info)) << r.format;
    EXPECT_EQ(d3d9_bytes_per_pixel(r.format), r.bytes_per_pixel) << r.format;
    EXPECT_EQ(info.block_bytes, r.block_bytes) << r.format;
    EXPECT_EQ(d3d9_pitch(r.format, r.width), r.pitch) << r.format;
    EXPECT_EQ(d3d9_row_count(r.format, r.height), r.rows) << r.format;
    // The last row is padded like the others, so a 3x2 R8G8B8 level takes 12 * 2 = 24 bytes, not
    // 18. A buffer sized from width times pixel size would be too small.
    EXPECT_EQ(d3d9_level_bytes(r.format, r.width, r.height), static_cast<size_t>(r.pitch) * r.rows) << r.format;
  }
  // An unknown format is refused, here with no output record given, and its pitch comes out as 0.
  EXPECT_FALSE(d3d9_format_info(static_cast<D3DFORMAT>(12345), nullptr));
  EXPECT_EQ(d3d9_pitch(static_cast<D3DFORMAT>(12345), 16), 0u);
  EXPECT_EQ(d3d9_stencil_bits(D3DFMT_D24S8), 8u);
  EXPECT_EQ(d3d9_stencil_bits(D3DFMT_D24X4S4), 4u);
  EXPECT_EQ(d3d9_stencil_bits(D3DFMT_D15S1), 1u);
  // The eight spare bits of D24X8 are not stencil bits, though the pixel is as large as that of
  // D24S8.
  EXPECT_EQ(d3d9_stencil_bits(D3DFMT_D24X8), 0u);
}

TEST(D3D9Format, MipChains) {
  // The longer side decides the count, halving with the fraction dropped until it reaches 1: 300,
  // 150, 75, 37, 18, 9, 4, 2, 1 is nine levels, whatever the shorter side.
  EXPECT_EQ(d3d9_full_mip_count(256, 256), 9u);
  EXPECT_EQ(d3d9_full_mip_count(256, 32), 9u);
  EXPECT_EQ(d3d9_full_mip_count(1, 1), 1u);
  EXPECT_EQ(d3d9_full_mip_count(300, 5), 9u);
  EXPECT_EQ(d3d9_level_size(256, 3), 32u);
  // This is the short side of a 256x32 texture at its last level: 32 shifted right by 8 would be
  // 0, and a level without pixels could not be stored.
  EXPECT_EQ(d3d9_level_size(32, 8), 1u);  // never below 1
  EXPECT_EQ(d3d9_level_size(300, 2), 75u);
}

TEST(D3D9Format, ColoursSurviveEncodingWhereTheFormatHoldsThem) {
  // The out colour differs from in where the format drops something. A8 keeps just the alpha and
  // reads back black, and formats without alpha read back as 0xFF. A4R4G4B4 returns 0xFF112233
  // unchanged because both hex digits of each channel are equal, so four bits can restore it.
  struct Row {
    D3DFORMAT format;
    D3DCOLOR in, out;
  } rows[] = {
      {D3DFMT_A8R8G8B8, 0x80FF4020, 0x80FF4020}, {D3DFMT_X8R8G8B8, 0x00FF4020, 0xFFFF4020},  // no alpha: reads opaque
      {D3DFMT_R5G6B5, 0xFFFF0000, 0xFFFF0000},   {D3DFMT_R5G6B5, 0xFF00FF00, 0xFF00FF00},
      {D3DFMT_A1R5G5B5, 0x7F0000FF, 0x000000FF},  // alpha below half: the bit is clear
      {D3DFMT_A4R4G4B4, 0xFF112233, 0xFF112233}, {D3DFMT_A8, 0x40123456, 0x40000000},
      {D3DFMT_R32F, 0xFF800000, 0xFF800000},     {D3DFMT_A16B16G16R16F, 0x80FF0080, 0x80FF0080},
  };
  for (const Row& r : rows) {
    // Large enough for the widest pixel in the table, the eight bytes of A16B16G16R16F.
    BYTE pixel[16] = {};
    ASSERT_TRUE(d3d9_encode_color(r.format, r.in, pixel)) << r.format;
    D3DCOLOR back = 0;
    ASSERT_TRUE(d3d9_decode_color(r.format, pixel, &back)) << r.format;
    EXPECT_EQ(back, r.out) << std::hex << r.format << " " << r.in;
  }
  BYTE pixel[4];
  // DXT1 stores whole 4x4 blocks, so there is no single pixel to write and the call is refused.
  EXPECT_FALSE(d3d9_encode_color(D3DFMT_DXT1, 0, pixel));
}

// The two flags choose which part is written, depth first and then stencil. The second call passes
// a stencil of 0 with its flag off, so the 0x5A from the first call has to survive in the DWORD
// that both parts share.
TEST(D3D9Format, DepthAndStencilKeepTheUnwrittenPart) {
  BYTE pixel[4] = {};
  ASSERT_TRUE(d3d9_encode_depth_stencil(D3DFMT_D24S8, 1.0f, 0x5A, true, true, pixel));
  ASSERT_TRUE(d3d9_encode_depth_stencil(D3DFMT_D24S8, 0.0f, 0, true, false, pixel));
  // Neither start value is the expected one, so the decoder must have written both.
  float z = -1;
  DWORD s = 0;
  ASSERT_TRUE(d3d9_decode_depth_stencil(D3DFMT_D24S8, pixel, &z, &s));
  EXPECT_EQ(z, 0.0f);
  EXPECT_EQ(s, 0x5Au);
  BYTE d16[2] = {};
  d3d9_encode_depth_stencil(D3DFMT_D16_LOCKABLE, 0.5f, 0, true, false, d16);
  // On a scale of 0 to 65535, 0.5 falls at 32767.5 and is expected to round up. Reading through
  // le16 checks the stored byte order as well.
  EXPECT_EQ(le16(d16), 32768);
  EXPECT_FALSE(d3d9_encode_depth_stencil(D3DFMT_A8R8G8B8, 0.0f, 0, true, true, pixel));
}

// The engine's vertex layouts by their FVF codes and strides.
TEST(D3D9Format, VertexStridesOfTheEngineLayouts) {
  // Each stride is the sum of the parts that the code's bits name. 0x152 is position 12, normal
  // 12, diffuse 4 and one pair of texture coordinates 8, together 36. The higher bits change the
  // size of a coordinate set: 0x10142 has three floats in its set instead of two, which makes 28
  // where 0x142 gives 24.
  struct Row {
    DWORD fvf;
    UINT stride;
  } rows[] = {{0x144, 28}, {0x152, 36},    {0x4D2, 64}, {0x10142, 28},
              {0x142, 24}, {0x540452, 72}, {0x62, 20},  {0x156, 40}};
  for (const Row& r : rows) EXPECT_EQ(d3d9_fvf_stride(r.fvf), r.stride) << std::hex << r.fvf;
  EXPECT_EQ(d3d9_fvf_stride(D3DFVF_DIFFUSE), 0u);  // no position
  EXPECT_EQ(d3d9_vertex_count(D3DPT_TRIANGLESTRIP, 4), 6u);
  EXPECT_EQ(d3d9_vertex_count(D3DPT_LINESTRIP, 3), 4u);
  EXPECT_EQ(d3d9_vertex_count(D3DPT_TRIANGLELIST, 0), 0u);
}

// Builds a function from text, parses it back, then damages one part at a time. The array starts
// with the version and ends with an end token, and the parser is given the size in bytes, hence
// the factor of 4 on the DWORD count.
TEST(D3D9Shader, FunctionCarriesTheTextAndIsCheckedAgainstItsSize) {
  const std::string text = "uniform vec4 c0;\nvoid main() {}\n";
  std::vector<DWORD> f;
  ASSERT_TRUE(d3d9_build_shader_function(D3DPS_VERSION(2, 0), text.data(), text.size(), &f));
  D3D9ShaderFunction parsed;
  ASSERT_TRUE(d3d9_parse_shader_function(f.data(), f.size() * 4, &parsed));
  EXPECT_EQ(parsed.version, D3DPS_VERSION(2, 0));
  // The string is built from pointer and length, so the check does not depend on a terminating
  // zero after the text.
  EXPECT_EQ(std::string(parsed.text, parsed.text_length), text);
  EXPECT_EQ(parsed.size_bytes, f.size() * 4);

  EXPECT_FALSE(d3d9_parse_shader_function(f.data(), f.size() * 4 - 4, nullptr));  // truncated
  // Each case starts again from the intact array, so a refusal can come just from the one value
  // changed.
  std::vector<DWORD> bad = f;
  bad[2] = 1u << 30;  // a length far beyond the data
  EXPECT_FALSE(d3d9_parse_shader_function(bad.data(), bad.size() * 4, nullptr));
  bad = f;
  bad.back() = 0;  // no end token
  EXPECT_FALSE(d3d9_parse_shader_function(bad.data(), bad.size() * 4, nullptr));
  bad = f;
  bad[0] = 0x12345678;  // not a shader version
  EXPECT_FALSE(d3d9_parse_shader_function(bad.data(), bad.size() * 4, nullptr));
  // The builder checks the version as well: 0x100 lacks the high half, 0xFFFE or 0xFFFF, that
  // marks a vertex or pixel shader.
  EXPECT_FALSE(d3d9_build_shader_function(0x100, text.data(), text.size(), &f));
}
