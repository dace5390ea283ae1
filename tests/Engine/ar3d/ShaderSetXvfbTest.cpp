// The demo game folder's shader set in the GL backend: every pixel shader the table names and
// every fragment the chain can select compile, and a skinned quad drawn with the linked shader
// covers the pixels that skinning the same bones on the CPU gives. ctest runs these under a
// virtual X server with Mesa's software renderer; elsewhere they are skipped.
#include "ShaderKeys.h"
#include "SkinnedVertex7.h"

#include "Engine/XvfbEngineDevice.h"
#include "Engine/ar3d/PixelShaderTable.h"
#include "Engine/ar3d/SkinVertex.h"
#include "Engine/ar3d/VertexShaderSystem.h"
#include "Engine/ilib/File.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace QM_FILE_LOCAL {

constexpr UINT kSize = 64;

template <class Shader>
bool compiled(Shader* shader) {
  auto* core = dynamic_cast<d3d9null::NullShaderCore*>(shader);
  auto* gl = core ? dynamic_cast<d3d9gl::GlShader*>(core->backend_data.get()) : nullptr;
  return gl && gl->shader != 0;
}

// The shader system works on the engine's device record, and reads the demo game folder.
class ShaderSetXvfb : public xvfbtest::XvfbEngineTest {
protected:
  ShaderSetXvfb() : XvfbEngineTest({kSize}, {false, false}) {}

  void SetUp() override {
    XvfbEngineTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_NE(getcwd(previous, sizeof(previous)), nullptr);
    ASSERT_EQ(chdir(QM_GAME_DIR), 0);
  }

  void TearDown() override {
    if (previous[0]) {
      EXPECT_EQ(chdir(previous), 0);
    }
    XvfbEngineTest::TearDown();
  }

  char previous[PATH_MAX] = {};
};

TEST_F(ShaderSetXvfb, EveryPixelShaderTheTableNamesCompiles) {
  const std::set<std::string> names = all_pixel_shader_files();
  ASSERT_EQ(names.size(), 32u + 13u + 3u * 15u);
  for (const std::string& name : names) {
    File file;
    ASSERT_TRUE(file.open(name.c_str(), 0)) << name;
    std::vector<DWORD> function((static_cast<size_t>(file.size()) + 3) / 4);
    ASSERT_TRUE(file.read(function.data(), file.size()));
    IDirect3DPixelShader9* shader = nullptr;
    ASSERT_EQ(device->CreatePixelShader(function.data(), &shader), D3D_OK) << name;
    EXPECT_TRUE(compiled(shader)) << name;
    shader->Release();
  }
}

TEST_F(ShaderSetXvfb, EveryFragmentCompilesInTheChainsThatUseIt) {
  VertexShaderSystem vss;
  ASSERT_TRUE(vss.load_fragments());
  std::set<std::string> used;
  const std::vector<ShaderCase> cases = covering_shader_cases(&used);
  for (const ShaderCase& c : cases) {
    FragmentChain chain;
    build_fragment_chain(c.key, c.device, &chain);
    D3DXHANDLE handles[VS_CHAIN_MAX];
    std::string names;
    for (int i = 0; i < chain.count; ++i) {
      handles[i] = vss.linker->GetFragmentHandleByName(chain.names[i]);
      names += std::string(chain.names[i]) + " ";
    }
    IDirect3DVertexShader9* shader = nullptr;
    ID3DXBuffer* errors = nullptr;
    ASSERT_EQ(vss.linker->LinkVertexShader("vs_2_0", 0, handles, static_cast<UINT>(chain.count), &shader, &errors),
              D3D_OK)
        << names;
    EXPECT_TRUE(compiled(shader)) << names;
    if (errors) errors->Release();
    shader->Release();
  }
}

// A point strictly inside a triangle, by at least `margin` from each edge.
bool inside(const float p[2], const float a[2], const float b[2], const float c[2], float margin) {
  auto edge = [&](const float* u, const float* v) {
    const float ex = v[0] - u[0], ey = v[1] - u[1];
    return ((p[0] - u[0]) * ey - (p[1] - u[1]) * ex) / std::sqrt(ex * ex + ey * ey);
  };
  const float e0 = edge(a, b), e1 = edge(b, c), e2 = edge(c, a);
  return (e0 > margin && e1 > margin && e2 > margin) || (e0 < -margin && e1 < -margin && e2 < -margin);
}

D3DMATRIX translation_rotation(float dx, float dy, float degrees) {
  D3DMATRIX m;
  std::memset(&m, 0, sizeof(m));
  const float r = degrees * 3.14159265f / 180.0f;
  m._11 = std::cos(r);
  m._12 = std::sin(r);
  m._21 = -std::sin(r);
  m._22 = std::cos(r);
  m._33 = m._44 = 1.0f;
  m._41 = dx;
  m._42 = dy;
  return m;
}

TEST_F(ShaderSetXvfb, ASkinnedQuadLandsWhereCpuSkinningPutsIt) {
  VertexShaderSystem vss;
  int32_t stages[8][10] = {};
  for (int s = 0; s < 8; ++s) stages[s][STAGE_TEXCOORD] = s;
  // Unlit: the vertex colour shows where the quad went.
  device->SetRenderState(D3DRS_LIGHTING, FALSE);
  VertexShaderEntry* entry = vss.select(7, 0, 0, 0, -1, stages, 0);
  ASSERT_NE(entry, nullptr);
  ASSERT_TRUE(compiled(entry->shader));

  const D3DMATRIX bones[4] = {translation_rotation(6, 4, 0), translation_rotation(-4, 2, 30),
                              translation_rotation(0, -5, -20), translation_rotation(3, 3, 10)};
  // Each bone as three registers, a column of its 4 x 3 part each.
  float bone_registers[4][3][4];
  for (int b = 0; b < 4; ++b)
    for (int c = 0; c < 3; ++c)
      for (int r = 0; r < 4; ++r) bone_registers[b][c][r] = bones[b].m[r][c];
  vss.set_constant(entry, vs_constant_id("hardware_bone_matrix"), 0, 12, bone_registers);
  // An orthographic projection, a pixel per unit, written transposed.
  float projection[4][4] = {};
  projection[0][0] = 2.0f / kSize;
  projection[1][1] = 2.0f / kSize;
  projection[2][2] = 1.0f / 100.0f;
  projection[2][3] = 0.5f;
  projection[3][3] = 1.0f;
  vss.set_constant(entry, vs_constant_id("worldviewproj"), 0, 4, projection);

  // Two corners ride bone 0 alone; the other two blend two bones each, one of them bones that
  // no other corner uses.
  struct Influence {
    int bone;
    float weight;
  };
  const float corners[4][2] = {{-10, -10}, {10, -10}, {-10, 10}, {10, 10}};
  const std::vector<Influence> influences[4] = {
      {{0, 1.0f}}, {{0, 1.0f}}, {{0, 0.3f}, {1, 0.7f}}, {{2, 0.4f}, {3, 0.6f}}};
  SkinnedVertex quad[4];
  SkinVertex skin[4];
  std::memset(quad, 0, sizeof(quad));
  for (int v = 0; v < 4; ++v) {
    SkinnedVertex& q = quad[v];
    q.diffuse = 0xFFFF0000;
    skin[v].init();
    for (size_t i = 0; i < influences[v].size(); ++i) {
      q.position[i][0] = corners[v][0];
      q.position[i][1] = corners[v][1];
      q.normal[i][2] = 1.0f;
      q.bone_register[i] = static_cast<uint16_t>(3 * influences[v][i].bone);
      q.weight[i] = influences[v][i].weight;
      skin[v].add_bone(influences[v][i].bone, D3DVECTOR{corners[v][0], corners[v][1], 0}, D3DVECTOR{0, 0, 1},
                       influences[v][i].weight);
    }
  }
  D3DVECTOR posed[4];
  skin_deform(4, posed, sizeof(D3DVECTOR), nullptr, 0, skin, sizeof(SkinVertex), bones, sizeof(D3DMATRIX));

  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0), D3D_OK);
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  device->SetRenderState(D3DRS_ZENABLE, FALSE);
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
  vss.bind(entry);
  ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(SkinnedVertex)), D3D_OK);
  const std::vector<D3DCOLOR> got = pixels();
  ASSERT_EQ(got.size(), kSize * kSize);

  // Screen positions: x + 32 across, 32 - y down (pixel centres at whole numbers + 0.5).
  float screen[4][2];
  for (int v = 0; v < 4; ++v) {
    screen[v][0] = posed[v].x + kSize / 2.0f;
    screen[v][1] = kSize / 2.0f - posed[v].y;
  }
  int covered = 0, checked = 0;
  for (UINT y = 0; y < kSize; ++y)
    for (UINT x = 0; x < kSize; ++x) {
      const float p[2] = {x + 0.5f, y + 0.5f};
      const bool in =
          inside(p, screen[0], screen[1], screen[2], 0.75f) || inside(p, screen[1], screen[3], screen[2], 0.75f);
      const bool out =
          !inside(p, screen[0], screen[1], screen[2], -0.75f) && !inside(p, screen[1], screen[3], screen[2], -0.75f);
      const D3DCOLOR c = got[y * kSize + x] & 0xFFFFFF;
      if (in) {
        ++checked;
        covered += c == 0xFF0000;
        EXPECT_EQ(c, 0xFF0000u) << "inside at " << x << ", " << y;
      } else if (out) {
        EXPECT_EQ(c, 0u) << "outside at " << x << ", " << y;
      }
    }
  EXPECT_GT(checked, 200);
  EXPECT_EQ(covered, checked);
  for (SkinVertex& s : skin) s.deinit();
  device->SetVertexShader(nullptr);
  device->SetVertexDeclaration(nullptr);
}

}  // namespace QM_FILE_LOCAL
