// Texture projectors: the texture matrix from camera space to the projected texture, its spin,
// other kinds, and the texture reference it holds.
#include "Engine/ar3d/TextureProjector.h"

#include <gtest/gtest.h>

#include <cmath>

#include "Engine/ar3d/Math3D.h"
#include "Engine/ar3d/TextureBase.h"
#include "Engine/ar3d/TextureManager.h"
#include "Engine/ar3d/VectorLib.h"
#include "Engine/ar3d/View.h"
#include "TextureFixture.h"
#include "TestView.h"

namespace QM_FILE_LOCAL {

// A camera-space point through the texture matrix: (u, v, depth).
D3DVECTOR project(const D3DMATRIX& m, const D3DVECTOR& camera_space) {
  D3DVECTOR out;
  return point_transform(out, camera_space, m);
}

class TextureProjectorTest : public ::testing::Test {
protected:
  void SetUp() override {
    aim_test_view(view, [](CameraParams& cam) {
      cam.heading = 0.6f;
      cam.pitch = 0.5f;
      cam.target = D3DVECTOR{30, -20, 5};
    });
    view_matrix = *view.get_view_matrix();
    matrix_inverse(inverse_view, view_matrix);

    pr.position = D3DVECTOR{40, -10, 2};
    pr.heading = 0.3f;
    pr.pitch = 1.2f;
    pr.width = 64;
    pr.height = 32;
  }
  // A world point as the camera sees it.
  D3DVECTOR seen(const D3DVECTOR& world) const {
    D3DVECTOR out;
    return point_transform(out, world, view_matrix);
  }
  View view;
  D3DMATRIX view_matrix, inverse_view;
  TextureProjector pr;
};

TEST_F(TextureProjectorTest, ItsPositionMapsToTheTextureCentreAndItsAreaToZeroAndOne) {
  D3DMATRIX m;
  pr.compute_matrix_at(inverse_view, 0, &m);
  const D3DVECTOR centre = project(m, seen(pr.position));
  EXPECT_NEAR(centre.x, 0.5f, 1e-4f);
  EXPECT_NEAR(centre.y, 0.5f, 1e-4f);
  EXPECT_GT(centre.z, 0.0f) << "200 units from the projector, inside its depth range";
  EXPECT_LT(centre.z, 1.0f);

  // The projector's own axes: row 0 across the picture, row 1 down it, row 2 along the beam.
  D3DMATRIX frame;
  matrix_from_camera_angles(frame, pr.heading, pr.pitch, pr.roll, 0.0f);
  const D3DVECTOR across{frame._11, frame._12, frame._13}, down{frame._21, frame._22, frame._23};
  const struct {
    float a, d;  // multiples of the half width and half height
    float u, v;
  } cases[] = {{1, 0, 1, 0.5f}, {-1, 0, 0, 0.5f}, {0, 1, 0.5f, 1}, {0, -1, 0.5f, 0}, {1, 1, 1, 1}};
  for (const auto& c : cases) {
    const D3DVECTOR p{pr.position.x + across.x * c.a * 32 + down.x * c.d * 16,
                      pr.position.y + across.y * c.a * 32 + down.y * c.d * 16,
                      pr.position.z + across.z * c.a * 32 + down.z * c.d * 16};
    const D3DVECTOR t = project(m, seen(p));
    EXPECT_NEAR(t.x, c.u, 1e-4f) << c.a << "," << c.d;
    EXPECT_NEAR(t.y, c.v, 1e-4f) << c.a << "," << c.d;
  }

  // Depth: nearer than 50 or farther than 4000 from the point 200 units back falls outside.
  const D3DVECTOR beam{frame._31, frame._32, frame._33};
  for (float along : {-200.0f + 49.0f, -200.0f + 4001.0f}) {
    const D3DVECTOR p{pr.position.x + beam.x * along, pr.position.y + beam.y * along, pr.position.z + beam.z * along};
    const float depth = project(m, seen(p)).z;
    EXPECT_TRUE(depth < 0.0f || depth > 1.0f) << along;
  }
}

TEST_F(TextureProjectorTest, SpinTurnsAboutTheCentreOnceAPeriodHoweverLongTheEngineRan) {
  pr.spin = 0.001f;
  D3DMATRIX still, turned;
  pr.compute_matrix_at(inverse_view, 0, &still);
  const D3DVECTOR centre = project(still, seen(pr.position));
  EXPECT_NEAR(centre.x, 0.5f, 1e-4f);
  // A quarter turn moves a point at the right edge to the top or bottom edge.
  const uint32_t quarter = static_cast<uint32_t>(std::lround(M_PI / 2 / 0.001));
  pr.compute_matrix_at(inverse_view, quarter, &turned);
  D3DMATRIX frame;
  matrix_from_camera_angles(frame, pr.heading, pr.pitch, pr.roll, 0.0f);
  const D3DVECTOR edge{pr.position.x + frame._11 * 32, pr.position.y + frame._12 * 32, pr.position.z + frame._13 * 32};
  const D3DVECTOR a = project(turned, seen(edge));
  EXPECT_NEAR(a.x, 0.5f, 1e-3f);
  EXPECT_NEAR(std::fabs(a.y - 0.5f), 0.5f, 1e-3f);
  EXPECT_NEAR(project(turned, seen(pr.position)).x, 0.5f, 1e-4f);

  // The angle repeats every 2 pi / spin ms; at any engine time it stays within one turn and
  // matches the time reduced by whole periods.
  const struct {
    float spin;
    uint32_t time;
  } cases[] = {{0.001f, 0}, {0.001f, 6283}, {0.001f, 4000000000u}, {-0.002f, 123456789u}, {0.5f, 4294967295u}};
  for (const auto& c : cases) {
    const float angle = projector_spin_angle(c.spin, c.time);
    const double period = 2 * M_PI / std::fabs(c.spin);
    const double expected = std::fmod(static_cast<double>(c.time), period) * c.spin;
    EXPECT_NEAR(angle, expected, 1e-4) << c.time;
    EXPECT_LE(std::fabs(angle), 2 * M_PI + 1e-4);
  }
  EXPECT_EQ(projector_spin_angle(0.0f, 1000), 0.0f);
}

TEST_F(TextureProjectorTest, OtherKindsLeaveTheMatrixAlone) {
  pr.kind = 1;
  D3DMATRIX m = identity_matrix;
  m._41 = 7.0f;
  pr.compute_matrix(inverse_view, &m);
  EXPECT_EQ(m._41, 7.0f);
  EXPECT_EQ(m._11, 1.0f);
  TextureProjector fresh;
  EXPECT_EQ(fresh.intensity, 1.0f);
  EXPECT_EQ(fresh.kind, 0);
  EXPECT_EQ(fresh.texture, nullptr);
  EXPECT_EQ(fresh.spin, 0.0f);
  EXPECT_EQ(pr.visibility_radius(), 96.0f) << "1.5 times the larger side";
}

class TextureProjectorTextureTest : public texture_test::TextureFixture {
protected:
  void SetUp() override {
    TextureFixture::SetUp();
    make("Ring.tga", texture_test::solid_tga(8, 8));
    make("Star.tga", texture_test::solid_tga(8, 8));
    start();
    saved_keep_alive = TextureManager::keep_alive;
    // A texture whose last reference goes is deleted at once.
    TextureManager::keep_alive = 0;
  }
  void TearDown() override {
    TextureManager::keep_alive = saved_keep_alive;
    TextureFixture::TearDown();
  }
  int32_t saved_keep_alive = 0;
};

TEST_F(TextureProjectorTextureTest, ItHoldsOneReferenceAndSettingTheSameTextureKeepsItAlive) {
  TextureBase* ring = TextureManager::load("Ring", TEXTURE_LOAD_2D, 0);
  TextureBase* star = TextureManager::load("Star", TEXTURE_LOAD_2D, 0);
  ASSERT_NE(ring, nullptr);
  ASSERT_NE(star, nullptr);
  {
    TextureProjector pr;
    pr.set_texture(ring);
    EXPECT_EQ(ring->ref_count, 2);
    TextureManager::release(ring);
    // The projector's reference is the only one: setting it again must not free it.
    pr.set_texture(ring);
    ASSERT_EQ(TextureManager::find("Ring"), ring);
    EXPECT_EQ(ring->ref_count, 1);
    pr.set_texture(star);
    EXPECT_EQ(TextureManager::find("Ring"), nullptr) << "the old texture's reference was let go";
    EXPECT_EQ(star->ref_count, 2);
    pr.set_texture(nullptr);
    EXPECT_EQ(pr.texture, nullptr);
    EXPECT_EQ(star->ref_count, 1);
    pr.set_texture(star);
  }
  EXPECT_EQ(star->ref_count, 1) << "the destructor released the projector's reference";
  TextureManager::release(star);
}

}  // namespace QM_FILE_LOCAL
