#include "Framework/Text/TextTestDisplay.h"
#include "tools/fontgen/FontGen.h"

#include <cmath>
#include <memory>

namespace QM_FILE_LOCAL {

// A TGA image of the size, every texel opaque white.
std::vector<uint8_t> Tga(int w, int h) {
  return fontgen::tga_image(w, h, std::vector<uint8_t>(static_cast<size_t>(w) * h * 4, 0xFF));
}

using cVorlTextureTest = TextDisplayTest;

TEST_F(cVorlTextureTest, BudgetReleasesTheLeastRecentlyDrawnTexture) {
  // 64 x 64 texels are 16 KB: two do not fit a budget of 20 KB.
  SetBudget(20);
  cVorlTexture a, b;
  a.Create(64, 64, 1, false, 0, true);
  b.Create(64, 64, 1, false, 0, true);
  EXPECT_FALSE(a.IsCreated()) << "created lazily";

  SetFrameTime(100);
  EXPECT_EQ(a.DrawAll(0, 0, 64, 64, 0, false), 0);
  EXPECT_TRUE(a.IsCreated());
  EXPECT_EQ(VorlDisplayLink::GetTextureUsed(), 16);

  SetFrameTime(200);
  EXPECT_EQ(b.DrawAll(0, 0, 64, 64, 0, false), 0);
  EXPECT_FALSE(a.IsCreated()) << "A is the older";
  EXPECT_TRUE(b.IsCreated());
  EXPECT_EQ(VorlDisplayLink::GetTextureUsed(), 16);

  SetFrameTime(300);
  EXPECT_EQ(a.DrawAll(0, 0, 64, 64, 0, false), 0);
  EXPECT_TRUE(a.IsCreated());
  EXPECT_FALSE(b.IsCreated());
  EXPECT_EQ(VorlDisplayLink::GetTextureUsed(), 16);
  EXPECT_EQ(sprite->draws.size(), 3u);

  a.Release();
  EXPECT_EQ(VorlDisplayLink::GetTextureUsed(), 0);
  a.Release();
  EXPECT_EQ(VorlDisplayLink::GetTextureUsed(), 0) << "a size is taken off once";
}

TEST_F(cVorlTextureTest, SoftBudgetCreatesAnywayWhenNothingCanBeEvicted) {
  SetBudget(10);
  cVorlTexture a;
  EXPECT_EQ(a.Create(64, 64, 1, true, 0, true), 0);
  EXPECT_TRUE(a.IsCreated());
  EXPECT_EQ(VorlDisplayLink::GetTextureUsed(), 16);
}

TEST_F(cVorlTextureTest, ReleasingUnderABudgetOverrunByUnlistedTexturesEvictsNothingElse) {
  // An unlisted texture alone is over the budget: nothing can be evicted to make room for it,
  // and giving back another texture's memory must neither evict the rest nor recurse.
  SetBudget(10);
  cVorlTexture unlisted, a, b;
  unlisted.SetListed(false);
  ASSERT_EQ(unlisted.Create(64, 64, 1, true, 0, true), 0);
  SetFrameTime(100);
  ASSERT_EQ(a.Create(64, 64, 1, true, 0, true), 0);
  SetFrameTime(200);
  ASSERT_EQ(b.Create(64, 64, 1, true, 0, true), 0);
  EXPECT_FALSE(a.IsCreated()) << "B made room by evicting the older A";
  EXPECT_EQ(VorlDisplayLink::GetTextureUsed(), 32);
  EXPECT_EQ(cTextureList::GetCount(), 1);

  b.Release();
  EXPECT_FALSE(b.IsCreated());
  EXPECT_EQ(VorlDisplayLink::GetTextureUsed(), 16);
  EXPECT_EQ(cTextureList::GetCount(), 0);
  EXPECT_TRUE(unlisted.IsCreated());

  // Lowering the budget evicts what is listed and stops there.
  ASSERT_EQ(a.Create(64, 64, 1, true, 0, true), 0);
  display->SetTextureBudget(5);
  EXPECT_FALSE(a.IsCreated());
  EXPECT_TRUE(unlisted.IsCreated());
  EXPECT_EQ(VorlDisplayLink::GetTextureUsed(), 16);

  unlisted.Release();
  EXPECT_EQ(VorlDisplayLink::GetTextureUsed(), 0);
}

TEST_F(cVorlTextureTest, DrawsScaleWithTheDisplayMode) {
  cVorlTexture t;
  t.Create(128, 128, 1, false, 0, true);
  struct Case {
    int16_t mode;
    float x0, y0, x1, y1;
  } cases[] = {
      {4, 125.0f, 133.333f, 250.0f, 266.666f},
      {2, 100.0f, 100.0f, 200.0f, 200.0f},
      {0, 62.5f, 62.5f, 125.0f, 125.0f},
      {5, 156.25f, 156.25f, 312.5f, 312.5f},
  };
  for (const Case& c : cases) {
    SetMode(c.mode);
    sprite->draws.clear();
    ASSERT_EQ(t.Draw(0, 0, 100, 100, 100, 100, 100, 100, 0, false), 0);
    ASSERT_EQ(sprite->draws.size(), 1u);
    const SpriteDraw& d = sprite->draws[0];
    EXPECT_EQ(d.Width(), 100);
    EXPECT_NEAR(d.At(0, 0).x, c.x0, 1e-3) << c.mode;
    EXPECT_NEAR(d.At(0, 0).y, c.y0, 1e-3) << c.mode;
    EXPECT_NEAR(d.At(100, 100).x, c.x1, 1e-3) << c.mode;
    EXPECT_NEAR(d.At(100, 100).y, c.y1, 1e-3) << c.mode;
  }
  // Mode 4's y factor is the float 1.33333, not four thirds.
  SetMode(4);
  sprite->draws.clear();
  t.Draw(0, 0, 100, 100, 0, 300, 100, 100, 0, false);
  EXPECT_FLOAT_EQ(sprite->draws[0].At(0, 0).y, 300.0f * 1.33333f);
}

TEST_F(cVorlTextureTest, StretchRotationAndMirrorTransforms) {
  cVorlTexture t;
  t.Create(64, 64, 1, false, 0, true);
  // Stretched 2x into (10, 20).
  t.Draw(0, 0, 32, 16, 10, 20, 64, 32, 0, false);
  // Rotate true with angle 0 is the plain draw.
  t.Draw(0, 0, 32, 16, 10, 20, 64, 32, 0, true);
  // A half turn about the destination's centre puts the top-left corner at the bottom right.
  t.Draw(0, 0, 32, 16, 10, 20, 64, 32, 3.14159265f, true);
  // Tinted, angle 0.5 and no centre: turns about the top-left corner, which stays put.
  t.DrawTinted(0, 0, 32, 16, 10, 20, 32, 16, 0x80FF0000u, 0.5f, nullptr);
  // Mirrored: the left edge of the source lands on the right.
  t.DrawMirrored(0, 0, 32, 16, 10, 20);
  ASSERT_EQ(sprite->draws.size(), 5u);
  const SpriteDraw* d = sprite->draws.data();
  EXPECT_NEAR(d[0].At(32, 16).x, 74.0f, 1e-4);
  EXPECT_NEAR(d[0].At(32, 16).y, 52.0f, 1e-4);
  EXPECT_EQ(d[0].colour, 0xFFFFFFFFu);
  for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(d[1].transform.m[i / 4][i % 4], d[0].transform.m[i / 4][i % 4]);
  EXPECT_NEAR(d[2].At(0, 0).x, 74.0f, 1e-3);
  EXPECT_NEAR(d[2].At(0, 0).y, 52.0f, 1e-3);
  EXPECT_NEAR(d[3].At(0, 0).x, 10.0f, 1e-4);
  EXPECT_NEAR(d[3].At(0, 0).y, 20.0f, 1e-4);
  // A positive angle turns counter-clockwise on screen (y down): the right edge goes up.
  EXPECT_LT(d[3].At(32, 0).y, 20.0f);
  EXPECT_EQ(d[3].colour, 0x80FF0000u);
  EXPECT_NEAR(d[4].At(0, 0).x, 42.0f, 1e-4);
  EXPECT_NEAR(d[4].At(32, 0).x, 10.0f, 1e-4);
}

TEST_F(cVorlTextureTest, EmptySizesDrawNothing) {
  cVorlTexture t;
  t.Create(64, 64, 1, false, 0, true);
  EXPECT_EQ(t.Draw(0, 0, 10, 10, 0, 0, 10, 0, 0, false), 0);
  EXPECT_TRUE(t.IsCreated()) << "created before the sizes are looked at";
  EXPECT_EQ(t.DrawTinted(0, 0, 0, 10, 0, 0, 10, 10, 0xFFFFFFFFu, 0, nullptr), 0);
  cVorlTexture untouched;
  untouched.Create(64, 64, 1, false, 0, true);
  EXPECT_EQ(untouched.DrawOneToOne(0, 0, 0, 10, 0, 0, 0, false), 0);
  EXPECT_EQ(untouched.DrawMirrored(0, 0, 10, 0, 0, 0), 0);
  EXPECT_FALSE(untouched.IsCreated()) << "one-to-one and mirrored draws test first";
  EXPECT_TRUE(sprite->draws.empty());
}

TEST_F(cVorlTextureTest, FileTexturesGetPowerOfTwoSidesAndReportFailures) {
  const std::string path = temp / "Picture.tga";
  cVorlTexture t;
  EXPECT_EQ(t.Load(path.c_str(), 1, false), 0) << "not created yet";
  // Missing: 5 from every draw, nothing drawn.
  EXPECT_EQ(t.DrawAll(0, 0, 10, 10, 0, false), 5);
  EXPECT_EQ(t.DrawAll(0, 0, 10, 10, 0, false), 5);
  EXPECT_TRUE(sprite->draws.empty());
  // Once the file exists the next draw creates it.
  WriteFile(path, Tga(100, 60));
  EXPECT_EQ(t.DrawAll(0, 0, 256, 128, 0, false), 0);
  ASSERT_TRUE(t.IsCreated());
  EXPECT_EQ(t.GetWidth(), 128);
  EXPECT_EQ(t.GetHeight(), 64);
  EXPECT_EQ(t.GetSizeKB(), static_cast<int32_t>((18 + 100 * 60 * 4) >> 10));
  ASSERT_EQ(sprite->draws.size(), 1u);
  EXPECT_EQ(sprite->draws[0].Width(), 128) << "the whole texture";
  EXPECT_NEAR(sprite->draws[0].At(128, 64).x, 256.0f, 1e-4);

  // Not an image: 4, and the texture stays uncreated.
  const std::string junk = temp / "Junk.tga";
  WriteText(junk, "not a picture");
  cVorlTexture bad;
  EXPECT_EQ(bad.Load(junk.c_str(), 1, true), 4);
  EXPECT_FALSE(bad.IsCreated());
  // Case and separators do not matter to the path layer.
  cVorlTexture other;
  EXPECT_EQ(other.Load((temp.Path() + "\\PICTURE.TGA").c_str(), 1, true), 0);
}

TEST_F(cVorlTextureTest, TextureListGrowsByItsStepAndFindsTheOldest) {
  ASSERT_EQ(cTextureList::GetCount(), 0);
  const int capacity = cTextureList::GetCapacity();
  ASSERT_EQ(capacity, 100);
  std::vector<std::unique_ptr<cVorlTexture>> textures;
  for (int i = 0; i < 101; ++i) {
    SetFrameTime(1000 - i);
    textures.emplace_back(new cVorlTexture());
    textures.back()->Create(4, 4, 1, true, 0, false);
  }
  EXPECT_EQ(cTextureList::GetCount(), 101);
  EXPECT_EQ(cTextureList::GetCapacity(), 120);
  EXPECT_EQ(cTextureList::FindLeastRecentlyUsed(), textures[100].get());
  textures[100].reset();
  EXPECT_EQ(cTextureList::FindLeastRecentlyUsed(), textures[99].get());
  cTextureList::ReleaseAll();
  EXPECT_EQ(cTextureList::GetCount(), 0);
  EXPECT_EQ(VorlDisplayLink::GetTextureUsed(), 0);
  for (int i = 0; i < 100; ++i) EXPECT_FALSE(textures[i]->IsCreated());
  textures.clear();
  cTextureList::Init(100, 20);
}

}  // namespace QM_FILE_LOCAL
