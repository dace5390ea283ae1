// The demo campfire, played as the effect list plays it, draws through the GL backend: its quads
// light pixels where it stands, and the picture changes from frame to frame as the flames rise.
// ctest runs it under a virtual X server with Mesa's software renderer; elsewhere it is skipped.
#include "Engine/ParticleEffect.h"

#include "Engine/ParticleScript.h"
#include "Engine/ar3d/Actor.h"
#include "Engine/ar3d/Plane.h"
#include "Engine/ar3d/RenderDevice.h"
#include "Engine/ar3d/Sysar.h"
#include "Engine/ar3d/TextureBase.h"
#include "Engine/ar3d/View.h"
#include "Engine/ilib/Util.h"
#include "Engine/XvfbEngineDevice.h"
#include "ParticleState.h"
#include "ar3d/TestView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace QM_FILE_LOCAL {

constexpr UINT kSize = 64;
constexpr int kSpot = 16;

// The demo data's campfire script, from the source tree.
std::string campfire_text() {
  const char* source = std::getenv("QM_SOURCE_DIR");
  if (!source) return std::string();
  const std::string path = std::string(source) + "/data/SCRIPT/PSCRIPT/campfire.txt";
  std::string text;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
    std::fclose(f);
  }
  return text;
}

// Particle planes are rebuilt every frame and drawn through the shared dynamic buffers.
class ParticleXvfb : public xvfbtest::XvfbEngineTest {
protected:
  ParticleXvfb() : XvfbEngineTest({kSize}, {true, true}) {}

  void TearDown() override {
    ForgetParticles();
    sys.game_time = sys.game_frame_time = 0;
    XvfbEngineTest::TearDown();
  }
};

TEST_F(ParticleXvfb, TheCampfireDrawsWhereItStandsAndFlickers) {
  const std::string text = campfire_text();
  ASSERT_FALSE(text.empty()) << "the demo campfire script";
  ParticleEmitter source;
  source.init();
  ASSERT_TRUE(source.compile(text.c_str())) << particle_compile_message;
  ASSERT_EQ(source.sequence_count(), 2);

  // The flame texture: a soft white spot, as the demo data's generator draws it.
  IDirect3DTexture9* spot = nullptr;
  ASSERT_EQ(device->CreateTexture(kSpot, kSpot, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &spot, nullptr), D3D_OK);
  D3DLOCKED_RECT lr;
  ASSERT_EQ(spot->LockRect(0, &lr, nullptr, 0), D3D_OK);
  for (int y = 0; y < kSpot; ++y)
    for (int x = 0; x < kSpot; ++x) {
      const float d = std::hypot(x - (kSpot - 1) / 2.0f, y - (kSpot - 1) / 2.0f) / (kSpot / 2.0f);
      const uint32_t a = d >= 1.0f ? 0u : static_cast<uint32_t>((1.0f - d) * (1.0f - d) * 255.0f);
      reinterpret_cast<D3DCOLOR*>(static_cast<BYTE*>(lr.pBits) + y * lr.Pitch)[x] = a << 24 | 0xFFFFFFu;
    }
  spot->UnlockRect(0);
  TextureBase texture;
  texture.base_texture = spot;
  texture.ref_count = 1000;  // the test's own: the materials' releases never free it
  for (int32_t i = 1; i <= 2; ++i) source.sequence(i)->texture = &texture;

  View view;
  aim_view(view, kSize, kSize, [](CameraParams& cam) { cam.target = D3DVECTOR{0, 0, 15}; });
  view.update_matrices();
  device->SetTransform(D3DTS_VIEW, view.get_device_view_matrix());
  device->SetTransform(D3DTS_PROJECTION, view.get_device_projection_matrix());

  sys.game_time = 1000;
  util.seed = 7;
  const D3DVECTOR zero{0, 0, 0};
  ParticleEffect* fire = ParticleEffectList::get(ParticleEffectList::add(nullptr, &source, zero, zero, 1, 0.0f, 0, 0));
  ASSERT_NE(fire, nullptr);

  auto frame_pixels = [&]() {
    for (int f = 0; f < 3; ++f) {
      fire->emitter.proxy->visible = 1;  // in sight, as the renderer marks it
      sys.game_time += 33;
      sys.game_frame_time = 33;
      ParticleEffectList::update(&view);
    }
    EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0), D3D_OK);
    fire->emitter.proxy->draw(&view, 2);
    return pixels();
  };
  for (int f = 0; f < 10; ++f) frame_pixels();  // the fire takes hold
  const std::vector<D3DCOLOR> a = frame_pixels();
  const std::vector<D3DCOLOR> b = frame_pixels();
  ASSERT_EQ(a.size(), kSize * kSize);
  ASSERT_GT(fire->emitter.plane->vertex_count, 0);

  int lit = 0, changed = 0, lit_edge = 0;
  for (UINT y = 0; y < kSize; ++y)
    for (UINT x = 0; x < kSize; ++x) {
      const D3DCOLOR c = a[y * kSize + x] & 0xFFFFFF;
      if (c != 0) {
        ++lit;
        if (x < 4 || x >= kSize - 4) ++lit_edge;
      }
      changed += (a[y * kSize + x] & 0xFFFFFF) != (b[y * kSize + x] & 0xFFFFFF);
    }
  EXPECT_GT(lit, 20) << "the fire lights pixels";
  EXPECT_EQ(lit_edge, 0) << "only where it stands, in the middle of the view";
  EXPECT_GT(changed, 5) << "and flickers from frame to frame";

  // The effect's plane holds references to the texture: it goes first.
  ParticleEffectList::clear();
  for (int32_t i = 1; i <= 2; ++i) source.sequence(i)->texture = nullptr;
  texture.base_texture = nullptr;
  spot->Release();
}

}  // namespace QM_FILE_LOCAL
