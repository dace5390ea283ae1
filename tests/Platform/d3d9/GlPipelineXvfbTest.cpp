// The GL backend's fixed-function pipeline and shader objects against a small model of
// the same rules computed here on the CPU: each scene sets state once, the model turns
// that state into the colours Direct3D defines, and the GL pixels must match. ctest runs
// these under a virtual X server with Mesa's software renderer; elsewhere they are
// skipped. Targets are 64 x 64 so software rendering stays quick.
#include "Platform/d3d9/D3D9.h"
#include "Platform/d3d9/D3D9Backend.h"
#include "Platform/d3d9/D3D9Shader.h"
#include "Platform/d3d9/GlD3D9.h"
#include "Platform/d3d9/WindowedPresent.h"
#include "Platform/d3dx/D3DX9Shader.h"
#include "XvfbDevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace QM_FILE_LOCAL {

// Width and height of the square target. expect() turns a probe into an index with y * kSize + x,
// but many scenes write the size out as 64 and its middle as 32, and the stage scene packs 8 x 8
// cells of 8 pixels into it, so a change here has to be carried into those numbers too.
constexpr UINT kSize = 64;

// ---------------------------------------------------------------------------
// The reference model

struct Color {
  // Channels are nominally 0 to 1, yet sums and differences may leave that range until clamped()
  // or pack() brings them back. The zero defaults matter: the light sums and the TEMP register
  // start from them.
  float r = 0, g = 0, b = 0, a = 0;
};

// Unpacks 0xAARRGGBB into fractions of 255. For example 0xB4C89632 becomes r = 200/255 = 0.784, g
// = 0.588, b = 0.196 and a = 180/255 = 0.706.
Color of(D3DCOLOR c) {
  return {static_cast<float>((c >> 16) & 0xFF) / 255.0f, static_cast<float>((c >> 8) & 0xFF) / 255.0f,
          static_cast<float>(c & 0xFF) / 255.0f, static_cast<float>(c >> 24) / 255.0f};
}

float clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

D3DCOLOR pack(const Color& c) {
  auto q = [](float v) { return static_cast<DWORD>(std::lround(clamp01(v) * 255.0f)); };
  return (q(c.a) << 24) | (q(c.r) << 16) | (q(c.g) << 8) | q(c.b);
}

// The operators treat alpha like any other channel and do not clamp. The stage formulas rely on
// both: alpha runs through the same expressions as colour, and a sum such as 0.88 + 0.78 has to
// survive until 0.5 is taken from it.
Color operator+(Color a, Color b) { return {a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a}; }
Color operator-(Color a, Color b) { return {a.r - b.r, a.g - b.g, a.b - b.b, a.a - b.a}; }
Color operator*(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }
Color operator*(float s, Color a) { return {s * a.r, s * a.g, s * a.b, s * a.a}; }
Color all(float v) { return {v, v, v, v}; }
Color clamped(Color c) { return {clamp01(c.r), clamp01(c.g), clamp01(c.b), clamp01(c.a)}; }

// The texture-stage cascade as Direct3D defines it.
struct StageModel {
  // The register values a cascade can read. A texture is one colour here because the stage scene
  // binds 1 x 1 textures, so no coordinate enters the model; textures and constants are indexed by
  // stage number.
  Color diffuse, specular, factor, textures[8], constants[8];

  // Picks the register named by the low bits of arg, then applies the modifier flags. The textures
  // come in through tex rather than from the member, because run() hands over its own copy in
  // which premodulation may have changed an entry.
  Color argument(DWORD arg, unsigned stage, const Color& cur, const Color& temp, const Color* tex) const {
    Color v;
    switch (arg & D3DTA_SELECTMASK) {
      case D3DTA_DIFFUSE: v = diffuse; break;
      case D3DTA_CURRENT: v = cur; break;
      case D3DTA_TEXTURE: v = tex[stage]; break;
      case D3DTA_TFACTOR: v = factor; break;
      case D3DTA_SPECULAR: v = specular; break;
      case D3DTA_TEMP: v = temp; break;
      case D3DTA_CONSTANT: v = constants[stage]; break;
      default: v = cur; break;
    }
    // Both modifiers may be set at once. With a factor alpha of 0x80 (0.502) the complement is
    // 0.498, and replication then puts 0.498 into all four channels.
    if (arg & D3DTA_COMPLEMENT) v = all(1) - v;
    if (arg & D3DTA_ALPHAREPLICATE) v = all(v.a);
    return v;
  }

  // Evaluates one operation on all four channels. run() calls it with the colour arguments and
  // again with the alpha arguments, then takes r, g, b from the first result and a from the
  // second. Being static it cannot see the members, so the diffuse and factor colours are passed
  // in. Apart from the dot product, results are returned unclamped.
  static Color operation(DWORD op, Color a0, Color a1, Color a2, const Color& cur, const Color& t,
                         const Color& diffuse_, const Color& factor_) {
    switch (op) {
      case D3DTOP_SELECTARG1: return a1;
      case D3DTOP_SELECTARG2: return a2;
      case D3DTOP_MODULATE: return a1 * a2;
      case D3DTOP_MODULATE2X: return 2 * (a1 * a2);
      case D3DTOP_MODULATE4X: return 4 * (a1 * a2);
      case D3DTOP_ADD: return a1 + a2;
      // The 0.5 makes the sum signed around mid-grey. In the table's case red is 224/255 + 200/255
      // - 0.5 = 1.16, which run() clamps to 1.
      case D3DTOP_ADDSIGNED: return a1 + a2 - all(0.5f);
      // The half is taken off before doubling; doubling first would subtract too little.
      case D3DTOP_ADDSIGNED2X: return 2 * (a1 + a2 - all(0.5f));
      // May go below zero: in the table's case green is 80 - 150 in 255ths, which ends up as 0
      // after the stage's clamp, while red stays at 24/255.
      case D3DTOP_SUBTRACT: return a1 - a2;
      // Equal to a1 + (1 - a1) * a2, so two inputs within 0 to 1 cannot give a result above 1.
      case D3DTOP_ADDSMOOTH: return a1 + a2 - a1 * a2;
      case D3DTOP_BLENDDIFFUSEALPHA: return diffuse_.a * a1 + (1 - diffuse_.a) * a2;
      // t is the stage's own texture after any premodulation, and its alpha weighs the blend even
      // when neither argument names the texture.
      case D3DTOP_BLENDTEXTUREALPHA: return t.a * a1 + (1 - t.a) * a2;
      case D3DTOP_BLENDFACTORALPHA: return factor_.a * a1 + (1 - factor_.a) * a2;
      // Unlike the plain texture-alpha blend, the first argument is added whole, since it is taken
      // to be multiplied by alpha already.
      case D3DTOP_BLENDTEXTUREALPHAPM: return a1 + (1 - t.a) * a2;
      case D3DTOP_BLENDCURRENTALPHA: return cur.a * a1 + (1 - cur.a) * a2;
      // The weight is the alpha of the first colour argument itself, read after its modifiers, not
      // the alpha of the current colour. The three operations that follow use a1.a in the same
      // way.
      case D3DTOP_MODULATEALPHA_ADDCOLOR: return a1 + a1.a * a2;
      case D3DTOP_MODULATECOLOR_ADDALPHA: return a1 * a2 + all(a1.a);
      case D3DTOP_MODULATEINVALPHA_ADDCOLOR: return (1 - a1.a) * a2 + a1;
      case D3DTOP_MODULATEINVCOLOR_ADDALPHA: return (all(1) - a1) * a2 + all(a1.a);
      case D3DTOP_DOTPRODUCT3: {
        // Each colour is read as a vector by mapping 0..1 to -1..1, that is 2 * (c - 0.5); the
        // factor 4 gathers the two doublings. Two vectors of (0.5, 0.5, 1) give 4 * 0.25 = 1, and
        // vectors pointing apart go negative and clamp to 0.
        const float d =
            4 * ((a1.r - 0.5f) * (a2.r - 0.5f) + (a1.g - 0.5f) * (a2.g - 0.5f) + (a1.b - 0.5f) * (a2.b - 0.5f));
        return all(clamp01(d));
      }
      // Argument 0 is the addend here, but in the interpolation below it is the weight of argument
      // 1. These two operations are the ones that read a0.
      case D3DTOP_MULTIPLYADD: return a0 + a1 * a2;
      case D3DTOP_LERP: return a0 * a1 + (all(1) - a0) * a2;
      default: return cur;  // premodulate passes the current colour on
    }
  }

  // stage[i] holds D3DTSS_ values for the stages in use.
  Color run(const std::vector<std::vector<std::pair<D3DTEXTURESTAGESTATETYPE, DWORD>>>& stages) const {
    // CURRENT starts out as the diffuse colour, so stage 0 reading CURRENT sees the vertex colour.
    // TEMP starts as zero in every channel.
    Color cur = diffuse, temp;
    Color tex[8];
    // A working copy, because premodulation multiplies entries while run() leaves the model itself
    // unchanged and can be called again for the next case.
    for (int i = 0; i < 8; ++i) tex[i] = textures[i];
    for (unsigned i = 0; i < stages.size(); ++i) {
      // Indexed by the D3DTSS_ value itself. Zero stands for D3DTA_DIFFUSE, so the three states
      // whose default is CURRENT are filled in next; arguments 1 and 2 get no such default and
      // have to be listed by the stage.
      DWORD s[D3DTSS_COUNT] = {};
      s[D3DTSS_COLORARG0] = s[D3DTSS_ALPHAARG0] = s[D3DTSS_RESULTARG] = D3DTA_CURRENT;
      for (const auto& kv : stages[i]) s[kv.first] = kv.second;
      // Premodulation acts one stage late: if the stage before asked for it, this stage's texture
      // is multiplied by the previous one. In the table's case red becomes 48/255 * 224/255 =
      // 0.165. The test for i > 0 has to come first, as stages[i - 1] does not exist for stage 0.
      if (i > 0 && stages[i - 1].size() && [&] {
            for (const auto& kv : stages[i - 1])
              if (kv.first == D3DTSS_COLOROP && kv.second == D3DTOP_PREMODULATE) return true;
            return false;
          }())
        tex[i] = tex[i] * tex[i - 1];
      // cur and temp are captured by reference and are written only at the end of the loop body,
      // so the colour and alpha halves of a stage both read the values left by the stage before.
      auto arg = [&](D3DTEXTURESTAGESTATETYPE t) { return argument(s[t], i, cur, temp, tex); };
      const Color c = operation(s[D3DTSS_COLOROP], arg(D3DTSS_COLORARG0), arg(D3DTSS_COLORARG1), arg(D3DTSS_COLORARG2),
                                cur, tex[i], diffuse, factor);
      // The dot product writes its scalar to alpha as well, so a stage using it as colour
      // operation ignores its own alpha operation.
      const Color a = s[D3DTSS_COLOROP] == D3DTOP_DOTPRODUCT3
                          ? c
                          : operation(s[D3DTSS_ALPHAOP], arg(D3DTSS_ALPHAARG0), arg(D3DTSS_ALPHAARG1),
                                      arg(D3DTSS_ALPHAARG2), cur, tex[i], diffuse, factor);
      // Clamping happens once per stage, not once at the end: a following stage must start from
      // 0..1. A 4x modulate that reached 1.5 enters the next stage as 1.
      const Color out = clamped({c.r, c.g, c.b, a.a});
      // A stage that writes TEMP leaves CURRENT alone. In the case that reads TEMP later, stage 0
      // stores its texture in TEMP, stage 1 still finds the diffuse colour in CURRENT and
      // multiplies it by its texture, and stage 2 adds the two registers.
      if ((s[D3DTSS_RESULTARG] & D3DTA_SELECTMASK) == D3DTA_TEMP)
        temp = out;
      else
        cur = out;
    }
    return cur;
  }
};

struct Vec3 {
  float x, y, z;
};
Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// A vector of length zero is returned as it is; dividing by its length would fill the lighting
// sums with NaN.
Vec3 normalized(Vec3 a) {
  const float l = std::sqrt(dot(a, a));
  return l > 0 ? Vec3{a.x / l, a.y / l, a.z / l} : a;
}

// Alpha is copied along with the three colours, which is why light() sets the alpha of its result
// explicitly.
Color rgb(const D3DCOLORVALUE& c) { return {c.r, c.g, c.b, c.a}; }

// Direct3D's vertex lighting in eye space (the view is the identity in these scenes).
struct LightModel {
  // Holds just the enabled lights, whatever slots they occupy on the device. A light that is not
  // directional is computed as a point light, with no cone.
  std::vector<D3DLIGHT9> lights;
  D3DMATERIAL9 material{};
  Color global_ambient;
  bool specular = true;

  // Lights one vertex and returns the diffuse and specular colours apart, each clamped, leaving
  // their sum to the caller. The vertex colour acts as the diffuse material, so material.Diffuse
  // is not read: the scene has to select the vertex colour as its diffuse source.
  void light(Vec3 position, Vec3 normal, const Color& vertex_diffuse, Color* diffuse_out, Color* specular_out) const {
    const Vec3 n = normalized(normal);
    Color diffuse, ambient, spec;
    // With an identity view the eye sits at the origin, so the direction to it is the negated
    // position. Computing it per vertex is what the local viewer state asks of the device.
    const Vec3 to_eye = normalized(Vec3{-position.x, -position.y, -position.z});
    for (const D3DLIGHT9& l : lights) {
      Vec3 dir;
      float att = 1;
      if (l.Type == D3DLIGHT_DIRECTIONAL) {
        // A directional light stores the way its light travels; the formulas need the way back to
        // the light.
        dir = normalized(Vec3{-l.Direction.x, -l.Direction.y, -l.Direction.z});
      } else {
        const Vec3 d = Vec3{l.Position.x, l.Position.y, l.Position.z} - position;
        const float dist = std::sqrt(dot(d, d));
        dir = normalized(d);
        // Past its range a light adds nothing, its ambient part included. Within it the three
        // factors divide: for the scene's lamp at distance 40 that is 1 / (0.5 + 0.4 + 0.16) =
        // 0.94.
        att = dist > l.Range ? 0 : 1 / (l.Attenuation0 + l.Attenuation1 * dist + l.Attenuation2 * dist * dist);
      }
      // A surface turned away gives a negative dot product; held at 0, it cannot take light away
      // from the other sources.
      const float nl = std::max(dot(n, dir), 0.0f);
      // The ambient part is attenuated but does not depend on the normal, so it also reaches
      // surfaces that face away.
      ambient = ambient + att * rgb(l.Ambient);
      diffuse = diffuse + (att * nl) * rgb(l.Diffuse);
      // No highlight where the light is behind the surface, even if the halfway vector between
      // light and eye would still give one.
      if (specular && nl > 0)
        spec =
            spec + (att * std::pow(std::max(dot(n, normalized(dir + to_eye)), 0.0f), material.Power)) * rgb(l.Specular);
    }
    const Color e = rgb(material.Emissive), a = rgb(material.Ambient);
    // The light sums are multiplied by the material once, after the loop. The alpha that comes out
    // of this arithmetic means nothing and is replaced by the vertex's own on the next line.
    Color d = e + a * (global_ambient + ambient) + vertex_diffuse * diffuse;
    d.a = vertex_diffuse.a;
    *diffuse_out = clamped(d);
    *specular_out = clamped(rgb(material.Specular) * spec);
  }
};

// ---------------------------------------------------------------------------
// Scenes

struct ScreenVertex {
  // The field order is the one kScreenFvf prescribes: position with rhw, diffuse, specular, one
  // coordinate pair. XYZRHW marks positions that are already in target pixels, so neither
  // transforms nor lighting touch these vertices.
  float x, y, z, rhw;
  D3DCOLOR diffuse, specular;
  float u, v;
};
constexpr DWORD kScreenFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX1;

struct WorldVertex {
  // Matches kWorldFvf. These positions do pass through the world, view and projection matrices,
  // which world_setup() prepares.
  float x, y, z;
  D3DCOLOR diffuse;
};
constexpr DWORD kWorldFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE;

struct LitVertex {
  // Matches kLitFvf, where the normal sits between position and colour; a different order would
  // make the device read colour bytes as a normal.
  float x, y, z, nx, ny, nz;
  D3DCOLOR diffuse;
};
constexpr DWORD kLitFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE;

// Compares byte by byte with signed differences, tolerance included. Subtracting the packed values
// would not do: 0xFF000000 and 0xFF010000 are one step apart in red but 65536 apart as numbers.
bool near(D3DCOLOR a, D3DCOLOR b, int tolerance) {
  for (int s = 0; s < 32; s += 8) {
    const int d = static_cast<int>((a >> s) & 0xFF) - static_cast<int>((b >> s) & 0xFF);
    if (d > tolerance || d < -tolerance) return false;
  }
  return true;
}

std::string hex(D3DCOLOR c) {
  char text[16];
  std::snprintf(text, sizeof(text), "%08X", c);
  return text;
}

// One unit a pixel, depth 0..100.
D3DMATRIX ortho() { return pixel_ortho(kSize, 100.0f); }

D3DMATRIX identity() {
  D3DMATRIX m;
  std::memset(&m, 0, sizeof(m));
  m._11 = m._22 = m._33 = m._44 = 1.0f;
  return m;
}

// Shared tools for the scenes: short setters that check their HRESULT, texture makers that keep
// what they make, a pixel-exact quad, and expect(), which reads the target back and compares
// chosen pixels. A scene normally sets state, draws, collects Probe entries from a model and calls
// expect() last.
class GlPipelineXvfb : public xvfbtest::XvfbDeviceTest {
protected:
  // Every scene draws into a target with alpha, so alpha results can be read too.
  GlPipelineXvfb() : XvfbDeviceTest({kSize}) {}

  void TearDown() override {
    // The textures are let go before the base class tears down its own part. This is their one
    // release, so a scene must not release what texture(), solid() or checker() returned.
    for (IDirect3DTexture9* t : made) t->Release();
    made.clear();
    XvfbDeviceTest::TearDown();
  }

  // Records a failure naming the call and lets the scene run on. It asks for D3D_OK exactly, so
  // another success code fails too.
  void ok(HRESULT hr, const char* what) { EXPECT_EQ(hr, D3D_OK) << what; }
  void rs(D3DRENDERSTATETYPE s, DWORD v) { ok(device->SetRenderState(s, v), "SetRenderState"); }
  // Some render states carry a float in their DWORD. The bits are copied, since a numeric
  // conversion would turn 0.25 into 0.
  void rsf(D3DRENDERSTATETYPE s, float v) {
    DWORD d;
    std::memcpy(&d, &v, 4);
    rs(s, d);
  }
  void tss(DWORD stage, D3DTEXTURESTAGESTATETYPE t, DWORD v) {
    ok(device->SetTextureStageState(stage, t, v), "SetTextureStageState");
  }
  // The same bit copy for float stage states, here the entries of the bump matrix.
  void tssf(DWORD stage, D3DTEXTURESTAGESTATETYPE t, float v) {
    DWORD d;
    std::memcpy(&d, &v, 4);
    tss(stage, t, d);
  }
  // Both filters are set because either may apply depending on the scale. With linear filtering
  // the probes near a texel border would read mixtures instead of exact texel colours.
  void point_sampling(DWORD stage) {
    ok(device->SetSamplerState(stage, D3DSAMP_MINFILTER, D3DTEXF_POINT), "SetSamplerState");
    ok(device->SetSamplerState(stage, D3DSAMP_MAGFILTER, D3DTEXF_POINT), "SetSamplerState");
  }
  // Clears whatever target and depth surface are bound at that moment, with depth at the far end
  // and stencil at 0. Scenes that switch surfaces have to bind them first.
  void clear(D3DCOLOR c) {
    ok(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, c, 1.0f, 0), "Clear");
  }

  // Texels are listed row by row from the top, one DWORD each, and need w * h entries. For formats
  // narrower than four bytes the low bytes of each DWORD are copied: with bytes = 2, 0xC040 is
  // stored as 40 then C0. Returns null if creation failed; otherwise the fixture owns the texture.
  IDirect3DTexture9* texture(UINT w, UINT h, D3DFORMAT format, const std::vector<DWORD>& texels, UINT bytes = 4) {
    IDirect3DTexture9* t = nullptr;
    ok(device->CreateTexture(w, h, 1, 0, format, D3DPOOL_MANAGED, &t, nullptr), "CreateTexture");
    if (!t) return nullptr;
    D3DLOCKED_RECT lr;
    ok(t->LockRect(0, &lr, nullptr, 0), "LockRect");
    // Rows are stepped by the pitch, which may be larger than w * bytes.
    for (UINT y = 0; y < h; ++y)
      for (UINT x = 0; x < w; ++x)
        std::memcpy(static_cast<BYTE*>(lr.pBits) + y * lr.Pitch + x * bytes, &texels[y * w + x], bytes);
    ok(t->UnlockRect(0), "UnlockRect");
    made.push_back(t);
    return t;
  }
  // One texel gives the same colour at each coordinate, which lets the stage model do without
  // coordinates.
  IDirect3DTexture9* solid(D3DCOLOR c) { return texture(1, 1, D3DFMT_A8R8G8B8, {c}); }
  // Red, green on top; blue, white below.
  IDirect3DTexture9* checker() {
    // The quadrant tables in the scenes repeat this order as [row][column]; changing a colour here
    // means changing them as well.
    return texture(2, 2, D3DFMT_A8R8G8B8, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF});
  }

  void screen_quad(float x0, float y0, float x1, float y1, D3DCOLOR diffuse, D3DCOLOR specular = 0, float u0 = 0,
                   float v0 = 0, float u1 = 1, float v1 = 1) {
    // Pixel centres lie on whole coordinates in Direct3D 9, so the quad is moved by half a pixel
    // to cover exactly x0 to x1 - 1. For 0 to 8 the edges fall at -0.5 and 7.5 and enclose the
    // centres 0 to 7; coordinates then also meet texels evenly. The vertices run top left, top
    // right, bottom left, bottom right for a strip.
    const ScreenVertex v[4] = {{x0 - 0.5f, y0 - 0.5f, 0.5f, 1, diffuse, specular, u0, v0},
                               {x1 - 0.5f, y0 - 0.5f, 0.5f, 1, diffuse, specular, u1, v0},
                               {x0 - 0.5f, y1 - 0.5f, 0.5f, 1, diffuse, specular, u0, v1},
                               {x1 - 0.5f, y1 - 0.5f, 0.5f, 1, diffuse, specular, u1, v1}};
    ok(device->SetFVF(kScreenFvf), "SetFVF");
    ok(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(ScreenVertex)), "DrawPrimitiveUP");
  }

  struct Probe {
    // One expected pixel: its position from the top left, the colour wanted, and a label for the
    // failure message.
    UINT x, y;
    D3DCOLOR want;
    std::string what;
  };
  void expect(const std::vector<Probe>& probes, int tolerance = 2, bool with_alpha = true) {
    // One read-back serves all probes, so they describe the target as it stands after everything
    // drawn so far.
    const std::vector<D3DCOLOR> got = pixels();
    // Guards the indexing below. Inside a helper an ASSERT leaves just this function, and the
    // calling scene carries on.
    ASSERT_EQ(got.size(), kSize * kSize);
    for (const Probe& p : probes) {
      D3DCOLOR g = got[p.y * kSize + p.x], w = p.want;
      // Scenes that make no claim about alpha set it to opaque on both sides, so it cannot cause a
      // mismatch.
      if (!with_alpha) {
        g |= 0xFF000000;
        w |= 0xFF000000;
      }
      EXPECT_TRUE(near(g, w, tolerance)) << p.what << " at (" << p.x << ", " << p.y << "): " << hex(g) << " not "
                                         << hex(w);
    }
  }

  // Makes world and eye space the same, with x to the right and y up: pixel column = x + 32, row =
  // 32 - y, device depth = z / 100. Culling and the depth test are off, so winding does not matter
  // and a later draw covers an earlier one.
  void world_setup() {
    const D3DMATRIX p = ortho(), i = identity();
    ok(device->SetTransform(D3DTS_PROJECTION, &p), "SetTransform");
    ok(device->SetTransform(D3DTS_VIEW, &i), "SetTransform");
    ok(device->SetTransform(D3DTS_WORLD, &i), "SetTransform");
    rs(D3DRS_CULLMODE, D3DCULL_NONE);
    rs(D3DRS_ZENABLE, FALSE);
  }

  std::vector<IDirect3DTexture9*> made;
};

using StageList = std::vector<std::vector<std::pair<D3DTEXTURESTAGESTATETYPE, DWORD>>>;

// Each operation family, the argument modifiers, TEMP and the per-stage constant, one cell
// of 8 x 8 pixels each, against the model.
TEST_F(GlPipelineXvfb, TextureStageSetUpsMatchTheModel) {
  // These register values have to agree with what the device is given further down: the two vertex
  // colours in draw_case, the texture factor, and the textures and constants set per stage.
  StageModel m;
  m.diffuse = of(0xB4C89632);
  m.specular = of(0x40204060);
  m.factor = of(0x80406080);
  const D3DCOLOR textures[3] = {0x90E05030, 0xC0305090, 0x20F0F0F0};
  for (int i = 0; i < 3; ++i) m.textures[i] = of(textures[i]);
  const D3DCOLOR constants[3] = {0x60A0B0C0, 0x30102030, 0xFF808080};
  for (int i = 0; i < 3; ++i) m.constants[i] = of(constants[i]);

  using T = D3DTEXTURESTAGESTATETYPE;
  // Builds one stage with both operations and their first two arguments. Argument 0 and the result
  // register stay at CURRENT unless with() adds them.
  auto st = [](DWORD op, DWORD a1, DWORD a2, DWORD aop, DWORD aa1, DWORD aa2) {
    return std::vector<std::pair<T, DWORD>>{{D3DTSS_COLOROP, op},  {D3DTSS_COLORARG1, a1},  {D3DTSS_COLORARG2, a2},
                                            {D3DTSS_ALPHAOP, aop}, {D3DTSS_ALPHAARG1, aa1}, {D3DTSS_ALPHAARG2, aa2}};
  };
  // Takes the stage by value and returns the extended copy, so calls can be nested to add several
  // states.
  auto with = [](std::vector<std::pair<T, DWORD>> s, T t, DWORD v) {
    s.push_back({t, v});
    return s;
  };
  const DWORD TEX = D3DTA_TEXTURE, DIF = D3DTA_DIFFUSE, CUR = D3DTA_CURRENT, TF = D3DTA_TFACTOR, SPC = D3DTA_SPECULAR,
              TMP = D3DTA_TEMP, CON = D3DTA_CONSTANT, CMP = D3DTA_COMPLEMENT, REP = D3DTA_ALPHAREPLICATE;
  struct Case {
    const char* name;
    StageList stages;
  };
  // Each entry drives both sides: draw_case() sends the list to the device and StageModel::run()
  // computes from the same list. The grid has room for 64 entries. Operations that Direct3D
  // defines for colour alone, such as modulate alpha add colour, are paired with a plain select
  // for alpha.
  const Case cases[] = {
      {"select arg1", {st(D3DTOP_SELECTARG1, TEX, DIF, D3DTOP_SELECTARG1, TEX, DIF)}},
      {"select arg2", {st(D3DTOP_SELECTARG2, TEX, DIF, D3DTOP_SELECTARG2, TEX, DIF)}},
      {"modulate", {st(D3DTOP_MODULATE, TEX, DIF, D3DTOP_MODULATE, TEX, DIF)}},
      {"modulate 2x", {st(D3DTOP_MODULATE2X, TEX, DIF, D3DTOP_MODULATE2X, TEX, DIF)}},
      {"modulate 4x", {st(D3DTOP_MODULATE4X, TEX, TF, D3DTOP_MODULATE4X, TEX, SPC)}},
      {"add", {st(D3DTOP_ADD, TEX, SPC, D3DTOP_ADD, TEX, SPC)}},
      {"add signed", {st(D3DTOP_ADDSIGNED, TEX, DIF, D3DTOP_ADDSIGNED, TEX, DIF)}},
      {"add signed 2x", {st(D3DTOP_ADDSIGNED2X, TEX, SPC, D3DTOP_ADDSIGNED2X, TEX, SPC)}},
      {"subtract", {st(D3DTOP_SUBTRACT, TEX, DIF, D3DTOP_SUBTRACT, DIF, TEX)}},
      {"add smooth", {st(D3DTOP_ADDSMOOTH, TEX, DIF, D3DTOP_ADDSMOOTH, TEX, DIF)}},
      {"blend diffuse alpha", {st(D3DTOP_BLENDDIFFUSEALPHA, TEX, TF, D3DTOP_BLENDDIFFUSEALPHA, TEX, TF)}},
      {"blend texture alpha", {st(D3DTOP_BLENDTEXTUREALPHA, TF, DIF, D3DTOP_BLENDTEXTUREALPHA, TF, DIF)}},
      {"blend factor alpha", {st(D3DTOP_BLENDFACTORALPHA, TEX, DIF, D3DTOP_BLENDFACTORALPHA, TEX, DIF)}},
      {"blend texture alpha premultiplied",
       {st(D3DTOP_BLENDTEXTUREALPHAPM, SPC, DIF, D3DTOP_BLENDTEXTUREALPHAPM, SPC, DIF)}},
      {"blend current alpha",
       {st(D3DTOP_SELECTARG1, TF, DIF, D3DTOP_SELECTARG1, TF, DIF),
        st(D3DTOP_BLENDCURRENTALPHA, TEX, DIF, D3DTOP_BLENDCURRENTALPHA, TEX, DIF)}},
      {"modulate alpha add colour", {st(D3DTOP_MODULATEALPHA_ADDCOLOR, TEX, SPC, D3DTOP_SELECTARG1, TEX, DIF)}},
      {"modulate colour add alpha", {st(D3DTOP_MODULATECOLOR_ADDALPHA, SPC, TEX, D3DTOP_SELECTARG1, DIF, TEX)}},
      {"modulate inverse alpha add colour",
       {st(D3DTOP_MODULATEINVALPHA_ADDCOLOR, TEX, SPC, D3DTOP_SELECTARG2, TEX, TF)}},
      {"modulate inverse colour add alpha",
       {st(D3DTOP_MODULATEINVCOLOR_ADDALPHA, SPC, TEX, D3DTOP_SELECTARG1, TEX, DIF)}},
      {"dot product", {st(D3DTOP_DOTPRODUCT3, TEX, DIF, D3DTOP_SELECTARG1, TEX, DIF)}},
      {"multiply add",
       {with(with(st(D3DTOP_MULTIPLYADD, TEX, DIF, D3DTOP_MULTIPLYADD, TEX, DIF), D3DTSS_COLORARG0, SPC),
             D3DTSS_ALPHAARG0, SPC)}},
      {"lerp",
       {with(with(st(D3DTOP_LERP, TEX, DIF, D3DTOP_LERP, TEX, DIF), D3DTSS_COLORARG0, TF), D3DTSS_ALPHAARG0, TF)}},
      {"complement", {st(D3DTOP_MODULATE, TEX | CMP, DIF, D3DTOP_SELECTARG1, DIF | CMP, TEX)}},
      {"alpha replicate", {st(D3DTOP_MODULATE, TEX | REP, DIF, D3DTOP_SELECTARG1, TEX | REP, DIF)}},
      {"complement of the replicated alpha", {st(D3DTOP_ADD, TF | CMP | REP, SPC, D3DTOP_ADD, TF | CMP, SPC)}},
      {"result to temp, read later",
       {with(st(D3DTOP_SELECTARG1, TEX, DIF, D3DTOP_SELECTARG1, TEX, DIF), D3DTSS_RESULTARG, TMP),
        st(D3DTOP_MODULATE, CUR, TEX, D3DTOP_SELECTARG1, CUR, TEX),
        st(D3DTOP_ADD, CUR, TMP, D3DTOP_MODULATE, CUR, TMP)}},
      {"per-stage constant",
       {st(D3DTOP_SELECTARG1, CON, DIF, D3DTOP_SELECTARG1, CON, DIF), st(D3DTOP_ADD, CUR, CON, D3DTOP_ADD, CUR, CON)}},
      {"premodulate",
       {st(D3DTOP_PREMODULATE, TEX, DIF, D3DTOP_SELECTARG1, DIF, DIF),
        st(D3DTOP_MODULATE, TEX, DIF, D3DTOP_MODULATE, TEX, DIF)}},
      {"two stages",
       {st(D3DTOP_MODULATE, TEX, DIF, D3DTOP_MODULATE, TEX, DIF), st(D3DTOP_ADD, TEX, CUR, D3DTOP_MODULATE, CUR, TEX),
        st(D3DTOP_SUBTRACT, CUR, TEX, D3DTOP_ADDSMOOTH, TEX, CUR)}},
      {"specular colour as argument", {st(D3DTOP_MODULATE2X, SPC, TEX, D3DTOP_SELECTARG1, SPC, TEX)}},
  };

  clear(0);
  for (int i = 0; i < 3; ++i) {
    ok(device->SetTexture(i, solid(textures[i])), "SetTexture");
    tss(i, D3DTSS_CONSTANT, constants[i]);
    // The vertices carry a single coordinate set, while a later stage would by default look for
    // the set with its own number.
    tss(i, D3DTSS_TEXCOORDINDEX, 0);
  }
  rs(D3DRS_TEXTUREFACTOR, 0x80406080);
  std::vector<Probe> probes;
  UINT cell = 0;
  auto draw_case = [&](const Case& c, UINT x, UINT y) {
    // The longest case uses three stages; the fourth is reset too, so that a disabled stage ends
    // the cascade. Arguments 1 and 2 need no reset because each listed stage sets them and a
    // disabled stage does not read them.
    for (DWORD s = 0; s < 4; ++s) {
      // Back to the defaults, so each case stands alone.
      tss(s, D3DTSS_COLOROP, s == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE);
      tss(s, D3DTSS_ALPHAOP, s == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE);
      tss(s, D3DTSS_COLORARG0, D3DTA_CURRENT);
      tss(s, D3DTSS_ALPHAARG0, D3DTA_CURRENT);
      tss(s, D3DTSS_RESULTARG, D3DTA_CURRENT);
    }
    for (DWORD s = 0; s < c.stages.size(); ++s)
      for (const auto& kv : c.stages[s]) tss(s, kv.first, kv.second);
    screen_quad(static_cast<float>(x), static_cast<float>(y), static_cast<float>(x + 8), static_cast<float>(y + 8),
                0xB4C89632, 0x40204060);
  };
  for (const Case& c : cases) {
    // Fills the grid from left to right: cell 9 lands at (8, 8). The probe sits at the middle of
    // its cell, four pixels in, away from the neighbours.
    const UINT x = (cell % 8) * 8, y = (cell / 8) * 8;
    draw_case(c, x, y);
    probes.push_back({x + 4, y + 4, pack(m.run(c.stages)), c.name});
    ++cell;
  }
  expect(probes, 3);
  // Each set-up compiled its program once: drawn again, nothing new is built.
  const uint64_t compiles = gl->program_compiles();
  // Where these land is of no interest, since the pixels have been compared already. What counts
  // is that switching back to each state finds its existing program.
  for (const Case& c : cases) draw_case(c, 0, 56);
  EXPECT_EQ(gl->program_compiles(), compiles);
}

// A lit point list (each point lights exactly its vertex) under one directional and one
// point light, with material sources, global ambient and local-viewer specular added.
TEST_F(GlPipelineXvfb, LitVerticesMatchTheModel) {
  world_setup();
  clear(0);
  LightModel m;
  D3DLIGHT9 sun{};
  sun.Type = D3DLIGHT_DIRECTIONAL;
  sun.Diffuse = {0.6f, 0.5f, 0.4f, 1};
  sun.Ambient = {0.1f, 0.1f, 0.05f, 1};
  sun.Specular = {0.5f, 0.5f, 0.5f, 1};
  // The light travels mainly along +z, away from the eye, so it falls on the normals below, whose
  // z is negative throughout.
  sun.Direction = {0.3f, -0.5f, 0.8f};
  D3DLIGHT9 lamp{};
  lamp.Type = D3DLIGHT_POINT;
  lamp.Diffuse = {0.4f, 0.6f, 0.8f, 1};
  lamp.Specular = {0.3f, 0.2f, 0.1f, 1};
  lamp.Position = {10, 10, 20};
  lamp.Range = 60;
  lamp.Attenuation0 = 0.5f;
  lamp.Attenuation1 = 0.01f;
  lamp.Attenuation2 = 0.0001f;
  m.lights = {sun, lamp};
  m.material.Diffuse = {0.8f, 0.7f, 0.6f, 1};
  m.material.Ambient = {0.5f, 0.5f, 0.5f, 1};
  m.material.Specular = {1, 1, 1, 1};
  m.material.Emissive = {0.05f, 0, 0.1f, 1};
  m.material.Power = 8;
  m.global_ambient = of(0xFF202020);
  ok(device->SetLight(0, &sun), "SetLight");
  // Slot 3 is used while 1 and 2 stay unset, so the device must cope with gaps between enabled
  // lights.
  ok(device->SetLight(3, &lamp), "SetLight");
  ok(device->LightEnable(0, TRUE), "LightEnable");
  ok(device->LightEnable(3, TRUE), "LightEnable");
  ok(device->SetMaterial(&m.material), "SetMaterial");
  rs(D3DRS_LIGHTING, TRUE);
  rs(D3DRS_AMBIENT, 0xFF202020);
  rs(D3DRS_SPECULARENABLE, TRUE);
  rs(D3DRS_LOCALVIEWER, TRUE);
  rs(D3DRS_NORMALIZENORMALS, TRUE);
  rs(D3DRS_COLORVERTEX, TRUE);
  // Makes the vertex colour the diffuse material, as the model assumes. The material's own diffuse
  // colour was set to something else, so a device that took it instead would show wrong shades.
  rs(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1);

  std::vector<LitVertex> points;
  std::vector<Probe> probes;
  for (int j = 0; j < 8; ++j)
    for (int i = 0; i < 8; ++i) {
      // Points sit at the middle of 8 x 8 cells, pixels 4 to 60. World x = px - 32 and y = 32 - py
      // put each exactly on a pixel centre under the projection.
      const UINT px = 4 + 8 * i, py = 4 + 8 * j;
      const float x = static_cast<float>(px) - 32, y = 32 - static_cast<float>(py);
      // Depth varies from 10 to 45 along the diagonals, which varies the distance to the lamp and
      // with it the attenuation and the highlight.
      const float z = 10 + 5.0f * static_cast<float>((i + j) % 8);
      const Vec3 n{std::sin(0.7f * i) * 0.8f, std::cos(0.9f * j) * 0.6f, -1.0f - 0.1f * i};
      const D3DCOLOR vd = j < 4 ? 0xFFE0C0A0 : 0xFF80FF40;
      // The normal goes in at twice its length to exercise NORMALIZENORMALS; the model normalises
      // its own copy.
      points.push_back({x, y, z, n.x * 2, n.y * 2, n.z * 2, vd});  // normalised by the device
      Color d, s;
      m.light({x, y, z}, n, of(vd), &d, &s);
      // The specular colour is added after the diffuse one, and the sum is clamped again because
      // two values within range can exceed 1 together.
      probes.push_back({px, py, pack(clamped(Color{d.r + s.r, d.g + s.g, d.b + s.b, d.a})), "lit point"});
    }
  ok(device->SetFVF(kLitFvf), "SetFVF");
  ok(device->DrawPrimitiveUP(D3DPT_POINTLIST, static_cast<UINT>(points.size()), points.data(), sizeof(LitVertex)),
     "DrawPrimitiveUP");
  expect(probes, 3, false);
}

// Linear fog across a strip whose depth runs from the fog's start to its end: vertex fog
// above, table fog below; red fades into the blue fog colour.
TEST_F(GlPipelineXvfb, LinearFogAcrossAStrip) {
  world_setup();
  clear(0xFF000000);
  rs(D3DRS_LIGHTING, FALSE);
  rs(D3DRS_FOGENABLE, TRUE);
  rs(D3DRS_FOGCOLOR, 0xFF0000FF);
  // Draws a red strip of full width whose depth changes from left to right. The corners are set
  // half a unit off for pixel-exact cover: a top of 32.5 and a bottom of 0.5 fill rows 0 to 31.
  auto strip = [&](float top, float bottom, float near_z, float far_z) {
    const WorldVertex v[4] = {{-32.5f, top, near_z, 0xFFFF0000},
                              {31.5f, top, far_z, 0xFFFF0000},
                              {-32.5f, bottom, near_z, 0xFFFF0000},
                              {31.5f, bottom, far_z, 0xFFFF0000}};
    ok(device->SetFVF(kWorldFvf), "SetFVF");
    ok(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(WorldVertex)), "DrawPrimitiveUP");
  };
  // Eye depth from 20 at the left edge to 84 at the right: 64 pixels, one a pixel.
  rs(D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR);
  // Vertex fog is in force while the table mode is NONE. The second strip sets just the table mode
  // and leaves the vertex mode as it is: the table mode has to win, or the start and end given as
  // fractions would fog that strip completely.
  rs(D3DRS_FOGTABLEMODE, D3DFOG_NONE);
  rsf(D3DRS_FOGSTART, 20.0f);
  rsf(D3DRS_FOGEND, 84.0f);
  strip(32.5f, 0.5f, 20, 84);
  // Table fog reads the device depth of an orthographic projection: eye depth / 100.
  rs(D3DRS_FOGTABLEMODE, D3DFOG_LINEAR);
  rsf(D3DRS_FOGSTART, 0.2f);
  rsf(D3DRS_FOGEND, 0.84f);
  strip(0.5f, -31.5f, 20, 84);
  std::vector<Probe> probes;
  for (UINT x = 2; x < 64; x += 10) {
    // The pixel's centre sits at eye depth 20 + (x + 0.5) * 64 / 64.
    const float depth = 20.0f + static_cast<float>(x) + 0.5f;
    // f is the share of the object's own colour that remains. At x = 2 the depth is 22.5 and f =
    // 61.5 / 64 = 0.96, so red is 245 and blue 10.
    const float f = clamp01((84.0f - depth) / 64.0f);
    const D3DCOLOR want = pack(Color{f, 0, 1 - f, 1});
    probes.push_back({x, 16, want, "vertex fog"});
    probes.push_back({x, 48, want, "table fog"});
  }
  expect(probes, 4, false);
}

// Camera-space positions turned into texture coordinates by a texture matrix, plain and
// projected; the checker comes out in its four quadrants either way.
TEST_F(GlPipelineXvfb, GeneratedCoordinatesThroughATextureTransform) {
  world_setup();
  clear(0);
  rs(D3DRS_LIGHTING, FALSE);
  ok(device->SetTexture(0, checker()), "SetTexture");
  point_sampling(0);
  tss(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  tss(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  // The coordinate comes from the eye-space position, as WorldVertex has none of its own.
  tss(0, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACEPOSITION);
  auto quad = [&](float x0, float x1) {
    const WorldVertex v[4] = {{x0, 32.5f, 50, 0xFFFFFFFF},
                              {x1, 32.5f, 50, 0xFFFFFFFF},
                              {x0, -31.5f, 50, 0xFFFFFFFF},
                              {x1, -31.5f, 50, 0xFFFFFFFF}};
    ok(device->SetFVF(kWorldFvf), "SetFVF");
    ok(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(WorldVertex)), "DrawPrimitiveUP");
  };
  // Left half: u = (x + 32) / 32, v = (32 - y) / 64, so the checker spans the half.
  D3DMATRIX t;
  std::memset(&t, 0, sizeof(t));
  // Positions are row vectors, so _41 and _42 are the offsets. Across the left half x from -32 to
  // 0 gives u from 0 to 1, and y from 32 down to -32 gives v from 0 to 1.
  t._11 = 1.0f / 32;
  t._22 = -1.0f / 64;
  t._41 = 1.0f;
  t._42 = 0.5f;
  ok(device->SetTransform(D3DTS_TEXTURE0, &t), "SetTransform");
  tss(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
  quad(-32.5f, -0.5f);
  // Right half: everything doubled, and a third component of 2 to divide by.
  std::memset(&t, 0, sizeof(t));
  t._11 = 2.0f / 32;
  t._22 = -2.0f / 64;
  t._41 = 0.0f;
  t._42 = 1.0f;
  // All vertices have z = 50, so the third component comes out as 2. Dividing x / 16 by it leaves
  // u = x / 32, from 0 to 1 over the right half. Without the division the checker would appear
  // twice across it.
  t._33 = 2.0f / 50;
  ok(device->SetTransform(D3DTS_TEXTURE0, &t), "SetTransform");
  tss(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT3 | D3DTTFF_PROJECTED);
  quad(-0.5f, 31.5f);
  std::vector<Probe> probes;
  const D3DCOLOR quadrant[2][2] = {{0xFFFF0000, 0xFF00FF00}, {0xFF0000FF, 0xFFFFFFFF}};
  for (UINT y : {10u, 50u})
    for (UINT x : {5u, 25u, 37u, 58u}) {
      const float ex = static_cast<float>(x) - 32, ey = 32 - static_cast<float>(y);
      // The model's coordinates after projection. Column 5 gives 5/32 = 0.16 and column 37 gives
      // the same on the other side, while 25 and 58 fall in the second half of the checker; all
      // keep clear of the texel borders.
      const float u = x < 32 ? (ex + 32) / 32 : (ex * 2 / 32) / 2, v = (32 - ey) / 64;
      probes.push_back({x, y, quadrant[v < 0.5f ? 0 : 1][u < 0.5f ? 0 : 1], x < 32 ? "position" : "projected"});
    }
  expect(probes, 2, false);
}

// Every alpha-test function against a reference of 0x80, with alphas below, at and above it.
TEST_F(GlPipelineXvfb, AlphaTestFunctions) {
  // Blue marks pixels whose quad was rejected, red those that passed.
  clear(0xFF0000FF);
  rs(D3DRS_ALPHATESTENABLE, TRUE);
  rs(D3DRS_ALPHAREF, 0x80);
  const BYTE alphas[3] = {0x7F, 0x80, 0x81};
  std::vector<Probe> probes;
  // Relies on the eight functions being numbered 1 to 8 in a row; each takes a row of 8 pixels,
  // with the three alphas side by side in blocks of 16.
  for (DWORD f = D3DCMP_NEVER; f <= D3DCMP_ALWAYS; ++f) {
    rs(D3DRS_ALPHAFUNC, f);
    for (int k = 0; k < 3; ++k) {
      const UINT x = k * 16, y = (f - 1) * 8;
      screen_quad(static_cast<float>(x), static_cast<float>(y), static_cast<float>(x + 16), static_cast<float>(y + 8),
                  (DWORD{alphas[k]} << 24) | 0xFF0000);
      const int a = alphas[k], ref = 0x80;
      // NEVER matches none of the named cases and reaches the last comparison, which is false for
      // it and true for ALWAYS.
      const bool pass = f == D3DCMP_LESS           ? a < ref
                        : f == D3DCMP_EQUAL        ? a == ref
                        : f == D3DCMP_LESSEQUAL    ? a <= ref
                        : f == D3DCMP_GREATER      ? a > ref
                        : f == D3DCMP_NOTEQUAL     ? a != ref
                        : f == D3DCMP_GREATEREQUAL ? a >= ref
                                                   : f == D3DCMP_ALWAYS;
      // A passing pixel keeps the alpha it was drawn with. A tolerance of 1 cannot confuse the
      // neighbouring alphas' outcomes, because pass and fail differ by full red against full blue.
      probes.push_back({x + 8, y + 4, pass ? (DWORD{alphas[k]} << 24) | 0xFF0000 : 0xFF0000FF,
                        "function " + std::to_string(f) + ", alpha " + std::to_string(a)});
    }
  }
  expect(probes, 1);
}

// Two-sided stencil: clockwise faces count up, counter-clockwise ones down, both wrapping,
// in one pass; the counts are then shown band by band.
TEST_F(GlPipelineXvfb, TwoSidedStencilCounts) {
  clear(0xFF000000);
  // With culling on, one of the two facings would not be rasterised and its stencil operation not
  // run.
  rs(D3DRS_CULLMODE, D3DCULL_NONE);
  rs(D3DRS_STENCILENABLE, TRUE);
  rs(D3DRS_TWOSIDEDSTENCILMODE, TRUE);
  rs(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
  // The plain increment and decrement wrap around, unlike their saturating forms. The last band
  // depends on it.
  rs(D3DRS_STENCILPASS, D3DSTENCILOP_INCR);
  rs(D3DRS_CCW_STENCILFUNC, D3DCMP_ALWAYS);
  rs(D3DRS_CCW_STENCILPASS, D3DSTENCILOP_DECR);
  // The counting draws touch the stencil buffer alone, so the target stays black for the display
  // pass.
  rs(D3DRS_COLORWRITEENABLE, 0);
  auto band = [&](float x0, float x1, bool clockwise) {
    const ScreenVertex cw[3] = {{x0 - 0.5f, -0.5f, 0.5f, 1, 0, 0, 0, 0},
                                {x1 - 0.5f, -0.5f, 0.5f, 1, 0, 0, 0, 0},
                                {x0 - 0.5f, 63.5f, 0.5f, 1, 0, 0, 0, 0}};
    const ScreenVertex cw2[3] = {cw[1], {x1 - 0.5f, 63.5f, 0.5f, 1, 0, 0, 0, 0}, cw[2]};
    ScreenVertex tri[6] = {cw[0], cw[1], cw[2], cw2[0], cw2[1], cw2[2]};
    if (!clockwise) {
      // Exchanging two corners reverses the winding of each triangle while it covers the same
      // pixels.
      std::swap(tri[1], tri[2]);
      std::swap(tri[4], tri[5]);
    }
    ok(device->SetFVF(kScreenFvf), "SetFVF");
    ok(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, tri, sizeof(ScreenVertex)), "DrawPrimitiveUP");
  };
  // The model: a count per 16-pixel band.
  int count[4] = {};
  // Counts are kept to 8 bits like the stencil buffer. The four draws lead to 2, 1, 2, 0: the last
  // band goes from 0 down to 255 and back up to 0, where a saturating decrement would have left it
  // at 1.
  auto model = [&](int first, int last, int step) {
    for (int b = first; b < last; ++b) count[b] = (count[b] + step) & 0xFF;
  };
  band(0, 48, true);
  model(0, 3, 1);
  band(0, 48, true);
  model(0, 3, 1);
  band(16, 64, false);
  model(1, 4, -1);
  band(32, 64, true);
  model(2, 4, 1);
  // One-sided again, so the ordinary function and operation apply to the display quads whichever
  // way they face.
  rs(D3DRS_TWOSIDEDSTENCILMODE, FALSE);
  rs(D3DRS_COLORWRITEENABLE, 0x0F);
  rs(D3DRS_STENCILFUNC, D3DCMP_EQUAL);
  // The stencil must not change now, as four quads in turn are tested against the same counts.
  rs(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
  const D3DCOLOR shown[4] = {0xFF404040, 0xFFFF0000, 0xFF00FF00, 0xFFFFFF00};
  // Each quad covers the whole target but colours just the bands whose count equals n.
  for (DWORD n = 0; n < 4; ++n) {
    rs(D3DRS_STENCILREF, n);
    screen_quad(0, 0, 64, 64, shown[n]);
  }
  std::vector<Probe> probes;
  for (UINT b = 0; b < 4; ++b)
    probes.push_back({b * 16 + 8, 32, count[b] < 4 ? shown[count[b]] : 0xFF000000u, "band " + std::to_string(b)});
  expect(probes, 1);
}

// A user clip plane given in world space, with a view that moves the world: the plane x = 0
// lands on pixel column 40.
TEST_F(GlPipelineXvfb, AClipPlaneCutsInWorldSpace) {
  world_setup();
  clear(0xFF000000);
  rs(D3DRS_LIGHTING, FALSE);
  D3DMATRIX view = identity();
  // Moves the world 8 units right, so world x = 0 falls on column 32 + 8 = 40. Had the plane been
  // taken in eye space, the cut would be at column 32 and the probe at 38 would show green.
  view._41 = 8;
  ok(device->SetTransform(D3DTS_VIEW, &view), "SetTransform");
  // Keeps points with x * 1 + 0 >= 0 in world space. The quad itself reaches from world x = -40.5,
  // which the view moves to the target's left edge.
  const float plane[4] = {1, 0, 0, 0};
  ok(device->SetClipPlane(0, plane), "SetClipPlane");
  rs(D3DRS_CLIPPLANEENABLE, D3DCLIPPLANE0);
  const WorldVertex v[4] = {{-40.5f, 32.5f, 50, 0xFF00FF00},
                            {23.5f, 32.5f, 50, 0xFF00FF00},
                            {-40.5f, -31.5f, 50, 0xFF00FF00},
                            {23.5f, -31.5f, 50, 0xFF00FF00}};
  ok(device->SetFVF(kWorldFvf), "SetFVF");
  ok(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(WorldVertex)), "DrawPrimitiveUP");
  expect({{10, 20, 0xFF000000, "behind the plane"},
          {38, 20, 0xFF000000, "just behind"},
          {41, 20, 0xFF00FF00, "just in front"},
          {60, 50, 0xFF00FF00, "in front"}},
         1);
}

// Bump environment mapping: a stage of du, dv shifts the next stage's lookup through the
// bump matrix.
TEST_F(GlPipelineXvfb, BumpMappedQuadShiftsTheNextLookup) {
  clear(0);
  // du = 64 (0.5), dv = -64 (-0.5) as signed bytes.
  IDirect3DTexture9* bump = texture(1, 1, D3DFMT_V8U8, {0xC040}, 2);
  ASSERT_NE(bump, nullptr);
  ok(device->SetTexture(0, bump), "SetTexture");
  ok(device->SetTexture(1, checker()), "SetTexture");
  point_sampling(1);
  tss(0, D3DTSS_COLOROP, D3DTOP_BUMPENVMAP);
  tss(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  tss(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  tss(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
  // u' = u + 0.5 du, v' = v - 0.5 dv: a quarter across, a quarter down.
  tssf(0, D3DTSS_BUMPENVMAT00, 0.5f);
  tssf(0, D3DTSS_BUMPENVMAT01, 0.0f);
  tssf(0, D3DTSS_BUMPENVMAT10, 0.0f);
  tssf(0, D3DTSS_BUMPENVMAT11, -0.5f);
  tss(1, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  tss(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  tss(1, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  tss(1, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
  // The second stage shares the quad's single coordinate set; the bump offset is added to it.
  tss(1, D3DTSS_TEXCOORDINDEX, 0);
  screen_quad(0, 0, 64, 64, 0xFFFFFFFF);
  // Signed bytes are scaled by 127, so the offsets are 0.504 rather than an exact half.
  const float du = 64.0f / 127.0f, dv = -64.0f / 127.0f;
  const D3DCOLOR quadrant[2][2] = {{0xFFFF0000, 0xFF00FF00}, {0xFF0000FF, 0xFFFFFFFF}};
  std::vector<Probe> probes;
  for (UINT y : {6u, 20u, 40u, 58u})
    for (UINT x : {6u, 20u, 40u, 58u}) {
      // At pixel 6 both coordinates become 6.5/64 + 0.252 = 0.35, the red texel. At x = 58 u
      // reaches 1.17 and wraps to 0.17, hence the floor below, which follows repeating texture
      // addressing.
      float u = (static_cast<float>(x) + 0.5f) / 64 + 0.5f * du, v = (static_cast<float>(y) + 0.5f) / 64 - 0.5f * dv;
      u -= std::floor(u);
      v -= std::floor(v);
      probes.push_back({x, y, quadrant[v < 0.5f ? 0 : 1][u < 0.5f ? 0 : 1], "bumped"});
    }
  expect(probes, 1);
}

// A point sprite spreads the texture over the point, top-left at the texture's origin; a
// scaled point shrinks with its eye distance.
TEST_F(GlPipelineXvfb, PointSpritesCarryTheTextureAndScale) {
  clear(0xFF000000);
  ok(device->SetTexture(0, checker()), "SetTexture");
  point_sampling(0);
  tss(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  tss(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  rs(D3DRS_POINTSPRITEENABLE, TRUE);
  rsf(D3DRS_POINTSIZE, 16.0f);
  rsf(D3DRS_POINTSIZE_MIN, 1.0f);
  rsf(D3DRS_POINTSIZE_MAX, 64.0f);
  // Centred on (20, 20) and 16 pixels wide, it reaches from 12 to 28, so the probes at 14 and 25
  // are inside and those at 11 and 28 outside. Its own coordinates are 0, 0; the four texels can
  // only show if the device generates coordinates over the point.
  const ScreenVertex sprite = {20, 20, 0.5f, 1, 0xFFFFFFFF, 0, 0, 0};
  ok(device->SetFVF(kScreenFvf), "SetFVF");
  ok(device->DrawPrimitiveUP(D3DPT_POINTLIST, 1, &sprite, sizeof(sprite)), "DrawPrimitiveUP");
  // Scaled: size 0.25 at eye distance 2 with C = 1 over a 64-pixel viewport is 8 pixels.
  world_setup();
  rs(D3DRS_LIGHTING, FALSE);
  rs(D3DRS_POINTSPRITEENABLE, FALSE);
  tss(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  // The checker is still bound, so the colour is switched to the vertex's yellow.
  tss(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
  rs(D3DRS_POINTSCALEENABLE, TRUE);
  // With scaling on, the size is a fraction of the viewport height: 64 * 0.25 * sqrt(1 / (A + B *
  // d + C * d * d)), which at d = 2 is 16 * 0.5 = 8.
  rsf(D3DRS_POINTSIZE, 0.25f);
  rsf(D3DRS_POINTSCALE_A, 0.0f);
  rsf(D3DRS_POINTSCALE_B, 0.0f);
  rsf(D3DRS_POINTSCALE_C, 1.0f);
  const WorldVertex scaled = {0.0f, 0.0f, 2.0f, 0xFFFFFF00};  // pixel (32, 32), pixels 28 to 35
  ok(device->SetFVF(kWorldFvf), "SetFVF");
  ok(device->DrawPrimitiveUP(D3DPT_POINTLIST, 1, &scaled, sizeof(scaled)), "DrawPrimitiveUP");
  expect({{14, 14, 0xFFFF0000, "sprite top left"},
          {25, 14, 0xFF00FF00, "sprite top right"},
          {14, 25, 0xFF0000FF, "sprite bottom left"},
          {25, 25, 0xFFFFFFFF, "sprite bottom right"},
          {11, 20, 0xFF000000, "left of the sprite"},
          {28, 20, 0xFF000000, "right of the sprite"},
          {29, 32, 0xFFFFFF00, "scaled point, left"},
          {34, 34, 0xFFFFFF00, "scaled point, right"},
          {37, 32, 0xFF000000, "right of the scaled point"},
          {32, 38, 0xFF000000, "below the scaled point"}},
         1);
}

// Decodes a 16-bit float: one sign bit, five exponent bits, ten mantissa bits. Exponent 0 covers
// zero and subnormals, 31 infinity and NaN. Otherwise the hidden bit is added as 1024 and the
// shift of 25 combines the bias of 15 with the ten mantissa bits: 0x3800 has exponent 14, so 1024
// * 2^-11 = 0.5.
float half_to_float(WORD h) {
  const int sign = h >> 15, exponent = (h >> 10) & 31, mantissa = h & 1023;
  float v;
  if (exponent == 0)
    v = std::ldexp(static_cast<float>(mantissa), -24);
  else if (exponent == 31)
    v = mantissa ? NAN : INFINITY;
  else
    v = std::ldexp(static_cast<float>(mantissa | 1024), exponent - 25);
  return sign ? -v : v;
}

// The first `channels` values of the pixel at (x, y), in the format's order (r, g, b, a).
std::vector<float> read_floats(const D3DLOCKED_RECT& lr, D3DFORMAT f, UINT x, UINT y) {
  // Works on a surface the caller holds locked. The format must be one of the six floating-point
  // ones, as anything not named below is read as four 32-bit floats.
  const BYTE* row = static_cast<const BYTE*>(lr.pBits) + y * lr.Pitch;
  std::vector<float> out;
  const bool half = f == D3DFMT_R16F || f == D3DFMT_G16R16F || f == D3DFMT_A16B16G16R16F;
  const UINT channels = (f == D3DFMT_R16F || f == D3DFMT_R32F)         ? 1
                        : (f == D3DFMT_G16R16F || f == D3DFMT_G32R32F) ? 2
                                                                       : 4;
  for (UINT c = 0; c < channels; ++c) {
    if (half) {
      WORD h;
      // The offset counts channels, not pixels: in a four-channel half format, green at x = 3
      // starts at byte (3 * 4 + 1) * 2 = 26 of the row.
      std::memcpy(&h, row + (x * channels + c) * 2, 2);
      out.push_back(half_to_float(h));
    } else {
      float v;
      std::memcpy(&v, row + (x * channels + c) * 4, 4);
      out.push_back(v);
    }
  }
  return out;
}

// Each floating-point target: cleared, drawn into, read back through GetRenderTargetData,
// then stretched with both filters into a second target and read again.
TEST_F(GlPipelineXvfb, FloatTargetsAreWrittenAndReadBack) {
  const D3DFORMAT formats[] = {D3DFMT_R16F,    D3DFMT_R32F,          D3DFMT_G16R16F,
                               D3DFMT_G32R32F, D3DFMT_A16B16G16R16F, D3DFMT_A32B32G32R32F};
  // The same two colours appear as literals in the Clear and the quad below and have to be changed
  // together with them.
  const Color drawn = of(0x40806020), cleared = of(0xC0204080);
  // The loop clears colour only, so the result should not hang on what the depth buffer holds.
  rs(D3DRS_ZENABLE, FALSE);
  for (D3DFORMAT f : formats) {
    SCOPED_TRACE(f);
    IDirect3DTexture9 *rt = nullptr, *half_size = nullptr;
    ASSERT_EQ(device->CreateTexture(16, 16, 1, D3DUSAGE_RENDERTARGET, f, D3DPOOL_DEFAULT, &rt, nullptr), D3D_OK);
    ASSERT_EQ(device->CreateTexture(8, 8, 1, D3DUSAGE_RENDERTARGET, f, D3DPOOL_DEFAULT, &half_size, nullptr), D3D_OK);
    IDirect3DSurface9 *level = nullptr, *small = nullptr, *copy = nullptr, *small_copy = nullptr;
    rt->GetSurfaceLevel(0, &level);
    half_size->GetSurfaceLevel(0, &small);
    ok(device->SetRenderTarget(0, level), "SetRenderTarget");
    ok(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xC0204080, 1.0f, 0), "Clear");
    screen_quad(0, 0, 8, 16, 0x40806020);  // the left half
    ok(device->CreateOffscreenPlainSurface(16, 16, f, D3DPOOL_SYSTEMMEM, &copy, nullptr),
       "CreateOffscreenPlainSurface");
    ok(device->GetRenderTargetData(level, copy), "GetRenderTargetData");
    // Listed in the channel order read_floats() returns. The comparison runs over as many channels
    // as the format has, so a one-channel format checks red alone.
    const float want_left[4] = {drawn.r, drawn.g, drawn.b, drawn.a};
    const float want_right[4] = {cleared.r, cleared.g, cleared.b, cleared.a};
    D3DLOCKED_RECT lr;
    ASSERT_EQ(copy->LockRect(&lr, nullptr, D3DLOCK_READONLY), D3D_OK);
    const std::vector<float> left = read_floats(lr, f, 3, 5), right = read_floats(lr, f, 12, 9);
    for (size_t c = 0; c < left.size(); ++c) {
      EXPECT_NEAR(left[c], want_left[c], 0.01f) << "left, channel " << c;
      EXPECT_NEAR(right[c], want_right[c], 0.01f) << "right, channel " << c;
    }
    copy->UnlockRect();

    // Halved with either filter: a pixel inside each half keeps its value; the middle
    // column under the linear filter lies between the two.
    for (D3DTEXTUREFILTERTYPE filter : {D3DTEXF_POINT, D3DTEXF_LINEAR}) {
      ok(device->StretchRect(level, nullptr, small, nullptr, filter), "StretchRect");
      // Made with the first filter and used again for the second.
      if (!small_copy)
        ok(device->CreateOffscreenPlainSurface(8, 8, f, D3DPOOL_SYSTEMMEM, &small_copy, nullptr),
           "CreateOffscreenPlainSurface");
      ok(device->GetRenderTargetData(small, small_copy), "GetRenderTargetData");
      ASSERT_EQ(small_copy->LockRect(&lr, nullptr, D3DLOCK_READONLY), D3D_OK);
      const std::vector<float> l = read_floats(lr, f, 1, 4), r = read_floats(lr, f, 6, 4);
      for (size_t c = 0; c < l.size(); ++c) {
        EXPECT_NEAR(l[c], want_left[c], 0.01f) << "stretched left, filter " << filter;
        EXPECT_NEAR(r[c], want_right[c], 0.01f) << "stretched right, filter " << filter;
      }
      small_copy->UnlockRect();
    }
    // The fixture's target is put back before this format's surfaces are released, so the next
    // round and the teardown do not find one of them bound.
    ok(device->SetRenderTarget(0, target_surface), "SetRenderTarget");
    small_copy->Release();
    copy->Release();
    small->Release();
    level->Release();
    half_size->Release();
    rt->Release();
  }
}

// A lockable floating-point render target read straight through LockRect.
TEST_F(GlPipelineXvfb, LockableFloatTargetIsReadThroughLockRect) {
  IDirect3DSurface9* rt = nullptr;
  // The TRUE asks for a lockable surface; in Direct3D 9 a render target made without it cannot be
  // locked.
  ASSERT_EQ(device->CreateRenderTarget(16, 16, D3DFMT_A32B32G32R32F, D3DMULTISAMPLE_NONE, 0, TRUE, &rt, nullptr),
            D3D_OK);
  rs(D3DRS_ZENABLE, FALSE);
  ok(device->SetRenderTarget(0, rt), "SetRenderTarget");
  ok(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0), "Clear");
  screen_quad(4, 4, 12, 12, 0x80FF4000);
  ok(device->SetRenderTarget(0, target_surface), "SetRenderTarget");
  D3DLOCKED_RECT lr;
  ASSERT_EQ(rt->LockRect(&lr, nullptr, D3DLOCK_READONLY), D3D_OK);
  const std::vector<float> inside = read_floats(lr, D3DFMT_A32B32G32R32F, 8, 8),
                           outside = read_floats(lr, D3DFMT_A32B32G32R32F, 1, 1);
  rt->UnlockRect();
  // The quad's colour 0x80FF4000 split into r, g, b, a, and the opaque black of the clear. The
  // tolerance below is about half an 8-bit step.
  const float want_inside[4] = {1.0f, 64.0f / 255, 0.0f, 128.0f / 255}, want_outside[4] = {0, 0, 0, 1};
  for (int c = 0; c < 4; ++c) {
    EXPECT_NEAR(inside[c], want_inside[c], 0.002f) << "channel " << c;
    EXPECT_NEAR(outside[c], want_outside[c], 0.002f) << "channel " << c;
  }
  rt->Release();
}

// A vertex shader linked from fragments, and a pixel shader, both of our format; every
// constant comes in by register.
const char kFragments[] =
    "@fragment transform\n"
    "@uniform mat4 worldviewproj\n"
    "@in vec4 position : POSITION0\n"
    "@out vec4 oPos : POSITION\n"
    "@code\n"
    "oPos = position * worldviewproj;\n"
    "@fragment colour_and_uv\n"
    "@uniform vec4 tint\n"
    "@uniform ivec4 repeat\n"
    "@in vec2 uv : TEXCOORD0\n"
    "@out vec4 colour : COLOR0\n"
    "@out vec2 oUv : TEXCOORD0\n"
    "@code\n"
    "colour = tint;\n"
    "oUv = uv * float(repeat.x);\n";

// Registers are written into the text, so the scene can set these constants by number: weights
// takes c1 and c2, swap takes b0. The vertex fragments name no registers, which is why theirs are
// looked up in a table.
const char kPixelShader[] =
    "@shader ps_2_0\n"
    "@uniform vec4 weights[2] : c1\n"
    "@uniform bool swap : b0\n"
    "@uniform sampler2D base : s0\n"
    "@in vec4 colour : COLOR0\n"
    "@in vec2 uv : TEXCOORD0\n"
    "@out vec4 result : COLOR0\n"
    "@code\n"
    "void main() {\n"
    "  vec4 t = texture(base, uv);\n"
    "  result = t * colour * weights[0] + weights[1];\n"
    "  if (swap) result = result.bgra;\n"
    "}\n";

struct ShaderVertex {
  // Has no FVF; the vertex declaration in the scene describes it, with the coordinates 12 bytes
  // in, after three floats.
  float x, y, z;
  float u, v;
};

// One long scene in steps that build on each other: the shaders, constants, declaration and quad
// set up first serve the later draws, so a step that changes a state has to put it back for the
// next. It goes from plain drawing to broken shaders, clipping, fog and finally the lifetime of
// the linked programs.
TEST_F(GlPipelineXvfb, OurShadersDrawWithConstantsSetByRegister) {
  clear(0xFF000000);
  ID3DXBuffer *gathered = nullptr, *errors = nullptr;
  // The size leaves out the terminating zero of the array.
  ASSERT_EQ(D3DXGatherFragments(kFragments, sizeof(kFragments) - 1, nullptr, nullptr, 0, &gathered, &errors), D3D_OK);
  ID3DXFragmentLinker* linker = nullptr;
  ASSERT_EQ(D3DXCreateFragmentLinker(device, 0, &linker), D3D_OK);
  ASSERT_EQ(linker->AddFragments(static_cast<const DWORD*>(gathered->GetBufferPointer())), D3D_OK);
  const D3DXHANDLE chain[2] = {linker->GetFragmentHandleByName("transform"),
                               linker->GetFragmentHandleByName("colour_and_uv")};
  IDirect3DVertexShader9* vs = nullptr;
  ASSERT_EQ(linker->LinkVertexShader("vs_2_0", 0, chain, 2, &vs, &errors), D3D_OK);
  std::vector<DWORD> function;
  ASSERT_TRUE(d3d9_build_shader_function(D3DPS_VERSION(2, 0), kPixelShader, sizeof(kPixelShader) - 1, &function));
  IDirect3DPixelShader9* ps = nullptr;
  ASSERT_EQ(device->CreatePixelShader(function.data(), &ps), D3D_OK);

  // Where the linker placed the vertex constants, from the shader's own table.
  UINT size = 0;
  // The first call, without a buffer, yields the size in bytes; the second fills a vector of size
  // / 4 words.
  vs->GetFunction(nullptr, &size);
  std::vector<DWORD> vs_function(size / 4);
  vs->GetFunction(vs_function.data(), &size);
  ID3DXConstantTable* table = nullptr;
  ASSERT_EQ(D3DXGetShaderConstantTable(vs_function.data(), &table), D3D_OK);
  D3DXCONSTANT_DESC wvp{}, tint{}, repeat{};
  // Goes in as the number of descriptions there is room for. The lookups fill the three
  // descriptions before the table is released, and later on just their register indices are used.
  UINT one = 1;
  ASSERT_EQ(table->GetConstantDesc(table->GetConstantByName(nullptr, "worldviewproj"), &wvp, &one), D3D_OK);
  ASSERT_EQ(table->GetConstantDesc(table->GetConstantByName(nullptr, "tint"), &tint, &one), D3D_OK);
  ASSERT_EQ(table->GetConstantDesc(table->GetConstantByName(nullptr, "repeat"), &repeat, &one), D3D_OK);
  table->Release();

  // The orthographic projection, a column per register, as the engine loads it.
  const D3DMATRIX p = ortho();
  // The fragment computes position * worldviewproj, in which each result component is the dot
  // product with one matrix column. Register c therefore takes column c of the Direct3D matrix, so
  // the copy exchanges row and column.
  float columns[4][4];
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) columns[c][r] = p.m[r][c];
  ok(device->SetVertexShaderConstantF(wvp.RegisterIndex, &columns[0][0], 4), "SetVertexShaderConstantF");
  const float tint_value[4] = {1.0f, 0.5f, 0.25f, 1.0f};
  ok(device->SetVertexShaderConstantF(tint.RegisterIndex, tint_value, 1), "SetVertexShaderConstantF");
  const int repeat_value[4] = {2, 0, 0, 0};
  ok(device->SetVertexShaderConstantI(repeat.RegisterIndex, repeat_value, 1), "SetVertexShaderConstantI");
  // The first row goes to c1 as a factor of one, the second to c2 and adds 0.25 to green, so a
  // register mix-up shows in the colour.
  const float weights[2][4] = {{1.0f, 1.0f, 1.0f, 1.0f}, {0.0f, 0.25f, 0.0f, 0.0f}};
  ok(device->SetPixelShaderConstantF(1, &weights[0][0], 2), "SetPixelShaderConstantF");
  const BOOL swap = FALSE;
  ok(device->SetPixelShaderConstantB(0, &swap, 1), "SetPixelShaderConstantB");

  D3DVERTEXELEMENT9 elements[] = {{0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
                                  {0, 12, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
                                  D3DDECL_END()};
  IDirect3DVertexDeclaration9* decl = nullptr;
  ASSERT_EQ(device->CreateVertexDeclaration(elements, &decl), D3D_OK);
  ok(device->SetVertexDeclaration(decl), "SetVertexDeclaration");
  ok(device->SetVertexShader(vs), "SetVertexShader");
  ok(device->SetPixelShader(ps), "SetPixelShader");
  ok(device->SetTexture(0, checker()), "SetTexture");
  point_sampling(0);
  rs(D3DRS_CULLMODE, D3DCULL_NONE);
  rs(D3DRS_ZENABLE, FALSE);
  // Left half of the target; uv 0..1 repeated twice by the int constant.
  const ShaderVertex quad[4] = {
      {-32.5f, 32.5f, 50, 0, 0}, {-0.5f, 32.5f, 50, 1, 0}, {-32.5f, -31.5f, 50, 0, 1}, {-0.5f, -31.5f, 50, 1, 1}};
  ok(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ShaderVertex)), "DrawPrimitiveUP");
  // Right half again with the bool constant set: the channels come out swapped.
  const BOOL swapped = TRUE;
  ok(device->SetPixelShaderConstantB(0, &swapped, 1), "SetPixelShaderConstantB");
  ShaderVertex right[4];
  std::memcpy(right, quad, sizeof(right));
  for (ShaderVertex& v : right) v.x += 32;
  ok(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, right, sizeof(ShaderVertex)), "DrawPrimitiveUP");

  // The model: checker texel * tint * weights[0] + weights[1].
  auto shade = [&](D3DCOLOR texel, bool swap_channels) {
    // A red texel times the tint stays (1, 0, 0) and the second weight makes it (1, 0.25, 0);
    // swapped it is (0, 0.25, 1). The swap comes after the addition, as in the shader text.
    Color c = of(texel) * Color{tint_value[0], tint_value[1], tint_value[2], tint_value[3]};
    c = c + Color{weights[1][0], weights[1][1], weights[1][2], weights[1][3]};
    if (swap_channels) std::swap(c.r, c.b);
    return pack(clamped(c));
  };
  // uv * 2: the checker repeats every 16 pixels across the 32-pixel half and every 32 down.
  expect({{2, 2, shade(0xFFFF0000, false), "red texel"},
          {10, 2, shade(0xFF00FF00, false), "green texel"},
          {2, 18, shade(0xFF0000FF, false), "blue texel"},
          {18, 2, shade(0xFFFF0000, false), "repeated"},
          {34, 2, shade(0xFFFF0000, true), "swapped by the bool"},
          {42, 18, shade(0xFFFFFFFF, true), "white, swapped"}},
         2);

  // A pixel shader whose code does not compile is made (the log says why) and draws nothing.
  const char broken[] = "@shader ps_2_0\n@out vec4 result : COLOR0\n@code\nvoid main() { result = nonsense; }\n";
  // Packing the text succeeds although the code inside cannot compile, and so does creating the
  // shader. The draw must also return D3D_OK and leave the pixels as they were.
  ASSERT_TRUE(d3d9_build_shader_function(D3DPS_VERSION(2, 0), broken, sizeof(broken) - 1, &function));
  IDirect3DPixelShader9* bad = nullptr;
  ASSERT_EQ(device->CreatePixelShader(function.data(), &bad), D3D_OK);
  ok(device->SetPixelShader(bad), "SetPixelShader");
  ok(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ShaderVertex)), "DrawPrimitiveUP");
  // Nor does vertex shader text handed over as a pixel shader.
  const char wrong_kind[] = "@shader vs_2_0\n@out vec4 p : POSITION\n@code\nvoid main() { p = vec4(0.0); }\n";
  ASSERT_TRUE(d3d9_build_shader_function(D3DPS_VERSION(2, 0), wrong_kind, sizeof(wrong_kind) - 1, &function));
  IDirect3DPixelShader9* mismatched = nullptr;
  ASSERT_EQ(device->CreatePixelShader(function.data(), &mismatched), D3D_OK);
  ok(device->SetPixelShader(mismatched), "SetPixelShader");
  ok(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ShaderVertex)), "DrawPrimitiveUP");
  mismatched->Release();
  expect({{2, 2, shade(0xFFFF0000, false), "untouched by the broken shader"}}, 2);

  // A user clip plane under a vertex shader is given in clip space: x >= -0.5 w keeps
  // pixel columns from 16 on.
  ok(device->SetPixelShader(ps), "SetPixelShader");
  clear(0xFF000000);
  // Reads x + 0.5 * w >= 0. Clip-space x runs from -1 to 1 over 64 pixels, so -0.5 is column 16:
  // the probe at 10 is cut and the one at 18 kept.
  const float plane[4] = {1, 0, 0, 0.5f};
  ok(device->SetClipPlane(0, plane), "SetClipPlane");
  rs(D3DRS_CLIPPLANEENABLE, D3DCLIPPLANE0);
  // The draw of the right half left the bool set; without this the kept pixels would come out
  // swapped.
  ok(device->SetPixelShaderConstantB(0, &swap, 1), "SetPixelShaderConstantB");
  ok(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ShaderVertex)), "DrawPrimitiveUP");
  rs(D3DRS_CLIPPLANEENABLE, 0);
  expect({{10, 2, 0xFF000000, "clipped"}, {18, 2, shade(0xFFFF0000, false), "kept"}}, 2);

  // Fog stays fixed-function state after a version 2 pixel shader: table fog halfway,
  // at depth 0.5 between 0 and 1, mixes in half the fog colour.
  rs(D3DRS_FOGENABLE, TRUE);
  rs(D3DRS_FOGTABLEMODE, D3DFOG_LINEAR);
  rs(D3DRS_FOGCOLOR, 0xFF0000FF);
  rsf(D3DRS_FOGSTART, 0.0f);
  rsf(D3DRS_FOGEND, 1.0f);
  ok(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ShaderVertex)), "DrawPrimitiveUP");
  rs(D3DRS_FOGENABLE, FALSE);
  // The quad lies at z = 50 and thus at device depth 0.5, so fog and shaded colour count half
  // each: about (0.5, 0.125, 0.5).
  const Color fogged = 0.5f * of(shade(0xFFFF0000, false)) + 0.5f * of(0xFF0000FF);
  expect({{18, 2, pack(fogged), "fogged"}}, 3, false);
  // The same fragments linked again make a second shader object that draws with the programs the
  // first one made, and they stay while either of the two is alive.
  const size_t linked = gl->cached_programs();
  IDirect3DVertexShader9* twin = nullptr;
  ASSERT_EQ(linker->LinkVertexShader("vs_2_0", 0, chain, 2, &twin, &errors), D3D_OK);
  ok(device->SetVertexShader(twin), "SetVertexShader");
  // The first object goes while its twin is bound. The shared programs have to outlive it, which
  // the unchanged count and the drawn texels confirm after a fresh clear.
  vs->Release();
  clear(0xFF000000);
  ok(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ShaderVertex)), "DrawPrimitiveUP");
  EXPECT_EQ(gl->cached_programs(), linked);
  expect({{18, 2, shade(0xFFFF0000, false), "red texel by the twin"},
          {26, 2, shade(0xFF00FF00, false), "green texel by the twin"}},
         2);
  // A program of the twin's own, with the fixed-function pixel half, to go with the twin alone.
  ok(device->SetPixelShader(nullptr), "SetPixelShader");
  ok(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ShaderVertex)), "DrawPrimitiveUP");
  ok(device->SetPixelShader(ps), "SetPixelShader");
  // Released shaders take their programs with them.
  const size_t programs = gl->cached_programs();
  // Both shaders are unbound before their release, since the device holds a reference to what is
  // bound and would keep them alive.
  ok(device->SetPixelShader(nullptr), "SetPixelShader");
  ok(device->SetVertexShader(nullptr), "SetVertexShader");
  bad->Release();
  ps->Release();
  EXPECT_LT(gl->cached_programs(), programs);
  // Taken once the pixel shader's programs are gone, so a further drop can be put down to the
  // vertex shader's last object.
  const size_t with_twin = gl->cached_programs();
  twin->Release();
  EXPECT_LT(gl->cached_programs(), with_twin) << "the last object of the text takes its programs";
  decl->Release();
  linker->Release();
  gathered->Release();
}

// A cube render target, each face cleared to its own colour, then sampled by camera-space
// normals and reflection vectors: each point shows the face its vector points at.
TEST_F(GlPipelineXvfb, CubeTargetSampledByNormalsAndReflections) {
  IDirect3DCubeTexture9* cube = nullptr;
  ASSERT_EQ(device->CreateCubeTexture(8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &cube, nullptr),
            D3D_OK);
  // In the order of the face numbers: +x, -x, +y, -y, +z, -z. Opposite faces have complementary
  // colours, so a flipped axis shows clearly.
  const D3DCOLOR faces[6] = {0xFFFF0000, 0xFF00FFFF, 0xFF00FF00, 0xFFFF00FF, 0xFF0000FF, 0xFFFFFF00};
  for (DWORD f = 0; f < 6; ++f) {
    IDirect3DSurface9* s = nullptr;
    ok(cube->GetCubeMapSurface(static_cast<D3DCUBEMAP_FACES>(f), 0, &s), "GetCubeMapSurface");
    ok(device->SetRenderTarget(0, s), "SetRenderTarget");
    ok(device->Clear(0, nullptr, D3DCLEAR_TARGET, faces[f], 1.0f, 0), "Clear");
    s->Release();
  }
  // The cube must no longer be the render target when it is sampled.
  ok(device->SetRenderTarget(0, target_surface), "SetRenderTarget");
  world_setup();
  clear(0xFF000000);
  rs(D3DRS_LIGHTING, FALSE);
  ok(device->SetTexture(0, cube), "SetTexture");
  point_sampling(0);
  tss(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  tss(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  struct Point {
    // The layout of position, normal and colour that the FVF below names. The colour is 0 because
    // the stage shows the texture alone.
    float x, y, z, nx, ny, nz;
    D3DCOLOR diffuse;
  };
  const float r = 0.70710678f;
  const Point normals[6] = {{-28, 28, 50, 1, 0, 0, 0}, {-20, 28, 50, -1, 0, 0, 0}, {-12, 28, 50, 0, 1, 0, 0},
                            {-4, 28, 50, 0, -1, 0, 0}, {4, 28, 50, 0, 0, 1, 0},    {12, 28, 50, 0, 0, -1, 0}};
  // Seen straight on from the eye, a normal facing back reflects to -z, one turned right to +x.
  const Point mirrors[2] = {{0, 0, 50, 0, 0, -1, 0}, {8, 0, 50, r, 0, -r, 0}};
  ok(device->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE), "SetFVF");
  tss(0, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACENORMAL);
  ok(device->DrawPrimitiveUP(D3DPT_POINTLIST, 6, normals, sizeof(Point)), "DrawPrimitiveUP");
  tss(0, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR);
  ok(device->DrawPrimitiveUP(D3DPT_POINTLIST, 2, mirrors, sizeof(Point)), "DrawPrimitiveUP");
  // Unbound first, so the release that follows is not held back by the device's reference.
  ok(device->SetTexture(0, nullptr), "SetTexture");
  cube->Release();
  std::vector<Probe> probes;
  for (UINT i = 0; i < 6; ++i) probes.push_back({4 + 8 * i, 4, faces[i], "normal toward face " + std::to_string(i)});
  probes.push_back({32, 32, faces[D3DCUBEMAP_FACE_NEGATIVE_Z], "reflected back"});
  probes.push_back({40, 32, faces[D3DCUBEMAP_FACE_POSITIVE_X], "reflected right"});
  expect(probes, 1);
}

// Vertex blending with one weight (the FVF 0x156 layout: position, one beta, normal,
// colour, one coordinate set): each point lands between its places under the first two
// world matrices, by its weight, and its normal follows.
TEST_F(GlPipelineXvfb, OneWeightBlendsTheFirstTwoWorldMatrices) {
  world_setup();
  clear(0xFF000000);
  struct Blended {
    // The weight follows the position directly, then normal, colour and coordinates, as the FVF
    // orders them.
    float x, y, z, weight, nx, ny, nz;
    D3DCOLOR diffuse;
    float u, v;
  };
  const DWORD fvf = D3DFVF_XYZB1 | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1;
  ASSERT_EQ(fvf, 0x156u);
  D3DMATRIX w0 = identity(), w1 = identity();
  w0._41 = -20;  // the first matrix moves left, the second right and down
  w1._41 = 20;
  w1._42 = -8;
  ok(device->SetTransform(D3DTS_WORLD, &w0), "SetTransform");
  ok(device->SetTransform(D3DTS_WORLD1, &w1), "SetTransform");
  // One weight per vertex serves two matrices: the second gets what remains, 1 - weight.
  rs(D3DRS_VERTEXBLEND, D3DVBF_1WEIGHTS);
  // Lit by a light from the eye, so a wrong normal (or a normal read from the wrong
  // place) shows as a wrong shade.
  D3DLIGHT9 light{};
  light.Type = D3DLIGHT_DIRECTIONAL;
  light.Diffuse = {1, 1, 1, 1};
  light.Direction = {0, 0, 1};
  ok(device->SetLight(0, &light), "SetLight");
  ok(device->LightEnable(0, TRUE), "LightEnable");
  D3DMATERIAL9 material{};
  material.Diffuse = {1, 1, 1, 1};
  ok(device->SetMaterial(&material), "SetMaterial");
  rs(D3DRS_LIGHTING, TRUE);
  // Takes the white material as diffuse colour, so the shade depends on the normal alone.
  rs(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_MATERIAL);
  const float weights[4] = {1.0f, 0.75f, 0.25f, 0.0f};
  std::vector<Blended> points;
  std::vector<Probe> probes;
  for (int i = 0; i < 4; ++i) {
    const float w = weights[i], y = 16.0f - 8.0f * static_cast<float>(i);
    // A normal tilted by 60 degrees: lit to half.
    points.push_back({0, y, 50, w, 0.8660254f, 0, -0.5f, 0xFFFFFFFF, 0, 0});
    // The model for pure translations: with weight 0.75 and y = 8, x = -15 + 5 = -10 and y = 8 - 2
    // = 6, which is pixel (22, 26).
    const float x = w * -20 + (1 - w) * 20, wy = y + (1 - w) * -8;
    probes.push_back(
        {static_cast<UINT>(32 + x), static_cast<UINT>(32 - wy), 0xFF808080, "weight " + std::to_string(w)});
  }
  ok(device->SetFVF(fvf), "SetFVF");
  ok(device->DrawPrimitiveUP(D3DPT_POINTLIST, 4, points.data(), sizeof(Blended)), "DrawPrimitiveUP");
  expect(probes, 2, false);
}

// Every feature of the generated programs, alone and together, makes a program that
// compiles and links: a table of set-ups, each drawn once.
TEST_F(GlPipelineXvfb, EveryGeneratedVariantCompiles) {
  world_setup();
  clear(0xFF000000);
  D3DLIGHT9 lights[3] = {};
  lights[0].Type = D3DLIGHT_DIRECTIONAL;
  lights[1].Type = D3DLIGHT_POINT;
  lights[2].Type = D3DLIGHT_SPOT;
  // All three get the full set of fields, whichever their type uses. Attenuation0 = 1 keeps the
  // attenuation's divisor from being zero.
  for (DWORD i = 0; i < 3; ++i) {
    lights[i].Diffuse = {1, 1, 1, 1};
    lights[i].Direction = {0, 0, 1};
    lights[i].Range = 100;
    lights[i].Attenuation0 = 1;
    lights[i].Theta = 0.5f;
    lights[i].Phi = 1.0f;
    lights[i].Falloff = 1;
    ok(device->SetLight(i, &lights[i]), "SetLight");
  }
  struct Setup {
    // A label for the failure message and the state changes to apply. The functions run in table
    // order and nothing is undone between them.
    const char* name;
    std::function<void()> set;
  };
  auto lit = [&] {
    rs(D3DRS_LIGHTING, TRUE);
    for (DWORD i = 0; i < 3; ++i) ok(device->LightEnable(i, TRUE), "LightEnable");
  };
  const Setup setups[] = {
      {"three kinds of light, specular, distant viewer",
       [&] {
         lit();
         rs(D3DRS_SPECULARENABLE, TRUE);
         rs(D3DRS_LOCALVIEWER, FALSE);
         rs(D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_COLOR1);
         rs(D3DRS_EMISSIVEMATERIALSOURCE, D3DMCS_COLOR2);
       }},
      {"blending with lights and range fog",
       [&] {
         lit();
         rs(D3DRS_VERTEXBLEND, D3DVBF_1WEIGHTS);
         rs(D3DRS_FOGENABLE, TRUE);
         rs(D3DRS_FOGVERTEXMODE, D3DFOG_EXP2);
         rs(D3DRS_RANGEFOGENABLE, TRUE);
       }},
      {"exponential table fog, flat shading",
       [&] {
         rs(D3DRS_FOGENABLE, TRUE);
         rs(D3DRS_FOGTABLEMODE, D3DFOG_EXP);
         rs(D3DRS_SHADEMODE, D3DSHADE_FLAT);
       }},
      {"specular-alpha fog",
       [&] {
         rs(D3DRS_FOGENABLE, TRUE);
         rs(D3DRS_FOGTABLEMODE, D3DFOG_NONE);
         rs(D3DRS_FOGVERTEXMODE, D3DFOG_NONE);
       }},
      {"every texture generation with transforms",
       [&] {
         const DWORD gens[4] = {D3DTSS_TCI_CAMERASPACENORMAL, D3DTSS_TCI_CAMERASPACEPOSITION,
                                D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR, 1};
         const DWORD flags[4] = {D3DTTFF_COUNT1, D3DTTFF_COUNT3 | D3DTTFF_PROJECTED, D3DTTFF_COUNT4,
                                 D3DTTFF_COUNT2 | D3DTTFF_PROJECTED};
         for (DWORD s = 0; s < 4; ++s) {
           tss(s, D3DTSS_COLOROP, D3DTOP_MODULATE);
           tss(s, D3DTSS_TEXCOORDINDEX, gens[s]);
           tss(s, D3DTSS_TEXTURETRANSFORMFLAGS, flags[s]);
         }
       }},
      {"eight stages with bump luminance and premodulation",
       [&] {
         const DWORD ops[8] = {D3DTOP_BUMPENVMAPLUMINANCE, D3DTOP_PREMODULATE, D3DTOP_MODULATE,
                               D3DTOP_BUMPENVMAP,          D3DTOP_LERP,        D3DTOP_MULTIPLYADD,
                               D3DTOP_DOTPRODUCT3,         D3DTOP_ADDSMOOTH};
         for (DWORD s = 0; s < 8; ++s) {
           tss(s, D3DTSS_COLOROP, ops[s]);
           // Alpha uses the colour operations in reverse order, which pairs different ones in each
           // stage. Where the dot product would come up, at stage 1, ADD takes its place.
           tss(s, D3DTSS_ALPHAOP, ops[7 - s] == D3DTOP_DOTPRODUCT3 ? D3DTOP_ADD : ops[7 - s]);
           // Odd stages write TEMP and even ones CURRENT, so both result paths occur in one
           // program.
           tss(s, D3DTSS_RESULTARG, (s & 1) ? D3DTA_TEMP : D3DTA_CURRENT);
           tss(s, D3DTSS_COLORARG0, D3DTA_CONSTANT | D3DTA_COMPLEMENT);
         }
       }},
      {"scaled point sprites with every clip plane",
       [&] {
         rs(D3DRS_POINTSPRITEENABLE, TRUE);
         rs(D3DRS_POINTSCALEENABLE, TRUE);
         rs(D3DRS_CLIPPLANEENABLE, 0x3F);
         rs(D3DRS_FILLMODE, D3DFILL_POINT);
       }},
      {"alpha test with specular added",
       [&] {
         rs(D3DRS_ALPHATESTENABLE, TRUE);
         rs(D3DRS_ALPHAFUNC, D3DCMP_NOTEQUAL);
         rs(D3DRS_SPECULARENABLE, TRUE);
       }},
  };
  IDirect3DTexture9* t = checker();
  // Gives all eight stages a texture to sample, so no set-up runs with an empty one.
  for (DWORD s = 0; s < 8; ++s) ok(device->SetTexture(s, t), "SetTexture");
  struct Blended {
    float x, y, z, weight, nx, ny, nz;
    D3DCOLOR diffuse;
    float u, v;
  };
  // The same three vertices are drawn as one triangle and as three points. The weight is present
  // for all set-ups, including those drawn before blending is turned on.
  const Blended tri[3] = {{0, 0, 50, 0.5f, 0, 0, -1, 0xFFFFFFFF, 0, 0},
                          {8, 0, 50, 0.5f, 0, 0, -1, 0xFFFFFFFF, 1, 0},
                          {0, 8, 50, 0.5f, 0, 0, -1, 0xFFFFFFFF, 0, 1}};
  for (const Setup& s : setups) {
    // Set-ups add to the ones before them, so the last draws with nearly everything on.
    const uint64_t failures = gl->program_failures();
    s.set();
    for (D3DPRIMITIVETYPE type : {D3DPT_TRIANGLELIST, D3DPT_POINTLIST}) {
      ok(device->SetFVF(D3DFVF_XYZB1 | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1), "SetFVF");
      ok(device->DrawPrimitiveUP(type, type == D3DPT_POINTLIST ? 3 : 1, tri, sizeof(Blended)), "DrawPrimitiveUP");
    }
    EXPECT_EQ(gl->program_failures(), failures) << s.name;
  }
  for (DWORD s = 0; s < 8; ++s) ok(device->SetTexture(s, nullptr), "SetTexture");
}

// A multisampled back buffer, as the anti-aliasing setting asks: a slanted edge comes out
// with blended pixels along it, the inside and outside stay pure, and what is read back
// (through StretchRect, as from any multisampled target) is the resolved picture. With
// MULTISAMPLEANTIALIAS off the same edge is hard.
TEST_F(GlPipelineXvfb, MultisampledBackBufferSmoothsEdges) {
  // The fixture's scene is open when the test body starts; Reset must happen outside it. The
  // BeginScene at the end restores that state for the teardown.
  ok(device->EndScene(), "EndScene");
  // The default-pool target goes before the reset.
  IDirect3DSurface9* first_back = nullptr;
  ASSERT_EQ(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &first_back), D3D_OK);
  // Reset fails while a default-pool resource is still held. The target is therefore replaced as
  // render target by the back buffer, whose own reference is dropped at once, and then released;
  // the pointers are nulled so that none dangles if an ASSERT returns early.
  ok(device->SetRenderTarget(0, first_back), "SetRenderTarget");
  first_back->Release();
  target_surface->Release();
  target_surface = nullptr;
  target->Release();
  target = nullptr;
  D3DPRESENT_PARAMETERS pp = windowed_present(kSize, kSize, true);
  pp.hDeviceWindow = hwnd;
  pp.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
  pp.MultiSampleType = D3DMULTISAMPLE_NONMASKABLE;
  pp.MultiSampleQuality = 1;
  // Direct3D 9 allows a multisampled swap chain with the discard effect only.
  pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
  ASSERT_EQ(device->Reset(&pp), D3D_OK);
  // Fetched anew, as the earlier back buffer belongs to the state before the reset. After a reset
  // it is also the current render target, so draw() need not bind it.
  IDirect3DSurface9* back = nullptr;
  ASSERT_EQ(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
  // The plain target the picture is read through.
  ASSERT_EQ(
      device->CreateTexture(kSize, kSize, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target, nullptr),
      D3D_OK);
  // Stored in the fixture's own members, through which the picture is read back and which the
  // teardown finds in place again.
  ASSERT_EQ(target->GetSurfaceLevel(0, &target_surface), D3D_OK);
  auto draw = [&](bool antialias) {
    ok(device->BeginScene(), "BeginScene");
    ok(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0), "Clear");
    rs(D3DRS_MULTISAMPLEANTIALIAS, antialias ? TRUE : FALSE);
    // A triangle whose long edge runs at a shallow slant across the target.
    const ScreenVertex tri[3] = {{0, 0, 0.5f, 1, 0xFFFFFFFF, 0, 0, 0},
                                 {64, 0, 0.5f, 1, 0xFFFFFFFF, 0, 0, 0},
                                 {0, 45.3f, 0.5f, 1, 0xFFFFFFFF, 0, 0, 0}};
    ok(device->SetFVF(kScreenFvf), "SetFVF");
    ok(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, tri, sizeof(ScreenVertex)), "DrawPrimitiveUP");
    ok(device->EndScene(), "EndScene");
    // Copying to a plain surface resolves the samples. It is done after EndScene, when the picture
    // is complete.
    ok(device->StretchRect(back, nullptr, target_surface, nullptr, D3DTEXF_POINT), "StretchRect");
    return pixels();
  };
  // Counts pixels that are neither nearly black nor nearly white. One channel is enough, as a
  // white triangle on black has all three alike.
  auto blended = [](const std::vector<D3DCOLOR>& p) {
    int n = 0;
    for (D3DCOLOR c : p) {
      const DWORD g = (c >> 8) & 0xFF;
      if (g > 8 && g < 247) ++n;
    }
    return n;
  };
  const std::vector<D3DCOLOR> smooth = draw(true);
  ASSERT_EQ(smooth.size(), kSize * kSize);
  // Alpha is set on both sides of the comparison, so these two checks concern colour only. Pixel
  // (4, 4) lies well inside the triangle and (60, 60) well outside.
  EXPECT_EQ(smooth[4 * kSize + 4] | 0xFF000000, 0xFFFFFFFFu);
  EXPECT_EQ(smooth[60 * kSize + 60] | 0xFF000000, 0xFF000000u);
  EXPECT_GT(blended(smooth), 20);
  const std::vector<D3DCOLOR> hard = draw(false);
  ASSERT_EQ(hard.size(), kSize * kSize);
  EXPECT_EQ(blended(hard), 0);
  back->Release();
  ok(device->BeginScene(), "BeginScene");
}

// A depth texture: drawn into as the depth-stencil surface, then sampled, it reads its
// depth in every colour channel.
TEST_F(GlPipelineXvfb, DepthTextureIsDrawnIntoThenSampled) {
  IDirect3DTexture9* depth = nullptr;
  ASSERT_EQ(
      device->CreateTexture(kSize, kSize, 1, D3DUSAGE_DEPTHSTENCIL, D3DFMT_D24S8, D3DPOOL_DEFAULT, &depth, nullptr),
      D3D_OK);
  IDirect3DSurface9 *depth_level = nullptr, *auto_depth = nullptr;
  ASSERT_EQ(depth->GetSurfaceLevel(0, &depth_level), D3D_OK);
  // Adds a reference to the fixture's depth surface, needed to put it back later and released at
  // the end.
  ASSERT_EQ(device->GetDepthStencilSurface(&auto_depth), D3D_OK);
  ok(device->SetDepthStencilSurface(depth_level), "SetDepthStencilSurface");
  // Runs with the texture bound as depth surface, so it fills the texture with depth 1, the value
  // expected in the half that stays undrawn.
  clear(0xFF000000);
  rs(D3DRS_ZENABLE, TRUE);
  const ScreenVertex left[4] = {{-0.5f, -0.5f, 0.25f, 1, 0xFFFFFFFF, 0, 0, 0},
                                {31.5f, -0.5f, 0.25f, 1, 0xFFFFFFFF, 0, 0, 0},
                                {-0.5f, 63.5f, 0.25f, 1, 0xFFFFFFFF, 0, 0, 0},
                                {31.5f, 63.5f, 0.25f, 1, 0xFFFFFFFF, 0, 0, 0}};
  ok(device->SetFVF(kScreenFvf), "SetFVF");
  ok(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, left, sizeof(ScreenVertex)), "DrawPrimitiveUP");
  // The texture has to leave the depth-stencil slot before a stage samples it.
  ok(device->SetDepthStencilSurface(auto_depth), "SetDepthStencilSurface");
  rs(D3DRS_ZENABLE, FALSE);
  // Wipes the white left half, so the colours read back can only come from sampling the depth
  // texture.
  clear(0xFF000000);
  ok(device->SetTexture(0, depth), "SetTexture");
  point_sampling(0);
  tss(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  tss(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  screen_quad(0, 0, 64, 64, 0xFFFFFFFF);
  ok(device->SetTexture(0, nullptr), "SetTexture");
  // Depth 0.25 is 63.75 in 255ths and rounds to 0x40. Alpha is left out, since the scene makes
  // claims about the colour channels alone.
  expect({{10, 10, 0xFF404040, "depth 0.25"}, {50, 50, 0xFFFFFFFF, "cleared depth 1"}}, 2, false);
  auto_depth->Release();
  depth_level->Release();
  depth->Release();
}

}  // namespace QM_FILE_LOCAL
