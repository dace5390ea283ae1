// The GL backend's format table, its DXT decoder and its program keys: what needs no
// display.
#include "Platform/d3d9/D3D9Format.h"
#include "Platform/d3d9/GlFormat.h"
#include "Platform/d3d9/GlProgramKey.h"
#include "Platform/d3d9/GlShaderText.h"
#include "Platform/win32/LittleEndian.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace QM_FILE_LOCAL {

D3DCOLOR at(const std::vector<BYTE>& bgra, UINT width, UINT x, UINT y) {
  const BYTE* p = &bgra[(static_cast<size_t>(y) * width + x) * 4];
  return le32(p);
}

// The decoder is what draws DXT textures where the driver lacks the S3TC extension.
TEST(GlFormat, DxtBlocksDecodeToTheirPalettesAndAlpha) {
  // DXT1, four colours: red and blue ends, two thirds between; indices 0,1,2,3 across row 0.
  BYTE dxt1[8] = {0x00, 0xF8, 0x1F, 0x00, 0xE4, 0x00, 0x00, 0x00};
  std::vector<BYTE> out(4 * 4 * 4);
  gl_decode_dxt(D3DFMT_DXT1, dxt1, 8, 4, 4, out.data());
  EXPECT_EQ(at(out, 4, 0, 0), 0xFFFF0000u);
  EXPECT_EQ(at(out, 4, 1, 0), 0xFF0000FFu);
  EXPECT_EQ(at(out, 4, 2, 0), 0xFFAA0055u);
  EXPECT_EQ(at(out, 4, 3, 0), 0xFF5500AAu);
  EXPECT_EQ(at(out, 4, 0, 1), 0xFFFF0000u);
  // With the first end not above the second, index 3 is transparent black.
  BYTE punch[8] = {0x1F, 0x00, 0x00, 0xF8, 0xC0, 0x00, 0x00, 0x00};
  gl_decode_dxt(D3DFMT_DXT1, punch, 8, 4, 4, out.data());
  EXPECT_EQ(at(out, 4, 3, 0), 0x00000000u);
  EXPECT_EQ(at(out, 4, 0, 0), 0xFF0000FFu);

  // DXT3: explicit 4-bit alpha; DXT5: interpolated alpha between 255 and 0.
  BYTE dxt3[16] = {0x0F, 0xF0, 0, 0, 0, 0, 0, 0, 0xE0, 0x07, 0xE0, 0x07, 0, 0, 0, 0};
  gl_decode_dxt(D3DFMT_DXT3, dxt3, 16, 4, 4, out.data());
  EXPECT_EQ(at(out, 4, 0, 0), 0xFF00FF00u);
  EXPECT_EQ(at(out, 4, 1, 0), 0x0000FF00u);
  EXPECT_EQ(at(out, 4, 3, 0), 0xFF00FF00u);
  BYTE dxt5[16] = {0xFF, 0x00, 0x08, 0,    0, 0, 0, 0,
                   0xE0, 0x07, 0xE0, 0x07, 0, 0, 0, 0};  // texel 0 index 0, texel 1 index 1
  gl_decode_dxt(D3DFMT_DXT5, dxt5, 16, 4, 4, out.data());
  EXPECT_EQ(at(out, 4, 0, 0) >> 24, 0xFFu);
  EXPECT_EQ(at(out, 4, 1, 0) >> 24, 0x00u);
  EXPECT_EQ(at(out, 4, 2, 0) >> 24, 0xFFu);

  // A level smaller than a block reads only its own texels.
  std::vector<BYTE> small(2 * 2 * 4, 0xEE);
  gl_decode_dxt(D3DFMT_DXT1, dxt1, 8, 2, 2, small.data());
  EXPECT_EQ(at(small, 2, 1, 0), 0xFF0000FFu);
  EXPECT_EQ(at(small, 2, 1, 1), 0xFFFF0000u);
}

// Formats without a GL match travel as BGRA and come back as the same stored pixel.
TEST(GlFormat, LevelsPackAndUnpackThroughTheSharedCodec) {
  struct Case {
    D3DFORMAT format;
    GlTransfer transfer;
  } cases[] = {{D3DFMT_A8R8G8B8, GlTransfer::Direct}, {D3DFMT_X8R8G8B8, GlTransfer::Direct},
               {D3DFMT_R5G6B5, GlTransfer::Bgra8},    {D3DFMT_A4R4G4B4, GlTransfer::Bgra8},
               {D3DFMT_A8, GlTransfer::Bgra8},        {D3DFMT_L8, GlTransfer::Bgra8},
               {D3DFMT_R32F, GlTransfer::Direct},     {D3DFMT_D24S8, GlTransfer::Depth}};
  for (const Case& k : cases) {
    GlFormat gl;
    ASSERT_TRUE(gl_format_of(k.format, true, &gl)) << k.format;
    EXPECT_EQ(gl.transfer, k.transfer) << k.format;
    if (k.transfer == GlTransfer::Depth) continue;
    const UINT w = 3, h = 2, pitch = d3d9_pitch(k.format, w);
    std::vector<BYTE> bits(pitch * h), back(pitch * h, 0);
    for (size_t i = 0; i < bits.size(); ++i) bits[i] = static_cast<BYTE>(i * 37 + 11);
    if (k.format == D3DFMT_R32F) {
      const float values[3] = {0.25f, 1.0f, 0.5f};
      for (UINT y = 0; y < h; ++y) std::memcpy(&bits[y * pitch], values, sizeof(values));
    }
    std::vector<BYTE> packed;
    gl_pack_level(k.format, gl, bits.data(), pitch, w, h, &packed);
    ASSERT_EQ(packed.size(), gl_packed_bytes(k.format, gl, w, h));
    gl_unpack_level(k.format, gl, packed.data(), w, h, back.data(), pitch);
    const UINT row = d3d9_row_bytes(k.format, w);
    for (UINT y = 0; y < h; ++y) {
      if (k.format == D3DFMT_X8R8G8B8 || k.format == D3DFMT_A8 || k.format == D3DFMT_L8 || k.format == D3DFMT_R5G6B5 ||
          k.format == D3DFMT_A4R4G4B4) {
        // Compare what the pixels mean.
        for (UINT x = 0; x < w; ++x) {
          D3DCOLOR a, b;
          const UINT bpp = d3d9_bytes_per_pixel(k.format);
          d3d9_decode_color(k.format, &bits[y * pitch + x * bpp], &a);
          d3d9_decode_color(k.format, &back[y * pitch + x * bpp], &b);
          EXPECT_EQ(a, b) << k.format << " at " << x << "," << y;
        }
      } else {
        EXPECT_EQ(std::memcmp(&bits[y * pitch], &back[y * pitch], row), 0) << k.format;
      }
    }
  }
  GlFormat gl;
  EXPECT_FALSE(gl_format_of(D3DFMT_UNKNOWN, true, &gl));
  ASSERT_TRUE(gl_format_of(D3DFMT_DXT5, false, &gl));
  EXPECT_EQ(gl.transfer, GlTransfer::Bgra8);  // decoded when the driver cannot take the blocks
}

// Values that only feed uniforms, and state a draw cannot reach, leave the key alone, so
// they never cost a compile or split the cache; what shapes the program changes it.
struct KeyState {
  DWORD render[D3DRS_COUNT] = {};
  DWORD stage[8][D3DTSS_COUNT] = {};
  GlKeyInputs in;
  KeyState() {
    render[D3DRS_SHADEMODE] = D3DSHADE_GOURAUD;
    render[D3DRS_CLIPPING] = TRUE;
    stage[0][D3DTSS_COLOROP] = D3DTOP_MODULATE;
    stage[0][D3DTSS_COLORARG1] = D3DTA_TEXTURE;
    stage[0][D3DTSS_COLORARG2] = D3DTA_DIFFUSE;
    stage[0][D3DTSS_ALPHAOP] = D3DTOP_SELECTARG1;
    stage[0][D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
    for (int i = 1; i < 8; ++i) stage[i][D3DTSS_COLOROP] = D3DTOP_DISABLE;
    in.bound[0] = true;
    in.has_normal = in.has_diffuse = true;
    in.tex_sizes[0] = 2;
  }
  GlProgramKey key() {
    in.render = render;
    in.stage = stage;
    GlProgramKey k;
    gl_make_program_key(in, &k);
    return k;
  }
};

bool same(const GlProgramKey& a, const GlProgramKey& b) { return std::memcmp(&a, &b, sizeof(a)) == 0; }

TEST(GlProgramKey, KeysFollowWhatShapesTheProgramOnly) {
  struct Case {
    const char* name;
    void (*change)(KeyState&);
    bool splits;
  };
  const Case cases[] = {
      {"texture factor, alpha reference, blending",
       [](KeyState& s) {
         s.render[D3DRS_TEXTUREFACTOR] = 0x12345678;
         s.render[D3DRS_ALPHAREF] = 0x40;
         s.render[D3DRS_ALPHABLENDENABLE] = TRUE;
       },
       false},
      {"fog distances and colour with fog off",
       [](KeyState& s) {
         s.render[D3DRS_FOGSTART] = 0x3F800000;
         s.render[D3DRS_FOGCOLOR] = 0xFF0000FF;
         s.render[D3DRS_FOGVERTEXMODE] = D3DFOG_LINEAR;
       },
       false},
      {"lighting state with lighting off",
       [](KeyState& s) {
         s.render[D3DRS_AMBIENT] = 0xFF202020;
         s.render[D3DRS_DIFFUSEMATERIALSOURCE] = D3DMCS_COLOR2;
         s.render[D3DRS_NORMALIZENORMALS] = TRUE;
         s.in.light_count = 2;
         s.in.light_types[0] = D3DLIGHT_POINT;
       },
       false},
      {"arguments of a later, unreached stage",
       [](KeyState& s) {
         s.stage[2][D3DTSS_COLOROP] = D3DTOP_ADD;
         s.stage[2][D3DTSS_COLORARG1] = D3DTA_TFACTOR;
       },
       false},
      {"arguments an operation does not read",
       [](KeyState& s) {
         s.stage[0][D3DTSS_COLORARG0] = D3DTA_TEMP;
         s.stage[0][D3DTSS_ALPHAARG2] = D3DTA_SPECULAR;
       },
       false},
      {"point sprites on a triangle draw", [](KeyState& s) { s.render[D3DRS_POINTSPRITEENABLE] = TRUE; }, false},
      {"alpha test",
       [](KeyState& s) {
         s.render[D3DRS_ALPHATESTENABLE] = TRUE;
         s.render[D3DRS_ALPHAFUNC] = D3DCMP_GREATEREQUAL;
       },
       true},
      {"alpha test that always passes",
       [](KeyState& s) {
         s.render[D3DRS_ALPHATESTENABLE] = TRUE;
         s.render[D3DRS_ALPHAFUNC] = D3DCMP_ALWAYS;
       },
       false},
      {"lighting", [](KeyState& s) { s.render[D3DRS_LIGHTING] = TRUE; }, true},
      {"linear vertex fog",
       [](KeyState& s) {
         s.render[D3DRS_FOGENABLE] = TRUE;
         s.render[D3DRS_FOGVERTEXMODE] = D3DFOG_LINEAR;
       },
       true},
      {"a texture transform", [](KeyState& s) { s.stage[0][D3DTSS_TEXTURETRANSFORMFLAGS] = D3DTTFF_COUNT2; }, true},
      {"a clip plane", [](KeyState& s) { s.render[D3DRS_CLIPPLANEENABLE] = 1; }, true},
      {"result to temp", [](KeyState& s) { s.stage[0][D3DTSS_RESULTARG] = D3DTA_TEMP; }, true},
  };
  KeyState plain;
  const GlProgramKey base = plain.key();
  EXPECT_EQ(base.stage_count, 1u);
  for (const Case& c : cases) {
    KeyState s;
    c.change(s);
    EXPECT_EQ(!same(base, s.key()), c.splits) << c.name;
  }

  // Behind a vertex shader or pre-transformed vertices the vertex state is not read.
  KeyState shader_a, shader_b;
  shader_a.in.vertex_shader = shader_b.in.vertex_shader = true;
  shader_b.render[D3DRS_LIGHTING] = TRUE;
  shader_b.render[D3DRS_CLIPPLANEENABLE] = 3;
  shader_b.stage[0][D3DTSS_TEXCOORDINDEX] = D3DTSS_TCI_CAMERASPACEPOSITION;
  EXPECT_TRUE(same(shader_a.key(), shader_b.key()));
  KeyState screen_a, screen_b;
  screen_a.in.pretransformed = screen_b.in.pretransformed = true;
  screen_b.render[D3DRS_LIGHTING] = TRUE;
  screen_b.render[D3DRS_CLIPPLANEENABLE] = 1;
  screen_b.render[D3DRS_VERTEXBLEND] = D3DVBF_1WEIGHTS;
  screen_b.in.has_weight = true;
  EXPECT_TRUE(same(screen_a.key(), screen_b.key()));
  // Behind a pixel shader the stages are not read.
  KeyState pixel_a, pixel_b;
  pixel_a.in.pixel_shader = pixel_b.in.pixel_shader = true;
  pixel_b.stage[0][D3DTSS_COLOROP] = D3DTOP_ADDSIGNED;
  pixel_b.render[D3DRS_SPECULARENABLE] = TRUE;
  EXPECT_TRUE(same(pixel_a.key(), pixel_b.key()));

  // Without a texture the stage passes the diffuse colour and alpha on.
  KeyState unbound;
  unbound.in.bound[0] = false;
  const GlProgramKey other = unbound.key();
  EXPECT_EQ(other.stages[0].color_op, D3DTOP_SELECTARG2);
  EXPECT_EQ(other.stages[0].alpha_op, D3DTOP_SELECTARG2);
  EXPECT_EQ(gl_fragment_source(other).find("t0 *"), std::string::npos);
}

// Shader text the GL stage cannot be made from is refused with a reason, never half-made.
TEST(GlShaderStage, RefusesWhatTheStageCannotCarry) {
  struct Case {
    const char* text;
    const char* error;  // a part of the message; empty when the stage is made
  };
  const Case cases[] = {
      {"@shader vs_2_0\n@in vec3 n : NORMAL0\n@out vec4 p : POSITION\n@code\nvoid main() { p = vec4(n, 1.0); }\n", ""},
      {"@shader vs_2_0\n@in vec3 b : BINORMAL0\n@code\nvoid main() {}\n", "has no attribute"},
      {"@shader vs_2_0\n@in vec2 uv : TEXCOORD9\n@code\nvoid main() {}\n", "has no attribute"},
      {"@shader ps_2_0\n@in vec4 n : NORMAL0\n@code\nvoid main() {}\n", "is not passed"},
      {"@shader ps_2_0\n@uniform vec4 a : c40\n@code\nvoid main() {}\n", "2: error"},  // the parser's own
      {"@shader ps_9_9\n@code\n", "1: error"},
  };
  for (const Case& c : cases) {
    GlShaderStage stage;
    std::string error;
    const bool made = gl_shader_stage(c.text, std::strlen(c.text), &stage, &error);
    EXPECT_EQ(made, c.error[0] == 0) << c.text;
    if (!made) {
      EXPECT_NE(error.find(c.error), std::string::npos) << c.text << " gave " << error;
    }
  }
  // Constants are read out of the register arrays by their registers.
  const char text[] =
      "@shader vs_2_0\n@uniform mat3x4 bones[2] : c10\n@uniform ivec2 counts : i3\n@uniform bool on : b5\n"
      "@code\nvoid main() {}\n";
  GlShaderStage stage;
  std::string error;
  ASSERT_TRUE(gl_shader_stage(text, sizeof(text) - 1, &stage, &error)) << error;
  EXPECT_NE(stage.glsl.find("bones[1] = mat3x4(qm_c[13], qm_c[14], qm_c[15]);"), std::string::npos) << stage.glsl;
  EXPECT_NE(stage.glsl.find("counts = qm_i[3].xy;"), std::string::npos);
  EXPECT_NE(stage.glsl.find("on = (qm_b[5] != 0);"), std::string::npos);
}

// A pixel shader's reads of a sampler with no texture set become the white the device binds
// there; reads of set samplers, of samplers whose names only begin alike, and of volumes stay.
TEST(GlShaderStage, ReadsOfUnboundSamplersFoldToWhite) {
  const char text[] =
      "@shader ps_2_0\n@in vec4 uv : TEXCOORD0\n@uniform sampler2D tex1 : s1\n@uniform sampler2D tex10 : s10\n"
      "@uniform samplerCube env : s2\n@uniform sampler3D vol : s3\n@out vec4 result : COLOR0\n@code\n"
      "void main() { result = texture(tex1, uv.xy * vec2(2.0, 1.0)) + texture(tex10, uv.xy) +\n"
      "  textureProj( env , uv) + texture(vol, uv.xyz) + mytexture(tex1, uv.xy); }\n";
  GlShaderStage stage;
  std::string error;
  ASSERT_TRUE(gl_shader_stage(text, sizeof(text) - 1, &stage, &error)) << error;
  const struct {
    uint32_t unbound;
    const char* kept[4];
    const char* gone[3];
  } cases[] = {
      {0, {"texture(tex1, uv.xy * vec2(2.0, 1.0))", "texture(tex10, uv.xy)", "textureProj( env , uv)"}, {}},
      {1u << 1,
       {"texture(tex10, uv.xy)", "textureProj( env , uv)", "mytexture(tex1, uv.xy)"},
       {"texture(tex1, uv.xy * vec2(2.0, 1.0))"}},
      {(1u << 2) | (1u << 3) | (1u << 10),
       {"texture(tex1, uv.xy * vec2(2.0, 1.0))", "texture(vol, uv.xyz)"},
       {"texture(tex10", "textureProj( env"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.unbound);
    const std::string folded = gl_fold_unbound_samplers(stage, stage.glsl, c.unbound);
    for (const char* kept : c.kept)
      if (kept) EXPECT_NE(folded.find(kept), std::string::npos) << kept;
    for (const char* gone : c.gone)
      if (gone) EXPECT_EQ(folded.find(gone), std::string::npos) << gone;
  }
  EXPECT_NE(gl_fold_unbound_samplers(stage, stage.glsl, 1u << 1).find("result = vec4(1.0) + texture(tex10"),
            std::string::npos);
}

}  // namespace QM_FILE_LOCAL
