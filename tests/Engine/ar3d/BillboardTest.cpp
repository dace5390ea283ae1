// Billboards: the built quad, its orientation for a view in the four modes, pull and parallax,
// colours, sprite rectangles and the bone name table. The camera looks from (-100, 0, 0) along
// +x at the origin unless a test says otherwise.
#include "Engine/ar3d/Billboard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "Engine/ar3d/Plane.h"
#include "Engine/ar3d/PlaneMaterial.h"
#include "Engine/ar3d/TextureManager.h"
#include "Engine/ar3d/TransformFrame.h"
#include "Engine/ar3d/VectorLib.h"
#include "Engine/ar3d/View.h"
#include "TextureFixture.h"

namespace QM_FILE_LOCAL {

const ColorRGBA kWhite(255, 255, 255, 255);

// Mirrors vertex type 4 byte for byte: three floats of position, one packed 32-bit colour and one
// texture coordinate pair, 12 + 4 + 8 = 24 bytes. The tests copy raw vertex memory into it, so the
// order of the fields must follow the layout the plane stores.
struct Vertex4 {
  float x, y, z;
  D3DCOLOR colour;
  float u, v;
};
static_assert(sizeof(Vertex4) == 24, "layout 4");

// Copies vertex i out of the plane, stepping by the stride the plane reports rather than by
// sizeof(Vertex4). Nothing checks i, so callers keep it below vertex_count. The result is a copy
// and stays usable after the plane is changed again.
Vertex4 vertex(Plane* p, int i) {
  int stride = 0;
  const uint8_t* v = static_cast<const uint8_t*>(p->get_vertices(&stride));
  Vertex4 out;
  std::memcpy(&out, v + i * stride, sizeof out);
  return out;
}

// A division by a zero distance shows up as infinity or NaN in the matrix, so all 16 elements are
// looked at.
bool finite(const D3DMATRIX& m) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      if (!std::isfinite(m.m[r][c])) return false;
  return true;
}

class BillboardTest : public ::testing::Test {
protected:
  void SetUp() override {
    view.init();
    view.set_target(nullptr, nullptr, 0, 0, 639, 479);
    set_camera(0.0f, 0.0f, 100.0f);
  }
  // Starts from the defaults of init(), so only the three given values differ between cameras. A
  // billboard does not follow by itself: orient has to be called again after each change of
  // camera.
  void set_camera(float heading, float pitch, float distance) {
    CameraParams cam;
    cam.init();
    cam.heading = heading;
    cam.pitch = pitch;
    cam.distance = distance;
    view.set_camera(&cam);
  }
  // The fourth row of the camera matrix holds its translation, which is the camera's place in the
  // world.
  D3DVECTOR camera_position() {
    const D3DMATRIX& m = *view.get_camera_matrix();
    return D3DVECTOR{m._41, m._42, m._43};
  }
  // The built quad's corners in the world after orienting it.
  void world_extent(Billboard& b, D3DVECTOR* lo, D3DVECTOR* hi) {
    // orient comes first because it writes the frame's world matrix that the corners are taken
    // through below.
    b.orient(&view);
    const D3DMATRIX& w = *b.get_plane()->frames[0].get_world_matrix();
    *lo = D3DVECTOR{1e9f, 1e9f, 1e9f};
    *hi = D3DVECTOR{-1e9f, -1e9f, -1e9f};
    for (int i = 0; i < 4; ++i) {
      const Vertex4 v = vertex(b.get_plane(), i);
      D3DVECTOR p{v.x, v.y, v.z};
      point_transform(p, w);
      lo->x = std::fmin(lo->x, p.x), lo->y = std::fmin(lo->y, p.y), lo->z = std::fmin(lo->z, p.z);
      hi->x = std::fmax(hi->x, p.x), hi->y = std::fmax(hi->y, p.y), hi->z = std::fmax(hi->z, p.z);
    }
  }
  View view;
};

TEST_F(BillboardTest, BuildMakesTheQuadOnceAndReleaseFreesOrKeepsThePlane) {
  Billboard b;
  EXPECT_EQ(b.get_plane(), nullptr);
  // After position, width and height come the texture name, the mode, the colour, the pull, three
  // parallax factors, the render mode, the texture mode and the layer. Here pull and parallax are
  // 0, so only the size, colour and material values matter.
  b.build(D3DVECTOR{1, 2, 3}, 10, 20, nullptr, 0, ColorRGBA(10, 20, 30, 40), 0, 0, 0, 0, 8, 0x20002, 1);
  Plane* p = b.get_plane();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(b.built, 1);
  EXPECT_EQ(p->kind, 5);
  EXPECT_EQ(p->vertex_type, 4);
  EXPECT_EQ(p->vertex_count, 4);
  EXPECT_EQ(p->triangle_count, 2);
  EXPECT_EQ(p->material_count, 1);
  EXPECT_EQ(p->materials[0].render_mode, 8);
  EXPECT_EQ(p->materials[0].texture_mode, 0x20002);
  EXPECT_EQ(p->materials[0].render_layer, 1);
  EXPECT_EQ(p->materials[0].textures[0], nullptr);
  // Two triangles sharing the edge from vertex 1 to vertex 2, which makes 0 and 3 the opposite
  // corners of the built quad. Rectangles from add_rect number their corners around the edge
  // instead, with 0 and 2 opposite.
  const uint16_t want[6] = {0, 1, 2, 2, 1, 3};
  EXPECT_EQ(std::memcmp(p->triangles, want, sizeof want), 0);
  // Upright modes: the quad lies in x = 0, u across y and v down z.
  const Vertex4 v1 = vertex(p, 1);
  EXPECT_EQ(v1.x, 0.0f);
  // The quad was built 10 by 20, yet its corner sits at -0.5: vertices stay in the unit square and
  // the size is applied through the world matrix.
  EXPECT_EQ(v1.y, -0.5f);
  EXPECT_EQ(v1.z, -0.5f);
  EXPECT_EQ(v1.u, 0.0f);
  EXPECT_EQ(v1.v, 1.0f);

  ColorRGBA c(0, 0, 0, 0);
  b.get_color(&c);
  EXPECT_EQ(c.red, 10);
  EXPECT_EQ(c.alpha, 40);

  // Position, size, mode and colour all differ from the first call, so a second build that took
  // effect would show 9 in position.x.
  b.build(D3DVECTOR{9, 9, 9}, 1, 1, nullptr, 1, kWhite, 0, 0, 0, 0, 0, 0, 0);
  EXPECT_EQ(b.get_plane(), p) << "a built billboard is not built again";
  EXPECT_EQ(b.position.x, 1.0f);

  // An argument of 1 lets go of the plane without deleting it. The pointer p saved above is then
  // the only way to reach it, and plane_delete below would free it twice if release had done so
  // too.
  b.release(1);
  EXPECT_EQ(b.get_plane(), nullptr);
  EXPECT_EQ(b.built, 0);
  plane_delete(p);  // kept for its new owner
}

TEST_F(BillboardTest, ModeOneOfWidthFourAndHeightTwoLiesFlatSpanningTwoByFour) {
  Billboard b;
  b.build(D3DVECTOR{5, 6, 7}, 4, 2, nullptr, 1, kWhite, 0, 0, 0, 0, 0, 0, 1);
  const Vertex4 v0 = vertex(b.get_plane(), 0);
  // Mode 1 builds its unit quad in the plane z = 0, so vertex 0 has its extent on x where the
  // upright quad has it on z.
  EXPECT_EQ(v0.x, -0.5f);
  EXPECT_EQ(v0.z, 0.0f);
  D3DVECTOR lo, hi;
  world_extent(b, &lo, &hi);
  // With the camera at heading 0 the height 2 runs along x and the width 4 along y: corners at
  // -0.5 and 0.5 times 2 span 2, times 4 span 4.
  EXPECT_NEAR(hi.x - lo.x, 2.0f, 1e-4f);
  EXPECT_NEAR(hi.y - lo.y, 4.0f, 1e-4f);
  EXPECT_NEAR(hi.z - lo.z, 0.0f, 1e-4f);
  EXPECT_NEAR((hi.z + lo.z) / 2, 7.0f, 1e-4f);
}

TEST_F(BillboardTest, ModeZeroFacesTheCameraAndPullMovesTowardIt) {
  Billboard b;
  b.build(D3DVECTOR{0, 0, 0}, 4, 2, nullptr, 0, kWhite, 10, 0, 0, 0, 0, 0, 1);
  const D3DVECTOR cam = camera_position();
  b.orient(&view);
  const D3DMATRIX& w = *b.get_plane()->frames[0].get_world_matrix();
  // The quad's +x points at the camera.
  D3DVECTOR facing{w._11, w._12, w._13}, to_cam = cam;
  // Only the direction counts here, so any scale the row carries is divided out before the
  // comparison.
  vector_normalize(facing);
  vector_normalize(to_cam);
  EXPECT_NEAR(dot_product(facing, to_cam), 1.0f, 1e-4f);
  // Pulled 10 units toward the camera.
  const D3DVECTOR at{w._41, w._42, w._43};
  // The billboard stands at the origin, so its translation is the pull alone. A length of 10
  // together with a projection of 10 on the camera direction leaves no sideways part: with the
  // camera at (-100, 0, 0) the quad is drawn at (-10, 0, 0).
  EXPECT_NEAR(length(at), 10.0f, 1e-3f);
  EXPECT_NEAR(dot_product(at, to_cam), 10.0f, 1e-3f);
  D3DVECTOR drawn;
  // get_draw_position must agree with the translation that orient wrote, since both describe where
  // the quad is drawn.
  b.get_draw_position(&drawn, &view);
  EXPECT_NEAR(drawn.x, at.x, 1e-4f);
  EXPECT_NEAR(drawn.y, at.y, 1e-4f);
  EXPECT_NEAR(drawn.z, at.z, 1e-4f);

  // Parallax adds the camera position times the factors.
  Billboard p;
  // Pull is 0 and the factors are 0.5, 0 and 1. With the camera at x = -100 the drawn x is 1 - 50
  // = -49, while y keeps its 2 because its factor is 0.
  p.build(D3DVECTOR{1, 2, 3}, 1, 1, nullptr, 0, kWhite, 0, 0.5f, 0, 1, 0, 0, 1);
  p.get_draw_position(&drawn, &view);
  EXPECT_NEAR(drawn.x, 1 + cam.x * 0.5f, 1e-4f);
  EXPECT_NEAR(drawn.y, 2.0f, 1e-4f);
  EXPECT_NEAR(drawn.z, 3 + cam.z, 1e-4f);
}

TEST_F(BillboardTest, ModeThreeTurnsUprightTowardTheCameraAndKeepsItsTurnStraightBelowIt) {
  Billboard b;
  b.build(D3DVECTOR{0, 0, 0}, 1, 1, nullptr, 3, kWhite, 0, 0, 0, 0, 0, 0, 1);
  // Heading and pitch are both non-zero, so the direction to the camera has a vertical part that
  // mode 3 has to leave out.
  set_camera(0.7f, 0.3f, 100.0f);
  const D3DVECTOR cam = camera_position();
  b.orient(&view);
  // Copied by value, because the next orient overwrites the matrix of the same frame.
  D3DMATRIX first = *b.get_plane()->frames[0].get_world_matrix();
  D3DVECTOR facing{first._11, first._12, first._13};
  EXPECT_NEAR(facing.z, 0.0f, 1e-5f) << "upright";
  D3DVECTOR flat{cam.x, cam.y, 0};
  vector_normalize(flat);
  EXPECT_NEAR(dot_product(facing, flat), 1.0f, 1e-4f);

  // The billboard straight below the camera: no horizontal direction, the last turn stays.
  b.set_position(cam.x, cam.y, cam.z - 50.0f);
  // The offset to the camera is now (0, 0, 50). Its horizontal part has length 0 and gives no
  // angle, so the turn from the previous orient is kept.
  b.orient(&view);
  const D3DMATRIX& second = *b.get_plane()->frames[0].get_world_matrix();
  ASSERT_TRUE(finite(second));
  EXPECT_NEAR(second._11, first._11, 1e-5f);
  EXPECT_NEAR(second._12, first._12, 1e-5f);
  // Only the turn is held back; the position still follows set_position.
  EXPECT_NEAR(second._43, cam.z - 50.0f, 1e-4f);
}

TEST_F(BillboardTest, ACameraOnThePulledBillboardKeepsItsLastDrawPosition) {
  Billboard b;
  b.build(D3DVECTOR{0, 0, 0}, 1, 1, nullptr, 3, kWhite, 5, 0, 0, 0, 0, 0, 1);
  D3DVECTOR before;
  // This call leaves a draw position to fall back on. Without it there would be nothing to compare
  // the later result with.
  b.get_draw_position(&before, &view);
  const D3DVECTOR cam = camera_position();
  // Billboard and camera now coincide, so the pull of 5 has no direction to go in. The stored
  // position is returned unchanged, which is why the checks below ask for exact equality.
  b.set_position(cam.x, cam.y, cam.z);
  D3DVECTOR after;
  b.get_draw_position(&after, &view);
  EXPECT_TRUE(std::isfinite(after.x) && std::isfinite(after.y) && std::isfinite(after.z));
  EXPECT_EQ(after.x, before.x);
  EXPECT_EQ(after.y, before.y);
  EXPECT_EQ(after.z, before.z);
  b.orient(&view);
  EXPECT_TRUE(finite(*b.get_plane()->frames[0].get_world_matrix()));
}

TEST_F(BillboardTest, UprightModesOneAndTwoIgnoreTheCameraPitch) {
  for (int16_t mode : {1, 2}) {
    SCOPED_TRACE(mode);
    Billboard b;
    b.build(D3DVECTOR{0, 0, 0}, 1, 1, nullptr, mode, kWhite, 0, 0, 0, 0, 0, 0, 1);
    set_camera(0.4f, 0.0f, 100.0f);
    b.orient(&view);
    // A copy again, since the second orient writes into the same matrix.
    const D3DMATRIX level = *b.get_plane()->frames[0].get_world_matrix();
    // Heading and distance stay the same and only the pitch goes from 0 to 0.9, so any difference
    // between the matrices would come from the pitch.
    set_camera(0.4f, 0.9f, 100.0f);
    b.orient(&view);
    const D3DMATRIX& pitched = *b.get_plane()->frames[0].get_world_matrix();
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c) EXPECT_NEAR(pitched.m[r][c], level.m[r][c], 1e-5f);
  }
}

TEST_F(BillboardTest, SetColorChangesEveryVertexAndRaisesTheChangeFlags) {
  Billboard b;
  b.build(D3DVECTOR{0, 0, 0}, 1, 1, nullptr, 0, kWhite, 0, 0, 0, 0, 0, 0, 1);
  // Cleared first, because flags left over from build would hide whether set_color raises any
  // itself.
  b.get_plane()->change_flags = 0;
  b.set_color(ColorRGBA(1, 2, 3, 4));
  EXPECT_NE(b.get_plane()->change_flags, 0u);
  const D3DCOLOR want = vertex(b.get_plane(), 0).colour;
  // D3DCOLOR packs alpha, red, green and blue from the highest byte down, so red 1, green 2, blue
  // 3 and alpha 4 give 0x04010203.
  EXPECT_EQ(want, 0x04010203u);
  for (int i = 1; i < 4; ++i) EXPECT_EQ(vertex(b.get_plane(), i).colour, want);
  ColorRGBA c(0, 0, 0, 0);
  b.get_color(&c);
  EXPECT_EQ(c.red, 1);
  EXPECT_EQ(c.green, 2);
  EXPECT_EQ(c.blue, 3);
  EXPECT_EQ(c.alpha, 4);
}

TEST(BoneNameTable, NamesCompareWithoutCaseAndAMissingNameIsZero) {
  const struct {
    const char* name;
    uint32_t id;
  } cases[] = {{"Bip01 head", 1},  {"BIP01 HEAD", 1}, {"box05", 9}, {"Cannon", 5},
               {"Bip01 Spine", 0}, {"", 0},           {nullptr, 0}};
  // A null pointer must not be streamed as a C string, so the message replaces it with a word.
  for (const auto& c : cases) EXPECT_EQ(bone_id_by_name(c.name), c.id) << (c.name ? c.name : "null");
}

// Sprite rectangles over textures of the null device.
class BillboardSpriteTest : public texture_test::TextureFixture {
protected:
  void SetUp() override {
    TextureFixture::SetUp();
    make("Sheet.tga", texture_test::solid_tga(64, 32));
    start();
    // Leaves one untextured quad of 4 vertices in b. Tests that append rectangles count on this:
    // the first new vertex has index 4.
    b.build(D3DVECTOR{0, 0, 0}, 1, 1, nullptr, 0, kWhite, 0, 0, 0, 0, 0, 0, 1);
  }
  void TearDown() override {
    // The billboard's materials can hold texture references, so they are dropped while the base
    // fixture's texture set-up still stands.
    b.release(0);
    TextureFixture::TearDown();
  }
  Billboard b;
};

TEST_F(BillboardSpriteTest, TheQuadsMaterialHoldsTheOnlyReferenceToItsTexture) {
  Billboard s;
  s.build(D3DVECTOR{0, 0, 0}, 1, 1, "Sheet", 2, kWhite, 0, 0, 0, 0, 23, 1, 2);
  TextureBase* t = s.get_plane()->materials[0].textures[0];
  ASSERT_NE(t, nullptr);
  // A reference kept by build in addition to the material's would make this 2, and the texture
  // would outlive its billboard.
  EXPECT_EQ(t->ref_count, 1);
  Billboard missing;
  // A texture that cannot be found does not stop the build: the quad exists with an empty texture
  // slot.
  missing.build(D3DVECTOR{0, 0, 0}, 1, 1, "Nowhere", 2, kWhite, 0, 0, 0, 0, 23, 1, 2);
  ASSERT_NE(missing.get_plane(), nullptr);
  EXPECT_EQ(missing.get_plane()->materials[0].textures[0], nullptr);
}

TEST_F(BillboardSpriteTest, AddRectCutsTheSourceRectangleAndTurnsItInQuarterTurns) {
  TextureBase* t = TextureManager::load("Sheet", TEXTURE_LOAD_2D, 0);
  ASSERT_NE(t, nullptr);
  // Rotation counts quarter turns and wraps modulo 4 in both directions, so -1 acts as 3 and 5 as
  // 1.
  const struct {
    int16_t rotation;
    int corner0;  // of (ua,va), (ub,va), (ub,vb), (ua,vb)
  } cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {-1, 3}, {5, 1}};
  // The source rectangle includes its last pixel: columns 16 to 31 end at 32/64 and rows 8 to 15
  // end at 16/32, giving 0.25 to 0.5 on both axes.
  const float ua = 16.0f / 64, va = 8.0f / 32, ub = 32.0f / 64, vb = 16.0f / 32;
  const float corners[4][2] = {{ua, va}, {ub, va}, {ub, vb}, {ua, vb}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rotation);
    const int32_t first = b.get_plane()->vertex_count;
    b.add_rect(10, 20, 25, 27, kWhite, t, 16, 8, 31, 15, c.rotation, 1);
    // An assertion that stops the test, because vertex() below would otherwise read past the
    // plane's vertices.
    ASSERT_EQ(b.get_plane()->vertex_count, first + 4);
    const Vertex4 v0 = vertex(b.get_plane(), first);
    EXPECT_FLOAT_EQ(v0.u, corners[c.corner0][0]);
    EXPECT_FLOAT_EQ(v0.v, corners[c.corner0][1]);
    // Screen x becomes y and screen y becomes negative z. The corner positions are the same for
    // every rotation; only the texture coordinates move round.
    EXPECT_EQ(v0.y, 10.0f);
    EXPECT_EQ(v0.z, -20.0f);
    const Vertex4 v2 = vertex(b.get_plane(), first + 2);
    EXPECT_EQ(v2.y, 25.0f);
    EXPECT_EQ(v2.z, -27.0f);
  }
  const PlaneMaterial& m = b.get_plane()->materials[b.get_plane()->material_count - 1];
  EXPECT_EQ(m.render_mode, 13);
  EXPECT_EQ(m.texture_mode, 0x20001);
  EXPECT_EQ(m.render_layer, 1);
  EXPECT_NE(m.raster_state & 0x100, 0u);
  EXPECT_EQ(m.textures[0], t);
  // Without a texture the coordinates are all 0.
  b.add_rect(0, 0, 1, 1, kWhite, nullptr, 0, 0, 1, 1, 0, 0);
  // The last rectangle's third vertex, opposite its first. With a texture its coordinates would be
  // non-zero, so this corner shows the difference.
  const Vertex4 bare = vertex(b.get_plane(), b.get_plane()->vertex_count - 2);
  EXPECT_EQ(bare.u, 0.0f);
  EXPECT_EQ(bare.v, 0.0f);
  TextureManager::release(t);
}

TEST_F(BillboardSpriteTest, AddSpriteNarrowsAndTurnsTheRegionOrRefusesWithoutItsTexture) {
  SpriteRegion whole{};
  std::strcpy(whole.texture_name, "Sheet");
  // Edges of -1 stand for the full texture, here 64 by 32.
  whole.left = whole.top = whole.right = whole.bottom = -1;
  int dummy = 0;
  EXPECT_FALSE(b.add_sprite(0, 0, nullptr, &whole, 0, -1, -1, -1, -1, 0));
  EXPECT_FALSE(b.add_sprite(0, 0, &dummy, nullptr, 0, -1, -1, -1, -1, 0));
  SpriteRegion missing = whole;
  std::strcpy(missing.texture_name, "Nowhere");
  EXPECT_FALSE(b.add_sprite(0, 0, &dummy, &missing, 0, -1, -1, -1, -1, 0));
  // The three refused calls have appended nothing to the built quad.
  EXPECT_EQ(b.get_plane()->vertex_count, 4);

  TextureBase* t = TextureManager::load("Sheet", TEXTURE_LOAD_2D, 0);
  // A quarter turn exchanges the drawn width and height: 64 x 32 is drawn 32 x 64.
  ASSERT_TRUE(b.add_sprite(100, 200, &dummy, &whole, 0, -1, -1, -1, -1, 1));
  // Vertex 6 is the third corner of the rectangle that starts at 4. The drawn end includes its
  // last pixel: 100 + 32 - 1 = 131 and 200 + 64 - 1 = 263.
  const Vertex4 far_corner = vertex(b.get_plane(), 6);
  EXPECT_EQ(far_corner.y, 100.0f + 32 - 1);
  EXPECT_EQ(far_corner.z, -(200.0f + 64 - 1));
  // Narrowed: left and top move in by 4 and 2; right and bottom count from the unnarrowed
  // corner, so the source is (4, 2) to (9, 5) and the drawn size 6 x 4.
  ASSERT_TRUE(b.add_sprite(0, 0, &dummy, &whole, 0, 4, 2, 9, 5, 0));
  // The previous sprite took vertices 4 to 7, so this one starts at 8 and has its opposite corner
  // at 10.
  const Vertex4 a = vertex(b.get_plane(), 8), c = vertex(b.get_plane(), 10);
  EXPECT_FLOAT_EQ(a.u, 4.0f / 64);
  EXPECT_FLOAT_EQ(a.v, 2.0f / 32);
  // Column 9 and row 5 are included, so the coordinates end at 10/64 and 6/32.
  EXPECT_FLOAT_EQ(c.u, 10.0f / 64);
  EXPECT_FLOAT_EQ(c.v, 6.0f / 32);
  EXPECT_EQ(c.y, 5.0f);
  EXPECT_EQ(c.z, -3.0f);
  TextureManager::release(t);
}

TEST_F(BillboardSpriteTest, FitToVerticesMeasuresFromZeroAndNormalisesToTheUnitQuad) {
  Billboard s;
  s.build(D3DVECTOR{0, 0, 0}, 1, 1, nullptr, 0, kWhite, 0, 0, 0, 0, 0, 0, 1);
  Plane* p = s.get_plane();
  // Only the rectangle: the built quad's vertices dropped.
  p->vertex_count = 0;
  p->triangle_count = 0;
  s.add_rect(10, 20, 30, 40, kWhite, nullptr, -1, -1, -1, -1, 0, 0);
  s.fit_to_vertices();
  // The extent runs from 0 to the farthest vertex, so the width is 30 and not 30 - 10 = 20.
  EXPECT_EQ(s.natural_width, 30.0f);
  EXPECT_EQ(s.natural_height, 40.0f);
  for (int i = 0; i < 4; ++i) {
    const Vertex4 v = vertex(p, i);
    EXPECT_GE(v.y, -0.5f);
    EXPECT_LE(v.y, 0.5f);
    EXPECT_GE(v.z, -0.5f);
    EXPECT_LE(v.z, 0.5f);
  }
  // Left edge 10 of width 30 becomes 10/30 - 0.5, about -0.17. Bottom edge 40 of height 40 becomes
  // -0.5, the lower border of the unit quad.
  EXPECT_FLOAT_EQ(vertex(p, 0).y, 10.0f / 30 - 0.5f);
  EXPECT_FLOAT_EQ(vertex(p, 2).z, 0.0f / 40 - 0.5f);

  // A plane without extent on an axis keeps its coordinates there rather than dividing by 0.
  Billboard flat;
  flat.build(D3DVECTOR{0, 0, 0}, 1, 1, nullptr, 0, kWhite, 0, 0, 0, 0, 0, 0, 1);
  flat.get_plane()->vertex_count = 0;
  flat.get_plane()->triangle_count = 0;
  flat.add_rect(0, 0, 0, 0, kWhite, nullptr, -1, -1, -1, -1, 0, 0);
  flat.fit_to_vertices();
  EXPECT_EQ(flat.natural_width, 0.0f);
  // Neither scaled nor shifted by half a unit: 0/0 would have left NaN here.
  EXPECT_EQ(vertex(flat.get_plane(), 0).y, 0.0f);
}

}  // namespace QM_FILE_LOCAL
