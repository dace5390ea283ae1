// Planes drawn by Plane::draw through the GL backend: a textured, lit plane lands on the pixels
// that a reference computed on the CPU gives (bilinear texels of a wrapping texture times the
// diffuse light), and a plane posed by the card's skinning shader lands where its bone puts it.
// ctest runs them under a virtual X server with Mesa's software renderer; elsewhere they are
// skipped.
#include "Engine/ar3d/Plane.h"

#include "Engine/XvfbEngineDevice.h"
#include "SkinnedVertex7.h"
#include "Engine/ar3d/TextureBase.h"
#include "Engine/ar3d/VertexShaderSystem.h"
#include "Engine/ar3d/View.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <unistd.h>

namespace QM_FILE_LOCAL {

constexpr UINT kSize = 64;
constexpr int kTexels = 4;
constexpr float kHalf = 16.0f;  // the quad's half size in pixels
constexpr float kLight = 0.6f;  // the cosine between the quad's normal and the light

class PlaneDrawXvfb : public xvfbtest::XvfbEngineTest {
protected:
  PlaneDrawXvfb() : XvfbEngineTest({kSize}) {}

  // An orthographic view down the z axis, a unit a pixel, the origin in the picture's middle.
  void LookFromThePixelGrid() {
    D3DMATRIX identity{}, projection{};
    identity._11 = identity._22 = identity._33 = identity._44 = 1;
    projection._11 = projection._22 = 2.0f / kSize;
    projection._33 = 0.01f;
    projection._43 = 0.5f;
    projection._44 = 1;
    device->SetTransform(D3DTS_VIEW, &identity);
    device->SetTransform(D3DTS_PROJECTION, &projection);
  }
};

using xvfbtest::LitVertex;

D3DCOLOR texel_colour(int x, int y) {
  const uint32_t r = static_cast<uint32_t>(40 + 60 * x), g = static_cast<uint32_t>(230 - 50 * y),
                 b = static_cast<uint32_t>((x + y) % 2 ? 220 : 30);
  return 0xFF000000u | r << 16 | g << 8 | b;
}

// Channel c (16 red, 8 green, 0 blue) of the wrapping texture sampled bilinearly at (u, v).
float sample(float u, float v, int shift) {
  const float tx = u * kTexels - 0.5f, ty = v * kTexels - 0.5f;
  const int x0 = static_cast<int>(std::floor(tx)), y0 = static_cast<int>(std::floor(ty));
  const float fx = tx - static_cast<float>(x0), fy = ty - static_cast<float>(y0);
  auto at = [&](int x, int y) {
    return static_cast<float>((texel_colour((x + kTexels) % kTexels, (y + kTexels) % kTexels) >> shift) & 0xFF);
  };
  return (at(x0, y0) * (1 - fx) + at(x0 + 1, y0) * fx) * (1 - fy) +
         (at(x0, y0 + 1) * (1 - fx) + at(x0 + 1, y0 + 1) * fx) * fy;
}

TEST_F(PlaneDrawXvfb, ATexturedLitPlaneMatchesTheCpuReference) {
  IDirect3DTexture9* d3d_texture = nullptr;
  ASSERT_EQ(device->CreateTexture(kTexels, kTexels, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &d3d_texture, nullptr),
            D3D_OK);
  D3DLOCKED_RECT lr;
  ASSERT_EQ(d3d_texture->LockRect(0, &lr, nullptr, 0), D3D_OK);
  for (int y = 0; y < kTexels; ++y)
    for (int x = 0; x < kTexels; ++x)
      reinterpret_cast<D3DCOLOR*>(static_cast<BYTE*>(lr.pBits) + y * lr.Pitch)[x] = texel_colour(x, y);
  d3d_texture->UnlockRect(0);
  TextureBase texture;
  texture.base_texture = d3d_texture;

  // A quad facing the camera, its texture's first row at the top of the screen.
  Plane plane;
  plane.init(1, 0);
  ASSERT_TRUE(plane.setup(4, 2, 1, 1));
  LitVertex* v = static_cast<LitVertex*>(plane.get_vertices(nullptr));
  const float corners[4][4] = {
      {-kHalf, kHalf, 0, 0}, {kHalf, kHalf, 1, 0}, {-kHalf, -kHalf, 0, 1}, {kHalf, -kHalf, 1, 1}};
  for (int i = 0; i < 4; ++i) {
    v[i] = LitVertex{{corners[i][0], corners[i][1], 0}, {0, 0, -1}, 0xFFFFFFFFu, {corners[i][2], corners[i][3]}};
  }
  plane.set_triangle(0, 0, 0, 1, 2);
  plane.set_triangle(1, 0, 1, 3, 2);
  PlaneMaterial& m = plane.materials[0];
  m.diffuse = 0xFFFFFFFFu;
  m.ambient = 0xFF000000u;
  m.raster_state = 2;  // no culling
  m.sampler_mode = 2;  // bilinear, which the reference computes (mode 0 is anisotropic)
  m.textures[0] = &texture;

  LookFromThePixelGrid();
  D3DLIGHT9 light{};
  light.Type = D3DLIGHT_DIRECTIONAL;
  light.Diffuse = {1, 1, 1, 1};
  light.Direction = {0, std::sqrt(1 - kLight * kLight), kLight};
  device->SetLight(0, &light);
  device->LightEnable(0, TRUE);
  device->SetRenderState(D3DRS_AMBIENT, 0);

  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0), D3D_OK);
  View view;
  plane.draw(&view, 1);
  const std::vector<D3DCOLOR> got = pixels();
  ASSERT_EQ(got.size(), kSize * kSize);

  // Pixel centres lie on whole screen coordinates, as the device's rasteriser puts them; the
  // quad's edges cross them, and the top-left rule gives each edge pixel to one side. Inside,
  // pixel centres map to texture coordinates linearly; outside stays black.
  int wrong = 0, inside = 0;
  for (UINT y = 0; y < kSize; ++y)
    for (UINT x = 0; x < kSize; ++x) {
      const float px = static_cast<float>(x) - kSize / 2.0f, py = kSize / 2.0f - static_cast<float>(y);
      const D3DCOLOR c = got[y * kSize + x];
      if (px < -kHalf || px >= kHalf || py > kHalf || py <= -kHalf) {
        wrong += (c & 0xFFFFFF) != 0;
        continue;
      }
      ++inside;
      const float u = (px + kHalf) / (2 * kHalf), tv = (kHalf - py) / (2 * kHalf);
      bool close = true;
      for (int shift : {16, 8, 0}) {
        const float expected = sample(u, tv, shift) * kLight;
        close = close && std::fabs(static_cast<float>((c >> shift) & 0xFF) - expected) <= 3.0f;
      }
      wrong += !close;
    }
  EXPECT_EQ(inside, 32 * 32);
  EXPECT_LE(wrong, 4) << "pixels off the reference";
  EXPECT_EQ(got[(kSize / 2) * kSize + kSize / 2] >> 24, 0xFFu);

  m.textures[0] = nullptr;
  texture.base_texture = nullptr;
  plane.destroy();
  d3d_texture->Release();
}

// An animated model on a card that poses it: the first draw of a fresh shader system, so no
// shader was current when the plane's bones were first written.
TEST_F(PlaneDrawXvfb, APlanePosedByTheCardLandsWhereItsBonePutsIt) {
  if (!RenderDevice::caps.VertexShaderVersion) GTEST_SKIP() << "the device draws no vertex shaders";
  // The shader fragments are read from the game folder.
  char previous[PATH_MAX] = {};
  ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
  ASSERT_EQ(chdir(QM_GAME_DIR), 0);

  // A quad of half size 8 at the origin, every corner riding bone 1 alone (its second slot
  // unused), which moves it 12 pixels right and 6 up.
  constexpr float kQuad = 8.0f, kRight = 12.0f, kUp = 6.0f;
  Plane plane;
  plane.init(7, 0);
  ASSERT_TRUE(plane.setup(4, 2, 1, 2));
  SkinnedVertex* v = static_cast<SkinnedVertex*>(plane.get_vertices(nullptr));
  const float corners[4][2] = {{-kQuad, kQuad}, {kQuad, kQuad}, {-kQuad, -kQuad}, {kQuad, -kQuad}};
  for (int i = 0; i < 4; ++i) {
    v[i] = SkinnedVertex{};
    v[i].position[0][0] = corners[i][0];
    v[i].position[0][1] = corners[i][1];
    v[i].normal[0][2] = -1.0f;
    v[i].bone_register[0] = 3;
    v[i].weight[0] = 1.0f;
    v[i].diffuse = 0xFFFFFFFFu;
  }
  plane.set_triangle(0, 0, 0, 1, 2);
  plane.set_triangle(1, 0, 1, 3, 2);
  PlaneMaterial& m = plane.materials[0];
  m.diffuse = m.ambient = 0xFFFFFFFFu;
  m.raster_state = 2;  // no culling
  D3DMATRIX moved{};
  moved._11 = moved._22 = moved._33 = moved._44 = 1;
  moved._41 = kRight;
  moved._42 = kUp;
  plane.frames[1].local = moved;
  plane.frames[1].invalidate();

  LookFromThePixelGrid();
  device->SetRenderState(D3DRS_AMBIENT, 0xFFFFFFFFu);

  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0), D3D_OK);
  View view;
  plane.draw(&view, 1);
  const std::vector<D3DCOLOR> got = pixels();
  ASSERT_EQ(got.size(), kSize * kSize);
  EXPECT_NE(VertexShaderSystem::instance(), nullptr);

  // A pixel's centre is well inside or well outside the moved quad; the rows and columns its
  // edges cross are not judged.
  int lit_inside = 0, inside = 0, lit_outside = 0;
  for (UINT y = 0; y < kSize; ++y)
    for (UINT x = 0; x < kSize; ++x) {
      const float px = static_cast<float>(x) - kSize / 2.0f - kRight, py = kSize / 2.0f - static_cast<float>(y) - kUp;
      const bool lit = (got[y * kSize + x] & 0xFFFFFF) != 0;
      if (std::fabs(px) < kQuad - 1 && std::fabs(py) < kQuad - 1) {
        ++inside;
        lit_inside += lit;
      } else if (std::fabs(px) > kQuad + 1 || std::fabs(py) > kQuad + 1) {
        lit_outside += lit;
      }
    }
  EXPECT_EQ(lit_inside, inside) << "the posed quad is missing pixels";
  EXPECT_EQ(lit_outside, 0) << "pixels lit away from where the bone put the quad";

  plane.destroy();
  VertexShaderSystem::destroy_instance();
  EXPECT_EQ(chdir(previous), 0);
}

}  // namespace QM_FILE_LOCAL
