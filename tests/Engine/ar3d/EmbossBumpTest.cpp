/*
 * Checks emboss bump mapping from its arithmetic up to whole planes. Two tests call the maths
 * directly: the direction a triangle corner is bumped in, and the image of neighbour differences
 * made from a base texture. The fixture tests then hang a named base texture on a small triangle,
 * let the plane build its bump data, and read back the shared "-EB" texture and the second set of
 * texture coordinates. A light has to be set before mode 1 is switched on, since the shift is
 * measured toward it.
 */
#include "Engine/ar3d/EmbossBump.h"

#include "TextureFixture.h"

#include "Engine/ar3d/Light.h"
#include "Engine/ar3d/Plane.h"
#include "Engine/ar3d/TextureBase.h"

#include <cmath>

namespace QM_FILE_LOCAL {

using texture_test::TextureFixture;

// The vertex as a plane set up with init(2, 0) stores it; the tests cast raw vertex memory to it,
// so order and size must match: 12 + 12 + 4 + 4 + 32 = 64 bytes. uv[0] holds the base coordinates,
// uv[1] the shifted ones.
struct V2 {
  D3DVECTOR pos, normal;
  uint32_t diffuse, specular;
  float uv[4][2];
};
static_assert(sizeof(V2) == 64, "layout 2");

V2 corner(D3DVECTOR p, float u, float v) {
  V2 r{};
  r.pos = p;
  r.normal = D3DVECTOR{0, 0, 1};
  r.uv[0][0] = u;
  r.uv[0][1] = v;
  return r;
}

// The caller owns the plane; the fixture tests put it in planes, which TearDown deletes.
Plane* ground_triangle() {
  Plane* p = new Plane();
  p->init(2, 0);
  EXPECT_TRUE(p->setup(3, 1, 1, 1));
  auto* v = static_cast<V2*>(p->get_vertices(nullptr));
  v[0] = corner({0, 0, 0}, 0, 0);
  v[1] = corner({1, 0, 0}, 1, 0);
  v[2] = corner({0, 1, 0}, 0, 1);
  p->set_triangle(0, 0, 0, 1, 2);
  return p;
}

Texture2DImage* base_texture(const char* name, int w, int h) {
  Texture2DImage* t = TextureManager::create_2d();
  EXPECT_EQ(t->create(w, h, 1, format_to_code(D3DFMT_A8R8G8B8), 1, 0), 1);
  D3DLOCKED_RECT r;
  EXPECT_EQ(t->texture->LockRect(0, &r, nullptr, 0), D3D_OK);
  // Rows are stepped by the pitch, which may exceed w * 4. The low bytes climb by 10 along x and 1
  // along y, so neighbours differ.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) static_cast<uint32_t*>(r.pBits)[y * (r.Pitch / 4) + x] = 0xFF000000u | (x * 10 + y);
  t->texture->UnlockRect(0);
  t->set_name(name);
  return t;
}

TEST(EmbossBump, CornerDirectionFollowsTheTextureAxisEitherWinding) {
  Plane p;
  p.init(2, 0);
  // Here du1 dv2 = 1 and du2 dv1 = 0; the mirrored corner further down makes the first product -1,
  // and the direction must stay the same.
  const V2 a = corner({0, 0, 0}, 0, 0), b = corner({1, 0, 0}, 1, 0), c = corner({0, 1, 0}, 0, 1);
  const auto* pa = reinterpret_cast<const uint8_t*>(&a);
  D3DVECTOR d = p.corner_bump_direction(pa, reinterpret_cast<const uint8_t*>(&b), reinterpret_cast<const uint8_t*>(&c));
  EXPECT_NEAR(d.x, 0.0f, 1e-6f);
  EXPECT_NEAR(d.y, -1.0f, 1e-6f);
  EXPECT_NEAR(d.z, 0.0f, 1e-6f);
  const V2 b2 = corner({1, 0, 0}, -1, 0);  // du1 dv2 < du2 dv1: the du terms turn round
  d = p.corner_bump_direction(pa, reinterpret_cast<const uint8_t*>(&b2), reinterpret_cast<const uint8_t*>(&c));
  EXPECT_NEAR(d.y, -1.0f, 1e-6f);
}

TEST(EmbossBump, TheDifferenceImageWrapsAtTheEdges) {
  // One texel wide: left and right neighbour are the texel itself.
  const uint8_t column[3 * 4] = {9, 0, 0, 0, 20, 0, 0, 0, 50, 0, 0, 0};
  uint8_t out[3 * 2] = {};
  // Each texel gives two bytes, left minus right and above minus below, modulo 256. In row 1 that
  // is 9 - 50 = -41, stored as 215.
  emboss_fill(column, 4, out, 2, 1, 3);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[2], 0);
  EXPECT_EQ(out[1], static_cast<uint8_t>(50 - 20)) << "above row 0 is the last row";
  EXPECT_EQ(out[3], static_cast<uint8_t>(9 - 50));
  EXPECT_EQ(out[5], static_cast<uint8_t>(20 - 9)) << "below the last row is row 0";
  const uint8_t row[3 * 4] = {1, 0, 0, 0, 2, 0, 0, 0, 7, 0, 0, 0};
  uint8_t out2[3 * 2] = {};
  emboss_fill(row, 12, out2, 6, 3, 1);
  EXPECT_EQ(out2[0], static_cast<uint8_t>(7 - 2));
  EXPECT_EQ(out2[2], static_cast<uint8_t>(1 - 7));
  EXPECT_EQ(out2[1], 0);
}

class EmbossTextureTest : public TextureFixture {
protected:
  void SetUp() override {
    TextureFixture::SetUp();
    start();
  }
  void TearDown() override {
    // The light is a local of the test and already destroyed here, so the global pointer to it
    // goes first.
    set_emboss_light(nullptr);
    for (Plane* p : planes) plane_delete(p);
    TextureFixture::TearDown();
  }
  std::vector<Plane*> planes;
};

TEST_F(EmbossTextureTest, AStoneTextureGetsOneStoneEbSharedByEveryPlane) {
  Texture2DImage* stone = base_texture("stone", 4, 2);
  for (int i = 0; i < 2; ++i) {
    Plane* p = ground_triangle();
    planes.push_back(p);
    p->materials[0].set_texture(0, stone);
    ASSERT_TRUE(p->make_emboss_texture());
    ASSERT_NE(p->materials[0].textures[0], nullptr);
    EXPECT_STREQ(p->materials[0].textures[0]->name, "stone-EB");
  }
  // The second plane must find the first one's texture by name; the count below would be 2 if it
  // had made another.
  EXPECT_EQ(planes[0]->materials[0].textures[0], planes[1]->materials[0].textures[0]);
  int named = 0;
  for (int32_t i = 0; i < TextureManager::named.count; ++i)
    if (std::strcmp(TextureManager::named.items[i]->name, "stone-EB") == 0) ++named;
  EXPECT_EQ(named, 1);
  TextureBase* eb = planes[0]->materials[0].textures[0];
  EXPECT_EQ(eb->width, 4);
  EXPECT_EQ(eb->height, 2);
  TextureManager::release(stone);
}

TEST_F(EmbossTextureTest, TheShiftIsAtMostOneTexelTowardTheLightAndModeTwoOnlyStores) {
  Texture2DImage* base = base_texture("rock", 256, 256);
  Plane* p = ground_triangle();
  planes.push_back(p);
  p->materials[0].set_texture(0, base);
  TextureManager::release(base);
  p->set_bump_mode(2);
  EXPECT_EQ(p->bump_mode, 2);
  EXPECT_EQ(p->bump_basis_u, nullptr) << "mode 2 builds nothing";

  Light light;
  light.init(LIGHT_POINT);
  light.position = D3DVECTOR{50, 20, 30};
  set_emboss_light(&light);
  p->set_bump_mode(1);
  ASSERT_NE(p->bump_basis_u, nullptr);
  const auto* v = static_cast<V2*>(p->get_vertices(nullptr));
  for (int i = 0; i < 3; ++i) {
    EXPECT_LE(std::fabs(v[i].uv[1][0] - v[i].uv[0][0]), 1.0f / 256 + 1e-6f);
    EXPECT_LE(std::fabs(v[i].uv[1][1] - v[i].uv[0][1]), 1.0f / 256 + 1e-6f);
  }
  const float du = v[0].uv[1][0] - v[0].uv[0][0], dv = v[0].uv[1][1] - v[0].uv[0][1];
  // Scaled by the 256 texels of each side, the shift is a vector of length 1, so neither axis
  // alone can exceed 1/256.
  EXPECT_NEAR(du * du * 256 * 256 + dv * dv * 256 * 256, 1.0f, 1e-3f) << "a whole texel, toward the light";
  EXPECT_TRUE(p->change_flags & PLANE_CHANGED_VERTICES);
}

}  // namespace QM_FILE_LOCAL
