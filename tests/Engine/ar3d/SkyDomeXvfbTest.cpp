// The demo skies at noon, their domes made by our model tool, drawn by a view through the GL
// backend with the game folder's scattering shaders: each dome fills the view above the
// horizon, lighter toward the horizon, and the clear sky is blue.
// ctest runs it under a virtual X server with Mesa's software renderer; elsewhere it is skipped.
#include "Engine/LightSys.h"

#include "Engine/XvfbGameFolder.h"
#include "Engine/XvfbScreenDevice.h"
#include "Engine/ar3d/DayClock.h"
#include "Engine/ar3d/Plane.h"
#include "Engine/ar3d/PlaneMaterial.h"
#include "Engine/ar3d/Scene.h"
#include "Engine/ar3d/TextureDirectory.h"
#include "Engine/ar3d/TextureManager.h"
#include "Engine/ar3d/View.h"
#include "Engine/ilib/FileMem.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace QM_FILE_LOCAL {

constexpr UINT kSize = 64;
constexpr D3DCOLOR kBlack = 0xFF000000u;

class SkyDomeXvfb : public xvfbtest::XvfbScreenTest {
protected:
  SkyDomeXvfb() : XvfbScreenTest(kSize) {}

  void TearDown() override {
    view.set_scene(nullptr);
    view.release();
    scene.release();
    LightSys::clear();
    day_clock.time = saved_time;
    TextureManager::free();
    TextureDirectory::clear();
    XvfbScreenTest::TearDown();
  }

  static int channel(D3DCOLOR c, int shift) { return static_cast<int>((c >> shift) & 0xFF); }

  // The named demo sky at noon, built as the level's set-up builds it from the day's dome, seen
  // from a camera a little above the ground looking up across the horizon.
  std::vector<D3DCOLOR> noon_sky(const char* name) {
    day_clock.time = 720.0f;
    EXPECT_TRUE(light_sys.load_day(name)) << light_sys.last_error;
    const char* mesh = LightSys::scattering_sky_mesh();
    if (!mesh) {
      ADD_FAILURE() << name << " names no dome";
      return {};
    }
    char path[128];
    std::snprintf(path, sizeof path, "Assets\\Ardune\\%s", mesh);
    FileMem file;
    EXPECT_EQ(file.open(path, 0), 1) << path;
    Plane* sky = new Plane;
    sky->init(1, 0);
    EXPECT_EQ(sky->read_mesh(&file, 0), 1) << path;
    for (int32_t i = 0; i < sky->material_count; ++i) {
      sky->materials[i].texture_mode = 17;
      sky->materials[i].render_mode = 5;
    }
    sky->set_scattering(1);
    sky->mark_dirty(0xFFFFFFFFu);
    sky->group_by_material(true);
    scene.init();
    scene.set_sky(sky);

    view.init();
    view.set_target(&colour, &depth, 0, 0, kSize - 1, kSize - 1);
    view.set_depth_range(8.0f, 10001.0f, 16385.0f);
    // No colour clear: what is not black, the dome drew.
    view.set_clear(0, 1, kBlack);
    view.set_scene(&scene);
    CameraParams cam;
    cam.init();
    cam.target = D3DVECTOR{0, 0, 100};
    cam.pitch = 0.5f;
    view.set_camera(&cam);
    view.update_matrices();
    if (view.get_camera_matrix()->_33 < 0.0f) {  // the pitch that looks up
      cam.pitch = -cam.pitch;
      view.set_camera(&cam);
      view.update_matrices();
    }
    EXPECT_GT(view.get_camera_matrix()->_33, 0.3f);

    EXPECT_EQ(device->SetRenderTarget(0, target_surface), D3D_OK);
    EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBlack, 1.0f, 0), D3D_OK);
    // The view brackets its own scene.
    EXPECT_EQ(device->EndScene(), D3D_OK);
    view.render();
    EXPECT_EQ(device->BeginScene(), D3D_OK);
    return pixels();
  }

  float saved_time = day_clock.time;
  Scene scene;
  View view;
};

TEST_F(SkyDomeXvfb, EachDemoSkysDomeFillsTheViewAboveTheHorizon) {
  xvfbtest::GameFolder folder;
  if (!folder.enter()) GTEST_SKIP() << "needs the demo game folder";
  TextureDirectory::init();
  TextureManager::init();
  for (const char* name : {"Clear", "Overcast", "Dusk"}) {
    const std::vector<D3DCOLOR> px = noon_sky(name);
    ASSERT_EQ(px.size(), kSize * kSize) << name;
    EXPECT_EQ(lit(px, 0, 0, kSize - 1, kSize - 1), static_cast<int>(kSize * kSize))
        << name << ": the dome covers the view";
    // Toward the horizon the eye's ray through the air is longer and gathers more light.
    const D3DCOLOR top = px[2 * kSize + kSize / 2], bottom = px[(kSize - 3) * kSize + kSize / 2];
    EXPECT_GT(channel(bottom, 16), channel(top, 16)) << name;
    if (std::string(name) == "Clear") {
      EXPECT_GT(channel(top, 0), channel(top, 16) + 0x40) << "a clear noon sky is blue";
    }
  }
}

}  // namespace QM_FILE_LOCAL
