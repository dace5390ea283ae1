/*
 * Exercises planar reflections on a small ground quad, from the reflection texture and its depth
 * surface to the stencil mirror and the stored texture matrix. The fixture starts the device and
 * ties a view to a scene. Tests that need a plane build it with ground() and leave it in the
 * fixture for teardown to delete. Where drawing is involved, the camera is placed by its height
 * over the quad before the plane is rendered.
 */
#include "Engine/ar3d/Mirror.h"

#include "TextureFixture.h"

#include <cmath>

#include "Engine/ar3d/PixelShaderTable.h"
#include "Engine/ar3d/Plane.h"
#include "Engine/ar3d/Scene.h"
#include "Engine/ar3d/TextureRenderTarget.h"
#include "Engine/ar3d/View.h"

namespace QM_FILE_LOCAL {

using texture_test::TextureFixture;

// A ground quad at z = 0 facing up, of four materials in the order given.
Plane* ground(const std::vector<uint16_t>& materials, int32_t material_count) {
  Plane* p = new Plane();
  p->init(1, 0);
  EXPECT_TRUE(p->setup(4, static_cast<int32_t>(materials.size()), material_count, 1));
  int stride = 0;
  auto* v = static_cast<uint8_t*>(p->get_vertices(&stride));
  const D3DVECTOR corners[4] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
  for (int i = 0; i < 4; ++i) {
    // The whole vertex is zeroed first, so the fields after the 12 bytes of position have defined
    // values.
    std::memset(v + i * stride, 0, stride);
    std::memcpy(v + i * stride, &corners[i], 12);
  }
  // Even entries take corners 0, 1, 2 and odd ones 0, 2, 3. Two entries cover the quad; further
  // ones lie on top of it.
  for (size_t t = 0; t < materials.size(); ++t)
    p->set_triangle(static_cast<int32_t>(t), materials[t], 0, t % 2 ? 2 : 1, t % 2 ? 3 : 2);
  return p;
}

class MirrorTest : public TextureFixture {
protected:
  void SetUp() override {
    TextureFixture::SetUp();
    saved_depth = RenderDevice::depth_format;
    // Set before start(), so that the device is started with a depth format that has stencil bits;
    // teardown puts the saved one back.
    RenderDevice::depth_format = D3DFMT_D24S8;
    start();
    scene.init();
    view.init();
    view.set_scene(&scene);
  }
  void TearDown() override {
    if (plane) plane_delete(plane);
    // Drawing the mirror's own pixels filled the shader table of this device.
    if (PixelShaderTable* t = PixelShaderTable::instance()) t->release_all();
    view.release();
    scene.release();
    // This surface belongs to RenderDevice as a whole, so without the release its size would carry
    // over into the next test.
    RenderDevice::release_extra_depth_buffer();
    RenderDevice::depth_format = saved_depth;
    TextureFixture::TearDown();
  }
  void look_from_height(float z) {
    CameraParams cam;
    cam.init();
    cam.target = D3DVECTOR{5, 5, z};
    cam.pitch = 0.0f;
    view.set_camera(&cam);
    // Brings the matrices up to date with the new camera at once, since a test reads the camera's
    // height back from them.
    view.update_matrices();
  }
  Scene scene;
  View view;
  Plane* plane = nullptr;
  D3DFORMAT saved_depth = D3DFMT_UNKNOWN;
};

TEST_F(MirrorTest, AReflectionTextureRendersFromThePlaneButNotFromBehindIt) {
  plane = ground({0, 0}, 1);
  plane->materials[0].reflectivity = 1.0f;
  TextureRenderTarget* target = TextureManager::create_render_target();
  ASSERT_EQ(target->create(64, 64, 1, D3DFMT_A8R8G8B8), 1);
  D3DMATRIX out{};
  struct Case {
    float height;
    int rendered;
  } cases[] = {{0.0f, 1}, {-0.01f, 0}, {40.0f, 1}};
  // The quad lies at z = 0. A camera exactly in the plane still renders, while one 0.01 below it
  // is behind the mirror and gives 0.
  for (const Case& c : cases) {
    look_from_height(c.height);
    const float camera_z = view.get_camera_matrix()->_43;
    ASSERT_FLOAT_EQ(camera_z, c.height) << "a level camera stands at its target's height";
    EXPECT_EQ(plane->render_reflection_texture(0, &view, target, &out), c.rendered) << c.height;
  }
  EXPECT_GE(RenderDevice::extra_depth_width, 64);
  // The projective matrix maps to texture space: row 3 carries the half-texture offset.
  EXPECT_NE(out._11, 0.0f);
  TextureManager::release(target);
}

TEST_F(MirrorTest, TheExtraDepthSurfaceGrowsToTheTargetInEachDimension) {
  init_extra_depth_buffer(256, 1024);
  ASSERT_TRUE(reflection_depth_surface_fits(512, 512));
  // Only the width is too small for 512 x 512, so it grows from 256 to 512, while the height keeps
  // its larger 1024.
  EXPECT_EQ(RenderDevice::extra_depth_width, 512);
  EXPECT_EQ(RenderDevice::extra_depth_height, 1024);
}

TEST_F(MirrorTest, MirrorRunsAreFoundByScanningAndTheHighestMirrorMaterialIsUsed) {
  // Not grouped by material: material 1 holds entries 0 and 2.
  plane = ground({1, 0, 1, 0}, 3);
  // The flag picks the end of the run: true gives the last entry of the material, false the first.
  EXPECT_EQ(mirror_triangle(plane, 1, true), 2);
  EXPECT_EQ(mirror_triangle(plane, 1, false), 0);
  EXPECT_EQ(mirror_triangle(plane, 0, false), 1);
  EXPECT_EQ(mirror_triangle(plane, 2, false), -1) << "a material without triangles has no run";
  EXPECT_EQ(mirror_last_material(plane), -1);
  plane->materials[0].render_mode = 21;
  plane->materials[1].render_mode = 21;
  // Materials 0 and 1 both have the mirror mode now, and the higher index is returned; before
  // that, with no such material, the result was -1.
  EXPECT_EQ(mirror_last_material(plane), 1);

  D3DXPLANE p;
  D3DVECTOR corners[3];
  ASSERT_TRUE(mirror_plane_of_triangle(plane, 2, &p, corners));
  // The normal may point either way, so only its size along z is checked; the quad passes through
  // the origin, hence d = 0.
  EXPECT_NEAR(std::fabs(p.c), 1.0f, 1e-5f);
  EXPECT_NEAR(p.d, 0.0f, 1e-5f);
  EXPECT_FALSE(mirror_plane_of_triangle(plane, 4, &p, corners)) << "past the last entry";

  // The stencil mirror leaves the device as the next pass expects it.
  look_from_height(30.0f);
  plane->render_mirror(&view);
  // Both start at the opposite of the expected value, so a query that writes nothing cannot pass.
  DWORD stencil = 1, colour = 0;
  device->GetRenderState(D3DRS_STENCILENABLE, &stencil);
  device->GetRenderState(D3DRS_COLORWRITEENABLE, &colour);
  EXPECT_EQ(stencil, static_cast<DWORD>(FALSE));
  EXPECT_EQ(colour, 0xFu);
}

TEST_F(MirrorTest, AReflectionIsKeptAsTheMaterialsTextureMatrixAndStage) {
  plane = ground({0, 0}, 2);
  D3DMATRIX m{};
  m._11 = 3.0f;
  plane->set_reflection(1, m, 2);
  EXPECT_EQ(plane->texture_stages[1], 2);
  EXPECT_EQ(plane->texture_matrices[1]._11, 3.0f);
  plane->set_reflection(5, m, 1);  // out of range: nothing
  // The plane has materials 0 and 1, so index 5 is refused, and material 0 still has its unset
  // stage of -1.
  EXPECT_EQ(plane->texture_stages[0], -1);
}

}  // namespace QM_FILE_LOCAL
